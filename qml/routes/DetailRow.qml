import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// A labelled value with a rule running between the two; a value that is not
// known is a placeholder, set quieter and in the sans face.
RowLayout {
    id: detail

    required property string label
    required property string value
    property bool known: true

    Layout.fillWidth: true
    spacing: 8

    Text {
        objectName: "detailLabel"
        text: detail.label
        textFormat: Text.PlainText
        color: Theme.fg4
        font.family: Theme.fontSans
        font.pixelSize: 12
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        implicitHeight: 1
        color: Theme.line
    }

    // Room for the longest address with how long ago in every language; a
    // narrower row shortens the rule first, then the value, which then
    // shows whole on hover.
    Text {
        objectName: "detailValue"
        Layout.maximumWidth: 300
        text: detail.value
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: detail.known ? Theme.fg2 : Theme.fg4
        font.family: detail.known ? Theme.fontMono : Theme.fontSans
        font.pixelSize: 12

        WholeTextTip { source: parent }
    }
}
