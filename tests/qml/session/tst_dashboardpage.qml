import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "DashboardPage"
    when: windowShown
    visible: true
    width: 1094
    height: 678

    Component {
        id: pageComponent
        DashboardPage { width: testCase.width; height: testCase.height }
    }

    Component {
        id: backdropComponent
        Rectangle { width: testCase.width; height: testCase.height; color: Theme.bg }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Item {
        id: holder
        width: 1200
        height: 400
    }

    readonly property var saoPaulo: ({ id: 7, city: "São Paulo", country: "Brasil", flag: "br", pingMs: 18, totalMs: 31 })

    function init() {
        Fakes.resetAll()
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page !== null)
        return page
    }

    function part(page, name) {
        const item = Items.byName(page, name)
        verify(item !== null, "no item " + name)
        return item
    }

    // The with-route figure the comparison shows.
    function shownRoute(page) {
        return Items.byName(part(part(page, "pingCompare"), "route"), "value").text
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function games(count, extra) {
        const list = []
        for (let i = 0; i < count; ++i)
            list.push(Object.assign({ id: i + 1, name: "Game " + i, cover: "", hero: "" }, extra))
        return list
    }

    // The covers the shelf shows, in the grid's order.
    function covers(root) {
        const grid = part(root, "shelfGrid")
        const found = []
        for (let i = 0; i < grid.children.length; ++i) {
            if (grid.children[i].gameName !== undefined)
                found.push(grid.children[i])
        }
        return found
    }

    function test_caption_data() {
        return [
            { tag: "nothing selected", conn: {}, text: "PRONTO PARA CONECTAR", accent: false },
            { tag: "game selected", conn: { gameName: "Valorant" }, text: "JOGO ESCOLHIDO", accent: false },
            { tag: "session on this game", conn: { gameName: "Valorant", connected: true, sessionGame: "Valorant" },
              text: "SESSÃO ATIVA", accent: true },
            { tag: "session on this game, its tunnel not up yet",
              conn: { gameName: "Valorant", connected: true, sessionGame: "Valorant", tunnelStarting: true },
              text: "LIGANDO O TÚNEL", accent: false },
            { tag: "session on this game without a tunnel says why",
              conn: { gameName: "Valorant", connected: true, sessionGame: "Valorant", routeFailure: "No tickets now." },
              text: "ROTA SEM TÚNEL", accent: false, warn: true, failure: "No tickets now." },
            { tag: "route on for another game", conn: { gameName: "Valorant", connected: true, sessionGame: "Apex Legends" },
              text: "ROTA LIGADA EM APEX LEGENDS", accent: false },
            { tag: "route on, nothing selected", conn: { connected: true, sessionGame: "dota 2" },
              text: "ROTA LIGADA EM DOTA 2", accent: false },
            { tag: "route off by a failed tunnel", conn: { gameName: "Valorant", routeFailure: "Prompt refused." },
              text: "ROTA DESLIGADA", accent: false, warn: true, failure: "Prompt refused." },
        ]
    }

    function test_caption(data) {
        Object.assign(Conn, data.conn)
        const page = makePage()
        const caption = part(page, "caption")
        const warn = data.warn === true
        compare(caption.text, data.text)
        compare(Qt.colorEqual(caption.color, Theme.accent), data.accent)
        compare(Qt.colorEqual(caption.color, Theme.warn), warn)
        compare(Qt.colorEqual(caption.color, Theme.fg4), !data.accent && !warn)
        const failure = part(page, "routeFailure")
        compare(failure.visible, warn)
        if (warn) {
            compare(failure.text, data.failure)
            compare(failure.textFormat, Text.PlainText)
        }
    }

    // A route that failed in Portuguese, read after a switch: the caption is
    // the new language's, and so is the reason the session announces again.
    function test_failureReadAfterALanguageSwitch_data() {
        return [
            { tag: "english", code: "en", reason: "The administrator password was not accepted. Try again: the tunnel was not turned on.", caption: "ROUTE OFF" },
            { tag: "spanish", code: "es", reason: "La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó.", caption: "RUTA DESACTIVADA" },
        ]
    }

    function test_failureReadAfterALanguageSwitch(data) {
        Object.assign(Conn, { gameName: "Valorant", routeFailure: "A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado." })
        const page = makePage()
        compare(part(page, "routeFailure").text, "A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.")
        try {
            verify(Bench.translateTo(data.code))
            Conn.routeFailure = data.reason
            compare(part(page, "routeFailure").text, data.reason)
            compare(part(page, "caption").text, data.caption)
        } finally {
            verify(Bench.translateTo("pt"))
        }
    }

    // Whether the route is on for the game on screen is the session's word,
    // not the page's own reckoning from the names.
    function test_routeOnHereIsTheSessionsWord_data() {
        return [
            { tag: "on here", here: true, caption: "SESSÃO ATIVA",
              text: "Rota em uso: Miami, EUA  ·  12 ms até o jogo" },
            { tag: "not on here", here: false, caption: "ROTA LIGADA EM VALORANT",
              text: "Melhor rota agora: São Paulo, Brasil  ·  12 ms até o jogo" },
        ]
    }

    function test_routeOnHereIsTheSessionsWord(data) {
        Routes.rows = [saoPaulo]
        Routes.loaded = true
        Choice.selectedId = 7
        Object.assign(Conn, { gameName: "Valorant", connected: true, sessionGame: "Valorant", routeLabel: "Miami, EUA" })
        Conn.routeOnSelectedGame = data.here
        RoutesView.routeMs = 12
        const page = makePage()
        compare(part(page, "caption").text, data.caption)
        compare(part(page, "bestRouteText").text, data.text)
    }

    // What the best-route row says: the route in use on the game on screen,
    // else the chosen route, with the route's one figure (the routes page's)
    // labelled as the way to the game; the ping to the relay stands in, named
    // as such, only while there is no figure. The comparison beside it shows
    // the same figure.
    function test_bestRoute_data() {
        const route = saoPaulo
        const here = { gameName: "Valorant", connected: true, sessionGame: "Valorant", routeLabel: "Miami, EUA", pingMs: 0 }
        return [
            { tag: "chosen route, estimate to the game", route: route, conn: { gameName: "Valorant" },
              view: { routeMs: 31, relayLegMs: 18 }, text: "Melhor rota agora: São Paulo, Brasil  ·  31 ms até o jogo",
              flag: "br" },
            { tag: "no estimate yet: the relay's ping, named", route: route, conn: { gameName: "Valorant" },
              view: { routeMs: -1, relayLegMs: 18 }, text: "Melhor rota agora: São Paulo, Brasil  ·  18 ms até o relay",
              flag: "br" },
            { tag: "a zero estimate is a figure", route: route, conn: { gameName: "Valorant" },
              view: { routeMs: 0, relayLegMs: 0 }, text: "Melhor rota agora: São Paulo, Brasil  ·  0 ms até o jogo",
              flag: "br" },
            { tag: "nothing measured", route: route, conn: { gameName: "Valorant" },
              view: { routeMs: -1, relayLegMs: -1 }, text: "Melhor rota agora: São Paulo, Brasil", flag: "br" },
            { tag: "session here: the route in use, its figure, not the relay's ping", route: route, conn: here,
              view: { routeMs: 7, relayLegMs: 0, relayFlag: "us", routeBasis: "game" },
              net: { game: "Valorant", viaRoute: true, gameMs: 7, gameSource: "eco" },
              text: "Rota em uso: Miami, EUA  ·  7 ms até o jogo", flag: "us" },
            { tag: "session here, no figure through the route yet", route: route, conn: here,
              view: { routeMs: -1, relayLegMs: 3, relayFlag: "us" },
              text: "Rota em uso: Miami, EUA  ·  3 ms até o relay", flag: "us" },
            { tag: "session here, probe lost", route: route, conn: here,
              view: { routeMs: -1, relayLegMs: -1, relayFlag: "us" }, text: "Rota em uso: Miami, EUA", flag: "us" },
            // The relay answers while the administrator prompt waits; no game packet crossed it.
            { tag: "session here, its tunnel starting: no route in use, no figure", route: route,
              conn: Object.assign({ tunnelStarting: true }, here),
              view: { routeMs: -1, relayLegMs: 0, relayFlag: "us" }, text: "Ligando o túnel · Miami, EUA", flag: "us" },
            { tag: "session here without a tunnel", route: route,
              conn: Object.assign({ routeFailure: "No tickets now." }, here),
              view: { routeMs: -1, relayLegMs: 18, relayFlag: "us" }, text: "Rota sem túnel · Miami, EUA", flag: "us" },
            { tag: "session for another game: this game's chosen route", route: route,
              conn: { gameName: "Valorant", connected: true, sessionGame: "Apex Legends", routeLabel: "Miami, EUA", pingMs: 44 },
              view: { routeMs: 31, relayLegMs: 18, relayFlag: "br" },
              text: "Melhor rota agora: São Paulo, Brasil  ·  31 ms até o jogo", flag: "br" },
            { tag: "route without a country", route: { id: 7, city: "Lima", pingMs: 50, totalMs: -1 },
              conn: { gameName: "Valorant" }, view: { routeMs: -1, relayLegMs: 50 },
              text: "Melhor rota agora: Lima,   ·  50 ms até o relay", flag: "" },
        ]
    }

    function test_bestRoute(data) {
        Routes.rows = [data.route]
        Routes.loaded = true
        Choice.selectedId = 7
        Object.assign(Conn, data.conn)
        Object.assign(RoutesView, data.view)
        // While the route is on here the comparison takes the figure from the
        // game's link, as the view does.
        Object.assign(GameNet, data.net || {})
        const page = makePage()
        verify(part(page, "bestRoute").visible)
        verify(!part(page, "noRoute").visible)
        compare(part(page, "bestRouteText").text, data.text)
        compare(part(page, "flag").code, data.flag)
        compare(shownRoute(page), RoutesView.routeMs >= 0 ? String(RoutesView.routeMs) : "--")
    }

    // Loading, an empty list and a chosen relay gone from it each say so:
    // none of them reads as the route being off.
    function test_noRoute_data() {
        return [
            { tag: "relays loading", loaded: false, rows: [], text: "Carregando as rotas..." },
            { tag: "empty relay list", loaded: true, rows: [], text: "Nenhum relay disponível no momento." },
            { tag: "chosen route not listed", loaded: true, rows: [{ id: 3, city: "Lima", country: "Peru", totalMs: 40 }],
              text: "A rota escolhida saiu da lista de relays." },
        ]
    }

    function test_noRoute(data) {
        Routes.rows = data.rows
        Routes.loaded = data.loaded
        Choice.selectedId = 7
        Object.assign(Conn, { gameName: "Valorant", connected: true, sessionGame: "Apex Legends" })
        const page = makePage()
        verify(!page.ready)
        verify(!part(page, "bestRoute").visible)
        const noRoute = part(page, "noRoute")
        verify(noRoute.visible)
        compare(noRoute.text, data.text)
        compare(shownRoute(page), "--")
    }

    // A session on the game on screen names its route even when the chosen
    // one has left the relay list: the route is on, and the page says so.
    function test_routeInUseOutsideTheList() {
        Routes.rows = [{ id: 3, city: "Lima", country: "Peru", totalMs: 40 }]
        Routes.loaded = true
        Choice.selectedId = 7
        Object.assign(Conn, { gameName: "Valorant", connected: true, sessionGame: "Valorant", routeLabel: "Miami, EUA" })
        Object.assign(RoutesView, { here: true, routeMs: 12, relayLegMs: 4, relayFlag: "us", routeBasis: "sum" })
        Object.assign(GameNet, { game: "Valorant", viaRoute: true, gameMs: 12, gameSource: "soma" })
        const page = makePage()
        verify(!page.ready)
        verify(part(page, "bestRoute").visible)
        verify(!part(page, "noRoute").visible)
        compare(part(page, "bestRouteText").text, "Rota em uso: Miami, EUA  ·  12 ms até o jogo")
        compare(shownRoute(page), "12")
    }

    // The relay list's revision makes the chosen route follow new
    // measurements, the figure follows the view, and a choice that lands in
    // the list shows at once.
    function test_followsRelayList() {
        Routes.loaded = true
        Choice.selectedId = 7
        Conn.gameName = "Valorant"
        const page = makePage()
        verify(!page.ready)
        Routes.rows = [Object.assign({}, saoPaulo)]
        RoutesView.routeMs = 31
        verify(page.ready)
        compare(shownRoute(page), "31")
        Routes.rows[0].city = "Campinas"
        Routes.revision += 1
        RoutesView.routeMs = 60
        compare(part(page, "bestRouteText").text, "Melhor rota agora: Campinas, Brasil  ·  60 ms até o jogo")
        compare(shownRoute(page), "60")
        Choice.selectedId = 8
        verify(!page.ready)
    }

    function test_emptyBackEnd() {
        const page = makePage()
        waitForRendering(page)
        compare(part(page, "caption").text, "PRONTO PARA CONECTAR")
        compare(part(page, "title").text, "Escolha seu jogo")
        compare(page.heroCover, "")
        verify(!part(page, "pingCompare").visible)
        const open = part(page, "openButton")
        compare(open.text, "Abrir biblioteca")
        verify(!part(page, "libraryButton").visible)
        compare(covers(page).length, 0)

        const routes = spy(page, "goRoutes")
        const library = spy(page, "goGames")
        mouseClick(open)
        compare(library.count, 1)
        compare(routes.count, 0)
    }

    function test_heroButtons() {
        Conn.gameName = "Valorant"
        const page = makePage()
        const routes = spy(page, "goRoutes")
        const library = spy(page, "goGames")
        const open = part(page, "openButton")
        compare(open.text, "Abrir página do jogo")
        compare(open.Accessible.name, "Abrir página do jogo")
        mouseClick(open)
        compare(routes.count, 1)
        compare(library.count, 0)
        const libraryButton = part(page, "libraryButton")
        verify(libraryButton.visible)
        compare(libraryButton.text, "Biblioteca")
        mouseClick(libraryButton)
        compare(library.count, 1)
        compare(routes.count, 1)
    }

    // Tab follows reading order: the hero's buttons, then the covers row by row.
    function test_tabOrder() {
        Conn.gameName = "Valorant"
        Games.entries = games(3)
        const page = makePage()
        waitForRendering(page)
        const open = part(page, "openButton")
        open.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(part(page, "libraryButton").activeFocus)
        const shown = covers(page)
        for (let i = 0; i < shown.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(shown[i].activeFocus, "cover " + i)
            compare(shown[i].Accessible.name, "Game " + i)
        }
    }

    function test_heroArt_data() {
        const art = "qrc:/qt/qml/Quorvel/assets/covers/"
        const quick = [{ id: 1, name: "Apex Legends", cover: art + "brave.jpg", hero: art + "apex-legends.jpg" },
                       { id: 2, name: "Valorant", cover: art + "roblox.jpg", hero: "" },
                       { id: 3, name: "Dota 2", cover: "", hero: "" }]
        return [
            { tag: "chosen game's hero", game: "Apex Legends", entries: quick, art: art + "apex-legends.jpg", opacity: 0.9 },
            { tag: "chosen game's cover", game: "Valorant", entries: quick, art: art + "roblox.jpg", opacity: 0.9 },
            { tag: "chosen game without art", game: "Dota 2", entries: quick, art: "", opacity: 0.9 },
            { tag: "not in the catalogue", game: "Unknown", entries: quick, art: art + "apex-legends.jpg", opacity: 0.9 },
            { tag: "no game", game: "", entries: quick, art: art + "apex-legends.jpg", opacity: 0.6 },
            { tag: "first entry has only a cover", game: "", entries: quick.slice(1), art: art + "roblox.jpg", opacity: 0.6 },
            { tag: "nothing at all", game: "Unknown", entries: [], art: "", opacity: 0.9 },
        ]
    }

    function test_heroArt(data) {
        Games.entries = data.entries
        Conn.gameName = data.game
        const page = makePage()
        compare(page.heroCover, data.art)
        const image = part(page, "heroImage")
        compare(image.artOpacity, data.opacity)
        if (data.game !== "")
            compare(part(page, "title").text, data.game)
        // Missing art fails quietly; the test's warning guard would catch otherwise.
        waitForRendering(page)
    }

    // The grid from the shelf's own size: at the minimum window width and
    // at heights on both sides of a second row.
    function test_shelfArithmetic_data() {
        return [
            { tag: "one row", width: 1054, height: 200, rows: 1, coverW: 133, coverH: 200, cols: 7 },
            { tag: "two rows", width: 1054, height: 330, rows: 2, coverW: 105, coverH: 158, cols: 8 },
            { tag: "lower than a row", width: 1054, height: 120, rows: 1, coverW: 80, coverH: 120, cols: 11 },
            { tag: "narrow", width: 100, height: 200, rows: 1, coverW: 133, coverH: 200, cols: 1 },
        ]
    }

    function test_shelfArithmetic(data) {
        Games.entries = games(60)
        const page = makePage()
        const shelf = part(page, "shelf")
        // Out of the page's layout, the shelf takes the size under test.
        shelf.parent = holder
        shelf.width = data.width
        shelf.height = data.height
        compare(shelf.rows, data.rows)
        compare(shelf.coverH, data.coverH)
        compare(shelf.coverW, data.coverW)
        compare(shelf.cols, data.cols)
        const shown = covers(shelf)
        compare(shown.length, data.cols * data.rows)
        compare(shown[0].width, data.coverW)
        compare(shown[0].height, data.coverH)
        compare(shown.map(cover => cover.gameName), games(data.cols * data.rows).map(game => game.name))
    }

    // Fewer entries than cells: row by row from the left, centred as a grid.
    function test_fewerEntriesThanCells() {
        Games.entries = games(10)
        const page = makePage()
        const shelf = part(page, "shelf")
        shelf.parent = holder
        shelf.width = 1054
        shelf.height = 330
        const shown = covers(shelf)
        compare(shown.length, 10)
        waitForRendering(page)
        tryCompare(shown[7], "y", 0)
        compare(shown[0].x, 0)
        compare(shown[7].x, 7 * (105 + 14))
        compare(shown[8].x, 0)
        compare(shown[8].y, 158 + 14)
        compare(shown[9].x, 105 + 14)
    }

    function test_shelfFillsTheWindow() {
        Games.entries = games(60)
        const page = makePage()
        const shelf = part(page, "shelf")
        waitForRendering(page)
        compare(shelf.width, 1054)
        verify(shelf.height >= 150)
        compare(covers(page).length, shelf.cols * shelf.rows)
        const hero = part(page, "hero")
        compare(hero.height, Math.max(190, Math.min(250, page.height * 0.32)))
        verify(part(page, "pingCompare").width >= 300)
    }

    function test_coverBadges_data() {
        return [
            { tag: "app", entry: { isApp: true, hasProfile: true }, badge: "Aplicativo" },
            { tag: "profile", entry: { isApp: false, hasProfile: true }, badge: "Rota otimizada" },
            { tag: "plain", entry: { isApp: false, hasProfile: false }, badge: "" },
            { tag: "keys missing", entry: {}, badge: "" },
            { tag: "wrong types", entry: { isApp: "yes", hasProfile: 1 }, badge: "" },
        ]
    }

    function test_coverBadges(data) {
        Games.entries = [Object.assign({ id: 1, name: "Valorant", cover: "" }, data.entry)]
        const page = makePage()
        compare(covers(page)[0].badge, data.badge)
    }

    function test_runningCover() {
        Games.entries = games(3)
        Detector.runningGame = "Game 1"
        const page = makePage()
        compare(covers(page).map(cover => cover.running), [false, true, false])
        Detector.runningGame = ""
        compare(covers(page).map(cover => cover.running), [false, false, false])
    }

    // The click navigates at once and selects afterwards, the game under the
    // pointer when it was pressed, even though the selection reorders the list.
    function test_coverClickSelectsAfterNavigating() {
        Games.entries = games(4)
        const page = makePage()
        let selectedAtNavigation = -1
        page.goRoutes.connect(() => selectedAtNavigation = Conn.callsTo("selectGame").length)
        // As the back end does: the selected game moves to the front.
        const moveToFront = () => {
            const name = Conn.callsTo("selectGame").slice(-1)[0][0]
            Games.entries = Games.entries.filter(game => game.name === name)
                    .concat(Games.entries.filter(game => game.name !== name))
            Games.quickRevision += 1
        }
        Conn.callsChanged.connect(moveToFront)
        try {
            const routes = spy(page, "goRoutes")
            waitForRendering(page)
            // The grid places its covers when it polishes; until then they
            // share one spot and a click lands on the topmost, the last one.
            tryVerify(() => new Set(covers(page).map(cover => cover.x + "," + cover.y)).size === 4)
            mouseClick(covers(page)[2])
            compare(routes.count, 1)
            compare(selectedAtNavigation, 0)
            tryVerify(() => Conn.callsTo("selectGame").length === 1)
            compare(Conn.callsTo("selectGame")[0], ["Game 2"])
            compare(covers(page)[0].gameName, "Game 2")
        } finally {
            Conn.callsChanged.disconnect(moveToFront)
        }
    }

    // Outside text shows as sent; entries of the wrong shape show nothing
    // rather than "undefined".
    function test_badInput() {
        Conn.gameName = "<b>Bold</b> & <i>co</i>"
        Games.entries = [{ id: 1, name: "<img src=x>", cover: null, hero: 5 },
                         { id: 2 },
                         { id: 3, name: 42, isApp: null }]
        Routes.loaded = true
        Routes.rows = [{ id: 7, city: "<u>Rio</u>", country: null, flag: "../x", pingMs: "12", totalMs: NaN }]
        Choice.selectedId = 7
        const page = makePage()
        const title = part(page, "title")
        compare(title.text, "<b>Bold</b> & <i>co</i>")
        compare(title.textFormat, Text.PlainText)
        const row = part(page, "bestRouteText")
        compare(row.text, "Melhor rota agora: <u>Rio</u>, ")
        compare(row.textFormat, Text.PlainText)
        compare(part(page, "caption").text, "JOGO ESCOLHIDO")
        compare(page.heroCover, "")
        const shown = covers(page)
        compare(shown.map(cover => cover.gameName), ["<img src=x>", "", "42"])
        compare(shown.map(cover => String(cover.cover)), ["", "", ""])
        // No game runs: the entry without a name is not taken for it.
        compare(shown.map(cover => cover.running), [false, false, false])
        waitForRendering(page)
    }
}
