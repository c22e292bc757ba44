import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The real path of the game's traffic: this computer, the relay and the game
// server, each leg with its latency (dashed while not measured), under one
// line of news about the path, the routes in use and the total of the legs.
Panel {
    id: panel

    readonly property var newsInks: ({
        good: Theme.ok,
        warning: Theme.warn,
        quiet: Theme.fg4,
    })

    // A short page's panel: narrower margins above and below the nodes.
    property bool compact: false

    objectName: "pathPanel"

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: panel.compact ? 9 : 14
        anchors.bottomMargin: panel.compact ? 9 : 14
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Text {
                text: qsTr("CAMINHO DA CONEXÃO")
                textFormat: Text.PlainText
                color: Theme.accent
                font.family: Theme.fontSans
                font.pixelSize: 11
                font.letterSpacing: 1.2
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "pathNews"
                Layout.fillWidth: true
                text: RoutesView.news
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: panel.newsInks[RoutesView.newsTone] ?? Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
            }

            Text {
                objectName: "routesInUse"
                text: RoutesView.routesInUse
                textFormat: Text.PlainText
                color: Theme.fg3
                font.family: Theme.fontSans
                font.pixelSize: 11
            }

            Text {
                objectName: "pathTotal"
                visible: RoutesView.legTotalMs >= 0
                text: qsTr("%1 ms no total").arg(RoutesView.legTotalMs)
                textFormat: Text.PlainText
                color: Theme.accent
                font.family: Theme.fontMono
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8

            PathNode {
                objectName: "pcNode"
                label: qsTr("Seu PC")

                // A monitor on its stand.
                Item {
                    anchors.centerIn: parent
                    width: 24
                    height: 21

                    Rectangle {
                        width: 24
                        height: 16
                        radius: 3
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.fg3
                    }
                    Rectangle { x: 11; y: 16; width: 2; height: 3; color: Theme.fg3 }
                    Rectangle { x: 6; y: 19; width: 12; height: 2; radius: 1; color: Theme.fg3 }
                }
            }

            PathLink {
                objectName: "relayLink"
                ms: RoutesView.relayLegMs
                emptyText: RoutesView.relayLegPending
            }

            PathNode {
                objectName: "relayNode"
                label: RoutesView.relayName
                sublabel: RoutesView.relaySublabel

                Flag {
                    objectName: "relayFlag"
                    anchors.centerIn: parent
                    width: 26
                    height: 18
                    code: RoutesView.relayFlag
                }
            }

            PathLink {
                objectName: "gameLink"
                ms: RoutesView.gameLegMs
                emptyText: RoutesView.gameLegPending
            }

            PathNode {
                objectName: "serverNode"
                label: qsTr("Servidor do jogo")
                sublabel: RoutesView.serverSublabel

                // A game pad.
                Item {
                    anchors.centerIn: parent
                    width: 28
                    height: 18

                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.fg3
                    }
                    Rectangle { x: 5; y: 8; width: 8; height: 2; color: Theme.fg3 }
                    Rectangle { x: 8; y: 5; width: 2; height: 8; color: Theme.fg3 }
                    Rectangle { x: 17; y: 10; width: 3; height: 3; radius: 1.5; color: Theme.fg3 }
                    Rectangle { x: 21; y: 6; width: 3; height: 3; radius: 1.5; color: Theme.fg3 }
                }
            }
        }
    }
}
