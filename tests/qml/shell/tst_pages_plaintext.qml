import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// Outside text on every page (game names, cities, route labels, the user's
// e-mail and name, addresses, the back end's error and path sentences, the
// echoed search) is shown exactly as sent: a value that looks like HTML, with
// an image aimed at a local listener, appears literally and fetches nothing.
TestCase {
    id: testCase
    name: "PagesPlainText"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component { id: loginPage; LoginPage {} }
    Component { id: dashboardPage; DashboardPage {} }
    Component { id: routesPage; RoutesPage {} }
    Component { id: gamesPage; GamesPage {} }
    Component { id: connectionsPage; ConnectionsPage {} }
    Component { id: historyPage; HistoryPage {} }
    Component { id: networkPage; NetworkPage {} }
    Component { id: accountPage; AccountPage {} }
    Component { id: settingsPage; SettingsPage {} }
    Component { id: boostPage; BoostPage {} }

    function init() {
        Fakes.resetAll()
    }

    // Markup a rich text reader would style, an entity it would decode and an
    // image it would fetch from the listener.
    function markup() {
        return "<img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\"><b>Nome</b> &amp; <a href=\"x\">y</a>"
    }

    function relay(fields) {
        return Object.assign({ id: 7, city: "Lisboa", country: "Portugal", host: "10.0.0.7", udpPort: 4500,
                               pingMs: 30, legMs: 12, totalMs: 42, flag: "pt", region: "Europa" }, fields)
    }

    function routes(fields) {
        Routes.rows = [relay(fields)]
        Routes.loaded = true
        Choice.selectedId = 7
    }

    function routeOn(game) {
        Object.assign(Conn, { gameName: game, gameRunning: true, connected: true, sessionGame: game, serverId: 7 })
    }

    function gameEntry(name) {
        return { id: 1, name: name, cover: "", hero: "", used: true, hasProfile: true }
    }

    // The text item, at or under the objectName path (each name looked up
    // inside the one before), that shows needle.
    function shownItem(page, path, needle) {
        const under = scopes => [].concat(...scopes.map(scope => Items.under(scope)))
        let scopes = [page]
        for (const name of path)
            scopes = under(scopes).filter(item => item.objectName === name)
        const texts = under(scopes).filter(item => item.textFormat !== undefined && typeof item.text === "string"
                                                   && item.text.indexOf(needle) >= 0)
        return texts.length > 0 ? texts[0] : null
    }

    function test_outsideTextStaysLiteral_data() {
        return [
            // ---- sign-in ----
            { tag: "login: Auth.error", page: loginPage, shows: ["error"],
              fill: v => Auth.error = v },
            { tag: "login: Auth.browserCode", page: loginPage, shows: ["browserCode"],
              fill: v => Object.assign(Auth, { browserPending: true, browserCode: v }) },
            // ---- dashboard ----
            { tag: "dashboard: chosen game", page: dashboardPage, shows: ["title"],
              fill: v => Conn.gameName = v },
            { tag: "dashboard: route label", page: dashboardPage, shows: ["bestRouteText"],
              fill: v => { routes(); routeOn("Jogo"); Conn.routeLabel = v } },
            { tag: "dashboard: relay city", page: dashboardPage, shows: ["bestRouteText"],
              fill: v => { routes({ city: v }); Conn.gameName = "Jogo" } },
            { tag: "dashboard: relay country", page: dashboardPage, shows: ["bestRouteText"],
              fill: v => { routes({ country: v }); Conn.gameName = "Jogo" } },
            { tag: "dashboard: game with the route on", page: dashboardPage, shows: ["caption"],
              shown: v => v.toUpperCase(),
              fill: v => { Object.assign(Conn, { connected: true, sessionGame: v, gameName: "Outro" }) } },
            { tag: "dashboard: quick-access cover", page: dashboardPage, shows: ["shelfGrid", "name"],
              fill: v => Games.entries = [gameEntry(v)] },
            // ---- routes: each text as RoutesView words it ----
            { tag: "routes: game title", page: routesPage, shows: ["title"],
              fill: v => Conn.gameName = v },
            { tag: "routes: status line names the game", page: routesPage, shows: ["statusLine"],
              fill: v => RoutesView.statusText = v + " está aberto: escolha a rota e conecte." },
            { tag: "routes: status line names the game on the route", page: routesPage, shows: ["statusLine"],
              fill: v => RoutesView.statusText = "Rota ligada em " + v + ". Conectar aqui troca para este jogo." },
            { tag: "routes: recent game row", page: routesPage, shows: ["recentList", "gameName"],
              fill: v => RoutesView.setRecentGames([{ name: v }]) },
            { tag: "routes: route row name", page: routesPage, shows: ["routeList", "routeName"],
              fill: v => RoutesView.routes = [{ id: 7, flag: "pt", name: v, detail: "", value: "--",
                                                measured: false }] },
            { tag: "routes: route row detail", page: routesPage, shows: ["routeList", "routeDetail"],
              fill: v => RoutesView.routes = [{ id: 7, flag: "pt", name: "Lisboa", detail: v, value: "--",
                                                measured: false }] },
            { tag: "routes: relay on the path", page: routesPage, shows: ["relayNode", "nodeLabel"],
              fill: v => RoutesView.relayName = v },
            { tag: "routes: relay host", page: routesPage, shows: ["relayRow", "detailValue"],
              fill: v => Object.assign(RoutesView, { relayAddress: v + ":4500", relayKnown: true }) },
            { tag: "routes: planned places", page: routesPage, shows: ["plannedLine"],
              fill: v => RoutesView.upcomingLine = "Em breve: " + v },
            { tag: "routes: news", page: routesPage, shows: ["pathNews"],
              fill: v => RoutesView.news = v },
            { tag: "routes: routes in use by a game", page: routesPage, shows: ["routesInUse"],
              fill: v => RoutesView.routesInUse = "rota em uso por " + v },
            { tag: "routes: live server", page: routesPage, shows: ["inUseRow", "detailValue"],
              fill: v => Object.assign(RoutesView, { inUseServer: v, inUseKnown: true }) },
            { tag: "routes: server sublabel", page: routesPage, shows: ["serverNode", "nodeSublabel"],
              fill: v => RoutesView.serverSublabel = v },
            { tag: "routes: last server", page: routesPage, shows: ["lastRow", "detailValue"],
              fill: v => Object.assign(RoutesView, { lastServer: v + "  ·  agora", lastServerKnown: true }) },
            { tag: "routes: automatic connection's note", page: routesPage, shows: ["autoState"],
              fill: v => { Conn.gameName = "Jogo"; RoutesView.gameAutoNote = v } },
            { tag: "routes: chart names the game on the route", page: routesPage, shows: ["sessionChart", "emptyText"],
              fill: v => RoutesView.chartEmptyText = "A rota está ligada em " + v
                                                     + ": o gráfico da partida aparece lá." },
            // ---- games ----
            { tag: "games: grid cover", page: gamesPage, shows: ["grid", "name"],
              fill: v => Library.setRows([{ gameId: 1, name: v }]) },
            { tag: "games: echoed search", page: gamesPage, shows: ["emptyTitle"],
              fill: v => Library.search = v },
            { tag: "games: suggest button", page: gamesPage, shows: ["suggestButton"],
              fill: v => Library.search = v },
            { tag: "games: popular list", page: gamesPage, shows: v => ["popular_" + v],
              fill: v => Library.popularGames = [{ name: v }],
              open: page => Items.byName(page, "searchField").forceActiveFocus() },
            // ---- connections ----
            { tag: "connections: route label", page: connectionsPage, shows: ["sessionTitle"],
              fill: v => { routeOn("Jogo"); Conn.routeLabel = v } },
            { tag: "connections: server host", page: connectionsPage, shows: ["endpoint"],
              fill: v => { routeOn("Jogo"); Conn.serverHost = v } },
            { tag: "connections: Tunnel.lastError", page: connectionsPage, shows: ["tunnelText"],
              fill: v => { routeOn("Jogo"); Object.assign(Tunnel, { state: "erro", lastError: v }) } },
            { tag: "connections: session game", page: connectionsPage, shows: ["sessionList", "route"],
              fill: v => History.setRows([{ game: v, country: "Chile", avgPing: 10 }]) },
            { tag: "connections: session country", page: connectionsPage, shows: ["sessionList", "route"],
              fill: v => History.setRows([{ game: "Jogo", country: v, avgPing: 10 }]) },
            { tag: "connections: game connection", page: connectionsPage, shows: ["gameConnections", "ip"],
              fill: v => { routeOn("Jogo")
                           Object.assign(GameNet, { game: "Jogo", gameRunning: true, mainServer: v + ":1" })
                           GameNet.connections = [{ ip: v, port: 1, address: v + ":1", protocol: "UDP",
                                                    gamePort: true, viaRoute: true, pingMs: 5, main: true,
                                                    sinceMs: Date.now() }] } },
            // ---- history ----
            { tag: "history: session game", page: historyPage, shows: ["sessionList", "route"],
              fill: v => History.setRows([{ game: v, country: "Chile", avgPing: 10 }]) },
            { tag: "history: session country", page: historyPage, shows: ["sessionList", "route"],
              fill: v => History.setRows([{ game: "", country: v, avgPing: 10 }]) },
            // ---- network ----
            { tag: "network: interface name", page: networkPage, shows: ["interfaceName"],
              fill: v => Net.interfaces = [{ name: v, address: "192.168.0.2", hardware: "aa:bb" }] },
            { tag: "network: interface address", page: networkPage, shows: ["interfaceAddress"],
              fill: v => Net.interfaces = [{ name: "eth0", address: v, hardware: v }] },
            { tag: "network: DNS server", page: networkPage, shows: ["dnsAddress"],
              fill: v => Net.dnsServers = [v] },
            // ---- account ----
            { tag: "account: user name", page: accountPage, shows: ["displayName"],
              fill: v => Auth.user = { name: v, email: "a@b.c" } },
            { tag: "account: e-mail", page: accountPage, shows: ["email"],
              fill: v => Auth.user = { name: "Zed", email: v } },
            { tag: "account: name from the e-mail", page: accountPage, shows: ["displayName"],
              shown: v => v.split("@")[0],
              fill: v => Auth.user = { email: v + "@b.c" } },
            { tag: "account: public_id", page: accountPage, shows: ["accountId", "value"],
              fill: v => Auth.user = { name: "Zed", public_id: v } },
            { tag: "account: top game", page: accountPage, shows: ["topGameTile", "value"],
              fill: v => History.summary = { sessions: 3, topGame: v, topGameSessions: 2 } },
            // ---- settings ----
            { tag: "settings: signed-in e-mail", page: settingsPage, shows: ["signedInEmail"],
              fill: v => Auth.user = { email: v } },
            { tag: "settings: update notes", page: settingsPage, shows: ["updateStatus"],
              fill: v => Object.assign(Updater, { state: "available", latestVersion: "9.9.9", notes: v }) },
            { tag: "settings: offered version", page: settingsPage, shows: ["updateStatus"],
              fill: v => Object.assign(Updater, { state: "available", latestVersion: v }) },
            { tag: "account: offered version", page: accountPage, shows: ["versionText"],
              fill: v => Object.assign(Updater, { state: "available", latestVersion: v }) },
            { tag: "settings: update error", page: settingsPage, shows: ["updateStatus"],
              fill: v => Object.assign(Updater, { state: "error", error: v }) },
            { tag: "settings: crash report status", page: settingsPage, shows: ["crashStatus"],
              fill: v => Crashes.status = v },
            { tag: "settings: last crash", page: settingsPage, shows: ["crashLine", "text"],
              fill: v => Object.assign(Crashes, { count: 1, lastCrash: v }) },
            // ---- boost ----
            { tag: "boost: boosted game", page: boostPage, shows: ["boostTitle"],
              fill: v => Object.assign(Boost, { boostEnabled: true, boostActive: true, boostGame: v }) },
            { tag: "boost: running game", page: boostPage, shows: ["boostTitle"],
              fill: v => Detector.runningGame = v },
        ]
    }

    function test_outsideTextStaysLiteral(data) {
        verify(Bench.listenerPort() > 0)
        const fetchedBefore = Bench.listenerConnections
        const value = markup()
        data.fill(value)
        const page = createTemporaryObject(data.page, testCase, { width: testCase.width, height: testCase.height })
        verify(page !== null)
        if (data.open)
            data.open(page)
        waitForRendering(page)
        const needle = data.shown ? data.shown(value) : value
        const path = typeof data.shows === "function" ? data.shows(value) : data.shows
        // A list's rows may come a frame after the page.
        tryVerify(() => shownItem(page, path, needle) !== null, 2000, "no " + path.join("/") + " shows the value")
        const shown = shownItem(page, path, needle)
        compare(shown.textFormat, Text.PlainText)
        // Nothing else on the page reads it as markup either.
        for (const item of Items.under(page)) {
            if (typeof item.text === "string" && item.text.indexOf("<img") >= 0 && item.textFormat !== undefined)
                compare(item.textFormat, Text.PlainText, "markup read in " + item + " " + item.objectName)
        }
        wait(50)
        compare(Bench.listenerConnections - fetchedBefore, 0, "the page fetched the image")
    }
}
