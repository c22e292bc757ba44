import QtQuick
import QtQuick.Layouts
import Quorvel.Core

// A figure with its unit under an upper-case caption; several in a row
// share the row's width equally.
Rectangle {
    id: tile

    property string label: ""
    property string value: "--"
    property string suffix: ""
    property color valueColor: Theme.fg

    Layout.fillWidth: true
    // One preferred width for every tile, whatever its texts: a layout
    // grows its cells from their preferred widths, so equal ones give equal
    // columns.
    Layout.preferredWidth: 1
    Layout.preferredHeight: 70
    implicitHeight: 70
    // From the texts' natural widths: the caption follows the tile's width,
    // so the column's own width would feed back into the layout.
    implicitWidth: Math.max(caption.implicitWidth, figureRow.implicitWidth) + 24
    radius: 8
    color: Theme.bgSub

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 2

        Text {
            id: caption
            width: parent.width
            text: tile.label
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10
            font.letterSpacing: 0.9
            font.capitalization: Font.AllUppercase
            elide: Text.ElideRight
        }

        Row {
            id: figureRow
            spacing: 3

            Text {
                id: figure
                text: tile.value
                textFormat: Text.PlainText
                color: tile.valueColor
                font.family: Theme.fontMono
                font.pixelSize: 21
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "suffix"
                visible: tile.suffix !== ""
                anchors.bottom: figure.bottom
                anchors.bottomMargin: 3
                text: tile.suffix
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
            }
        }
    }
}
