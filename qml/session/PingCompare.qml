import QtQuick
import QtQuick.Layouts
import Quorvel.Core

// The game's ping without the route beside its ping with the route and the
// difference, with a short note on what the figures mean. Each instance keeps
// a baseline: the last direct ping measured with no route on, so the "before"
// still shows once the route is on and the server stops answering direct
// probes, but only for the same server address.
//
// The with-route figure is the route's one figure (RoutesView's), handed in
// by the page with how it was come by, so this comparison never tells
// another number than the rest of the window.
Item {
    id: root

    // The route's latency to the game, -1 when there is none.
    required property int routeMs
    // "" (none), "estimate" (the chosen route, before it is on here), "sum"
    // (relay plus leg, live), "game" (measured in the game's traffic),
    // "first" (the server's first answer) or "lastCall" (to the last call's
    // server).
    required property string routeBasis
    property bool framed: true

    property int baselineMs: -1
    property string baselineIp: ""

    readonly property bool here: Conn.connected && Conn.sessionGame === Conn.gameName
    readonly property bool elsewhere: Conn.connected && !here
    readonly property bool mine: !elsewhere && GameNet.game === Conn.gameName
    readonly property string serverIp: mine && GameNet.mainServer !== "" ? GameNet.mainServer.split(":")[0] : ""
    readonly property int directMs: !mine ? -1
                                    : GameNet.directMs >= 0 ? GameNet.directMs
                                    : serverIp !== "" && serverIp === baselineIp ? baselineMs
                                    : -1
    readonly property bool liveRoute: here && ["sum", "game", "first"].includes(routeBasis)
    readonly property bool measuredInGame: liveRoute && routeBasis === "game"
    readonly property bool roughRoute: liveRoute && routeBasis === "first"
    readonly property bool rememberedRoute: here && routeBasis === "lastCall"
    readonly property bool hasGain: directMs >= 0 && routeMs >= 0 && !roughRoute
    readonly property int gain: hasGain ? directMs - routeMs : 0
    readonly property int tolerance: Math.max(5, Math.floor(Math.max(directMs, routeMs) * 0.05 + 0.5))
    readonly property bool even: hasGain && Math.abs(gain) <= tolerance
    readonly property string note: noteText()

    function noteText() {
        if (Conn.gameName === "")
            return qsTr("Escolha um jogo para comparar o ping.")
        if (elsewhere)
            return qsTr("A rota está ligada em %1. Aqui fica a estimativa da rota escolhida para este jogo.").arg(Conn.sessionGame)
        if (!Conn.gameRunning)
            return qsTr("Abra o jogo para medir o ping sem e com a rota.")
        if (rememberedRoute)
            return qsTr("Estimado até o servidor da sua última chamada (%1). Em chamada, o ping real aparece em alguns segundos.").arg(serverIp)
        if (serverIp === "")
            return here ? qsTr("Esperando a partida (ou chamada) começar para medir o servidor dela...")
                        : qsTr("O servidor da partida (ou chamada) aparece quando você conectar a rota.")
        if (directMs < 0 && routeMs < 0) {
            if (here) {
                const relay = Conn.pingMs >= 0 ? qsTr(" (até o relay: %1 ms)").arg(Conn.pingMs) : ""
                return qsTr("Medindo o ping no tráfego do jogo%1...").arg(relay)
            }
            return qsTr("O servidor %1 não responde a ping de fora: o ping real aparece com a rota ligada.").arg(serverIp)
        }
        if (directMs < 0) {
            if (measuredInGame)
                return qsTr("Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, então não há o \"sem rota\".")
            if (roughRoute)
                return qsTr("Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto).")
            return qsTr("O servidor %1 não responde a ping direto: sem comparação.").arg(serverIp)
        }
        if (here && !GameNet.viaRoute)
            return qsTr("O servidor atual ainda não passa pela rota.")
        if (roughRoute)
            return qsTr("Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.")
        if (even)
            return here ? qsTr("Com rota e sem rota dão praticamente o mesmo ping para este servidor (diferença dentro da oscilação normal).")
                        : qsTr("Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não muda o ping aqui.")
        if (hasGain && gain < 0)
            return here ? qsTr("Sem rota está %1 ms mais rápido para este servidor: desligue ou escolha outra rota.").arg(-gain)
                        : qsTr("Sem rota já está %1 ms mais rápido para este servidor: não precisa ligar a rota.").arg(-gain)
        if (!Conn.connected && GameNet.mainRemembered)
            return qsTr("Medido até o servidor da sua última chamada (%1). Ao ligar a rota, vale o da chamada atual.").arg(serverIp)
        if (!Conn.connected && routeMs >= 0)
            return qsTr("Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.")
        if (measuredInGame)
            return qsTr("Com rota é o ping real, medido no tráfego do jogo.")
        return ""
    }

    implicitWidth: 340
    implicitHeight: content.implicitHeight + (framed ? 20 : 0)

    Connections {
        target: GameNet
        function onPingChanged() {
            if (!Conn.connected && root.mine && GameNet.directMs >= 0 && root.serverIp !== "") {
                root.baselineMs = GameNet.directMs
                root.baselineIp = root.serverIp
            }
        }
    }

    Connections {
        target: Conn
        function onGameChanged() {
            root.baselineMs = -1
            root.baselineIp = ""
        }
    }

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
                value: root.directMs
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
                title: (root.liveRoute || root.here) && !root.roughRoute && !root.rememberedRoute
                       ? qsTr("COM ROTA") : qsTr("COM ROTA (ESTIMADO)")
                value: root.routeMs
                ink: Theme.accent
            }

            Item { Layout.fillWidth: true }

            Figure {
                objectName: "difference"
                title: root.even ? qsTr("DIFERENÇA") : root.hasGain && root.gain < 0 ? qsTr("PERDA") : qsTr("GANHO")
                value: root.hasGain ? Math.abs(root.gain) : -1
                ink: root.even ? Theme.fg2 : root.gain > 0 ? Theme.ok : root.gain < 0 ? Theme.danger : Theme.fg2
            }
        }

        Text {
            objectName: "note"
            Layout.fillWidth: true
            visible: root.note !== ""
            text: root.note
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
