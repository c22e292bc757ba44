import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Core

// Sign-in through the web browser with an outside account, and the divider
// that leads into the e-mail form under it. The exchange itself is Auth's;
// the buttons rest while any sign-in request is on its way.
ColumnLayout {
    id: root

    spacing: 10

    component BrandButton: Button {
        id: brand

        property url logo
        property string label

        // Equal preferred widths: the two share the row equally.
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 44
        hoverEnabled: true
        enabled: !Auth.busy
        text: label
        Accessible.name: label

        background: Rectangle {
            radius: 10
            color: Qt.rgba(1, 1, 1, brand.pressed ? 0.09 : brand.hovered ? 0.07 : 0.035)
            border.width: 1
            border.color: brand.hovered || brand.visualFocus ? Theme.line3 : Theme.line2
            Behavior on color { ColorAnimation { duration: 120 } }
        }

        contentItem: Item {
            implicitWidth: brandRow.implicitWidth
            implicitHeight: brandRow.implicitHeight

            Row {
                id: brandRow
                anchors.centerIn: parent
                spacing: 10

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    source: brand.logo
                    sourceSize.width: 36
                    sourceSize.height: 36
                    smooth: true
                }

                Text {
                    objectName: "label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: brand.label
                    textFormat: Text.PlainText
                    color: brand.enabled ? Theme.fg : Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        BrandButton {
            objectName: "google"
            logo: "qrc:/qt/qml/Quorvel/assets/brand/google.svg"
            label: qsTr("Google")
            onClicked: Auth.loginWithBrowser("google")
        }

        BrandButton {
            objectName: "discord"
            logo: "qrc:/qt/qml/Quorvel/assets/brand/discord.svg"
            label: qsTr("Discord")
            onClicked: Auth.loginWithBrowser("discord")
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 2
        spacing: 12

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.line2
        }

        Text {
            text: qsTr("ou com e-mail")
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 11
            font.letterSpacing: 0.4
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.line2
        }
    }
}
