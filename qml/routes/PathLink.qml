import QtQuick
import QtQuick.Layouts
import Quorvel.Core
import "Highlight.js" as Highlight

// The leg between two nodes: solid with its figure when measured, dashed
// with what it says instead when not.
Item {
    id: link

    // -1 when not measured.
    required property int ms
    required property string emptyText
    readonly property bool measured: link.ms >= 0

    Layout.fillWidth: true
    Layout.alignment: Qt.AlignTop
    implicitHeight: 50

    Row {
        objectName: "line"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 2
        spacing: 5
        clip: true

        Rectangle {
            visible: link.measured
            width: link.width
            height: 2
            radius: 1
            color: Theme.accent
        }

        // However narrow the leg, at least one dash.
        Repeater {
            objectName: "dashes"
            model: link.measured ? 0 : Math.max(1, Math.floor(link.width / 10))

            Rectangle {
                width: 5
                height: 2
                radius: 1
                color: Theme.line3
            }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: linkText.implicitWidth + 18
        height: 24
        radius: 9
        color: Theme.surface
        border.width: 1
        border.color: link.measured ? Highlight.highlight(0.5) : Theme.line2

        Text {
            id: linkText
            objectName: "linkText"
            anchors.centerIn: parent
            text: link.measured ? link.ms + " ms" : link.emptyText
            textFormat: Text.PlainText
            color: link.measured ? Theme.accent : Theme.fg4
            font.family: link.measured ? Theme.fontMono : Theme.fontSans
            font.pixelSize: 11
            font.weight: link.measured ? Font.DemiBold : Font.Normal
        }
    }
}
