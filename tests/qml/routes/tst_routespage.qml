import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The routes page's frame, its header with the route control, the recent
// games and the match figures, over the fake back end: each panel shows what
// RoutesView decides (its rules have their own tests) and asks the back end
// for what the player does.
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

    function init() {
        Fakes.resetAll()
    }

    function createPage() {
        const page = createTemporaryObject(pageComponent, testCase, { width: testCase.width, height: testCase.height })
        verify(page !== null)
        return page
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

    function highlight(alpha) {
        return Qt.rgba(0.23, 0.47, 1, alpha)
    }

    // ---- the header: status line, connect button ----

    function test_statusLine_data() {
        return [
            { tag: "quiet", text: "Valorant está aberto: escolha a rota e conecte.", warn: false },
            { tag: "warning", text: "Abra Valorant para ligar a rota: ela só funciona com o jogo aberto.", warn: true },
            { tag: "html-looking game name", text: "<b>Jogo</b> está aberto: escolha a rota e conecte.", warn: false },
        ]
    }

    function test_statusLine(data) {
        Object.assign(RoutesView, { statusText: data.text, statusWarns: data.warn })
        const page = createPage()
        const line = part(page, "statusLine")
        compare(line.text, data.text)
        compare(line.textFormat, Text.PlainText)
        compare(Qt.colorEqual(line.color, data.warn ? Theme.warn : Theme.fg4), true)
        // It follows the view.
        RoutesView.statusWarns = !data.warn
        compare(Qt.colorEqual(line.color, data.warn ? Theme.fg4 : Theme.warn), true)
    }

    function test_connectButton_data() {
        return [
            { tag: "off, may connect", here: false, can: true, label: "Conectar", danger: false },
            { tag: "off, may not", here: false, can: false, label: "Conectar", danger: false },
            { tag: "on here", here: true, can: true, label: "Desligar", danger: true },
            { tag: "on here while busy", here: true, can: false, label: "Desligar", danger: true },
        ]
    }

    function test_connectButton(data) {
        Object.assign(RoutesView, { here: data.here, canConnect: data.can })
        const page = createPage()
        const button = part(page, "connectButton")
        compare(button.enabled, data.can)
        compare(button.text, data.label)
        compare(button.danger, data.danger)
        mouseClick(button)
        compare(RoutesView.callsTo("toggleRoute").length, data.can ? 1 : 0)
    }

    // A disabled button names what stands in its way on hover, in the
    // window's dark tooltip; the status line says it in the page itself.
    function test_connectTooltip_data() {
        return [
            { tag: "game closed", hint: "Abra o jogo para ligar a rota", tip: true },
            { tag: "no relays", hint: "Nenhum relay disponível no momento", tip: true },
            { tag: "nothing in the way", hint: "", tip: false },
        ]
    }

    function test_connectTooltip(data) {
        Conn.gameName = "Valorant"
        Object.assign(RoutesView, { canConnect: data.hint === "", connectHint: data.hint })
        const page = createPage()
        const area = part(page, "connectArea")
        compare(part(page, "connectButton").enabled, data.hint === "")
        mouseMove(area, area.width / 2, area.height / 2)
        tryCompare(area, "tipShown", data.tip)
        if (data.tip) {
            // A popup hangs off its item's resources, not its children.
            let tip = null
            for (let i = 0; i < area.resources.length; ++i)
                tip = area.resources[i].objectName === "connectTip" ? area.resources[i] : tip
            verify(tip !== null)
            tryCompare(tip, "opened", true)
            compare(tip.contentItem.text, data.hint)
            verify(Qt.colorEqual(tip.background.color, Theme.surface3))
        }
        // Leaving the button hides it again.
        mouseMove(page, 5, 5)
        tryCompare(area, "tipShown", false)
    }

    // ---- shown again ----

    function test_showingThePageTellsTheView() {
        const page = createPage()
        page.visible = false
        RoutesView.clearCalls()
        page.visible = true
        compare(RoutesView.callsTo("pageShown").length, 1)
        // Hiding tells nothing.
        page.visible = false
        compare(RoutesView.callsTo("pageShown").length, 1)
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
        Conn.gameName = "<i>Valorant</i>"
        RoutesView.gameCover = "qrc:/qt/qml/Quorvel/assets/icon.png"
        const page = createPage()
        compare(part(page, "title").text, "<i>Valorant</i>")
        compare(part(page, "title").textFormat, Text.PlainText)
        compare(part(page, "headerCover").visible, true)
        compare(part(page, "headerCover").source, Qt.url("qrc:/qt/qml/Quorvel/assets/icon.png"))
        compare(part(page, "headerCaption").text, "ROTAS DO JOGO")
        compare(part(page, "autoBox").visible, true)
    }

    function test_autoBox_data() {
        return [
            { tag: "global off", global: false, on: true, lit: false, note: "desligado no geral (topo)" },
            { tag: "off for this game", global: true, on: false, lit: false, note: "desligado neste jogo" },
            { tag: "on with a note", global: true, on: true, lit: true, note: "Jogo sem rota direta" },
        ]
    }

    function test_autoBox(data) {
        Conn.gameName = "Valorant"
        Auto.enabled = data.global
        Object.assign(RoutesView, { gameAuto: data.on, gameAutoLit: data.lit, gameAutoNote: data.note })
        const page = createPage()
        compare(part(page, "autoState").text, data.note)
        compare(part(page, "autoState").textFormat, Text.PlainText)
        const box = part(page, "autoBox")
        compare(Qt.colorEqual(box.color, data.lit ? highlight(0.07) : Theme.surface2), true)
        compare(Qt.colorEqual(box.border.color, data.lit ? highlight(0.4) : Theme.line2), true)
        const toggle = part(page, "autoSwitch")
        compare(toggle.checked, data.on)
        compare(toggle.enabled, data.global)
        mouseClick(toggle)
        compare(Auto.callsTo("setGameEnabled"), data.global ? [["Valorant", !data.on]] : [])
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
            { tag: "live", row: { live: true, status: "live", statusText: "Conectado" }, colour: "accent",
              forget: false },
            { tag: "open", row: { status: "open", statusText: "Jogo aberto" }, colour: "ok", forget: true },
            { tag: "auto", row: { status: "auto", statusText: "Conecta ao abrir" }, colour: "fg4", forget: true },
            { tag: "manual", row: { status: "manual", statusText: "Conexão manual" }, colour: "fg4", forget: true },
        ]
    }

    function test_recentRows(data) {
        RoutesView.setRecentGames([Object.assign({ name: "Apex" }, data.row), { name: "Dota 2" }])
        const page = createPage()
        const found = rows(page)
        compare(found.length, 2)
        compare(part(page, "autoCaption").visible, true)
        compare(part(page, "recentEmpty").visible, false)
        const status = Items.byName(found[0], "gameStatus")
        compare(status.text, data.row.statusText)
        compare(Qt.colorEqual(status.color, Theme[data.colour]), true)
        compare(Items.byName(found[0], "forgetButton").visible, data.forget)
        compare(Items.byName(found[1], "gameName").text, "Dota 2")
    }

    function test_recentRowCurrent() {
        RoutesView.setRecentGames([{ name: "Apex" }, { name: "<b>Dota</b>", current: true }])
        const page = createPage()
        const found = rows(page)
        const name = Items.byName(found[1], "gameName")
        compare(name.text, "<b>Dota</b>")
        compare(name.textFormat, Text.PlainText)
        compare(Qt.colorEqual(name.color, "#ffffff"), true)
        compare(name.font.weight, Font.DemiBold)
        compare(Qt.colorEqual(found[1].border.color, highlight(0.4)), true)
        compare(Qt.colorEqual(Items.byName(found[0], "gameName").color, Theme.fg2), true)
    }

    function test_recentRowClicks() {
        RoutesView.setRecentGames([{ name: "Apex" }, { name: "Dota 2" }])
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
            { tag: "turn off", global: true, on: true, calls: [["Apex", false]] },
            { tag: "turn on", global: true, on: false, calls: [["Apex", true]] },
            { tag: "global off", global: false, on: true, calls: [] },
        ]
    }

    function test_recentRowSwitch(data) {
        RoutesView.setRecentGames([{ name: "Apex", gameAuto: data.on }])
        Auto.enabled = data.global
        const page = createPage()
        const toggle = Items.byName(rows(page)[0], "gameAutoSwitch")
        compare(toggle.checked, data.on)
        compare(toggle.enabled, data.global)
        mouseClick(toggle)
        compare(Auto.callsTo("setGameEnabled"), data.calls)
        compare(Conn.callsTo("selectGame"), [], "the switch does not select the row")
    }

    // A row that only changes its state stays the same row: the column keeps
    // its place, and a row is never rebuilt under a click.
    function test_recentRowsChangeInPlace() {
        RoutesView.setRecentGames([{ name: "Apex" }, { name: "Dota 2" }])
        const page = createPage()
        const before = rows(page)
        RoutesView.recentGames.setProperty(1, "status", "open")
        RoutesView.recentGames.setProperty(1, "statusText", "Jogo aberto")
        RoutesView.recentGames.setProperty(1, "gameAuto", false)
        const after = rows(page)
        compare(after[1], before[1])
        compare(Items.byName(after[1], "gameStatus").text, "Jogo aberto")
        compare(Items.byName(after[1], "gameAutoSwitch").checked, false)
        // A game used again goes to the top.
        RoutesView.recentGames.move(1, 0, 1)
        compare(Items.byName(rows(page)[0], "gameName").text, "Dota 2")
    }

    // ---- match performance ----

    function test_stability_data() {
        return [
            { tag: "unknown", word: "", text: "--", colour: "fg4", note: "" },
            { tag: "unstable", word: "unstable", text: "Instável", colour: "danger",
              note: "variação 30 ms · perda 0%" },
            { tag: "fair", word: "fair", text: "Regular", colour: "warn", note: "variação 12 ms · perda 0%" },
            { tag: "good", word: "good", text: "Boa", colour: "cyan", note: "variação 6 ms · perda 0%" },
            { tag: "excellent", word: "excellent", text: "Ótima", colour: "ok", note: "variação 5 ms · perda 0%" },
        ]
    }

    function test_stability(data) {
        Object.assign(RoutesView, { stability: data.word, stabilityText: data.text, stabilityNote: data.note })
        const page = createPage()
        const metric = part(page, "stabilityMetric")
        const value = Items.byName(metric, "value")
        compare(value.text, data.text)
        compare(Qt.colorEqual(value.color, Theme[data.colour]), true)
        // A word in the display face; the dash of none in the mono face.
        compare(value.font.family, data.word === "" ? Theme.fontMono : Theme.fontDisplay)
        compare(Items.byName(metric, "note").text, data.note)
        compare(Items.byName(metric, "note").visible, data.note !== "")
    }

    function test_figures() {
        Object.assign(RoutesView, { averageMs: 50, averageNote: "você → relay → jogo, média da partida", worstMs: 80,
                                    sessionSeries: [25, -1, 40] })
        const page = createPage()
        const avg = part(page, "avgMetric")
        compare(Items.byName(avg, "value").text, "50")
        compare(Qt.colorEqual(Items.byName(avg, "value").color, Theme.accent), true)
        compare(Items.byName(avg, "unit").visible, true)
        compare(Items.byName(avg, "note").text, "você → relay → jogo, média da partida")
        const worst = part(page, "worstMetric")
        compare(Items.byName(worst, "value").text, "80")
        compare(Items.byName(worst, "note").text, "95% da partida ficou abaixo disso")
        compare(part(page, "sessionChart").values, [25, -1, 40])
    }

    function test_figuresUnmeasured() {
        const chartText = "A rota está ligada em <b>Dota 2</b>: o gráfico da partida aparece lá."
        RoutesView.chartEmptyText = chartText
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
        compare(Items.byName(chart, "emptyText").text, chartText)
        compare(Items.byName(chart, "emptyText").textFormat, Text.PlainText)
    }

    function test_chartWithoutData_data() {
        return [
            { tag: "no points", values: [] },
            { tag: "one valid point", values: [-1, 30, -1] },
            { tag: "not a list", values: null },
        ]
    }

    function test_chartWithoutData(data) {
        Object.assign(RoutesView, { sessionSeries: data.values, chartEmptyText: "Medindo a partida..." })
        const page = createPage()
        const chart = part(page, "sessionChart")
        compare(chart.hasData, false)
        compare(Items.byName(chart, "plot").visible, false)
        compare(Items.byName(chart, "emptyText").visible, true)
        compare(Items.byName(chart, "emptyText").text, "Medindo a partida...")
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
        RoutesView.sessionSeries = data.values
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
        RoutesView.sessionSeries = [10, 12, -1, 14, 15, 16, -1, 20]
        const page = createPage()
        const chart = part(page, "sessionChart")
        const runs = chart.runs.map(run => run.map(point => point.index))
        // Two lines with a gap between them, then a single point that only gets the dot.
        compare(runs, [[0, 1], [3, 4, 5], [7]])
        waitForRendering(chart)
    }

    // The route on for Valorant through Lisboa: ping 28 to the relay, leg 11,
    // a session averaging 29 with 41 at its worst and jitter 7.
    function test_screenshot() {
        RoutesView.setRecentGames([
            { name: "Valorant", current: true, live: true, status: "live", statusText: "Conectado" },
            { name: "Counter-Strike 2" }, { name: "Apex Legends" }])
        Object.assign(Conn, { gameName: "Valorant", gameRunning: true, connected: true, sessionGame: "Valorant",
                              serverId: 7, pingMs: 28, jitterMs: 7, lossPct: 0, sessionAvgMs: 29, worstPingMs: 41,
                              sessionHistory: [30, 28, 29, 35, 41, -1, -1, 27, 26, 30, 33, 29, 28, 31] })
        Object.assign(GameNet, { game: "Valorant", legMs: 11 })
        Detector.runningGame = "Valorant"
        Routes.rows = [{ id: 7 }, { id: 9 }]
        Routes.loaded = true
        Choice.selectedId = 7
        Object.assign(RoutesView, {
            here: true, canConnect: true, gameAuto: true, gameAutoLit: true, gameAutoNote: "ligado neste jogo",
            statusText: "A conexão está ativa e o desempenho é atualizado em tempo real.",
            averageMs: 40, averageNote: "você → relay → jogo, média da partida", worstMs: 52,
            stability: "good", stabilityText: "Boa", stabilityNote: "variação 7 ms · perda 0%",
            sessionSeries: [41, 39, 40, 46, 52, -1, -1, 38, 37, 41, 44, 40, 39, 42],
            chartEmptyText: "Medindo a partida...", relayLegMs: 28, gameLegMs: 11, legTotalMs: 39,
            relayName: "Lisboa", relayFlag: "pt", serverSublabel: "Valorant", routesInUse: "1/2 rotas em uso",
            routes: [{ id: 7, flag: "pt", name: "Lisboa", detail: "relay 30 ms + jogo 12 ms", value: "30 ms",
                       measured: true },
                     { id: 9, flag: "es", name: "Espanha", detail: "Espanha", value: "41 ms", measured: true }],
            inUseServer: "aguardando o jogo", relayAddress: "10.0.0.7:4500", relayKnown: true })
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
