import QtQuick
import Quorvel.Core

// Placeholder switch until the shared set lands; it never changes checked itself.
Item {
    id: control
    property bool checked: false
    signal toggled(bool checked)
    implicitWidth: 42
    implicitHeight: 24
    opacity: enabled ? 1 : 0.5
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? Theme.cyan : Theme.surface3
        border.width: 1
        border.color: control.checked ? Theme.cyan : Theme.line3
        Rectangle {
            width: control.height - 6
            height: width
            radius: width / 2
            y: 3
            x: control.checked ? control.width - width - 3 : 3
            color: control.checked ? "#ffffff" : Theme.fg3
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: control.enabled
        onClicked: control.toggled(!control.checked)
    }
}
