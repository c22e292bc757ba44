import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The routes page's frame, its route control and the match figures, over the
// fake back end.
TestCase {
    id: testCase
    name: "RoutesPage"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent
        RoutesPage {}
    }

    readonly property var lisbon: ({ id: 7, city: "Lisboa", country: "Portugal", host: "10.0.0.7", udpPort: 4500,
                                     pingMs: 30, legMs: 12, flag: "pt" })
    readonly property var madrid: ({ id: 9, city: "", country: "Espanha", host: "10.0.0.9", udpPort: 4600,
                                     pingMs: 41, legMs: -1, flag: "es" })

    function init() {
        Fakes.resetAll()
    }

    function createPage() {
        const page = createTemporaryObject(pageComponent, testCase, { width: testCase.width, height: testCase.height })
        verify(page !== null)
        return page
    }

    function withRoutes(selectedId) {
        Routes.rows = [lisbon, madrid]
        Routes.loaded = true
        Choice.selectedId = selectedId === undefined ? lisbon.id : selectedId
    }

    function gameOpen(name) {
        Object.assign(Conn, { gameName: name, gameRunning: true })
    }

    function routeOn(game, serverId) {
        Object.assign(Conn, { connected: true, sessionGame: game, serverId: serverId })
    }

    function part(page, name) {
        const item = Items.byName(page, name)
        verify(item !== null, "no item " + name)
        return item
    }

    function rows(page) {
        const list = part(page, "recentList")
        list.forceLayout()
        const found = []
        for (let i = 0; i < list.count; ++i)
            found.push(list.itemAtIndex(i))
        return found
    }

    // ---- the header: status line, connect button ----

    function test_statusLine_data() {
        return [
            { tag: "no game", setup: () => withRoutes(),
              text: "Escolha um jogo para o app medir cada rota até o servidor dele.", warn: false },
            { tag: "game closed", setup: () => { withRoutes(); Conn.gameName = "Valorant" },
              text: "Abra Valorant para ligar a rota: ela só funciona com o jogo aberto.", warn: true },
            { tag: "game open", setup: () => { withRoutes(); gameOpen("Valorant") },
              text: "Valorant está aberto: escolha a rota e conecte.", warn: false },
            { tag: "route on here", setup: () => { withRoutes(); gameOpen("Valorant"); routeOn("Valorant", 7) },
              text: "A conexão está ativa e o desempenho é atualizado em tempo real.", warn: false },
            { tag: "route on elsewhere, this game open",
              setup: () => { withRoutes(); gameOpen("Valorant"); routeOn("Dota 2", 7) },
              text: "Rota ligada em Dota 2. Conectar aqui troca para este jogo.", warn: false },
            { tag: "route on elsewhere, this game closed",
              setup: () => { withRoutes(); Conn.gameName = "Valorant"; routeOn("Dota 2", 7) },
              text: "Rota ligada em Dota 2. Abra este jogo para ligar a rota nele.", warn: true },
            { tag: "fixed choice moved while on",
              setup: () => { withRoutes(madrid.id); Choice.automatic = false; gameOpen("Valorant"); routeOn("Valorant", 7) },
              text: "Em uso: Lisboa. Você escolheu Espanha: desligue e conecte de novo para trocar.", warn: true },
            { tag: "html-looking game name",
              setup: () => { withRoutes(); gameOpen("<b>Jogo</b>") },
              text: "<b>Jogo</b> está aberto: escolha a rota e conecte.", warn: false },
        ]
    }

    function test_statusLine(data) {
        data.setup()
        const page = createPage()
        const line = part(page, "statusLine")
        compare(line.text, data.text)
        compare(line.textFormat, Text.PlainText)
        compare(Qt.colorEqual(line.color, data.warn ? Theme.warn : Theme.fg4), true)
    }

    function test_connectButton_data() {
        return [
            { tag: "nothing selected", setup: () => {}, enabled: false, label: "Conectar" },
            { tag: "game open, no route list", setup: () => gameOpen("Valorant"), enabled: false, label: "Conectar" },
            { tag: "game open, chosen id not in the list",
              setup: () => { withRoutes(99); gameOpen("Valorant") }, enabled: false, label: "Conectar" },
            { tag: "route chosen, game closed", setup: () => { withRoutes(); Conn.gameName = "Valorant" },
              enabled: false, label: "Conectar" },
            { tag: "route chosen, no game", setup: () => { withRoutes(); Conn.gameRunning = true },
              enabled: false, label: "Conectar" },
            { tag: "route chosen, game open", setup: () => { withRoutes(); gameOpen("Valorant") },
              enabled: true, label: "Conectar" },
            { tag: "game open but busy", setup: () => { withRoutes(); gameOpen("Valorant"); Conn.busy = true },
              enabled: false, label: "Conectar" },
            { tag: "on here", setup: () => { withRoutes(); gameOpen("Valorant"); routeOn("Valorant", 7) },
              enabled: true, label: "Desligar", danger: true },
            { tag: "on here, game since closed",
              setup: () => { withRoutes(); Conn.gameName = "Valorant"; routeOn("Valorant", 7) },
              enabled: true, label: "Desligar", danger: true },
            { tag: "on here while busy",
              setup: () => { withRoutes(); gameOpen("Valorant"); routeOn("Valorant", 7); Conn.busy = true },
              enabled: false, label: "Desligar", danger: true },
            { tag: "on elsewhere, this game open",
              setup: () => { withRoutes(); gameOpen("Valorant"); routeOn("Dota 2", 7) },
              enabled: true, label: "Conectar" },
            { tag: "on elsewhere, this game closed",
              setup: () => { withRoutes(); Conn.gameName = "Valorant"; routeOn("Dota 2", 7) },
              enabled: false, label: "Conectar" },
        ]
    }

    function test_connectButton(data) {
        data.setup()
        const page = createPage()
        const button = part(page, "connectButton")
        compare(button.enabled, data.enabled)
        compare(button.text, data.label)
        compare(button.danger, data.danger === true)
    }

    function test_connectClick_data() {
        return [
            { tag: "connects the chosen route", setup: () => { withRoutes(); gameOpen("Valorant") },
              connect: [[7, "Lisboa, Portugal", "10.0.0.7", 4500]], disconnects: 0 },
            { tag: "switches from another game", setup: () => { withRoutes(madrid.id); gameOpen("Valorant"); routeOn("Dota 2", 7) },
              connect: [[9, "Espanha", "10.0.0.9", 4600]], disconnects: 0 },
            { tag: "turns off the game that holds it",
              setup: () => { withRoutes(); gameOpen("Valorant"); routeOn("Valorant", 7) },
              connect: [], disconnects: 1 },
        ]
    }

    function test_connectClick(data) {
        data.setup()
        const page = createPage()
        mouseClick(part(page, "connectButton"))
        compare(Conn.callsTo("connectTo"), data.connect)
        compare(Conn.callsTo("disconnect").length, data.disconnects)
    }

    function test_connectSelectedWithoutRouteDoesNothing() {
        gameOpen("Valorant")
        const page = createPage()
        page.connectSelected()
        compare(Conn.callsTo("connectTo"), [])
    }

    function test_closedGameTooltip_data() {
        return [
            { tag: "game closed", running: false, tip: true },
            { tag: "game open", running: true, tip: false },
        ]
    }

    function test_closedGameTooltip(data) {
        withRoutes()
        Object.assign(Conn, { gameName: "Valorant", gameRunning: data.running })
        const page = createPage()
        const area = part(page, "connectArea")
        compare(part(page, "connectButton").enabled, data.running)
        mouseMove(area, area.width / 2, area.height / 2)
        tryCompare(area, "tipShown", data.tip)
        // Leaving the button hides it again.
        mouseMove(page, 5, 5)
        tryCompare(area, "tipShown", false)
    }

    // ---- shared state ----

    function test_pendingSwitch_data() {
        return [
            { tag: "fixed, other route chosen while on", selected: 9, automatic: false, session: "Valorant", inUse: 7, pending: true },
            { tag: "automatic, best route moved", selected: 9, automatic: true, session: "Valorant", inUse: 7, pending: false },
            { tag: "fixed, same route", selected: 7, automatic: false, session: "Valorant", inUse: 7, pending: false },
            { tag: "fixed, route on for another game", selected: 9, automatic: false, session: "Dota 2", inUse: 7, pending: false },
            { tag: "fixed, route in use left the list", selected: 9, automatic: false, session: "Valorant", inUse: 3, pending: false },
            { tag: "fixed, chosen route not in the list", selected: 3, automatic: false, session: "Valorant", inUse: 7, pending: false },
        ]
    }

    function test_pendingSwitch(data) {
        withRoutes(data.selected)
        Choice.automatic = data.automatic
        gameOpen("Valorant")
        routeOn(data.session, data.inUse)
        const page = createPage()
        compare(page.pendingSwitch, data.pending)
        // The button keeps turning off the running route.
        compare(part(page, "connectButton").text, data.session === "Valorant" ? "Desligar" : "Conectar")
    }

    function test_usedFollowsTheSessionAndFallsBack() {
        withRoutes(madrid.id)
        gameOpen("Valorant")
        routeOn("Valorant", 7)
        const page = createPage()
        compare(page.used.id, 7)
        // A reloaded list without the route in use: the chosen route stands in.
        Routes.rows = [madrid]
        compare(page.used.id, 9)
        compare(page.hasUsed, true)
        // Off again: the path shows the choice.
        Routes.rows = [lisbon, madrid]
        Conn.connected = false
        compare(page.used.id, 9)
    }

    function test_legs_data() {
        return [
            { tag: "off: chosen route's figures", setup: () => withRoutes(), relay: 30, game: 12, total: 42 },
            { tag: "off: leg unmeasured", setup: () => withRoutes(madrid.id), relay: 41, game: -1, total: -1 },
            { tag: "nothing chosen", setup: () => {}, relay: -1, game: -1, total: -1 },
            { tag: "on: live ping and live leg",
              setup: () => { withRoutes(); gameOpen("Valorant"); routeOn("Valorant", 7); Conn.pingMs = 25; GameNet.legMs = 8 },
              relay: 25, game: 8, total: 33 },
            { tag: "on: failed sample falls back to the route in use, the list's leg is not used",
              setup: () => { withRoutes(madrid.id); gameOpen("Valorant"); routeOn("Valorant", 7) },
              relay: 30, game: -1, total: -1 },
            { tag: "route map with wrong types",
              setup: () => { Routes.rows = [{ id: 4, city: null, pingMs: "30", legMs: null }]; Choice.selectedId = 4 },
              relay: -1, game: -1, total: -1 },
        ]
    }

    function test_legs(data) {
        data.setup()
        const page = createPage()
        compare(page.legRelay, data.relay)
        compare(page.legGame, data.game)
        compare(page.legTotal, data.total)
    }

    function test_selectedFollowsTheMeasurements() {
        withRoutes()
        const page = createPage()
        compare(page.selected.pingMs, 30)
        // The fake's rows change in place; only the revision tells.
        Routes.rows[0].pingMs = 35
        Routes.revision += 1
        compare(page.selected.pingMs, 35)
        Choice.selectedId = 9
        compare(page.selected.id, 9)
    }

    // ---- rescan when shown ----

    function test_rescanOnShow_data() {
        return [
            { tag: "idle", connected: false, scanning: false, rescans: 1 },
            { tag: "route on", connected: true, scanning: false, rescans: 0 },
            { tag: "scan running", connected: false, scanning: true, rescans: 0 },
        ]
    }

    function test_rescanOnShow(data) {
        const page = createPage()
        page.visible = false
        Conn.connected = data.connected
        Scanner.scanning = data.scanning
        page.visible = true
        compare(Scanner.callsTo("rescan").length, data.rescans)
        // Hiding does nothing.
        page.visible = false
        compare(Scanner.callsTo("rescan").length, data.rescans)
    }

    // ---- header parts ----

    function test_headerWithoutGame() {
        const page = createPage()
        compare(part(page, "title").text, "Rotas")
        compare(part(page, "headerCover").visible, false)
        compare(part(page, "headerCaption").visible, false)
        compare(part(page, "autoBox").visible, false)
    }

    function test_headerWithGame() {
        Games.entries = [{ name: "<i>Valorant</i>", cover: "", used: true }]
        Conn.gameName = "<i>Valorant</i>"
        const page = createPage()
        compare(part(page, "title").text, "<i>Valorant</i>")
        compare(part(page, "title").textFormat, Text.PlainText)
        compare(part(page, "headerCover").visible, true)
        compare(part(page, "headerCaption").text, "ROTAS DO JOGO")
        compare(part(page, "autoBox").visible, true)
    }

    function test_autoBox_data() {
        return [
            { tag: "global off", global: false, off: [], note: "", state: "desligado no geral (topo)", lit: false, switchOn: true },
            { tag: "off for this game", global: true, off: ["valorant"], note: "", state: "desligado neste jogo", lit: false, switchOn: false },
            { tag: "on with a note", global: true, off: [], note: "Jogo sem rota direta", state: "Jogo sem rota direta", lit: true, switchOn: true },
            { tag: "on", global: true, off: [], note: "", state: "ligado neste jogo", lit: true, switchOn: true },
        ]
    }

    function test_autoBox(data) {
        Conn.gameName = "Valorant"
        Object.assign(Auto, { enabled: data.global, offGames: data.off, directNote: data.note })
        const page = createPage()
        compare(part(page, "autoState").text, data.state)
        const box = part(page, "autoBox")
        compare(Qt.colorEqual(box.color, data.lit ? Qt.rgba(0.23, 0.47, 1, 0.07) : Theme.surface2), true)
        const toggle = part(page, "autoSwitch")
        compare(toggle.checked, data.switchOn)
        compare(toggle.enabled, data.global)
        mouseClick(toggle)
        compare(Auto.callsTo("setGameEnabled"), data.global ? [["Valorant", !data.switchOn]] : [])
    }

    function test_modeChoice() {
        const page = createPage()
        const choice = part(page, "modeChoice")
        compare(choice.value, true)
        choice.picked(false)
        compare(Choice.automatic, false)
        compare(choice.value, false)
        choice.picked(true)
        compare(Choice.automatic, true)
    }

    // ---- the recent games column ----

    function test_recentEmpty() {
        const page = createPage()
        compare(part(page, "recentEmpty").visible, true)
        compare(part(page, "autoCaption").visible, false)
        compare(rows(page).length, 0)
    }

    function test_libraryButtonGoesToGames() {
        const page = createPage()
        const spy = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "goGames" })
        mouseClick(part(page, "libraryButton"))
        compare(spy.count, 1)
    }

    // The window's colour behind the page, as the shell shows it.
    Component {
        id: backdropComponent
        Rectangle { width: testCase.width; height: testCase.height; color: Theme.bg }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function test_recentRows_data() {
        return [
            { tag: "live", setup: () => routeOn("Apex", 7), text: "Conectado", colour: "accent", forget: false },
            { tag: "open", setup: () => { Detector.runningGame = "Apex" }, text: "Jogo aberto", colour: "ok", forget: true },
            { tag: "live wins over open", setup: () => { routeOn("Apex", 7); Detector.runningGame = "Apex" },
              text: "Conectado", colour: "accent", forget: false },
            { tag: "auto", setup: () => {}, text: "Conecta ao abrir", colour: "fg4", forget: true },
            { tag: "auto but global off", setup: () => { Auto.enabled = false }, text: "Conexão manual", colour: "fg4", forget: true },
            { tag: "manual", setup: () => { Auto.offGames = ["apex"] }, text: "Conexão manual", colour: "fg4", forget: true },
        ]
    }

    function test_recentRows(data) {
        Games.entries = [{ name: "Apex", cover: "", used: true }, { name: "Dota 2", cover: "", used: true }]
        data.setup()
        const page = createPage()
        const found = rows(page)
        compare(found.length, 2)
        compare(part(page, "autoCaption").visible, true)
        compare(part(page, "recentEmpty").visible, false)
        const status = Items.byName(found[0], "gameStatus")
        compare(status.text, data.text)
        compare(Qt.colorEqual(status.color, Theme[data.colour]), true)
        compare(Items.byName(found[0], "forgetButton").visible, data.forget)
        compare(Items.byName(found[1], "gameName").text, "Dota 2")
    }

    function test_recentRowCurrent() {
        Games.entries = [{ name: "Apex", used: true }, { name: "<b>Dota</b>", used: true }]
        Conn.gameName = "<b>Dota</b>"
        const page = createPage()
        const found = rows(page)
        const name = Items.byName(found[1], "gameName")
        compare(name.text, "<b>Dota</b>")
        compare(name.textFormat, Text.PlainText)
        compare(Qt.colorEqual(name.color, "#ffffff"), true)
        compare(name.font.weight, Font.DemiBold)
        compare(Qt.colorEqual(found[1].border.color, Qt.rgba(0.23, 0.47, 1, 0.4)), true)
        compare(Qt.colorEqual(Items.byName(found[0], "gameName").color, Theme.fg2), true)
    }

    function test_recentRowClicks() {
        Games.entries = [{ name: "Apex", used: true }, { name: "Dota 2", used: true }]
        const page = createPage()
        const found = rows(page)
        mouseClick(found[1], 80, 20)
        // Deferred until the click is handled.
        compare(Conn.callsTo("selectGame"), [])
        tryCompare(Conn, "calls", [{ name: "selectGame", args: ["Dota 2"] }])

        const forget = Items.byName(found[0], "forgetButton")
        compare(forget.Accessible.name, "Tirar da lista")
        mouseClick(forget)
        compare(Games.callsTo("forget"), [])
        tryVerify(() => Games.callsTo("forget").length === 1)
        compare(Games.callsTo("forget"), [["Apex"]])
        compare(Conn.callsTo("selectGame").length, 1, "the forget button does not select the row")
    }

    function test_recentRowSwitch_data() {
        return [
            { tag: "turn off", global: true, off: [], calls: [["Apex", false]] },
            { tag: "turn on", global: true, off: ["apex"], calls: [["Apex", true]] },
            { tag: "global off", global: false, off: [], calls: [] },
        ]
    }

    function test_recentRowSwitch(data) {
        Games.entries = [{ name: "Apex", used: true }]
        Object.assign(Auto, { enabled: data.global, offGames: data.off })
        const page = createPage()
        const toggle = Items.byName(rows(page)[0], "gameAutoSwitch")
        compare(toggle.enabled, data.global)
        mouseClick(toggle)
        compare(Auto.callsTo("setGameEnabled"), data.calls)
        compare(Conn.callsTo("selectGame"), [], "the switch does not select the row")
    }

    function test_recentFollowsTheUsage() {
        Games.entries = [{ name: "Apex", used: true }, { name: "Dota 2", used: false }]
        const page = createPage()
        compare(rows(page).length, 1)
        Games.entries[1].used = true
        Games.quickRevision += 1
        compare(rows(page).length, 2)
    }

    function test_recentBadEntries() {
        Games.entries = [{ used: true }, { name: null, cover: null, used: true }, { name: 42, used: true }]
        const page = createPage()
        const found = rows(page)
        compare(found.length, 3)
        compare(Items.byName(found[0], "gameName").text, "")
        compare(Items.byName(found[1], "gameName").text, "")
        compare(Items.byName(found[2], "gameName").text, "42")
    }

    // ---- match performance ----

    function test_stability_data() {
        return [
            { tag: "route off", here: false, jitter: 2, loss: 0, text: "--", colour: "fg4" },
            { tag: "no jitter yet", here: true, jitter: -1, loss: 0, text: "--", colour: "fg4" },
            { tag: "loss 3", here: true, jitter: 0, loss: 3, text: "Instável", colour: "danger" },
            { tag: "jitter 25", here: true, jitter: 25, loss: 0, text: "Instável", colour: "danger" },
            { tag: "loss 1", here: true, jitter: 0, loss: 1, text: "Regular", colour: "warn" },
            { tag: "jitter 12", here: true, jitter: 12, loss: 0, text: "Regular", colour: "warn" },
            { tag: "jitter 24", here: true, jitter: 24, loss: 2, text: "Regular", colour: "warn" },
            { tag: "jitter 6", here: true, jitter: 6, loss: 0, text: "Boa", colour: "cyan" },
            { tag: "jitter 5", here: true, jitter: 5, loss: 0, text: "Ótima", colour: "ok" },
            { tag: "loss unknown", here: true, jitter: 5, loss: -1, text: "Ótima", colour: "ok" },
        ]
    }

    function test_stability(data) {
        gameOpen("Valorant")
        if (data.here)
            routeOn("Valorant", 7)
        Object.assign(Conn, { jitterMs: data.jitter, lossPct: data.loss })
        const page = createPage()
        compare(page.stability.text, data.text)
        compare(Qt.colorEqual(page.stability.color, Theme[data.colour]), true)
        const metric = part(page, "stabilityMetric")
        compare(Items.byName(metric, "value").text, data.text)
        compare(Items.byName(metric, "note").text,
                data.here && data.jitter >= 0 ? "variação " + data.jitter + " ms · perda " + Math.max(0, data.loss) + "%" : "")
    }

    function test_figures_data() {
        return [
            { tag: "leg measured", leg: 20, remembered: false, avg: "50", worst: "80",
              avgNote: "você → relay → jogo, média da partida", series: [25, -1, 40] },
            { tag: "leg of zero still names the game", leg: 0, remembered: false, avg: "30", worst: "60",
              avgNote: "você → relay → jogo, média da partida", series: [5, -1, 20] },
            { tag: "leg unmeasured", leg: -1, remembered: false, avg: "30", worst: "60",
              avgNote: "até o relay, média da partida", series: [5, -1, 20] },
            { tag: "leg to the last call's server", leg: 10, remembered: true, avg: "40", worst: "70",
              avgNote: "você → relay → servidor da última chamada", series: [15, -1, 30] },
        ]
    }

    function test_figures(data) {
        gameOpen("Valorant")
        routeOn("Valorant", 7)
        Object.assign(Conn, { sessionAvgMs: 30, worstPingMs: 60, sessionHistory: [5, -1, 20] })
        Object.assign(GameNet, { game: "Valorant", legMs: data.leg, mainRemembered: data.remembered })
        const page = createPage()
        const avg = part(page, "avgMetric")
        compare(Items.byName(avg, "value").text, data.avg)
        compare(Items.byName(avg, "unit").visible, true)
        compare(Items.byName(avg, "note").text, data.avgNote)
        const worst = part(page, "worstMetric")
        compare(Items.byName(worst, "value").text, data.worst)
        compare(Items.byName(worst, "note").text, "95% da partida ficou abaixo disso")
        compare(page.sessionSeries, data.series)
        compare(part(page, "sessionChart").values, data.series)
    }

    function test_figuresElsewhere() {
        gameOpen("Valorant")
        routeOn("<b>Dota 2</b>", 7)
        Object.assign(Conn, { sessionAvgMs: 30, worstPingMs: 60, jitterMs: 3, lossPct: 0, sessionHistory: [5, 6, 7] })
        const page = createPage()
        for (const name of ["avgMetric", "stabilityMetric", "worstMetric"]) {
            const metric = part(page, name)
            compare(Items.byName(metric, "value").text, "--", name)
            compare(Qt.colorEqual(Items.byName(metric, "value").color, Theme.fg4), true, name)
            compare(Items.byName(metric, "unit").visible, false, name)
            compare(Items.byName(metric, "note").visible, false, name)
        }
        const chart = part(page, "sessionChart")
        compare(chart.values, [])
        compare(Items.byName(chart, "plot").visible, false)
        compare(Items.byName(chart, "emptyText").text, "A rota está ligada em <b>Dota 2</b>: o gráfico da partida aparece lá.")
    }

    function test_chartText_data() {
        return [
            { tag: "route off", setup: () => {}, text: "Conecte um jogo para acompanhar o ping da partida." },
            { tag: "on here, no points yet", setup: () => routeOn("Valorant", 7), text: "Medindo a partida..." },
            { tag: "on here, one valid point",
              setup: () => { routeOn("Valorant", 7); Conn.sessionHistory = [-1, 30, -1] }, text: "Medindo a partida..." },
            { tag: "history of the wrong type",
              setup: () => { routeOn("Valorant", 7); Conn.sessionHistory = null }, text: "Medindo a partida..." },
        ]
    }

    function test_chartText(data) {
        gameOpen("Valorant")
        data.setup()
        const page = createPage()
        const chart = part(page, "sessionChart")
        compare(chart.hasData, false)
        compare(Items.byName(chart, "plot").visible, false)
        compare(Items.byName(chart, "emptyText").visible, true)
        compare(Items.byName(chart, "emptyText").text, data.text)
    }

    function test_chartScale_data() {
        return [
            { tag: "all 40", values: [40, 40, 40], low: 35, high: 45, labels: [45, 42, 38, 35] },
            { tag: "2 to 30", values: [2, 17, 30], low: 0, high: 35, labels: [35, 23, 12, 0] },
            { tag: "all 1", values: [1, 1], low: 0, high: 10, labels: [10, 7, 3, 0] },
            { tag: "gaps ignored", values: [-1, 100, -1, 120], low: 95, high: 125, labels: [125, 115, 105, 95] },
        ]
    }

    function test_chartScale(data) {
        gameOpen("Valorant")
        routeOn("Valorant", 7)
        Conn.sessionHistory = data.values
        const page = createPage()
        const chart = part(page, "sessionChart")
        compare(chart.hasData, true)
        compare(chart.low, data.low)
        compare(chart.high, data.high)
        compare([0, 1, 2, 3].map(step => chart.scaleLabel(step)), data.labels)
        compare(Items.byName(chart, "plot").visible, true)
        compare(Items.byName(chart, "emptyText").visible, false)
    }

    function test_chartRuns() {
        gameOpen("Valorant")
        routeOn("Valorant", 7)
        Conn.sessionHistory = [10, 12, -1, 14, 15, 16, -1, 20]
        const page = createPage()
        const chart = part(page, "sessionChart")
        const runs = chart.runs.map(run => run.map(point => point.index))
        // Two lines with a gap between them, then a single point that only gets the dot.
        compare(runs, [[0, 1], [3, 4, 5], [7]])
        waitForRendering(chart)
    }

    function test_screenshot() {
        Games.entries = [{ name: "Valorant", used: true }, { name: "Counter-Strike 2", used: true },
                         { name: "Apex Legends", used: true }]
        withRoutes()
        gameOpen("Valorant")
        routeOn("Valorant", 7)
        Detector.runningGame = "Valorant"
        Object.assign(Conn, { pingMs: 28, jitterMs: 7, lossPct: 0, sessionAvgMs: 29, worstPingMs: 41,
                              sessionHistory: [30, 28, 29, 35, 41, -1, -1, 27, 26, 30, 33, 29, 28, 31] })
        Object.assign(GameNet, { game: "Valorant", legMs: 11 })
        const backdrop = createTemporaryObject(backdropComponent, testCase)
        const page = createTemporaryObject(pageComponent, backdrop, { width: testCase.width, height: testCase.height })
        waitForRendering(page)
        wait(300)
        let saved = false
        const path = Bench.screenshotDir + "/routes-page.png"
        backdrop.grabToImage(result => saved = result.saveToFile(path))
        tryVerify(() => saved, 5000, "page not saved to " + path)
    }
}
