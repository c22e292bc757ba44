import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The game's ping card over the fake GameNet and Conn: its status line, its
// figures and their delta, the chart's series and the five tiles.
TestCase {
    id: testCase
    name: "GamePingCard"
    when: windowShown
    visible: true
    width: 760
    height: 520

    Component {
        id: cardComponent
        GamePingCard { width: 740; height: 500 }
    }

    function init() {
        Fakes.resetAll()
    }

    function text(card, name) {
        return Items.byName(card, name).text
    }

    function test_statusLine_data() {
        return [
            { tag: "game closed", net: {}, conn: {}, status: "abra o jogo para medir", live: false },
            { tag: "no server yet", net: { gameRunning: true }, conn: {}, status: "esperando o jogo conectar",
              live: false },
            { tag: "remembered, route on", net: { gameRunning: true, mainServer: "1.2.3.4:5", mainRemembered: true },
              conn: { connected: true }, status: "estimado até o servidor da última chamada", live: true },
            { tag: "remembered, route off", net: { gameRunning: true, mainServer: "1.2.3.4:5", mainRemembered: true },
              conn: {}, status: "até o servidor da última chamada", live: true },
            { tag: "through the route", net: { gameRunning: true, mainServer: "1.2.3.4:5", viaRoute: true },
              conn: { connected: true, routeLabel: "Miami, EUA" }, status: "pela rota Miami, EUA", live: true },
            { tag: "through a route without label", net: { gameRunning: true, mainServer: "1.2.3.4:5", viaRoute: true },
              conn: { connected: true }, status: "pela rota ", live: true },
            { tag: "still direct", net: { gameRunning: true, mainServer: "1.2.3.4:5" }, conn: { connected: true },
              status: "jogo ainda direto (fora da rota)", live: true },
            { tag: "direct", net: { gameRunning: true, mainServer: "1.2.3.4:5" }, conn: {},
              status: "direto, sem túnel", live: true },
            // The route counts from the moment its tunnel carries the game.
            { tag: "route starting", net: { gameRunning: true, mainServer: "1.2.3.4:5" },
              conn: { connected: true, tunnelStarting: true }, status: "ligando o túnel...", live: true },
            { tag: "remembered, route starting", net: { gameRunning: true, mainServer: "1.2.3.4:5", mainRemembered: true },
              conn: { connected: true, tunnelStarting: true }, status: "até o servidor da última chamada", live: true },
            { tag: "route on without a tunnel", net: { gameRunning: true, mainServer: "1.2.3.4:5" },
              conn: { connected: true, routeFailure: "No tickets now." }, status: "direto, sem túnel", live: true },
        ]
    }

    function test_statusLine(data) {
        Object.assign(GameNet, data.net)
        Object.assign(Conn, data.conn)
        const card = createTemporaryObject(cardComponent, testCase)
        compare(text(card, "status"), data.status)
        compare(card.live, data.live)
        compare(text(card, "title"), data.live ? "PING NO JOGO · AO VIVO" : "PING NO JOGO")
    }

    function test_nothingMeasured() {
        const card = createTemporaryObject(cardComponent, testCase)
        compare(text(card, "gameFigure"), "--")
        compare(text(card, "directFigure"), "--")
        compare(text(card, "serverLine"), "—")
        verify(!Items.byName(card, "deltaChip").visible)
        verify(Qt.colorEqual(Items.byName(card, "liveDot").color, Theme.muted))
        compare(Items.byName(card, "liveDot").opacity, 1)
        compare(text(card, "chartOverlay"), "sem amostras: abra o jogo ou conecte")
        Conn.connected = true
        compare(text(card, "chartOverlay"), "medindo...")
    }

    function test_deltaChip_data() {
        return [
            { tag: "equal", game: 50, direct: 50, via: true, shown: true, figure: "−0 ms", words: "a rota ganha",
              tone: Theme.ok },
            { tag: "route adds 12", game: 62, direct: 50, via: true, shown: true, figure: "+12 ms",
              words: "a rota está pior", tone: Theme.warn },
            { tag: "route saves 9", game: 41, direct: 50, via: true, shown: true, figure: "−9 ms",
              words: "a rota ganha", tone: Theme.ok },
            { tag: "not through the route", game: 41, direct: 50, via: false, shown: false },
            { tag: "no direct figure", game: 41, direct: -1, via: true, shown: false },
        ]
    }

    function test_deltaChip(data) {
        Object.assign(GameNet, { gameRunning: true, mainServer: "1.2.3.4:5", viaRoute: data.via,
                                 gameMs: data.game, directMs: data.direct })
        const card = createTemporaryObject(cardComponent, testCase)
        const chip = Items.byName(card, "deltaChip")
        compare(chip.visible, data.shown)
        if (!data.shown)
            return
        compare(text(card, "deltaFigure"), data.figure)
        compare(text(card, "deltaText"), data.words)
        verify(Qt.colorEqual(chip.tone, data.tone))
    }

    function test_mainSeriesFallsBackToTheRelay_data() {
        return [
            { tag: "relay history while connected", net: { gameHistory: [-1, -1] }, conn: { connected: true, history: [30, 31] },
              series: [30, 31], label: "até o relay" },
            { tag: "game history through the route", net: { gameHistory: [-1, 44], viaRoute: true },
              conn: { connected: true, history: [30, 31] }, series: [-1, 44], label: "pela rota" },
            { tag: "game history direct", net: { gameHistory: [44] }, conn: {}, series: [44], label: "no jogo" },
            { tag: "nothing", net: {}, conn: {}, series: [], label: "no jogo" },
            { tag: "relay history while the route is starting", net: { gameHistory: [-1, -1] },
              conn: { connected: true, tunnelStarting: true, history: [30, 31] }, series: [], label: "no jogo" },
        ]
    }

    function test_mainSeriesFallsBackToTheRelay(data) {
        Object.assign(GameNet, data.net)
        Object.assign(Conn, data.conn)
        const card = createTemporaryObject(cardComponent, testCase)
        compare(card.mainSeries, data.series)
        compare(card.mainLabel, data.label)
        compare(text(card, "legend"), data.label)
        compare(Items.byName(card, "chart").label, data.label)
    }

    function test_tiles_data() {
        return [
            { tag: "not connected", conn: {}, leg: -1, relay: ["--", Theme.fg4], loss: ["--", Theme.fg],
              session: "--", legTile: ["--", Theme.fg4] },
            { tag: "61 and no loss", conn: { connected: true, pingMs: 61, lossPct: 0, elapsedSec: 59 }, leg: 130,
              relay: ["61", Theme.cyan], loss: ["0", Theme.fg], session: "00:59", legTile: ["130", Theme.cyan] },
            { tag: "131 and loss", conn: { connected: true, pingMs: 131, lossPct: 3, elapsedSec: 3600 }, leg: 201,
              relay: ["131", Theme.warn], loss: ["3", Theme.warn], session: "60:00", legTile: ["201", Theme.danger] },
            { tag: "long session", conn: { connected: true, pingMs: 201, elapsedSec: 6000 }, leg: 60,
              relay: ["201", Theme.danger], loss: ["--", Theme.fg], session: "100:00", legTile: ["60", Theme.ok] },
            // The session's clock runs from the start, prompt included: no
            // time through the route until the tunnel carries the game.
            { tag: "route starting", conn: { connected: true, tunnelStarting: true, pingMs: 61, elapsedSec: 37 },
              leg: -1, relay: ["61", Theme.cyan], loss: ["--", Theme.fg], session: "--", legTile: ["--", Theme.fg4] },
            { tag: "route on without a tunnel",
              conn: { connected: true, routeFailure: "No tickets now.", pingMs: 61, elapsedSec: 37 },
              leg: -1, relay: ["61", Theme.cyan], loss: ["--", Theme.fg], session: "--", legTile: ["--", Theme.fg4] },
        ]
    }

    function test_tiles(data) {
        Object.assign(Conn, data.conn)
        GameNet.legMs = data.leg
        const card = createTemporaryObject(cardComponent, testCase)
        const relay = Items.byName(card, "relayTile")
        const loss = Items.byName(card, "lossTile")
        const leg = Items.byName(card, "legTile")
        compare(relay.value, data.relay[0])
        verify(Qt.colorEqual(relay.valueColor, data.relay[1]))
        compare(loss.value, data.loss[0])
        verify(Qt.colorEqual(loss.valueColor, data.loss[1]))
        compare(leg.value, data.legTile[0])
        verify(Qt.colorEqual(leg.valueColor, data.legTile[1]))
        compare(Items.byName(card, "sessionTile").value, data.session)
    }

    // The prompt answered, the tunnel up: the clock shows from then on, and
    // goes once the route is off.
    function test_sessionClockFollowsTheTunnel() {
        Object.assign(Conn, { connected: true, tunnelStarting: true, elapsedSec: 37 })
        const card = createTemporaryObject(cardComponent, testCase)
        const tile = Items.byName(card, "sessionTile")
        compare(tile.value, "--")
        Conn.tunnelStarting = false
        compare(tile.value, "00:37")
        Conn.connected = false
        compare(tile.value, "--")
    }

    // The five tiles are equal columns across the row (the card less its
    // 22-px margins, 10 px between tiles), whatever their figures.
    function test_tilesAreEqualColumns_data() {
        return [
            { tag: "740 wide, nothing measured", width: 740, conn: {}, leg: -1 },
            { tag: "740 wide, long figures", width: 740,
              conn: { pingMs: 131, jitterMs: 4, lossPct: 12, elapsedSec: 6000 }, leg: 1200 },
            { tag: "520 wide, long figures", width: 520,
              conn: { pingMs: 131, jitterMs: 4, lossPct: 12, elapsedSec: 6000 }, leg: 1200 },
        ]
    }

    function test_tilesAreEqualColumns(data) {
        Object.assign(Conn, data.conn)
        GameNet.legMs = data.leg
        const card = createTemporaryObject(cardComponent, testCase, { width: data.width })
        const tiles = ["relayTile", "legTile", "jitterTile", "lossTile", "sessionTile"].map(
                          name => Items.byName(card, name))
        const row = data.width - 2 * 22
        const column = (row - 4 * 10) / 5
        for (let i = 0; i < tiles.length; ++i) {
            const tile = tiles[i]
            verify(Math.abs(tile.width - column) <= 1,
                   tile.objectName + " is " + tile.width + " px wide, not " + column)
            verify(Math.abs(tile.x - i * (column + 10)) <= 1, tile.objectName + " starts at " + tile.x)
        }
    }

    // 40, then not measured ("--"), then 45 counts from 40.
    function test_figureCountsFromTheLastShown() {
        Object.assign(GameNet, { gameRunning: true, mainServer: "1.2.3.4:5", gameMs: 40 })
        const card = createTemporaryObject(cardComponent, testCase)
        const figure = Items.byName(card, "gameFigure")
        tryCompare(figure, "text", "40")
        GameNet.gameMs = -1
        compare(figure.text, "--")
        compare(figure.shown, 40)
        GameNet.gameMs = 45
        verify(figure.shown < 45)
        tryCompare(figure, "text", "45")
    }

    function test_serverLineShowsTheHost() {
        Object.assign(GameNet, { gameRunning: true, mainServer: "203.0.113.9:27015" })
        const card = createTemporaryObject(cardComponent, testCase)
        compare(text(card, "serverLine"), "direto até 203.0.113.9")
    }

    // The route's label and the server come from outside: shown as they stand.
    function test_outsideTextStaysLiteral() {
        const text = "<img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\"><b>Rota</b>"
        Object.assign(GameNet, { gameRunning: true, mainServer: text, viaRoute: true })
        Object.assign(Conn, { connected: true, routeLabel: text })
        const card = createTemporaryObject(cardComponent, testCase)
        for (const name of ["status", "serverLine"]) {
            const line = Items.byName(card, name)
            compare(line.textFormat, Text.PlainText)
            verify(line.text.indexOf("<img") >= 0)
        }
        wait(200)
        compare(Bench.listenerConnections, 0)
    }
}
