import QtQuick
import QtQuick.Layouts
import Quorvel.Core

// The game's ping without the route beside its ping with the route and the
// difference, with a short note on what the figures mean. RoutesView decides
// every figure and the note (the with-route figure is the route's one
// figure, the same the rest of the window shows); this lays them out.
Item {
    id: root

    property bool framed: true

    readonly property string difference: RoutesView.difference

    implicitWidth: 340
    implicitHeight: content.implicitHeight + (framed ? 20 : 0)

    component Figure: Column {
        id: figure

        property string title
        property int value: -1
        property color ink: Theme.fg

        spacing: 0

        Text {
            objectName: "title"
            text: figure.title
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 9
            font.weight: Font.DemiBold
            font.letterSpacing: 1.2
        }

        Row {
            spacing: 3

            Text {
                id: number
                objectName: "value"
                text: figure.value >= 0 ? String(figure.value) : "--"
                textFormat: Text.PlainText
                color: figure.value >= 0 ? figure.ink : Theme.fg4
                font.family: Theme.fontMono
                font.pixelSize: 22
                font.weight: Font.DemiBold
            }

            Text {
                anchors.baseline: number.baseline
                text: "ms"
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.framed
        radius: 10
        color: Theme.bgSub
        border.width: 1
        border.color: Theme.line
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.framed ? 14 : 0
        anchors.rightMargin: root.framed ? 14 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 18

            Figure {
                objectName: "direct"
                title: qsTr("SEM ROTA")
                value: RoutesView.directMs
                ink: Theme.fg2
            }

            Text {
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 4
                text: "→"
                color: Theme.fg4
                font.pixelSize: 16
            }

            Figure {
                objectName: "route"
                title: RoutesView.routeEstimated ? qsTr("COM ROTA (ESTIMADO)") : qsTr("COM ROTA")
                value: RoutesView.routeMs
                ink: Theme.accent
            }

            Item { Layout.fillWidth: true }

            Figure {
                objectName: "difference"
                // The number carries no sign: the title tells the side.
                title: root.difference === "even" ? qsTr("DIFERENÇA")
                       : root.difference === "loss" ? qsTr("PERDA")
                       : qsTr("GANHO")
                value: RoutesView.differenceMs
                ink: root.difference === "gain" ? Theme.ok : root.difference === "loss" ? Theme.danger : Theme.fg2
            }
        }

        Text {
            objectName: "note"
            Layout.fillWidth: true
            visible: RoutesView.comparisonNote !== ""
            text: RoutesView.comparisonNote
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
