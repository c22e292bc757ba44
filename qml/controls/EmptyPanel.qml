import QtQuick
import QtQuick.Layouts
import Quorvel.Core

// What a page shows in place of a list with no entries: an icon tile, a
// title and one line of detail. The page translates the texts.
ColumnLayout {
    id: panel

    property string symbol: "history"
    property string title: ""
    property string detail: ""

    spacing: 9

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 52
        implicitHeight: 52
        radius: 16
        color: "#132649"

        Glyph {
            objectName: "icon"
            anchors.centerIn: parent
            width: 25
            height: 25
            name: panel.symbol
            ink: "#80abff"
        }
    }

    Text {
        objectName: "title"
        Layout.alignment: Qt.AlignHCenter
        text: panel.title
        textFormat: Text.PlainText
        color: Theme.fg2
        font.family: Theme.fontSans
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }

    Text {
        objectName: "detail"
        Layout.alignment: Qt.AlignHCenter
        text: panel.detail
        textFormat: Text.PlainText
        color: Theme.fg4
        font.family: Theme.fontSans
        font.pixelSize: 12
        wrapMode: Text.NoWrap
    }
}
