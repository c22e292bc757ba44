import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "GameConnectionsPanel"
    when: windowShown
    visible: true
    width: 360
    height: 640

    Component {
        id: panelComponent
        GameConnectionsPanel { width: 350; height: 620 }
    }

    function connection(protocol, address, extra) {
        const parts = address.split(":")
        return Object.assign({ ip: parts[0], port: Number(parts[1]), address: address, protocol: protocol,
                               gamePort: true, viaRoute: false, pingMs: 40, main: false, sinceMs: 1000 }, extra || {})
    }

    function keys(panel) {
        const result = []
        for (let i = 0; i < panel.rows.count; ++i)
            result.push(panel.rows.get(i).key)
        return result
    }

    function delegates(panel) {
        const list = Items.byName(panel, "list")
        list.forceLayout()
        const result = []
        for (let i = 0; i < panel.rows.count; ++i) {
            result.push(list.itemAtIndex(i))
            verify(result[i] !== null, "no delegate for row " + i)
        }
        return result
    }

    function init() {
        Fakes.resetAll()
    }

    function test_pingTextAndColour_data() {
        return [
            { tag: "pending", ms: -2, text: "...", colour: Theme.fg4 },
            { tag: "no answer", ms: -1, text: "sem eco", colour: Theme.fg4 },
            { tag: "other negative", ms: -7, text: "sem eco", colour: Theme.fg4 },
            { tag: "0", ms: 0, text: "0 ms", colour: Theme.ok },
            { tag: "60", ms: 60, text: "60 ms", colour: Theme.ok },
            { tag: "61", ms: 61, text: "61 ms", colour: Theme.cyan },
            { tag: "130", ms: 130, text: "130 ms", colour: Theme.cyan },
            { tag: "131", ms: 131, text: "131 ms", colour: Theme.warn },
            { tag: "200", ms: 200, text: "200 ms", colour: Theme.warn },
            { tag: "201", ms: 201, text: "201 ms", colour: Theme.danger },
        ]
    }

    function test_pingTextAndColour(data) {
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(panel.pingText(data.ms), data.text)
        verify(Qt.colorEqual(panel.pingColor(data.ms), data.colour))
    }

    function test_age_data() {
        return [
            { tag: "0.4 s", elapsed: 400, text: "0 s" },
            { tag: "59.4 s", elapsed: 59400, text: "59 s" },
            { tag: "59.5 s", elapsed: 59500, text: "1 min" },
            { tag: "3599 s", elapsed: 3599000, text: "59 min" },
            { tag: "3600 s", elapsed: 3600000, text: "1 h 0 min" },
            { tag: "7384 s", elapsed: 7384000, text: "2 h 3 min" },
            { tag: "in the future", elapsed: -5000, text: "0 s" },
        ]
    }

    function test_age(data) {
        const panel = createTemporaryObject(panelComponent, testCase, { now: 1e12 })
        compare(panel.age(1e12 - data.elapsed), data.text)
    }

    function test_emptyList_data() {
        return [
            { tag: "game not running", running: false, text: "Abra o jogo para ver os servidores que ele usa." },
            { tag: "game running", running: true, text: "O jogo ainda não abriu conexão com um servidor." },
            // The one game server every page names, though none of its
            // connections is listed yet.
            { tag: "the game's server known", running: true, live: "198.19.0.2:27015",
              text: "Servidor do jogo detectado: 198.19.0.2:27015" },
        ]
    }

    function test_emptyList(data) {
        GameNet.gameRunning = data.running
        Target.liveServer = data.live ?? ""
        const panel = createTemporaryObject(panelComponent, testCase)
        const empty = Items.byName(panel, "emptyText")
        verify(empty.visible)
        compare(empty.text, data.text)
        verify(!Items.byName(panel, "rowCount").visible)
        compare(panel.rows.count, 0)
    }

    // Each step publishes a list; the rows follow it in order, and a row that
    // stays keeps its delegate.
    function test_rowsFollowTheList_data() {
        const a = connection("UDP", "1.1.1.1:3000", { main: true })
        const b = connection("TCP", "2.2.2.2:443", { gamePort: false })
        const c = connection("UDP", "3.3.3.3:3001")
        const d = connection("UDP", "4.4.4.4:3002")
        return [
            { tag: "latency only", steps: [[a, b, c], [Object.assign({}, a, { pingMs: 55 }), b, c]],
              keys: ["UDP|1.1.1.1:3000", "TCP|2.2.2.2:443", "UDP|3.3.3.3:3001"], kept: [0, 1, 2] },
            { tag: "new main server on top", steps: [[b, c], [a, b, c]],
              keys: ["UDP|1.1.1.1:3000", "TCP|2.2.2.2:443", "UDP|3.3.3.3:3001"], kept: [-1, 0, 1] },
            { tag: "closed connection removed", steps: [[a, b, c], [a, c]],
              keys: ["UDP|1.1.1.1:3000", "UDP|3.3.3.3:3001"], kept: [0, 2] },
            { tag: "two swap", steps: [[a, b, c], [a, c, b]],
              keys: ["UDP|1.1.1.1:3000", "UDP|3.3.3.3:3001", "TCP|2.2.2.2:443"], kept: [0, 2, 1] },
            { tag: "reversed", steps: [[a, b, c, d], [d, c, b, a]],
              keys: ["UDP|4.4.4.4:3002", "UDP|3.3.3.3:3001", "TCP|2.2.2.2:443", "UDP|1.1.1.1:3000"],
              kept: [3, 2, 1, 0] },
            { tag: "same address over TCP and UDP", steps: [[a, connection("TCP", "1.1.1.1:3000")]],
              keys: ["UDP|1.1.1.1:3000", "TCP|1.1.1.1:3000"], kept: [-1, -1] },
            { tag: "emptied", steps: [[a, b], []], keys: [], kept: [] },
        ]
    }

    function test_rowsFollowTheList(data) {
        GameNet.connections = data.steps[0]
        const panel = createTemporaryObject(panelComponent, testCase)
        const before = delegates(panel)
        for (let i = 1; i < data.steps.length; ++i)
            GameNet.connections = data.steps[i]
        compare(keys(panel), data.keys)
        const after = delegates(panel)
        for (let i = 0; i < data.kept.length; ++i) {
            if (data.kept[i] >= 0)
                verify(after[i] === before[data.kept[i]], "row " + i + " was recreated")
        }
    }

    function test_rowsUpdatedInPlace() {
        GameNet.connections = [connection("UDP", "1.1.1.1:3000", { main: true, pingMs: 40 })]
        const panel = createTemporaryObject(panelComponent, testCase)
        const row = delegates(panel)[0]
        GameNet.connections = [connection("UDP", "1.1.1.1:3000", { main: true, pingMs: 140, viaRoute: true })]
        verify(delegates(panel)[0] === row)
        compare(Items.byName(row, "ping").text, "140 ms")
        verify(Qt.colorEqual(Items.byName(row, "ping").color, Theme.warn))
        compare(Items.byName(row, "path").text, "pela rota")
        verify(Qt.colorEqual(Items.byName(row, "bar").color, Theme.cyan))
    }

    // Two TCP connections to the main server: one row, first place, and it
    // stays the game server.
    function test_duplicateKeepsTheFirstOccurrence() {
        GameNet.connections = [
            connection("TCP", "5.5.5.5:7000", { main: true, pingMs: 30 }),
            connection("UDP", "6.6.6.6:3000"),
            connection("TCP", "5.5.5.5:7000", { main: false, pingMs: 90 }),
        ]
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(keys(panel), ["TCP|5.5.5.5:7000", "UDP|6.6.6.6:3000"])
        compare(panel.rows.get(0).main, true)
        compare(panel.rows.get(0).pingMs, 30)
        compare(Items.byName(delegates(panel)[0], "role").text, "servidor do jogo")
        compare(Items.byName(panel, "rowCount").text, "2")
    }

    function test_roles_data() {
        return [
            { tag: "main", extra: { main: true }, role: "servidor do jogo", bar: Theme.violet },
            { tag: "game port", extra: {}, role: "jogo", bar: Theme.violet },
            { tag: "service", extra: { gamePort: false }, role: "login / serviço", bar: Theme.line3 },
            { tag: "through the route", extra: { viaRoute: true, gamePort: false }, role: "login / serviço",
              bar: Theme.cyan },
        ]
    }

    function test_roles(data) {
        GameNet.connections = [connection("UDP", "1.1.1.1:3000", data.extra)]
        const panel = createTemporaryObject(panelComponent, testCase)
        const row = delegates(panel)[0]
        compare(Items.byName(row, "role").text, data.role)
        verify(Qt.colorEqual(Items.byName(row, "bar").color, data.bar))
    }

    function test_badRowsFallBack() {
        GameNet.connections = [null, 7, {}, { protocol: "UDP", ip: "9.9.9.9", port: "x", pingMs: "?" },
                               connection("UDP", "1.1.1.1:3000")]
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(panel.rows.count, 3)
        compare(panel.rows.get(1).port, 0)
        compare(panel.rows.get(1).pingMs, -2)
    }

    function test_hundredsOfRows() {
        const many = []
        for (let i = 0; i < 300; ++i)
            many.push(connection("UDP", "10.0." + Math.floor(i / 250) + "." + (i % 250) + ":3000"))
        GameNet.connections = many
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(panel.rows.count, 300)
        GameNet.connections = many.slice(1)
        compare(panel.rows.count, 299)
        compare(panel.rows.get(0).key, "UDP|10.0.0.1:3000")
    }

    function test_gameName_data() {
        return [
            { tag: "nothing selected", conn: {}, text: "nenhum jogo selecionado" },
            { tag: "selected game", conn: { gameName: "Valorant" }, text: "Valorant" },
            { tag: "route on for another game", conn: { gameName: "Valorant", connected: true, sessionGame: "Dota 2" },
              text: "Dota 2", relayBox: true },
            // The game's traffic crosses no relay until the tunnel carries it.
            { tag: "route starting", conn: { gameName: "Valorant", connected: true, sessionGame: "Valorant",
                                             tunnelStarting: true }, text: "Valorant", relayBox: false },
            { tag: "route on without a tunnel", conn: { gameName: "Valorant", connected: true, sessionGame: "Valorant",
                                                         routeFailure: "No tickets now." }, text: "Valorant", relayBox: false },
        ]
    }

    function test_gameName(data) {
        Object.assign(Conn, data.conn)
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(Items.byName(panel, "gameName").text, data.text)
        compare(Items.byName(panel, "relayBox").visible, data.relayBox === true)
    }

    function test_relayBox_data() {
        return [
            { tag: "before the first latency", conn: { pingMs: -1, serverHost: "r1.example", serverUdpPort: 5000 },
              ping: "...", colour: Theme.fg4, address: "r1.example:5000" },
            { tag: "measured", conn: { pingMs: 45, serverHost: "r1.example", serverUdpPort: 5000 },
              ping: "45 ms", colour: Theme.ok, address: "r1.example:5000" },
            { tag: "no UDP port", conn: { pingMs: 150, serverHost: "r1.example", serverUdpPort: 0 },
              ping: "150 ms", colour: Theme.warn, address: "r1.example" },
        ]
    }

    function test_relayBox(data) {
        Object.assign(Conn, { connected: true, sessionGame: "X", routeLabel: "São Paulo, Brasil" }, data.conn)
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(Items.byName(panel, "relayPing").text, data.ping)
        verify(Qt.colorEqual(Items.byName(panel, "relayPing").color, data.colour))
        compare(Items.byName(panel, "relayAddress").text, data.address)
        compare(Items.byName(panel, "routeLabel").text, "São Paulo, Brasil")
    }

    function test_tickerRunsOnlyWithRows() {
        const panel = createTemporaryObject(panelComponent, testCase)
        const before = panel.now
        wait(1100)
        compare(panel.now, before)
        GameNet.connections = [connection("UDP", "1.1.1.1:3000")]
        tryVerify(() => panel.now > before, 2500)
    }
}
