import QtQuick
import QtQuick.Controls
import Quorvel.Core

// A tooltip in the window's dark look: the style's own is a white box. A
// long text wraps at a readable width instead of running across the window.
ToolTip {
    id: tip

    readonly property int widest: 320

    delay: 400
    padding: 8
    width: Math.min(implicitWidth, widest)

    contentItem: Text {
        objectName: "toolTipText"
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.fg2
        font.family: Theme.fontSans
        font.pixelSize: 11
    }

    background: Rectangle {
        objectName: "toolTipBox"
        radius: 8
        color: Theme.surface3
        border.width: 1
        border.color: Theme.line2
    }
}
