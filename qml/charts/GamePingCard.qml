import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Quorvel
import Quorvel.Core

// The latency the running game feels now, through the route or direct,
// beside the latency to the same server without the tunnel, with a live chart
// of both and the session's figures. Reads GameNet and Conn, writes nothing.
Rectangle {
    id: card

    readonly property bool live: GameNet.gameRunning && GameNet.mainServer !== ""
    readonly property int gameMs: GameNet.gameMs
    readonly property int directMs: GameNet.directMs
    readonly property int delta: gameMs >= 0 && directMs >= 0 ? gameMs - directMs : 0
    readonly property bool hasDelta: GameNet.viaRoute && gameMs >= 0 && directMs >= 0
    readonly property bool gameSeries: hasValid(GameNet.gameHistory)
    // The route counts as on once its tunnel carries the game; before, it is starting.
    readonly property bool carrying: Conn.carrying
    readonly property bool starting: Conn.connected && Conn.tunnelStarting
    readonly property var mainSeries: gameSeries ? GameNet.gameHistory : carrying ? Conn.history : []
    readonly property string mainLabel: gameSeries ? (GameNet.viaRoute ? qsTr("pela rota") : qsTr("no jogo"))
                                                   : carrying ? qsTr("até o relay") : qsTr("no jogo")
    readonly property string statusText: !GameNet.gameRunning ? qsTr("abra o jogo para medir")
                                         : GameNet.mainServer === "" ? qsTr("esperando o jogo conectar")
                                         : GameNet.mainRemembered ? (carrying ? qsTr("estimado até o servidor da última chamada")
                                                                              : qsTr("até o servidor da última chamada"))
                                         : GameNet.viaRoute ? qsTr("pela rota %1").arg(Conn.routeLabel)
                                         : carrying ? qsTr("jogo ainda direto (fora da rota)")
                                         : starting ? qsTr("ligando o túnel...")
                                         : qsTr("direto, sem túnel")
    readonly property bool onScreen: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    function hasValid(list) {
        if (!list)
            return false
        for (let i = 0; i < list.length; ++i) {
            if (Number(list[i]) >= 0)
                return true
        }
        return false
    }

    function qualityColor(ms) {
        if (ms < 0)
            return Theme.fg4
        if (ms <= 60)
            return Theme.ok
        if (ms <= 130)
            return Theme.cyan
        if (ms <= 200)
            return Theme.warn
        return Theme.danger
    }

    function clock(sec) {
        const pad = n => (n < 10 ? "0" : "") + n
        return pad(Math.floor(sec / 60)) + ":" + pad(sec % 60)
    }

    function figure(ms) {
        return ms >= 0 ? String(ms) : "--"
    }

    radius: 4
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    // A figure that counts to its new value; a missing value shows "--" and
    // keeps the last figure, so the next one counts from there.
    component LiveNumber: Text {
        id: number

        property int value: -1
        property real shown: 0

        onValueChanged: if (value >= 0) shown = value
        Component.onCompleted: if (value >= 0) shown = value
        Behavior on shown { NumberAnimation { duration: 420; easing.type: Easing.OutCubic } }

        text: value >= 0 ? String(Math.floor(shown + 0.5)) : "--"
        textFormat: Text.PlainText
        font.family: Theme.fontMono
        font.weight: Font.DemiBold
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Rectangle {
                id: dot
                objectName: "liveDot"
                implicitWidth: 8
                implicitHeight: 8
                radius: 4
                color: card.live ? (GameNet.viaRoute ? Theme.cyan : Theme.ok) : Theme.muted

                SequentialAnimation on opacity {
                    id: pulse
                    running: card.live && card.onScreen
                    loops: Animation.Infinite
                    NumberAnimation { to: 0.25; duration: 700; easing.type: Easing.InOutSine }
                    NumberAnimation { to: 1; duration: 700; easing.type: Easing.InOutSine }
                    onRunningChanged: if (!running) dot.opacity = 1
                }
            }

            Text {
                objectName: "title"
                text: card.live ? qsTr("PING NO JOGO · AO VIVO") : qsTr("PING NO JOGO")
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
                font.letterSpacing: 1.4
            }

            Item { Layout.fillWidth: true }

            Rectangle { implicitWidth: 14; implicitHeight: 2; radius: 1; color: Theme.cyan }

            Text {
                objectName: "legend"
                Layout.rightMargin: 6 - parent.spacing
                text: card.mainLabel
                textFormat: Text.PlainText
                color: Theme.fg3
                font.family: Theme.fontSans
                font.pixelSize: 11
            }

            Row {
                spacing: 2
                Repeater {
                    model: 3
                    Rectangle { width: 4; height: 2; radius: 1; color: Theme.violet }
                }
            }

            Text {
                text: qsTr("sem túnel")
                textFormat: Text.PlainText
                color: Theme.fg3
                font.family: Theme.fontSans
                font.pixelSize: 11
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 22

            Column {
                Row {
                    spacing: 6

                    LiveNumber {
                        id: gameNumber
                        objectName: "gameFigure"
                        value: card.gameMs
                        font.pixelSize: 64
                        color: card.gameMs >= 0 ? Theme.cyan : Theme.fg4
                    }

                    Text {
                        anchors.bottom: gameNumber.bottom
                        anchors.bottomMargin: 12
                        text: "ms"
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 16
                    }
                }

                Text {
                    objectName: "status"
                    text: card.statusText
                    textFormat: Text.PlainText
                    color: GameNet.viaRoute ? Theme.fg2 : Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 12
                }
            }

            Rectangle { implicitWidth: 1; implicitHeight: 64; color: Theme.line2 }

            Column {
                Text {
                    text: qsTr("SEM TÚNEL")
                    textFormat: Text.PlainText
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 10
                    font.letterSpacing: 1.2
                }

                Row {
                    spacing: 4

                    LiveNumber {
                        id: directNumber
                        objectName: "directFigure"
                        value: card.directMs
                        font.pixelSize: 38
                        color: card.directMs >= 0 ? Theme.violet : Theme.fg4
                    }

                    Text {
                        anchors.bottom: directNumber.bottom
                        anchors.bottomMargin: 7
                        text: "ms"
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 13
                    }
                }

                Text {
                    objectName: "serverLine"
                    text: GameNet.mainServer !== "" ? qsTr("direto até %1").arg(GameNet.mainServer.split(":")[0]) : "—"
                    textFormat: Text.PlainText
                    color: Theme.fg4
                    font.family: Theme.fontMono
                    font.pixelSize: 11
                }
            }

            Item { Layout.fillWidth: true }

            Rectangle {
                id: chip
                objectName: "deltaChip"
                readonly property color tone: card.delta <= 0 ? Theme.ok : Theme.warn
                visible: card.hasDelta
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: chipColumn.implicitWidth + 28
                implicitHeight: chipColumn.implicitHeight + 18
                radius: 4
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
                border.width: 1
                border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.35)

                Column {
                    id: chipColumn
                    anchors.centerIn: parent

                    Text {
                        objectName: "deltaFigure"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: (card.delta > 0 ? "+" : "−") + Math.abs(card.delta) + " ms"
                        textFormat: Text.PlainText
                        color: chip.tone
                        font.family: Theme.fontMono
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                    }

                    Text {
                        objectName: "deltaText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: card.delta > 0 ? qsTr("a rota está pior") : qsTr("a rota ganha")
                        textFormat: Text.PlainText
                        color: Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 4
            color: Theme.bgSub
            border.width: 1
            border.color: Theme.line

            LiveChart {
                id: chart
                objectName: "chart"
                anchors.fill: parent
                anchors.margins: 10
                anchors.leftMargin: 12
                values: card.mainSeries
                values2: GameNet.directHistory
                label: card.mainLabel
                label2: qsTr("sem túnel")
                lineColor: Theme.cyan
                lineColor2: Theme.violet
            }

            Text {
                objectName: "chartOverlay"
                visible: !chart.hasData
                anchors.centerIn: parent
                text: GameNet.gameRunning || card.carrying ? qsTr("medindo...") : qsTr("sem amostras: abra o jogo ou conecte")
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 12
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            StatTile {
                objectName: "relayTile"
                label: qsTr("PC → relay")
                value: card.figure(Conn.pingMs)
                suffix: "ms"
                valueColor: card.qualityColor(Conn.pingMs)
            }

            StatTile {
                objectName: "legTile"
                label: qsTr("Relay → jogo")
                value: card.figure(GameNet.legMs)
                suffix: "ms"
                valueColor: card.qualityColor(GameNet.legMs)
            }

            StatTile {
                objectName: "jitterTile"
                label: qsTr("Jitter")
                value: card.figure(Conn.jitterMs)
                suffix: "ms"
            }

            StatTile {
                objectName: "lossTile"
                label: qsTr("Perda")
                value: card.figure(Conn.lossPct)
                suffix: "%"
                valueColor: Conn.lossPct > 0 ? Theme.warn : Theme.fg
            }

            StatTile {
                objectName: "sessionTile"
                label: qsTr("Sessão")
                // The session counts as time through the route only once its
                // tunnel carries the game.
                value: card.carrying ? card.clock(Conn.elapsedSec) : "--"
            }
        }
    }
}
