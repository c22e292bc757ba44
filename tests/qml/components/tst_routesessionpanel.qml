import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "RouteSessionPanel"
    when: windowShown
    visible: true
    width: 700
    height: 600

    Component {
        id: panelComponent
        RouteSessionPanel { width: 640 }
    }

    readonly property var relays: [
        { id: 4, city: "Lab", country: "BR", host: "198.18.2.2", udpPort: 41600 },
        { id: 7, city: "", country: "Chile", host: "198.18.2.9", udpPort: 5000 },
        { id: 9, city: "Lisboa", host: "198.18.2.10", udpPort: 6000 },
    ]

    function init() {
        Fakes.resetAll()
    }

    function makePanel() {
        return createTemporaryObject(panelComponent, testCase)
    }

    function valueOf(panel, name) {
        const field = Items.byName(panel, "value:" + name)
        verify(field, name)
        return field.text
    }

    function test_figures_data() {
        return [
            { tag: "idle", set: () => {}, expected: {
                "Detector.runningGame": "", "Conn.connected": "false", "Conn.pingMs": "-1", "Tunnel.state": "parado",
                "Tunnel.stats.packets": "-", "Tunnel.stats.tick": "-", "Tunnel.gameServer": "",
                "GameNet.mainServer": "", "GameNet.viaRoute": "false", "GameNet.directMs": "-1",
                "GameNet.gameMs": "-1", "GameNet.gameSource": "", "Target.source": "", "Target.address": "",
                "Target.summary": "", "Auto.enabled": "true", "Auto.directNote": "" } },
            { tag: "route on", set: () => {
                Detector.runningGame = "Counter-Strike 2"
                Conn.connected = true
                Conn.routeLabel = "Lab · BR"
                Conn.pingMs = 3
                Conn.avgPingMs = 4
                Conn.jitterMs = 1
                Conn.lossPct = 0
                Tunnel.state = "ativo"
                Tunnel.stats = { packets: 120, tick: 64, bytes: 9000 }
                Tunnel.gameServer = "198.19.0.2:27015"
                GameNet.mainServer = "198.19.0.2:27015"
                GameNet.viaRoute = true
                GameNet.directMs = 0
                GameNet.gameMs = 2
                GameNet.gameSource = "eco"
                Target.source = "live"
                Target.address = "198.19.0.2:27015"
                Target.summary = "Servidor do jogo detectado: 198.19.0.2:27015"
            }, expected: {
                "Detector.runningGame": "Counter-Strike 2", "Conn.connected": "true", "Conn.routeLabel": "Lab · BR",
                "Conn.pingMs": "3", "Conn.avgPingMs": "4", "Conn.jitterMs": "1", "Conn.lossPct": "0",
                "Tunnel.state": "ativo", "Tunnel.stats.packets": "120", "Tunnel.stats.tick": "64",
                "Tunnel.gameServer": "198.19.0.2:27015", "GameNet.mainServer": "198.19.0.2:27015",
                "GameNet.viaRoute": "true", "GameNet.directMs": "0", "GameNet.gameMs": "2", "GameNet.gameSource": "eco",
                "Target.source": "live", "Target.address": "198.19.0.2:27015",
                "Target.summary": "Servidor do jogo detectado: 198.19.0.2:27015" } },
            // Still measuring, and the automatic route keeping the game direct.
            { tag: "pending and direct", set: () => {
                Detector.runningGame = "Discord"
                GameNet.mainServer = "198.19.0.7:50001"
                GameNet.directMs = -2
                Target.source = "last"
                Target.address = "198.19.0.7:50001"
                Auto.directNote = "Sem rota: direto 40 ms, melhor rota 38 ms"
            }, expected: {
                "GameNet.mainServer": "198.19.0.7:50001", "GameNet.directMs": "-2", "GameNet.gameMs": "-1",
                "Target.source": "last", "Target.address": "198.19.0.7:50001",
                "Auto.directNote": "Sem rota: direto 40 ms, melhor rota 38 ms" } },
            { tag: "automatic route off", set: () => { Auto.enabled = false }, expected: { "Auto.enabled": "false" } },
            // Texts from the service and sluicer's side are shown as they stand.
            { tag: "errors as plain text", set: () => {
                Conn.busy = true
                Conn.error = "<b>negado</b>"
                Tunnel.state = "erro"
                Tunnel.lastError = "O túnel caiu (código 3)."
                Tunnel.stats = null
                Target.summary = "<i>Último</i> servidor"
                Auto.directNote = "<b>nota</b>"
            }, expected: {
                "Conn.busy": "true", "Conn.error": "<b>negado</b>", "Tunnel.state": "erro",
                "Tunnel.lastError": "O túnel caiu (código 3).", "Tunnel.stats.packets": "-",
                "Target.summary": "<i>Último</i> servidor", "Auto.directNote": "<b>nota</b>" } },
        ]
    }

    function test_figures(data) {
        const panel = makePanel()
        data.set()
        for (const name in data.expected)
            compare(valueOf(panel, name), data.expected[name], name)
        for (const name of ["Conn.error", "Target.summary", "Auto.directNote"])
            compare(Items.byName(panel, "value:" + name).textFormat, Text.PlainText, name)
    }

    function test_connectTakesTheChosenRelay_data() {
        return [
            { tag: "city and country", id: 4, call: [4, "Lab · BR", "198.18.2.2", 41600] },
            { tag: "country only", id: 7, call: [7, "Chile", "198.18.2.9", 5000] },
            { tag: "city only", id: 9, call: [9, "Lisboa", "198.18.2.10", 6000] },
        ]
    }

    function test_connectTakesTheChosenRelay(data) {
        Routes.rows = relays
        Choice.selectedId = data.id
        const panel = makePanel()
        const button = Items.byName(panel, "connectButton")
        verify(button.enabled)
        mouseClick(button)
        compare(Conn.callsTo("connectTo"), [data.call])
    }

    // A list that arrives after the choice is read again: no stale relay.
    function test_connectFollowsANewList() {
        Choice.selectedId = 4
        const panel = makePanel()
        const button = Items.byName(panel, "connectButton")
        verify(!button.enabled)
        Routes.rows = relays
        tryVerify(() => button.enabled)
        mouseClick(button)
        compare(Conn.callsTo("connectTo"), [[4, "Lab · BR", "198.18.2.2", 41600]])
    }

    function test_actionsOnlyWhenTheyApply_data() {
        return [
            { tag: "no relay chosen", selected: -1, busy: false, connected: false, connect: false, disconnect: false },
            { tag: "chosen relay not listed", selected: 5, busy: false, connected: false, connect: false,
              disconnect: false },
            { tag: "start under way", selected: 4, busy: true, connected: false, connect: false, disconnect: false },
            { tag: "session on", selected: 4, busy: false, connected: true, connect: true, disconnect: true },
        ]
    }

    function test_actionsOnlyWhenTheyApply(data) {
        Routes.rows = relays
        Choice.selectedId = data.selected
        Conn.busy = data.busy
        Conn.connected = data.connected
        const panel = makePanel()
        const connect = Items.byName(panel, "connectButton")
        const disconnect = Items.byName(panel, "disconnectButton")
        compare(connect.enabled, data.connect)
        compare(disconnect.enabled, data.disconnect)
        mouseClick(connect)
        mouseClick(disconnect)
        compare(Conn.callsTo("connectTo").length, data.connect ? 1 : 0)
        compare(Conn.callsTo("disconnect").length, data.disconnect ? 1 : 0)
    }
}
