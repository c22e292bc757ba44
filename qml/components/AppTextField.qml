import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Core

// Placeholder labelled field until the shared set lands.
ColumnLayout {
    property string label
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias field: input
    property int labelSpacing: 6
    signal submitted()
    spacing: labelSpacing
    Text {
        visible: parent.label !== ""
        text: parent.label
        color: Theme.fg3
        font.pixelSize: 12
    }
    TextField {
        id: input
        Layout.fillWidth: true
        Layout.preferredHeight: 42
        color: Theme.fg
        onAccepted: parent.submitted()
    }
}
