import QtQuick
import Quorvel.Core

// Placeholder line icon until the shared set lands: a stroked square.
Item {
    property string name: "home"
    property color ink: Theme.fg3
    property real stroke: 1.7
    implicitWidth: 21
    implicitHeight: 21
    Rectangle {
        anchors.fill: parent
        anchors.margins: parent.width * 0.2
        color: "transparent"
        radius: 2
        border.width: Math.max(1, parent.stroke * parent.width / 24)
        border.color: parent.ink
    }
}
