import QtQuick
import QtQuick.Controls
import Quorvel.Core

// Placeholder push button until the shared set lands.
Button {
    id: control
    property bool ghost: false
    property bool danger: false
    property bool compact: false
    implicitWidth: compact ? 104 : 172
    implicitHeight: compact ? 32 : 44
    Accessible.name: text
    contentItem: Text {
        text: control.text
        color: control.enabled ? Theme.accentInk : Theme.fg4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.fontSans
        font.pixelSize: control.compact ? 12 : 13
        font.weight: Font.DemiBold
    }
    background: Rectangle {
        radius: 8
        color: !control.enabled ? Theme.surface2 : control.ghost ? "transparent" : control.danger ? Theme.danger : Theme.accent
        border.width: control.ghost ? 1 : 0
        border.color: Theme.line3
    }
}
