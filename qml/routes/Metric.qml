import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// One figure of the match: a label, a large value and a supporting line. A
// word such as "Boa" is set in the display face; a figure, or the "--" of
// one not measured, in the mono face.
Rectangle {
    id: metric

    required property string title
    required property string value
    property string unit: ""
    property string note: ""
    property color ink: Theme.fg
    readonly property bool blank: metric.value === "--"

    Layout.fillWidth: true
    implicitHeight: 64
    Layout.minimumHeight: 56
    clip: true
    radius: 10
    color: Theme.surface2
    border.width: 1
    border.color: Theme.line

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        Text {
            text: metric.title
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10
            font.letterSpacing: 1.1
        }

        Row {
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
            width: parent.width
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
