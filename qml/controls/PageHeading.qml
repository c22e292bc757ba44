import QtQuick
import QtQuick.Layouts
import Quorvel.Core

// A page's title with an optional paragraph under it. The page translates both.
ColumnLayout {
    id: heading

    property string title: ""
    property string description: ""

    spacing: 4

    Text {
        objectName: "title"
        // Filling the width keeps a long title from widening the heading.
        Layout.fillWidth: true
        text: heading.title
        textFormat: Text.PlainText
        color: Theme.fg
        font.family: Theme.fontDisplay
        font.pixelSize: 30
        font.weight: Font.DemiBold
        maximumLineCount: 1
    }

    Text {
        objectName: "description"
        visible: heading.description !== ""
        Layout.fillWidth: true
        text: heading.description
        textFormat: Text.PlainText
        color: Theme.fg3
        font.family: Theme.fontSans
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
}
