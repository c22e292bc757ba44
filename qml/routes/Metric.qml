import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// One figure of the match: a label, a large value and a supporting line. A
// word such as "Boa" is set in the display face; a figure, or the "--" of
// one not measured, in the mono face. Compact, on a short page, the label
// and the line stand at the left and the value beside them, so the tile
// needs the height of two lines only.
Rectangle {
    id: metric

    required property string title
    required property string value
    property string unit: ""
    property string note: ""
    property color ink: Theme.fg
    property bool compact: false
    readonly property bool blank: metric.value === "--"

    Layout.fillWidth: true
    implicitHeight: figures.implicitHeight + (metric.compact ? 14 : 16)
    // Where the page is short of room the tile gives up its padding, never
    // its lines.
    Layout.minimumHeight: metric.compact ? implicitHeight : figures.implicitHeight + 4
    clip: true
    radius: 10
    color: Theme.surface2
    border.width: 1
    border.color: Theme.line

    GridLayout {
        id: figures
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: metric.compact ? 12 : 16
        anchors.rightMargin: metric.compact ? 12 : 16
        anchors.verticalCenter: parent.verticalCenter
        rowSpacing: metric.compact ? 2 : 5
        columnSpacing: 10

        Text {
            objectName: "title"
            Layout.row: 0
            Layout.column: 0
            text: metric.title
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10
            font.letterSpacing: 1.1
        }

        Row {
            Layout.row: metric.compact ? 0 : 1
            Layout.column: metric.compact ? 1 : 0
            Layout.rowSpan: metric.compact ? 2 : 1
            Layout.alignment: metric.compact ? Qt.AlignRight | Qt.AlignVCenter : Qt.AlignLeft
            spacing: 5

            Text {
                id: metricValue
                objectName: "value"
                text: metric.value
                color: metric.blank ? Theme.fg4 : metric.ink
                font.family: metric.unit !== "" || metric.blank ? Theme.fontMono : Theme.fontDisplay
                font.pixelSize: 22
                font.bold: true
            }

            Text {
                objectName: "unit"
                anchors.baseline: metricValue.baseline
                visible: metric.unit !== "" && !metric.blank
                text: metric.unit
                color: Theme.fg3
                font.family: Theme.fontSans
                font.pixelSize: 12
            }
        }

        Text {
            objectName: "note"
            Layout.row: metric.compact ? 1 : 2
            Layout.column: 0
            Layout.fillWidth: true
            visible: metric.note !== ""
            text: metric.note
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10
            elide: Text.ElideRight

            WholeTextTip { source: parent }
        }
    }
}
