import QtQuick

// The whole of a text that its box cuts short, shown on hover in the
// window's tooltip; nothing while the text shows whole.
Item {
    id: whole

    // The text this tip completes; the tip lies over it.
    required property Text source
    readonly property bool shown: hover.hovered && whole.source.truncated

    objectName: "wholeTextTip"
    anchors.fill: whole.source

    HoverHandler { id: hover }

    AppToolTip {
        visible: whole.shown
        text: whole.source.text
    }
}
