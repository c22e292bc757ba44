import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// How the match goes: the average ping, the stability and the ping at the
// worst moments, the game's ping without and with the route, and the chart of
// the whole session. Figures show only while the route is on for the game on
// screen; RoutesView decides them and what the empty chart says.
Panel {
    id: panel

    // On a short page: the figures' tiles two lines high, in a wider column.
    property bool compact: false

    readonly property var stabilityInks: ({
        unstable: Theme.danger,
        fair: Theme.warn,
        good: Theme.cyan,
        excellent: Theme.ok,
    })

    function msText(ms) {
        return ms >= 0 ? String(ms) : "--"
    }

    objectName: "performancePanel"

    // What the three figures need whole, each tile at its least: the page
    // never gives the panel less, so no tile runs on below it.
    readonly property real figuresHeight: heading.implicitHeight + avgMetric.Layout.minimumHeight
                                          + stabilityMetric.Layout.minimumHeight + worstMetric.Layout.minimumHeight
                                          + 3 * figures.spacing + 2 * (compact ? 10 : 16)

    RowLayout {
        anchors.fill: parent
        anchors.margins: panel.compact ? 10 : 16
        spacing: 14

        ColumnLayout {
            id: figures
            Layout.preferredWidth: panel.compact ? 360 : 230
            Layout.minimumWidth: panel.compact ? 360 : 0
            Layout.maximumWidth: panel.compact ? 360 : 230
            Layout.fillHeight: true
            spacing: panel.compact ? 6 : 8

            Text {
                id: heading
                text: qsTr("DESEMPENHO DA PARTIDA")
                color: Theme.accent
                font.family: Theme.fontSans
                font.pixelSize: 11
                font.letterSpacing: 1.2
                font.weight: Font.DemiBold
            }

            Metric {
                id: avgMetric
                objectName: "avgMetric"
                Layout.fillHeight: true
                compact: panel.compact
                title: qsTr("PING MÉDIO")
                value: panel.msText(RoutesView.averageMs)
                unit: "ms"
                ink: Theme.accent
                note: RoutesView.averageNote
            }

            Metric {
                id: stabilityMetric
                objectName: "stabilityMetric"
                Layout.fillHeight: true
                compact: panel.compact
                title: qsTr("ESTABILIDADE")
                value: RoutesView.stabilityText
                ink: panel.stabilityInks[RoutesView.stability] ?? Theme.fg4
                note: RoutesView.stabilityNote
            }

            Metric {
                id: worstMetric
                objectName: "worstMetric"
                Layout.fillHeight: true
                compact: panel.compact
                title: qsTr("PING NOS PIORES MOMENTOS")
                value: panel.msText(RoutesView.worstMs)
                unit: "ms"
                note: RoutesView.worstMs >= 0 ? qsTr("95% da partida ficou abaixo disso") : ""
            }
        }

        Rectangle {
            objectName: "chartBox"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 10
            color: Theme.bgSub
            border.width: 1
            border.color: Theme.line

            // The route's figure against direct play, as the dashboard shows it.
            PingCompare {
                id: pingCompare
                objectName: "pingCompare"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                framed: false
                estimateMs: RoutesView.routeMs
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: pingCompare.bottom
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 8
                height: 1
                color: Theme.line
            }

            SessionChart {
                objectName: "sessionChart"
                anchors.fill: parent
                anchors.margins: 12
                anchors.topMargin: pingCompare.height + 30
                values: RoutesView.sessionSeries
                emptyText: RoutesView.chartEmptyText
            }
        }
    }
}
