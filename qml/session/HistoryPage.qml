import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core
import "SessionFigures.js" as Figures

// The sessions the service recorded for the account, one row each, in the
// model's order; the back end reloads History, the page only shows it.
Item {
    id: page

    // The fixed columns; the route takes what is left of a row.
    readonly property int startWidth: 170
    readonly property int averageWidth: 90
    readonly property int jitterWidth: 90
    readonly property int lossWidth: 80

    component Cell: Text {
        Layout.fillHeight: true
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    component Caption: Cell {
        color: Theme.fg4
        font.family: Theme.fontSans
        font.pixelSize: 10
        font.letterSpacing: 1
    }

    component Figure: Cell {
        color: Theme.fg3
        font.family: Theme.fontMono
        font.pixelSize: 12
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        PageHeading {
            Layout.fillWidth: true
            title: qsTr("Histórico")
            description: qsTr("Latência, variação e perda por sessão.")
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 9
            color: Theme.surface
            border.width: 1
            border.color: Theme.line

            ListView {
                id: sessionList
                objectName: "sessionList"
                anchors.fill: parent
                anchors.margins: 10
                spacing: 4
                clip: true
                model: History

                header: Rectangle {
                    objectName: "columnHeader"
                    width: ListView.view ? ListView.view.width : 0
                    height: History.count > 0 ? 34 : 0
                    visible: History.count > 0
                    color: Theme.bgSub

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 0

                        Caption {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 0
                            objectName: "routeCaption"
                            text: qsTr("ROTA")
                        }
                        Caption {
                            Layout.preferredWidth: page.startWidth
                            objectName: "startCaption"
                            text: qsTr("INÍCIO")
                        }
                        Caption {
                            Layout.preferredWidth: page.averageWidth
                            objectName: "averageCaption"
                            text: qsTr("MÉDIA")
                        }
                        Caption {
                            Layout.preferredWidth: page.jitterWidth
                            objectName: "jitterCaption"
                            text: qsTr("JITTER")
                        }
                        Caption {
                            Layout.preferredWidth: page.lossWidth
                            objectName: "lossCaption"
                            text: qsTr("PERDA")
                        }
                    }
                }

                delegate: Rectangle {
                    id: sessionRow

                    required property var game
                    required property var country
                    required property var startedAt
                    required property var avgPing
                    required property var jitter
                    required property var loss
                    // The route never carried the game: no time through a route.
                    required property var failed

                    width: ListView.view.width
                    height: 58
                    radius: 9
                    color: rowHover.hovered ? Theme.surface3 : Theme.surface2

                    HoverHandler { id: rowHover }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 0

                        Cell {
                            objectName: "route"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 0
                            // Keeps a cut route from touching the start column.
                            rightPadding: 12
                            text: Figures.routeText(sessionRow.game, sessionRow.country)
                                  + (sessionRow.failed === true ? "  ·  " + qsTr("rota não ligou") : "")
                            color: sessionRow.failed === true ? Theme.warn : Theme.fg2
                            font.family: Theme.fontSans
                            font.pixelSize: 13
                        }
                        Cell {
                            objectName: "start"
                            Layout.preferredWidth: page.startWidth
                            rightPadding: 8
                            text: Figures.text(sessionRow.startedAt)
                            color: Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 12
                        }
                        Figure {
                            objectName: "average"
                            Layout.preferredWidth: page.averageWidth
                            text: Figures.figureText(sessionRow.avgPing, " ms")
                        }
                        Figure {
                            objectName: "jitter"
                            Layout.preferredWidth: page.jitterWidth
                            text: Figures.figureText(sessionRow.jitter, " ms")
                        }
                        Figure {
                            objectName: "loss"
                            Layout.preferredWidth: page.lossWidth
                            text: Figures.figureText(sessionRow.loss, " %")
                            // The colour reads the figure before rounding: 0.3 % shows as 0 % but is a loss.
                            color: Figures.figure(sessionRow.loss) > 0 ? Theme.warn : Theme.fg3
                        }
                    }
                }
            }

            EmptyPanel {
                objectName: "emptyHistory"
                anchors.centerIn: sessionList
                visible: History.count === 0
                title: qsTr("Seu histórico começa aqui")
                detail: qsTr("As partidas registradas aparecerão nesta lista.")
            }
        }
    }
}
