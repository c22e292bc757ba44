import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Core

// A one-line text field with an optional caption above it. It neither clears
// nor checks its text: limits such as the maximum length are the caller's.
ColumnLayout {
    id: root

    property string label: ""
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias field: input
    property int labelSpacing: 6

    signal submitted()

    spacing: labelSpacing

    Text {
        visible: root.label !== ""
        text: root.label
        textFormat: Text.PlainText
        color: Theme.fg3
        font.family: Theme.fontSans
        font.pixelSize: 12
        font.letterSpacing: 0.3
        Layout.fillWidth: true
        elide: Text.ElideRight
    }

    TextField {
        id: input
        Layout.fillWidth: true
        implicitHeight: 42
        color: Theme.fg
        placeholderTextColor: Theme.fg4
        selectionColor: Theme.cyan
        selectedTextColor: "#ffffff"
        font.family: Theme.fontSans
        font.pixelSize: 14
        leftPadding: 12
        rightPadding: 12
        verticalAlignment: TextInput.AlignVCenter
        onAccepted: root.submitted()
        background: Rectangle {
            radius: 4
            color: Theme.surface3
            border.width: 1
            border.color: input.activeFocus ? Theme.cyan : Theme.line2
        }
    }
}
