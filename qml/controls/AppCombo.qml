import QtQuick
import QtQuick.Controls
import Quorvel.Core

// A combo box in the application's look, optionally led by a flag; its list
// is at most 306 px high and can open upwards near the bottom of a window.
ComboBox {
    id: control

    property string flagCode: ""
    property bool openUp: false

    implicitHeight: 38
    font.family: Theme.fontSans
    font.pixelSize: 13
    opacity: enabled ? 1 : 0.75
    leftPadding: flagCode !== "" ? 42 : 10
    rightPadding: 26

    background: Rectangle {
        radius: 4
        color: Theme.surface3
        border.width: 1
        border.color: control.visualFocus ? Theme.cyan : Theme.line2

        Flag {
            objectName: "flag"
            visible: control.flagCode !== ""
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 17
            code: control.flagCode
        }
    }

    contentItem: Text {
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font
        color: Theme.fg2
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    popup: Popup {
        y: control.openUp ? -height - 4 : control.height + 4
        width: control.width
        height: Math.min(contentItem.implicitHeight + 2, 306)
        padding: 1

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        }

        background: Rectangle {
            radius: 4
            color: Theme.surface2
            border.width: 1
            border.color: Theme.line2
        }
    }
}
