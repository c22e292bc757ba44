import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The routes page's lower half over the fake back end: the path from the PC
// through the relay to the game server, the ranked route list and the game
// server's details, each showing what RoutesView decides (its rules have
// their own tests), and the clicks and keys that choose a route.
TestCase {
    id: testCase
    name: "RoutesPagePath"
    when: windowShown
    visible: true
    width: 1180
    height: 760

    Component {
        id: pageComponent
        RoutesPage { width: testCase.width; height: testCase.height }
    }

    Component {
        id: linkComponent
        PathLink { emptyText: "sem medição" }
    }

    // Rows as the view words them.
    readonly property var saoPaulo: ({ id: 1, flag: "br", name: "São Paulo", detail: "relay 30 ms + jogo 12 ms",
                                       value: "42 ms", measured: true })
    readonly property var miami: ({ id: 2, flag: "us", name: "Miami", detail: "Estados Unidos  ·  América do Norte",
                                    value: "110 ms", measured: true })
    readonly property var santiago: ({ id: 3, flag: "cl", name: "Chile", detail: "Chile  ·  América do Sul",
                                       value: "--", measured: false })

    function init() {
        Fakes.resetAll()
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page !== null)
        return page
    }

    function item(page, name) {
        const found = Items.byName(page, name)
        verify(found !== null, "no item " + name)
        return found
    }

    function linkText(page, name) {
        return Items.byName(item(page, name), "linkText").text
    }

    function dashCount(link) {
        return Items.byName(link, "dashes").count
    }

    // The list of routes as the view ranks it, with the relay list behind it.
    function listRoutes(rows, selectedId) {
        RoutesView.routes = rows
        Routes.rows = rows.map(row => ({ id: row.id }))
        Routes.loaded = true
        Choice.selectedId = selectedId === undefined ? -1 : selectedId
    }

    function rows(page) {
        const list = item(page, "routeList")
        list.forceLayout()
        const found = []
        for (let i = 0; i < list.count; ++i)
            found.push(list.itemAtIndex(i))
        return found
    }

    function rowTexts(row) {
        return {
            name: Items.byName(row, "routeName").text,
            detail: Items.byName(row, "routeDetail").text,
            value: Items.byName(row, "routeValue").text,
            chosen: Items.byName(row, "chosenTag").visible,
            best: Items.byName(row, "bestTag").visible,
        }
    }

    // ---- the path ----

    function test_legs_data() {
        return [
            { tag: "both measured", view: { relayLegMs: 30, gameLegMs: 12, legTotalMs: 42 },
              relay: "30 ms", game: "12 ms", total: "42 ms no total" },
            { tag: "a zero is measured", view: { relayLegMs: 30, gameLegMs: 0, legTotalMs: 30 },
              relay: "30 ms", game: "0 ms", total: "30 ms no total" },
            // The game's own round trip through the route is another figure:
            // it never stands in for the legs or their total.
            { tag: "the legs as measured, whatever the route's figure",
              view: { relayLegMs: 2, gameLegMs: 9, legTotalMs: 11, routeMs: 5, routeBasis: "game" },
              relay: "2 ms", game: "9 ms", total: "11 ms no total" },
            { tag: "first leg being measured", view: { relayLegPending: "medindo...", gameLegMs: 12 },
              relay: "medindo...", game: "12 ms", total: "" },
            { tag: "second leg being measured", view: { relayLegMs: 110, gameLegPending: "calculando..." },
              relay: "110 ms", game: "calculando...", total: "" },
            { tag: "nothing measured", view: { gameLegPending: "sem jogo" },
              relay: "sem medição", game: "sem jogo", total: "" },
        ]
    }

    function test_legs(data) {
        Object.assign(RoutesView, data.view)
        const page = makePage()
        compare(linkText(page, "relayLink"), data.relay)
        compare(linkText(page, "gameLink"), data.game)
        const total = item(page, "pathTotal")
        compare(total.visible ? total.text : "", data.total)
        // A measured leg is one solid line, an unmeasured one dashes across its width.
        for (const name of ["relayLink", "gameLink"]) {
            const link = item(page, name)
            const label = Items.byName(link, "linkText")
            if (link.measured) {
                compare(dashCount(link), 0)
                compare(label.font.family, Theme.fontMono)
                compare(Qt.colorEqual(label.color, Theme.accent), true)
            } else {
                compare(dashCount(link), Math.max(1, Math.floor(link.width / 10)))
                compare(label.font.family, Theme.fontSans)
                compare(Qt.colorEqual(label.color, Theme.fg4), true)
            }
        }
    }

    function test_narrowLegStillDashed() {
        const link = createTemporaryObject(linkComponent, testCase, { width: 12, ms: -1 })
        compare(dashCount(link), 1)
        compare(Items.byName(link, "linkText").text, "sem medição")
        link.width = 4
        compare(dashCount(link), 1)
    }

    function test_nodes_data() {
        return [
            { tag: "no route, no game", view: {}, relay: "sem rota", relaySub: "relay", flag: "", server: " " },
            { tag: "three relays in use",
              view: { relayName: "São Paulo", relaySublabel: "relay · 3 caminhos", relayFlag: "br",
                      serverSublabel: "Valorant", routesInUse: "3/1 rotas em uso" },
              relay: "São Paulo", relaySub: "relay · 3 caminhos", flag: "br", server: "Valorant",
              inUse: "3/1 rotas em uso" },
            { tag: "remembered server", view: { relayName: "Chile", relayFlag: "cl", serverSublabel: "última chamada" },
              relay: "Chile", relaySub: "relay", flag: "cl", server: "última chamada" },
            { tag: "another game holds the route",
              view: { relayName: "Miami", relayFlag: "us", serverSublabel: "Dota 2",
                      routesInUse: "rota em uso por Valorant" },
              relay: "Miami", relaySub: "relay", flag: "us", server: "Dota 2", inUse: "rota em uso por Valorant" },
            { tag: "flag without an image", view: { relayName: "São Paulo", relayFlag: "zz" },
              relay: "São Paulo", relaySub: "relay", flag: "zz", server: " " },
        ]
    }

    function test_nodes(data) {
        if (data.flag === "zz")
            Warnings.expect(/zz\.png/)
        Object.assign(RoutesView, data.view)
        const page = makePage()
        const relay = item(page, "relayNode")
        compare(Items.byName(relay, "nodeLabel").text, data.relay)
        compare(Items.byName(relay, "nodeSublabel").text, data.relaySub)
        const flag = item(page, "relayFlag")
        compare(flag.code, data.flag)
        // Only a real flag is drawn; an unknown code keeps the neutral box.
        compare(flag.shown, data.flag === "br" || data.flag === "cl" || data.flag === "us")
        compare(Items.byName(item(page, "serverNode"), "nodeSublabel").text, data.server)
        compare(Items.byName(item(page, "pcNode"), "nodeSublabel").text, " ")
        compare(item(page, "routesInUse").text, data.inUse === undefined ? "nenhuma rota em uso" : data.inUse)
    }

    function test_news_data() {
        return [
            { tag: "good news", tone: "good", colour: "ok" },
            { tag: "a warning", tone: "warning", colour: "warn" },
            { tag: "information", tone: "quiet", colour: "fg4" },
        ]
    }

    function test_news(data) {
        Object.assign(RoutesView, { news: "O jogo está conectado pela rota (2 conexões TCP).", newsTone: data.tone })
        const page = makePage()
        const news = item(page, "pathNews")
        compare(news.text, "O jogo está conectado pela rota (2 conexões TCP).")
        verify(Qt.colorEqual(news.color, Theme[data.colour]), "colour " + news.color)
    }

    // ---- the route list ----

    function test_rows_data() {
        return [
            { tag: "measured", route: saoPaulo, colour: "fg2" },
            { tag: "measured and chosen", route: saoPaulo, selectedId: 1, colour: "accent" },
            { tag: "not measured", route: santiago, colour: "fg4" },
            { tag: "not measured, chosen", route: santiago, selectedId: 3, colour: "fg4" },
        ]
    }

    function test_rows(data) {
        listRoutes([data.route], data.selectedId)
        const page = makePage()
        const found = rows(page)
        compare(found.length, 1)
        const texts = rowTexts(found[0])
        compare(texts.name, data.route.name)
        compare(texts.detail, data.route.detail)
        compare(texts.value, data.route.value)
        compare(found[0].Accessible.name, data.route.name + " " + data.route.value)
        verify(Qt.colorEqual(Items.byName(found[0], "routeValue").color, Theme[data.colour]))
        verify(Qt.colorEqual(Items.byName(found[0], "routeName").color,
                             data.selectedId === undefined ? Theme.fg2 : Theme.accent))
    }

    function test_tags_data() {
        return [
            { tag: "automatic, best chosen", automatic: true, selectedId: 1, bestId: 1,
              chosen: [false, false, false], best: [true, false, false], highlighted: [true, false, false] },
            { tag: "fixed on a route that is not the best", automatic: false, selectedId: 2, bestId: 1,
              chosen: [false, true, false], best: [true, false, false], highlighted: [false, true, false] },
            { tag: "fixed on the best", automatic: false, selectedId: 1, bestId: 1,
              chosen: [true, false, false], best: [true, false, false], highlighted: [true, false, false] },
            { tag: "nothing measured: first route selected, no best", automatic: true, selectedId: 1, bestId: -1,
              chosen: [false, false, false], best: [false, false, false], highlighted: [true, false, false] },
        ]
    }

    function test_tags(data) {
        listRoutes([saoPaulo, miami, santiago], data.selectedId)
        Routes.bestId = data.bestId
        Choice.automatic = data.automatic
        const page = makePage()
        const found = rows(page)
        compare(found.map(row => rowTexts(row).chosen), data.chosen)
        compare(found.map(row => rowTexts(row).best), data.best)
        compare(found.map(row => row.isSelected), data.highlighted)
        compare(item(page, "automaticNote").visible, data.automatic)
        compare(item(page, "backToAutomatic").visible, !data.automatic)
    }

    function test_backToAutomatic() {
        listRoutes([saoPaulo, miami], 2)
        Routes.bestId = 1
        Choice.automatic = false
        const page = makePage()
        mouseClick(item(page, "backToAutomatic"))
        verify(Choice.automatic)
        // The choice follows the best route again.
        Choice.selectedId = 1
        const found = rows(page)
        compare(found.map(row => rowTexts(row).chosen), [false, false])
        compare(found.map(row => row.isSelected), [true, false])
    }

    function test_backToAutomaticByKeyboard() {
        listRoutes([saoPaulo, miami], 2)
        Choice.automatic = false
        const page = makePage()
        const link = item(page, "backToAutomatic")
        compare(link.Accessible.role, Accessible.Link)
        compare(link.Accessible.name, "Voltar para automático")
        link.forceActiveFocus()
        keyClick(Qt.Key_Return)
        verify(Choice.automatic)
    }

    function test_clickFixesTheRoute() {
        listRoutes([saoPaulo, miami], 1)
        Routes.bestId = 1
        const page = makePage()
        mouseClick(rows(page)[1])
        compare(Choice.callsTo("choose"), [[2]])
        Choice.automatic = false
        Choice.selectedId = 2
        const found = rows(page)
        compare(found.map(row => rowTexts(row).chosen), [false, true])
    }

    function test_keyboardFixesTheRoute() {
        listRoutes([saoPaulo, miami], 1)
        const page = makePage()
        const row = rows(page)[1]
        row.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(Choice.callsTo("choose"), [[2]])
        compare(row.Accessible.role, Accessible.Button)
    }

    function test_emptyList_data() {
        return [
            { tag: "before the first load", loaded: false, planned: "", empty: "Carregando rotas..." },
            { tag: "loaded and empty", loaded: true, planned: "", empty: "Nenhum relay disponível no momento" },
            { tag: "empty with planned places", loaded: true, planned: "Em breve: Miami, Chile, Lisboa",
              empty: "Nenhum relay disponível no momento" },
        ]
    }

    function test_emptyList(data) {
        Routes.loaded = data.loaded
        RoutesView.upcomingLine = data.planned
        const page = makePage()
        const empty = item(page, "routesEmpty")
        verify(empty.visible)
        compare(empty.text, data.empty)
        const planned = item(page, "plannedLine")
        compare(planned.visible ? planned.text : "", data.planned)
        compare(planned.lineCount, 1)
        compare(rows(page).length, 0)
    }

    function test_emptyLineHiddenWithRoutes() {
        listRoutes([saoPaulo], 1)
        const page = makePage()
        verify(!item(page, "routesEmpty").visible)
        verify(!item(page, "plannedLine").visible)
    }

    // ---- the game server ----

    function detailValue(page, name) {
        const row = item(page, name)
        return { value: Items.byName(row, "detailValue").text, known: row.known }
    }

    function test_gameServer_data() {
        return [
            { tag: "nothing known", view: {}, inUse: ["nenhum servidor ativo", false],
              last: ["nenhum jogo selecionado", false], relay: ["sem rota", false] },
            { tag: "all known",
              view: { inUseServer: "198.51.100.4:7000", inUseKnown: true, lastServer: "198.51.100.4:7000  ·  agora",
                      lastServerKnown: true, relayAddress: "sp.relay.test:4500", relayKnown: true },
              inUse: ["198.51.100.4:7000", true], last: ["198.51.100.4:7000  ·  agora", true],
              relay: ["sp.relay.test:4500", true] },
        ]
    }

    function test_gameServer(data) {
        Object.assign(RoutesView, data.view)
        const page = makePage()
        const inUse = detailValue(page, "inUseRow")
        compare([inUse.value, inUse.known], data.inUse)
        const last = detailValue(page, "lastRow")
        compare([last.value, last.known], data.last)
        const relay = detailValue(page, "relayRow")
        compare([relay.value, relay.known], data.relay)
    }

    function test_detailPlaceholderStyle() {
        const page = makePage()
        const value = Items.byName(item(page, "relayRow"), "detailValue")
        verify(Qt.colorEqual(value.color, Theme.fg4))
        compare(value.font.family, Theme.fontSans)
        Object.assign(RoutesView, { relayAddress: "sp.relay.test:4500", relayKnown: true })
        verify(Qt.colorEqual(value.color, Theme.fg2))
        compare(value.font.family, Theme.fontMono)
    }

    // How long ago a server was seen is right when the panel shows.
    function test_timesRefreshedWhenShown() {
        const page = makePage()
        page.visible = false
        RoutesView.clearCalls()
        page.visible = true
        tryVerify(() => RoutesView.callsTo("refreshTimes").length === 1)
    }

    // Names from the service are shown as sent: markup is never read as markup.
    function test_markupShownLiterally() {
        const markup = "<b>Rio</b><img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\">"
        listRoutes([Object.assign({}, saoPaulo, { name: markup, detail: markup })], 1)
        Object.assign(RoutesView, { relayName: markup, relaySublabel: markup, serverSublabel: markup, news: markup,
                                    routesInUse: markup, upcomingLine: "Em breve: " + markup, inUseServer: markup,
                                    lastServer: markup, relayAddress: markup })
        const page = makePage()
        let literal = 0
        const walk = node => {
            if (typeof node.text === "string" && node.text.indexOf("<b>") >= 0) {
                compare(node.textFormat, Text.PlainText, "markup read in " + node.objectName)
                ++literal
            }
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        rows(page)
        walk(page)
        compare(rowTexts(rows(page)[0]).name, markup)
        compare(Items.byName(item(page, "relayNode"), "nodeLabel").text, markup)
        compare(item(page, "plannedLine").text, "Em breve: " + markup)
        verify(literal >= 11, "only " + literal + " texts")
        wait(100)
        compare(Bench.listenerConnections, 0)
    }
}
