import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The navigation rail of the signed-in window. It only marks currentIndex and
// reports what the user picked; its owner moves currentIndex.
Rectangle {
    id: rail

    property int currentIndex: 0

    signal selected(int index)
    signal reportRequested()

    implicitWidth: 86
    color: Theme.bgDeeper

    component NavItem: Button {
        id: item

        required property string symbol
        required property string caption
        // The page index this item shows; -1 for the report item.
        required property int destination
        readonly property bool active: destination >= 0 && destination === rail.currentIndex
        readonly property bool lit: hovered || visualFocus

        Layout.fillWidth: true
        Layout.preferredHeight: 58
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        text: caption
        Accessible.name: caption

        onClicked: destination >= 0 ? rail.selected(destination) : rail.reportRequested()
        Keys.onReturnPressed: item.clicked()
        Keys.onEnterPressed: item.clicked()

        background: Item {
            Rectangle {
                objectName: "itemBackground"
                anchors.fill: parent
                anchors.leftMargin: 7
                anchors.rightMargin: 7
                radius: 9
                color: item.active ? Qt.rgba(1, 1, 1, 0.05)
                                   : item.lit ? Qt.rgba(1, 1, 1, 0.03) : "transparent"
            }
            Rectangle {
                objectName: "accentBar"
                x: 0
                anchors.verticalCenter: parent.verticalCenter
                width: 2.5
                height: item.active ? 26 : 0
                radius: 2
                color: Theme.accent
                Behavior on height { NumberAnimation { duration: 140 } }
            }
        }

        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 5
                Glyph {
                    objectName: "itemGlyph"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 20
                    height: 20
                    name: item.symbol
                    stroke: 1.7
                    ink: item.active ? Theme.accent : item.hovered ? Theme.fg2 : Theme.fg4
                }
                Text {
                    objectName: "itemCaption"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: item.caption.toUpperCase()
                    textFormat: Text.PlainText
                    color: item.active ? Theme.fg : item.hovered ? Theme.fg2 : Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 9
                    font.letterSpacing: 0.6
                    font.weight: item.active ? Font.DemiBold : Font.Normal
                }
            }
        }
    }

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.line
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 2

        Glyph {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            Layout.bottomMargin: 12
            name: "bolt"
            stroke: 1.9
            ink: Theme.accent
        }

        NavItem { objectName: "navHome"; symbol: "home"; caption: qsTr("Início"); destination: 0 }
        NavItem { objectName: "navGames"; symbol: "games"; caption: qsTr("Jogos"); destination: 2 }
        NavItem { objectName: "navRoutes"; symbol: "routes"; caption: qsTr("Rotas"); destination: 1 }
        NavItem { objectName: "navBoost"; symbol: "flame"; caption: qsTr("Boost"); destination: 8 }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            color: Theme.line
        }

        NavItem { objectName: "navSessions"; symbol: "connections"; caption: qsTr("Sessões"); destination: 3 }
        NavItem { objectName: "navHistory"; symbol: "history"; caption: qsTr("Histórico"); destination: 4 }
        NavItem { objectName: "navNetwork"; symbol: "network"; caption: qsTr("Rede"); destination: 5 }

        Item { Layout.fillHeight: true }

        NavItem { objectName: "navReport"; symbol: "bug"; caption: qsTr("Reportar"); destination: -1 }
        NavItem { objectName: "navSettings"; symbol: "settings"; caption: qsTr("Ajustes"); destination: 7 }
        NavItem { objectName: "navAccount"; symbol: "account"; caption: qsTr("Conta"); destination: 6 }
    }
}
