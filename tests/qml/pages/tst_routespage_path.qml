import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The routes page's lower half: the path from the PC through the relay to the
// game server, the ranked route list and the game server's details.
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
        RoutesPage.PathLink {}
    }

    readonly property var saoPaulo: ({ id: 1, city: "São Paulo", country: "Brasil", host: "sp.relay.test", udpPort: 4500,
                                       pingMs: 30, legMs: 12, totalMs: 42, shownMs: 42, flag: "br",
                                       regionLabel: "América do Sul" })
    readonly property var miami: ({ id: 2, city: "Miami", country: "Estados Unidos", host: "mia.relay.test", udpPort: 4501,
                                    pingMs: 110, legMs: -1, totalMs: -1, shownMs: -1, flag: "us",
                                    regionLabel: "América do Norte" })
    readonly property var santiago: ({ id: 3, city: "", country: "Chile", host: "scl.relay.test", udpPort: 4502,
                                       pingMs: -1, legMs: -1, totalMs: -1, shownMs: -1, flag: "cl",
                                       regionLabel: "América do Sul" })

    function init() {
        Fakes.resetAll()
    }

    function route(base, changes) {
        return Object.assign({}, base, changes || {})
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

    // No text of the page shows a figure that was never measured or a value that is not one.
    function noBadFigures(root) {
        const walk = node => {
            if (typeof node.text === "string" && node.visible) {
                verify(!/-1\b|NaN|undefined|null|\[object/.test(node.text), "bad text: " + node.text)
            }
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(root)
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

    // A back end in one of the situations the path is drawn for.
    function setUp(data) {
        Routes.rows = data.rows || []
        Routes.loaded = true
        Choice.selectedId = data.selectedId === undefined ? -1 : data.selectedId
        Scanner.scanning = data.scanning === true
        Object.assign(Target, data.target || {})
        Object.assign(GameNet, data.gameNet || {})
        Object.assign(Tunnel, data.tunnel || {})
        Object.assign(Conn, data.conn || {})
    }

    readonly property var playing: ({ gameName: "Valorant", gameRunning: true })
    readonly property var routeOnHere: ({ gameName: "Valorant", gameRunning: true, connected: true,
                                          sessionGame: "Valorant", serverId: 1 })

    function test_legs_data() {
        const playingTarget = { hasGame: true }
        return [
            { tag: "off, chosen route measured", rows: [saoPaulo], selectedId: 1, conn: playing, target: playingTarget,
              relay: "30 ms", game: "12 ms", total: "42 ms no total", inUse: "nenhuma rota em uso" },
            { tag: "off, scan under way", rows: [route(saoPaulo, { pingMs: -1 })], selectedId: 1, scanning: true,
              conn: playing, target: playingTarget, relay: "medindo...", game: "12 ms", total: "",
              inUse: "nenhuma rota em uso" },
            { tag: "off, nothing measured", rows: [santiago], selectedId: 3, conn: playing, target: playingTarget,
              relay: "sem medição", game: "sem medição", total: "", inUse: "nenhuma rota em uso" },
            { tag: "off, relays measuring the game leg", rows: [miami], selectedId: 2, conn: playing,
              target: { hasGame: true, probing: true }, relay: "110 ms", game: "calculando...", total: "",
              inUse: "nenhuma rota em uso" },
            { tag: "no game, no route", rows: [], relay: "sem medição", game: "sem jogo", total: "",
              inUse: "nenhuma rota em uso" },
            { tag: "on here, live figures", rows: [saoPaulo], selectedId: 1,
              conn: Object.assign({ pingMs: 25 }, routeOnHere), gameNet: { game: "Valorant", legMs: 8 },
              target: playingTarget, relay: "25 ms", game: "8 ms", total: "33 ms no total", inUse: "1/1 rotas em uso" },
            { tag: "on here, lost sample falls back to the scanned ping", rows: [saoPaulo, miami], selectedId: 1,
              conn: Object.assign({ pingMs: -1 }, routeOnHere), gameNet: { game: "Valorant", legMs: 9 },
              target: playingTarget, relay: "30 ms", game: "9 ms", total: "39 ms no total", inUse: "1/2 rotas em uso" },
            { tag: "on here, lost sample and nothing scanned", rows: [route(saoPaulo, { pingMs: -1 })], selectedId: 1,
              conn: Object.assign({ pingMs: -1 }, routeOnHere), gameNet: { game: "Valorant", legMs: 9 },
              target: playingTarget, relay: "sem medição", game: "9 ms", total: "", inUse: "1/1 rotas em uso" },
            { tag: "on here, the list's leg belongs to another server", rows: [saoPaulo], selectedId: 1,
              conn: Object.assign({ pingMs: 20 }, routeOnHere), gameNet: { game: "Valorant", legMs: -1 },
              target: playingTarget, relay: "20 ms", game: "sem medição", total: "", inUse: "1/1 rotas em uso" },
            { tag: "on here, leg being measured", rows: [saoPaulo], selectedId: 1,
              conn: Object.assign({ pingMs: 20 }, routeOnHere), gameNet: { game: "Valorant", legMs: -1 },
              target: { hasGame: true, probing: true }, relay: "20 ms", game: "calculando...", total: "",
              inUse: "1/1 rotas em uso" },
            { tag: "on for another game", rows: [saoPaulo], selectedId: 1,
              conn: { gameName: "Dota 2", connected: true, sessionGame: "Valorant", serverId: 1, pingMs: 20 },
              gameNet: { game: "Valorant", legMs: 3 }, target: playingTarget,
              relay: "30 ms", game: "12 ms", total: "42 ms no total", inUse: "rota em uso por Valorant" },
            { tag: "a zero leg is a measured one", rows: [route(saoPaulo, { legMs: 0 })], selectedId: 1, conn: playing,
              target: playingTarget, relay: "30 ms", game: "0 ms", total: "30 ms no total",
              inUse: "nenhuma rota em uso" },
        ]
    }

    function test_legs(data) {
        setUp(data)
        const page = makePage()
        compare(linkText(page, "relayLink"), data.relay)
        compare(linkText(page, "gameLink"), data.game)
        const total = item(page, "pathTotal")
        compare(total.visible ? total.text : "", data.total)
        compare(item(page, "routesInUse").text, data.inUse)
        // A measured leg is one solid line, an unmeasured one dashes across its width.
        for (const name of ["relayLink", "gameLink"]) {
            const link = item(page, name)
            if (link.measured)
                compare(dashCount(link), 0)
            else
                compare(dashCount(link), Math.max(1, Math.floor(link.width / 10)))
        }
        noBadFigures(page)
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
            { tag: "no game, no route", rows: [], relay: "sem rota", relaySub: "relay", flag: "", server: " " },
            { tag: "chosen route without a city", rows: [santiago], selectedId: 3, conn: playing, relay: "Chile",
              relaySub: "relay", flag: "cl", server: "Valorant" },
            { tag: "three relays in use", rows: [saoPaulo], selectedId: 1,
              conn: Object.assign({ pathLabels: ["São Paulo, Brasil", "Miami · Estados Unidos", "Chile"] }, routeOnHere),
              relay: "São Paulo", relaySub: "relay · 3 caminhos", flag: "br", server: "Valorant", inUse: "3/1 rotas em uso" },
            { tag: "one relay in use", rows: [saoPaulo], selectedId: 1,
              conn: Object.assign({ pathLabels: ["São Paulo, Brasil"] }, routeOnHere),
              relay: "São Paulo", relaySub: "relay", flag: "br", server: "Valorant" },
            { tag: "the route in use, not a later choice", rows: [saoPaulo, miami], selectedId: 2,
              conn: routeOnHere, relay: "São Paulo", relaySub: "relay", flag: "br", server: "Valorant" },
            { tag: "route in use gone from the list", rows: [miami], selectedId: 2,
              conn: routeOnHere, relay: "Miami", relaySub: "relay", flag: "us", server: "Valorant" },
            { tag: "remembered server", rows: [saoPaulo], selectedId: 1, conn: routeOnHere,
              gameNet: { game: "Valorant", mainRemembered: true }, relay: "São Paulo", relaySub: "relay", flag: "br",
              server: "última chamada" },
            { tag: "live server wins over the remembered one", rows: [saoPaulo], selectedId: 1, conn: routeOnHere,
              gameNet: { game: "Valorant", mainRemembered: true }, target: { liveServer: "203.0.113.7:7000" },
              relay: "São Paulo", relaySub: "relay", flag: "br", server: "203.0.113.7:7000" },
            { tag: "remembered server of another game", rows: [saoPaulo], selectedId: 1, conn: routeOnHere,
              gameNet: { game: "Dota 2", mainRemembered: true }, relay: "São Paulo", relaySub: "relay", flag: "br",
              server: "Valorant" },
            { tag: "flag without an image", rows: [route(saoPaulo, { flag: "zz" })], selectedId: 1, conn: playing,
              relay: "São Paulo", relaySub: "relay", flag: "zz", server: "Valorant" },
        ]
    }

    function test_nodes(data) {
        // The relay node and the route's row each look for the missing image.
        if (data.flag === "zz") {
            Warnings.expect(/zz\.png/)
            Warnings.expect(/zz\.png/)
        }
        setUp(data)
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
        if (data.inUse !== undefined)
            compare(item(page, "routesInUse").text, data.inUse)
    }

    function test_news_data() {
        return [
            { tag: "tunnel's note on the route here", conn: routeOnHere,
              tunnel: { tcpNote: "O jogo está conectado pela rota (2 conexões TCP).", tcpNoteIsWarning: false },
              target: { hint: "A rota Miami · Estados Unidos ficaria cerca de 12 ms mais rápida", summary: "resumo" },
              text: "O jogo está conectado pela rota (2 conexões TCP).", color: "ok" },
            { tag: "tunnel's warning", conn: routeOnHere, tunnel: { tcpNote: "Uma conexão ficou direta.", tcpNoteIsWarning: true },
              target: { summary: "resumo" }, text: "Uma conexão ficou direta.", color: "warn" },
            { tag: "tunnel's note not shown on another game",
              conn: { gameName: "Dota 2", connected: true, sessionGame: "Valorant", serverId: 1 },
              tunnel: { tcpNote: "Uma conexão ficou direta.", tcpNoteIsWarning: true },
              target: { hint: "", summary: "Último servidor visto neste jogo: 198.51.100.2:27015" },
              text: "Último servidor visto neste jogo: 198.51.100.2:27015", color: "fg4" },
            { tag: "better route hint", conn: routeOnHere, target: { hint: "A rota Miami ficaria cerca de 12 ms mais rápida", summary: "resumo" },
              text: "A rota Miami ficaria cerca de 12 ms mais rápida", color: "warn" },
            { tag: "summary", conn: playing, target: { summary: "Servidor do jogo detectado: 198.51.100.2:7000" },
              text: "Servidor do jogo detectado: 198.51.100.2:7000", color: "fg4" },
            { tag: "nothing to say", text: "", color: "fg4" },
        ]
    }

    function test_news(data) {
        setUp(Object.assign({ rows: [saoPaulo], selectedId: 1 }, data))
        const page = makePage()
        const news = item(page, "pathNews")
        compare(news.text, data.text)
        verify(Qt.colorEqual(news.color, Theme[data.color]), "colour " + news.color)
    }

    function test_ago_data() {
        return [
            { tag: "89 s", seconds: 89, text: "agora" },
            { tag: "90 s", seconds: 90, text: "há 2 min" },
            { tag: "150 s rounds half up", seconds: 150, text: "há 3 min" },
            { tag: "3599 s", seconds: 3599, text: "há 60 min" },
            { tag: "3600 s", seconds: 3600, text: "há 1 h" },
            { tag: "5400 s", seconds: 5400, text: "há 2 h" },
            { tag: "a second short of a day", seconds: 86399, text: "há 24 h" },
            { tag: "a day", seconds: 86400, text: "há 1 dia" },
            { tag: "a day and a half", seconds: 129600, text: "há 2 dias" },
            { tag: "a week", seconds: 7 * 86400, text: "há 7 dias" },
            { tag: "in the future", seconds: -500, text: "agora" },
        ]
    }

    function test_ago(data) {
        const page = makePage()
        page.now = 1700000000000
        compare(page.ago(page.now - data.seconds * 1000), data.text)
    }

    function test_agoOfNothing_data() {
        return [
            { tag: "zero", seenAt: 0 },
            { tag: "missing", seenAt: undefined },
            { tag: "null", seenAt: null },
            { tag: "text", seenAt: "ontem" },
            { tag: "not a number", seenAt: NaN },
        ]
    }

    function test_agoOfNothing(data) {
        const page = makePage()
        compare(page.ago(data.seenAt), "")
    }

    function test_clockRefreshedWhenShown() {
        const page = makePage()
        page.visible = false
        page.now = 1000
        page.visible = true
        tryVerify(() => page.now > 1000000000000)
    }

    function test_rows_data() {
        return [
            { tag: "measured route", route: saoPaulo,
              want: { name: "São Paulo", detail: "relay 30 ms + jogo 12 ms", value: "42 ms" } },
            { tag: "ping without leg while totals rank", route: miami,
              want: { name: "Miami", detail: "Estados Unidos  ·  América do Norte", value: "110 ms" } },
            { tag: "leg kept, ping cleared by a rescan", route: route(saoPaulo, { pingMs: -1, shownMs: -1 }),
              want: { name: "São Paulo", detail: "Brasil  ·  América do Sul", value: "--" } },
            { tag: "same while the scan runs", scanning: true, route: route(saoPaulo, { pingMs: -1, shownMs: -1 }),
              want: { name: "São Paulo", detail: "Brasil  ·  América do Sul", value: "medindo" } },
            { tag: "no city", route: santiago, want: { name: "Chile", detail: "Chile  ·  América do Sul", value: "--" } },
            { tag: "no region", route: route(miami, { regionLabel: "" }),
              want: { name: "Miami", detail: "Estados Unidos", value: "110 ms" } },
            { tag: "wrong types", route: { id: "2", city: null, country: null, pingMs: "12", legMs: NaN, shownMs: null,
                                           flag: 3, regionLabel: null },
              want: { name: "", detail: "", value: "--" } },
            { tag: "missing keys", route: {}, want: { name: "", detail: "", value: "--" } },
        ]
    }

    function test_rows(data) {
        setUp({ rows: [data.route], scanning: data.scanning })
        const page = makePage()
        const found = rows(page)
        compare(found.length, 1)
        const texts = rowTexts(found[0])
        compare(texts.name, data.want.name)
        compare(texts.detail, data.want.detail)
        compare(texts.value, data.want.value)
        compare(found[0].Accessible.name, data.want.name + " " + data.want.value)
        noBadFigures(page)
    }

    function test_notRoutesAreSkipped() {
        setUp({ rows: [null, 7, "Lima", santiago, undefined] })
        const page = makePage()
        const found = rows(page)
        compare(found.length, 1)
        compare(rowTexts(found[0]).name, "Chile")
        noBadFigures(page)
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
        setUp({ rows: [saoPaulo, miami, santiago], selectedId: data.selectedId })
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
        setUp({ rows: [saoPaulo, miami], selectedId: 2 })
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
        setUp({ rows: [saoPaulo, miami], selectedId: 2 })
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
        setUp({ rows: [saoPaulo, miami], selectedId: 1 })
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
        setUp({ rows: [saoPaulo, miami], selectedId: 1 })
        const page = makePage()
        const row = rows(page)[1]
        row.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(Choice.callsTo("choose"), [[2]])
        compare(row.Accessible.role, Accessible.Button)
    }

    function test_rowWithoutIdChoosesNothing() {
        setUp({ rows: [{ city: "Lima", id: "4" }] })
        const page = makePage()
        mouseClick(rows(page)[0])
        compare(Choice.callsTo("choose"), [])
    }

    function test_emptyList_data() {
        return [
            { tag: "before the first load", loaded: false, places: [], empty: "Carregando rotas...", planned: "" },
            { tag: "loaded and empty", loaded: true, places: [], empty: "Nenhuma rota ativa no momento", planned: "" },
            { tag: "empty with planned places", loaded: true,
              places: [{ city: "Miami", country: "Estados Unidos" }, { city: "", country: "Chile" },
                       null, { city: "Lisboa", country: "Portugal" }],
              empty: "Nenhuma rota ativa no momento", planned: "Em breve: Miami, Chile, Lisboa" },
        ]
    }

    function test_emptyList(data) {
        Routes.places = data.places
        Routes.loaded = data.loaded
        const page = makePage()
        const empty = item(page, "routesEmpty")
        verify(empty.visible)
        compare(empty.text, data.empty)
        const planned = item(page, "plannedLine")
        compare(planned.visible ? planned.text : "", data.planned)
        compare(planned.lineCount, 1)
        compare(rows(page).length, 0)
        noBadFigures(page)
    }

    function test_emptyLineHiddenWithRoutes() {
        setUp({ rows: [saoPaulo], selectedId: 1 })
        const page = makePage()
        verify(!item(page, "routesEmpty").visible)
        verify(!item(page, "plannedLine").visible)
    }

    function detailValue(page, name) {
        const row = item(page, name)
        return { value: Items.byName(row, "detailValue").text, known: row.known }
    }

    function test_gameServer_data() {
        const now = Date.now()
        return [
            { tag: "no game", rows: [], inUse: ["nenhum servidor ativo", false],
              last: ["nenhum jogo selecionado", false], relay: ["sem rota", false] },
            { tag: "game without remembered servers", rows: [saoPaulo], selectedId: 1, conn: playing,
              target: { hasGame: true }, inUse: ["nenhum servidor ativo", false],
              last: ["nenhuma neste jogo", false], relay: ["sp.relay.test:4500", true] },
            { tag: "route on, game not yet seen", rows: [saoPaulo], selectedId: 1, conn: routeOnHere,
              target: { hasGame: true }, inUse: ["aguardando o jogo", false],
              last: ["nenhuma neste jogo", false], relay: ["sp.relay.test:4500", true] },
            { tag: "live server also newest remembered", rows: [saoPaulo], selectedId: 1, conn: routeOnHere,
              target: { hasGame: true, liveServer: "198.51.100.4:7000",
                        recentServers: [{ address: "198.51.100.4:7000", seenAt: now - 7200000 }] },
              inUse: ["198.51.100.4:7000", true], last: ["198.51.100.4:7000  ·  agora", true],
              relay: ["sp.relay.test:4500", true] },
            { tag: "route off, server seen earlier", rows: [saoPaulo], selectedId: 1, conn: playing,
              target: { hasGame: true, recentServers: [{ address: "198.51.100.9:27015", seenAt: now - 7200000 },
                                                       { address: "198.51.100.4:7000", seenAt: now - 60000 }] },
              inUse: ["nenhum servidor ativo", false], last: ["198.51.100.9:27015  ·  há 2 h", true],
              relay: ["sp.relay.test:4500", true] },
            { tag: "remembered entries of wrong types", rows: [], conn: playing,
              target: { hasGame: true, recentServers: [null, { address: 5 }, { address: "198.51.100.9:1", seenAt: "ontem" }] },
              inUse: ["nenhum servidor ativo", false], last: ["198.51.100.9:1", true], relay: ["sem rota", false] },
            { tag: "remembered list not a list", rows: [], conn: playing, target: { hasGame: true, recentServers: "x" },
              inUse: ["nenhum servidor ativo", false], last: ["nenhuma neste jogo", false], relay: ["sem rota", false] },
            { tag: "relay without a port", rows: [route(saoPaulo, { udpPort: null })], selectedId: 1,
              inUse: ["nenhum servidor ativo", false], last: ["nenhum jogo selecionado", false],
              relay: ["sp.relay.test", true] },
        ]
    }

    function test_gameServer(data) {
        setUp(data)
        const page = makePage()
        const inUse = detailValue(page, "inUseRow")
        compare([inUse.value, inUse.known], data.inUse)
        const last = detailValue(page, "lastRow")
        compare([last.value, last.known], data.last)
        const relay = detailValue(page, "relayRow")
        compare([relay.value, relay.known], data.relay)
        noBadFigures(page)
    }

    function test_detailPlaceholderStyle() {
        const page = makePage()
        const value = Items.byName(item(page, "relayRow"), "detailValue")
        verify(Qt.colorEqual(value.color, Theme.fg4))
        compare(value.font.family, Theme.fontSans)
        setUp({ rows: [saoPaulo], selectedId: 1 })
        verify(Qt.colorEqual(value.color, Theme.fg2))
        compare(value.font.family, Theme.fontMono)
    }

    // Names from the service are shown as sent: markup is never read as markup.
    function test_markupShownLiterally() {
        const markup = "<b>Rio</b><img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\">"
        setUp({ rows: [route(saoPaulo, { city: markup, country: markup, regionLabel: markup })], selectedId: 1,
                conn: Object.assign({}, routeOnHere, { gameName: markup, sessionGame: markup }),
                target: { hasGame: true, summary: markup, liveServer: markup,
                          recentServers: [{ address: markup, seenAt: 0 }] } })
        Routes.places = [{ city: markup, country: "Peru" }]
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
        verify(literal >= 7, "only " + literal + " texts")
        wait(100)
        compare(Bench.listenerConnections, 0)
    }

    function test_screenshot() {
        setUp({ rows: [saoPaulo, miami, santiago], selectedId: 2,
                conn: Object.assign({ pingMs: 28, pathLabels: ["a", "b"] }, routeOnHere),
                gameNet: { game: "Valorant", legMs: 11 },
                target: { hasGame: true, liveServer: "198.51.100.4:7000", hint: "A rota Miami ficaria 12 ms mais rápida",
                          recentServers: [{ address: "198.51.100.4:7000", seenAt: Date.now() - 5000 }] } })
        Routes.bestId = 1
        Choice.automatic = false
        Routes.places = [{ city: "Lisboa", country: "Portugal" }, { city: "Tóquio", country: "Japão" }]
        const page = makePage()
        waitForRendering(page)
        let saved = false
        page.grabToImage(result => saved = result.saveToFile(Bench.screenshotDir + "/routespage-path.png"))
        tryVerify(() => saved)
    }
}
