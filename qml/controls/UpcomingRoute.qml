import QtQuick
import QtQuick.Layouts
import Quorvel.Core

// A dimmed list row for a place where a relay is planned but none runs yet.
// It takes no clicks: there is no route to connect to there.
Rectangle {
    id: row

    property var entry: ({})
    property bool compact: false

    function field(key) {
        const value = entry ? entry[key] : undefined
        return typeof value === "string" ? value : ""
    }

    readonly property string firstLine: field("city") !== "" ? field("city") : field("country")
    readonly property string secondLine: field("country") + (field("regionLabel") !== "" ? "  ·  " + field("regionLabel") : "")

    implicitHeight: compact ? 40 : 52
    radius: compact ? 8 : 11
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.04)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        Flag {
            objectName: "flag"
            implicitWidth: row.compact ? 24 : 30
            implicitHeight: row.compact ? 17 : 22
            code: row.field("flag")
            opacity: 0.45
        }

        Column {
            Layout.fillWidth: true
            spacing: 1

            Text {
                objectName: "firstLine"
                width: parent.width
                text: row.firstLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.fg3
                font.family: Theme.fontSans
                font.pixelSize: row.compact ? 13 : 14
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "secondLine"
                width: parent.width
                text: row.secondLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 10
            }
        }

        Rectangle {
            objectName: "badge"
            implicitWidth: badgeText.implicitWidth + 14
            implicitHeight: 18
            radius: 4
            color: "transparent"
            border.width: 1
            border.color: Theme.line2

            Text {
                id: badgeText
                anchors.centerIn: parent
                text: qsTr("EM BREVE")
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 8
                font.bold: true
                font.letterSpacing: 1
            }
        }
    }
}
