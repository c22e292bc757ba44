import QtQuick
import QtQuick.Layouts
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The session card (clock and figures), the tunnel's pill and sentence, and
// the list of recorded sessions.
TestCase {
    id: testCase
    name: "ConnectionsPage"
    when: windowShown
    visible: true
    width: 1180
    height: 760

    // The window's colour behind the page, for the screenshots.
    Rectangle {
        id: backdrop
        width: testCase.width
        height: testCase.height
        color: "#070910"
    }

    Component {
        id: pageComponent
        ConnectionsPage { width: testCase.width; height: testCase.height }
    }

    // The page as the window holds it: one page of a stack that sizes it,
    // at the window's default 1360 × 860 less the rail and the title bar,
    // made while another page is shown.
    Component {
        id: stackComponent
        StackLayout {
            width: 1360 - 86
            height: 860 - 42
            currentIndex: 0
            Item {}
            ConnectionsPage {}
        }
    }

    SignalSpy {
        id: dashboardSpy
        signalName: "goDashboard"
    }

    function init() {
        Fakes.resetAll()
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, backdrop)
        verify(page !== null)
        Items.byName(page, "sessionList").forceLayout()
        return page
    }

    function part(page, name) {
        const item = Items.byName(page, name)
        verify(item !== null, "no " + name)
        return item
    }

    function session() {
        Object.assign(Conn, { connected: true, routeLabel: "São Paulo, Brasil", serverHost: "relay-sp.example",
                              serverUdpPort: 51820, sessionGame: "Valorant", gameName: "Valorant" })
    }

    function test_noSession() {
        const page = makePage()
        compare(part(page, "sessionTitle").text, "Nenhuma conexão ativa")
        compare(part(page, "endpoint").text, "")
        compare(part(page, "sessionPill").text, "NENHUMA")
        compare(part(page, "sessionPill").tone, "muted")
        for (const name of ["pingTile", "averageTile", "jitterTile", "lossTile", "timeTile"])
            compare(part(page, name).value, "--", name)
        for (const name of ["pingTile", "averageTile", "jitterTile"])
            compare(part(page, name).suffix, "ms", name)
        compare(part(page, "lossTile").suffix, "%")
        compare(part(page, "timeTile").suffix, "")
    }

    function test_sessionUnderWay() {
        session()
        Object.assign(Conn, { pingMs: 23, avgPingMs: 25, jitterMs: 0, lossPct: 3, elapsedSec: 65 })
        const page = makePage()
        compare(part(page, "sessionTitle").text, "São Paulo, Brasil")
        compare(part(page, "endpoint").text, "relay-sp.example : 51820")
        compare(part(page, "sessionPill").text, "ATIVA")
        compare(part(page, "sessionPill").tone, "ok")
        compare(part(page, "pingTile").value, "23")
        compare(part(page, "averageTile").value, "25")
        compare(part(page, "jitterTile").value, "0")
        compare(part(page, "lossTile").value, "3")
        compare(part(page, "timeTile").value, "1:05")
        compare(part(page, "timeTile").suffix, "min")
        // The figures differ in width; the tiles do not.
        for (const name of ["averageTile", "jitterTile", "lossTile", "timeTile"])
            fuzzyCompare(part(page, name).width, part(page, "pingTile").width, 1, name)
        // A sample lost mid-session: the dash keeps its unit.
        Conn.pingMs = -1
        compare(part(page, "pingTile").value, "--")
        compare(part(page, "pingTile").suffix, "ms")
        Conn.connected = false
        compare(part(page, "timeTile").value, "--")
        compare(part(page, "timeTile").suffix, "")
    }

    // The session is active only while its tunnel carries the game: while the
    // administrator prompt waits, or with no tunnel coming, the relay's pings
    // go on but neither the pill, the clock nor the relay box says it is.
    function test_sessionAsFarAsItsTunnel_data() {
        return [
            { tag: "carrying", conn: {}, tunnel: { active: true, state: "ativo" },
              pill: "ATIVA", tone: "ok", time: "1:05", relayBox: true },
            { tag: "the prompt waits", conn: { tunnelStarting: true }, tunnel: { busy: true, state: "iniciando" },
              pill: "LIGANDO O TÚNEL", tone: "muted", time: "--", relayBox: false,
              text: "Ligando o túnel... confirme o pedido de administrador do sistema." },
            // Planned, sluicer not started yet: the route is starting all the same.
            { tag: "the tunnel is planned", conn: { tunnelStarting: true, gameName: "Valorant" },
              tunnel: { state: "parado" }, pill: "LIGANDO O TÚNEL", tone: "muted", time: "--", relayBox: false,
              text: "Ligando o túnel... confirme o pedido de administrador do sistema." },
            { tag: "no tunnel coming", conn: { routeFailure: "No tickets now." }, tunnel: { state: "parado" },
              pill: "SEM TÚNEL", tone: "warn", time: "--", relayBox: false, text: "No tickets now." },
            { tag: "the session's word, not the tunnel's", conn: { carrying: false }, tunnel: { active: true, state: "ativo" },
              pill: "SEM TÚNEL", tone: "warn", time: "--", relayBox: false },
        ]
    }

    function test_sessionAsFarAsItsTunnel(data) {
        session()
        Object.assign(Conn, { pingMs: 0, avgPingMs: 0, elapsedSec: 65 }, data.conn)
        Object.assign(Tunnel, data.tunnel)
        const page = makePage()
        compare(part(page, "sessionPill").text, data.pill)
        compare(part(page, "sessionPill").tone, data.tone)
        compare(part(page, "timeTile").value, data.time)
        // The relay's pings are what they are: pings to the relay.
        compare(part(page, "pingTile").value, "0")
        compare(part(page, "relayBox").visible, data.relayBox)
        if (data.text !== undefined)
            compare(part(page, "tunnelText").text, data.text)
    }

    // The session measures the relay, not the game: its tiles say so, in
    // every language and at the smallest window, so they never read as the
    // routes page's average ping to the game.
    function test_relayFiguresSayWhatTheyMeasure_data() {
        return [
            { tag: "pt", code: "pt", ping: "Ping ao relay", average: "Média ao relay" },
            { tag: "en", code: "en", ping: "Ping to relay", average: "Average to relay" },
            { tag: "es", code: "es", ping: "Ping al relay", average: "Promedio al relay" },
        ]
    }

    function test_relayFiguresSayWhatTheyMeasure(data) {
        verify(Bench.translateTo(data.code))
        try {
            session()
            Object.assign(Conn, { pingMs: 23, avgPingMs: 25 })
            // The smallest window less the rail and the title bar.
            const page = createTemporaryObject(pageComponent, backdrop, { width: 1180 - 86, height: 720 - 42 })
            waitForRendering(page)
            for (const [name, label] of [["pingTile", data.ping], ["averageTile", data.average]]) {
                const tile = part(page, name)
                compare(tile.label, label)
                const caption = tile.children[0].children[0]
                verify(!caption.truncated, name + " cut: " + caption.implicitWidth + " px in " + caption.width)
            }
        } finally {
            verify(Bench.translateTo("pt"))
        }
    }

    // While the route carries the game, the servers panel names the server
    // the routes page names, never that the game has not connected.
    function test_gameServerAsTheRoutesPageNamesIt() {
        session()
        GameNet.gameRunning = true
        Target.liveServer = "198.19.0.2:27015"
        const page = makePage()
        compare(part(page, "emptyText").text, "Servidor do jogo detectado: 198.19.0.2:27015")
    }

    function test_sessionClock_data() {
        return [
            { tag: "start", seconds: 0, text: "0", unit: "s" },
            { tag: "under a minute reads in seconds", seconds: 21, text: "21", unit: "s" },
            { tag: "a part second is dropped", seconds: 59.9, text: "59", unit: "s" },
            { tag: "a minute", seconds: 60, text: "1:00", unit: "min" },
            { tag: "65 s", seconds: 65, text: "1:05", unit: "min" },
            { tag: "just under an hour", seconds: 3599, text: "59:59", unit: "min" },
            { tag: "no hour part", seconds: 3725, text: "62:05", unit: "min" },
            { tag: "a long evening", seconds: 36000, text: "600:00", unit: "min" },
        ]
    }

    function test_sessionClock(data) {
        session()
        Conn.elapsedSec = data.seconds
        const page = makePage()
        compare(part(page, "timeTile").value, data.text)
        compare(part(page, "timeTile").suffix, data.unit)
    }

    function test_tunnelPill_data() {
        return [
            { tag: "idle", tunnel: {}, text: "TÚNEL: PARADO", tone: "muted" },
            { tag: "starting", tunnel: { state: "iniciando", busy: true }, text: "TÚNEL: INICIANDO", tone: "muted" },
            { tag: "active", tunnel: { state: "ativo", active: true }, text: "TÚNEL: ATIVO", tone: "ok" },
            { tag: "failed", tunnel: { state: "erro", lastError: "Falhou" }, text: "TÚNEL: ERRO", tone: "danger" },
            { tag: "game outside the route", tunnel: { state: "ativo", active: true, tcpNoteIsWarning: true },
              text: "JOGO FORA DA ROTA", tone: "warn" },
            // A stale warning once the tunnel is down is not about the game.
            { tag: "warning without a tunnel", tunnel: { state: "parado", tcpNoteIsWarning: true },
              text: "TÚNEL: PARADO", tone: "muted" },
            { tag: "unknown state", tunnel: { state: "pausado" }, text: "TÚNEL: PAUSADO", tone: "muted" },
        ]
    }

    function test_tunnelPill(data) {
        Object.assign(Tunnel, data.tunnel)
        const page = makePage()
        compare(part(page, "tunnelPill").text, data.text)
        compare(part(page, "tunnelPill").tone, data.tone)
        compare(part(page, "tunnelPill").gameOutside, data.tone === "warn")
    }

    function test_tunnelText_data() {
        const hint = "Ligando o túnel... confirme o pedido de administrador do sistema."
        const pick = "Escolha um jogo na biblioteca para habilitar o túnel."
        return [
            { tag: "idle without a game", tunnel: {}, text: pick, warn: false },
            { tag: "idle with a game", tunnel: {}, conn: { gameName: "Valorant" }, text: "Perfil: Valorant", warn: false },
            { tag: "single route", tunnel: { state: "ativo", active: true, pathCount: 1 },
              conn: { pathLabels: ["São Paulo, Brasil"] }, text: "Rota única", warn: false },
            { tag: "three paths", tunnel: { state: "ativo", active: true, pathCount: 3 },
              conn: { pathLabels: ["São Paulo, Brasil", "Rio · Brasil", "Santiago · Chile"] },
              text: "Multipath: São Paulo, Brasil + Rio · Brasil + Santiago · Chile", warn: false },
            { tag: "several paths but one label yet", tunnel: { state: "ativo", active: true, pathCount: 2 },
              conn: { pathLabels: ["São Paulo, Brasil"] }, text: "Rota única", warn: false },
            { tag: "labels but one path", tunnel: { state: "ativo", active: true, pathCount: 1 },
              conn: { pathLabels: ["A", "B"] }, text: "Rota única", warn: false },
            { tag: "packet priority", tunnel: { state: "ativo", active: true, pathCount: 1, stats: { qos: true } },
              text: "Rota única · prioridade de pacotes ativa", warn: false },
            { tag: "priority reported off", tunnel: { state: "ativo", active: true, pathCount: 1, stats: { qos: false } },
              text: "Rota única", warn: false },
            { tag: "game outside keeps the route", tunnel: { state: "ativo", active: true, pathCount: 2, tcpNoteIsWarning: true },
              conn: { pathLabels: ["A", "B"] }, text: "Multipath: A + B", warn: false },
            { tag: "error", tunnel: { state: "erro", lastError: "O sluicer não respondeu." },
              conn: { gameName: "Valorant" }, text: "O sluicer não respondeu.", warn: true },
            { tag: "error without text falls through", tunnel: { state: "erro", lastError: "" },
              conn: { gameName: "Valorant" }, text: "Perfil: Valorant", warn: true },
            { tag: "starting after an error", tunnel: { state: "iniciando", busy: true, lastError: "antigo" },
              conn: { gameName: "Valorant" }, text: hint, warn: false },
            // Ending the session stopped the tunnel; the reason is the session's.
            { tag: "route ended by a failed tunnel", tunnel: { state: "parado", lastError: "Prompt refused." },
              conn: { gameName: "Valorant", routeFailure: "Prompt refused." }, text: "Prompt refused.", warn: true },
        ]
    }

    function test_tunnelText(data) {
        Object.assign(Tunnel, data.tunnel)
        Object.assign(Conn, data.conn || {})
        const page = makePage()
        const text = part(page, "tunnelText")
        compare(text.text, data.text)
        compare(Qt.colorEqual(text.color, data.warn ? Theme.warn : Theme.fg4), true)
    }

    function test_tunnelFollowsChanges() {
        Conn.gameName = "Valorant"
        const page = makePage()
        const text = part(page, "tunnelText")
        Object.assign(Tunnel, { state: "iniciando", busy: true })
        compare(text.text, "Ligando o túnel... confirme o pedido de administrador do sistema.")
        Conn.pathLabels = ["A", "B"]
        Object.assign(Tunnel, { state: "ativo", busy: false, active: true, pathCount: 2 })
        compare(text.text, "Multipath: A + B")
        Tunnel.stats = { qos: true }
        compare(text.text, "Multipath: A + B · prioridade de pacotes ativa")
        Tunnel.tcpNoteIsWarning = true
        compare(part(page, "tunnelPill").text, "JOGO FORA DA ROTA")
    }

    // The service accepted the session; the capture failed on its own.
    function test_sessionOnWhileTheTunnelFailed() {
        session()
        Object.assign(Conn, { pingMs: 31, elapsedSec: 12 })
        Object.assign(Tunnel, { state: "erro", lastError: "Permissão de administrador recusada." })
        const page = makePage()
        compare(part(page, "sessionPill").text, "ATIVA")
        compare(part(page, "sessionTitle").text, "São Paulo, Brasil")
        compare(part(page, "pingTile").value, "31")
        compare(part(page, "tunnelPill").tone, "danger")
        compare(part(page, "tunnelText").text, "Permissão de administrador recusada.")
    }

    function test_outsideTextStaysLiteral() {
        verify(Bench.listenerPort() > 0)
        const markup = "<img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\"><b>Erro</b>"
        session()
        Object.assign(Conn, { routeLabel: markup, serverHost: markup })
        Object.assign(Tunnel, { state: "erro", lastError: markup })
        History.setRows([{ game: markup, country: markup, startedAt: markup, avgPing: 10 }])
        const page = makePage()
        for (const item of [part(page, "tunnelText"), part(page, "sessionTitle"), part(page, "endpoint"),
                            Items.byName(part(page, "sessionList").itemAtIndex(0), "route"),
                            Items.byName(part(page, "sessionList").itemAtIndex(0), "start")]) {
            compare(item.textFormat, Text.PlainText)
            verify(item.text.indexOf(markup) === 0, item.text)
        }
        waitForRendering(page)
        wait(100)
        compare(Bench.listenerConnections, 0)
    }

    function test_openHub() {
        const page = makePage()
        dashboardSpy.target = page
        dashboardSpy.clear()
        const button = part(page, "openHub")
        compare(button.Accessible.role, Accessible.Button)
        compare(button.Accessible.name, "Abrir central")
        compare(button.width, 130)
        compare(button.height, 34)
        verify(button.ghost)
        mouseClick(button)
        compare(dashboardSpy.count, 1)
        // The page leaves the back end alone.
        compare(Conn.calls.length, 0)
        compare(Tunnel.calls.length, 0)
        compare(History.calls.length, 0)
    }

    function test_sessionRows_data() {
        return [
            { tag: "game and country", row: { game: "Valorant", country: "Brasil", avgPing: 23 },
              route: "Valorant  ·  Brasil", ping: "23 ms", tone: "ok" },
            { tag: "unknown game", row: { game: "", country: "Chile", avgPing: 40 },
              route: "Chile", ping: "40 ms", tone: "ok" },
            { tag: "exactly 60", row: { country: "Brasil", avgPing: 60.0 }, route: "Brasil", ping: "60 ms", tone: "ok" },
            { tag: "just over 60 rounds down but is over", row: { country: "Brasil", avgPing: 60.3 },
              route: "Brasil", ping: "60 ms", tone: "warn" },
            { tag: "just under 60 rounds up", row: { country: "Brasil", avgPing: 59.6 },
              route: "Brasil", ping: "60 ms", tone: "ok" },
            { tag: "half goes up", row: { country: "Brasil", avgPing: 12.5 }, route: "Brasil", ping: "13 ms", tone: "ok" },
            { tag: "no average", row: { country: "Brasil", avgPing: -1 }, route: "Brasil", ping: "sem dados", tone: "muted" },
            { tag: "null average", row: { country: "Brasil", avgPing: null }, route: "Brasil", ping: "sem dados", tone: "muted" },
            { tag: "text average", row: { country: "Brasil", avgPing: "30" }, route: "Brasil", ping: "sem dados", tone: "muted" },
            { tag: "null names", row: { game: null, country: null, avgPing: 5 }, route: "", ping: "5 ms", tone: "ok" },
            { tag: "route never carried the game", row: { country: "Brasil", avgPing: -1, failed: true },
              route: "Brasil", ping: "rota não ligou", tone: "danger" },
        ]
    }

    function test_sessionRows(data) {
        History.setRows([Object.assign({ startedAt: "15/03/2026 09:00" }, data.row)])
        const page = makePage()
        const row = part(page, "sessionList").itemAtIndex(0)
        verify(row !== null)
        compare(Items.byName(row, "route").text, data.route)
        compare(Items.byName(row, "start").text, "15/03/2026 09:00")
        compare(Items.byName(row, "ping").text, data.ping)
        compare(Items.byName(row, "ping").tone, data.tone)
        compare(row.height, 52)
    }

    // A start that failed in Portuguese, read after a switch: the tunnel's
    // reason and the earlier sessions' moments, which the back end announces
    // again in the new language and locale, are read anew, never kept.
    function test_failureAndMomentsReadAfterALanguageSwitch_data() {
        return [
            { tag: "english", code: "en", reason: "The administrator password was not accepted. Try again: the tunnel was not turned on.", moment: "3/15/26 9:00 AM", pill: "TUNNEL: ERROR" },
            { tag: "spanish", code: "es", reason: "La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó.", moment: "15/3/26 09:00", pill: "TÚNEL: ERROR" },
        ]
    }

    function test_failureAndMomentsReadAfterALanguageSwitch(data) {
        Object.assign(Tunnel, { state: "erro", lastError: "A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado." })
        Conn.gameName = "Valorant"
        History.setRows([{ country: "Brasil", startedAt: "15/03/2026 09:00", avgPing: 20 }])
        const page = makePage()
        const start = Items.byName(part(page, "sessionList").itemAtIndex(0), "start")
        compare(part(page, "tunnelText").text, "A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.")
        try {
            verify(Bench.translateTo(data.code))
            Tunnel.lastError = data.reason
            History.setProperty(0, "startedAt", data.moment)
            compare(part(page, "tunnelText").text, data.reason)
            compare(part(page, "tunnelPill").text, data.pill)
            compare(start.text, data.moment)
        } finally {
            verify(Bench.translateTo("pt"))
        }
    }

    // Both panels on the first frame, with no resize to lay them out again.
    function test_bothPanelsOnTheFirstFrame() {
        const stack = createTemporaryObject(stackComponent, backdrop)
        verify(stack !== null)
        waitForRendering(stack)
        stack.currentIndex = 1
        waitForRendering(stack)
        const page = stack.children[1]
        verify(page.width > 0)
        const panel = part(page, "gameConnections")
        verify(panel.width > 0, "the servers panel is " + panel.width + " px wide")
        verify(panel.height > 0, "the servers panel is " + panel.height + " px high")
        const list = part(page, "sessionList")
        verify(list.width > 0, "the sessions list is " + list.width + " px wide")
        verify(panel.mapToItem(page, 0, 0).x + panel.width <= list.mapToItem(page, 0, 0).x,
               "the panels overlap")
    }

    function test_emptyHistoryKeepsTheHeader() {
        const page = makePage()
        verify(part(page, "noSessions").visible)
        compare(part(page, "noSessions").text, "Nenhuma sessão registrada")
        verify(part(page, "sessionsHeader").visible)
        History.setRows([{ country: "Brasil", avgPing: 20 }])
        verify(!part(page, "noSessions").visible)
        verify(part(page, "sessionsHeader").visible)
    }
}
