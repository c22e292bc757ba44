import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core
import "SessionFigures.js" as Figures

// The route session under way with its live figures, the capture tunnel's
// state, the game's own connections, and the sessions the service recorded.
// Everything follows Conn, Tunnel and History; the page keeps nothing.
Item {
    id: page

    signal goDashboard()

    // Under a minute the seconds alone ("21" s), so that no one reads them as
    // minutes; from a minute on, minutes without an hour part, then seconds:
    // 3725 s reads 62:05 min.
    function sessionClock(seconds) {
        const total = Math.max(0, Math.floor(seconds))
        if (total < 60)
            return String(total)
        const rest = total % 60
        return Math.floor(total / 60) + ":" + (rest < 10 ? "0" : "") + rest
    }

    function sessionUnit(seconds) {
        return Math.max(0, Math.floor(seconds)) < 60 ? "s" : "min"
    }

    function stateWord(state) {
        switch (state) {
        case "ativo": return qsTr("ativo")
        case "erro": return qsTr("erro")
        case "iniciando": return qsTr("iniciando")
        case "parado": return qsTr("parado")
        }
        return Figures.text(state)
    }

    function routePart() {
        const labels = Conn.pathLabels ? Array.prototype.slice.call(Conn.pathLabels) : []
        if (Tunnel.pathCount > 1 && labels.length > 1)
            return qsTr("Multipath: %1").arg(labels.join(" + "))
        return qsTr("Rota única")
    }

    // The session ended because its tunnel failed, or the one on has none;
    // the stop that ended it leaves the tunnel itself stopped, so the reason
    // is the session's.
    readonly property bool routeFailed: Conn.routeFailure !== ""
    // The session is active only while its tunnel carries the game: before,
    // it is starting; without one coming, the game goes direct.
    readonly property bool starting: Conn.connected && Conn.tunnelStarting
    readonly property bool withoutTunnel: Conn.connected && !starting && !Conn.carrying

    function tunnelText() {
        if (Tunnel.active) {
            const stats = Tunnel.stats
            return stats && stats.qos === true ? qsTr("%1 · prioridade de pacotes ativa").arg(routePart())
                                               : routePart()
        }
        if (Tunnel.state === "erro" && Tunnel.lastError !== "")
            return Tunnel.lastError
        if (page.routeFailed)
            return Conn.routeFailure
        // Planning comes before sluicer is started: the route is starting all along.
        if (Tunnel.busy || page.starting)
            return qsTr("Ligando o túnel... confirme o pedido de administrador do sistema.")
        if (Conn.gameName !== "")
            return qsTr("Perfil: %1").arg(Conn.gameName)
        return qsTr("Escolha um jogo na biblioteca para habilitar o túnel.")
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            PageHeading {
                Layout.fillWidth: true
                title: qsTr("Conexões")
                description: qsTr("Sessão atual e conexões anteriores.")
            }

            StatusPill {
                objectName: "sessionPill"
                text: Conn.carrying ? qsTr("ATIVA")
                      : page.starting ? qsTr("LIGANDO O TÚNEL")
                      : page.withoutTunnel ? qsTr("SEM TÚNEL")
                      : qsTr("NENHUMA")
                tone: Conn.carrying ? "ok" : page.withoutTunnel ? "warn" : "muted"
            }
        }

        Rectangle {
            objectName: "sessionCard"
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            radius: 9
            color: Theme.surface
            border.width: 1
            border.color: Theme.line

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    Text {
                        objectName: "sessionTitle"
                        Layout.fillWidth: true
                        text: Conn.connected ? Conn.routeLabel : qsTr("Nenhuma conexão ativa")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.fg
                        font.family: Theme.fontSans
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                    }

                    Text {
                        objectName: "endpoint"
                        text: Conn.connected ? Conn.serverHost + " : " + Conn.serverUdpPort : ""
                        textFormat: Text.PlainText
                        color: Theme.fg4
                        font.family: Theme.fontMono
                        font.pixelSize: 11
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    // The session measures the relay; the routes page adds the
                    // relay's leg to the game, so these say whose ping they are.
                    StatTile {
                        objectName: "pingTile"
                        label: qsTr("Ping ao relay")
                        value: Figures.figureText(Conn.pingMs, "")
                        suffix: "ms"
                    }
                    StatTile {
                        objectName: "averageTile"
                        label: qsTr("Média ao relay")
                        value: Figures.figureText(Conn.avgPingMs, "")
                        suffix: "ms"
                    }
                    StatTile {
                        objectName: "jitterTile"
                        label: qsTr("Jitter")
                        value: Figures.figureText(Conn.jitterMs, "")
                        suffix: "ms"
                    }
                    StatTile {
                        objectName: "lossTile"
                        label: qsTr("Perda")
                        value: Figures.figureText(Conn.lossPct, "")
                        suffix: "%"
                    }
                    StatTile {
                        objectName: "timeTile"
                        label: qsTr("Tempo")
                        value: Conn.carrying ? page.sessionClock(Conn.elapsedSec) : "--"
                        suffix: Conn.carrying ? page.sessionUnit(Conn.elapsedSec) : ""
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    StatusPill {
                        id: tunnelPill
                        objectName: "tunnelPill"

                        // The tunnel runs, but the game's TCP traffic does not go through it.
                        readonly property bool gameOutside: Tunnel.active && Tunnel.tcpNoteIsWarning

                        text: gameOutside ? qsTr("JOGO FORA DA ROTA")
                                          : qsTr("TÚNEL: %1").arg(page.stateWord(Tunnel.state).toUpperCase())
                        tone: gameOutside ? "warn"
                                          : Tunnel.active ? "ok"
                                          : Tunnel.state === "erro" ? "danger"
                                          : "muted"
                    }

                    Text {
                        objectName: "tunnelText"
                        Layout.fillWidth: true
                        text: page.tunnelText()
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tunnel.state === "erro" || page.routeFailed ? Theme.warn : Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                    }

                    AppButton {
                        objectName: "openHub"
                        Layout.preferredWidth: 130
                        Layout.preferredHeight: 34
                        ghost: true
                        text: qsTr("Abrir central")
                        Accessible.role: Accessible.Button
                        onClicked: page.goDashboard()
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16

            // A fixed width, not a share of the page's: the page is 0 px wide
            // when it is made, and the row kept that 0 until the next resize.
            // The window's minimum size leaves the sessions list room beside it.
            GameConnectionsPanel {
                objectName: "gameConnections"
                Layout.preferredWidth: 350
                Layout.minimumWidth: 260
                Layout.fillHeight: true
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

                    header: Text {
                        objectName: "sessionsHeader"
                        width: ListView.view ? ListView.view.width : 0
                        padding: 10
                        text: qsTr("Sessões anteriores")
                        textFormat: Text.PlainText
                        color: Theme.fg
                        font.family: Theme.fontDisplay
                        font.pixelSize: 18
                    }

                    delegate: Rectangle {
                        id: sessionRow

                        required property var game
                        required property var country
                        required property var startedAt
                        required property var avgPing
                        required property var failed
                        readonly property real ping: Figures.figure(avgPing)

                        width: ListView.view.width
                        height: 52
                        radius: 9
                        color: rowHover.hovered ? Theme.surface2 : Theme.bgSub

                        HoverHandler { id: rowHover }

                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 10

                            Text {
                                objectName: "route"
                                Layout.fillWidth: true
                                text: Figures.routeText(sessionRow.game, sessionRow.country)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.fg2
                                font.family: Theme.fontSans
                                font.pixelSize: 13
                            }

                            Text {
                                objectName: "start"
                                text: Figures.text(sessionRow.startedAt)
                                textFormat: Text.PlainText
                                color: Theme.fg4
                                font.family: Theme.fontSans
                                font.pixelSize: 11
                            }

                            StatusPill {
                                objectName: "ping"
                                text: sessionRow.failed === true ? qsTr("rota não ligou")
                                      : sessionRow.ping < 0 ? qsTr("sem dados") : Figures.rounded(sessionRow.ping) + " ms"
                                // The tone reads the figure before rounding: 60.3 ms shows as 60 ms but is over.
                                tone: sessionRow.failed === true ? "danger"
                                      : sessionRow.ping < 0 ? "muted" : sessionRow.ping <= 60 ? "ok" : "warn"
                            }
                        }
                    }
                }

                Text {
                    objectName: "noSessions"
                    anchors.centerIn: sessionList
                    visible: History.count === 0
                    text: qsTr("Nenhuma sessão registrada")
                    textFormat: Text.PlainText
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                }
            }
        }
    }
}
