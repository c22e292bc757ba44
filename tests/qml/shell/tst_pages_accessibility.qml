import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// What an assistive tool and a keyboard user meet on each page, over a back
// end whose lists all have rows: every control that takes a click says what
// it is and what it does, Tab walks the forms in reading order, and Enter and
// Escape do what the form offers.
TestCase {
    id: testCase
    name: "PagesAccessibility"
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

    // The roles of things one presses or types into.
    readonly property var pressableRoles: [Accessible.Button, Accessible.CheckBox, Accessible.RadioButton,
                                           Accessible.Link, Accessible.MenuItem, Accessible.PageTab,
                                           Accessible.ListItem, Accessible.ComboBox, Accessible.ButtonMenu,
                                           Accessible.ButtonDropDown, Accessible.EditableText]

    function cleanupTestCase() {
        Bench.setAccessibilityActive(false)
    }

    function init() {
        Fakes.resetAll()
    }

    // A back end with rows in every list a page shows.
    function fillAll() {
        Auth.user = { name: "Zed", email: "zed@example.com", public_id: "A1B2", created_at: "2025-01-02T10:00:00Z",
                      email_verified: true, two_factor_enabled: false }
        Games.entries = [{ id: 1, name: "Valorant", cover: "", hero: "", used: true, hasProfile: true },
                         { id: 2, name: "Dota 2", cover: "", hero: "", used: true, isApp: false }]
        Library.setRows([{ gameId: 1, name: "Valorant", hasProfile: true }, { gameId: 2, name: "Dota 2" }])
        Library.popularGames = [{ name: "Valorant" }, { name: "Dota 2" }]
        Routes.rows = [{ id: 7, city: "Lisboa", country: "Portugal", host: "10.0.0.7", udpPort: 4500,
                         pingMs: 30, legMs: 12, totalMs: 42, flag: "pt" },
                       { id: 9, city: "Madri", country: "Espanha", host: "10.0.0.9", udpPort: 4600,
                         pingMs: 41, legMs: 15, totalMs: 56, flag: "es" }]
        Routes.places = [{ city: "Santiago", country: "Chile" }]
        Routes.loaded = true
        Choice.selectedId = 7
        RoutesView.routes = [{ id: 7, flag: "pt", name: "Lisboa", detail: "relay 30 ms + jogo 12 ms", value: "30 ms",
                               measured: true },
                             { id: 9, flag: "es", name: "Madri", detail: "relay 41 ms + jogo 15 ms", value: "41 ms",
                               measured: true }]
        RoutesView.upcomingLine = "Em breve: Santiago"
        RoutesView.setRecentGames([{ name: "Valorant", current: true, live: true, status: "live",
                                     statusText: "Conectado" },
                                   { name: "Dota 2" }])
        Object.assign(Conn, { gameName: "Valorant", gameRunning: true, connected: true, sessionGame: "Valorant",
                              serverId: 7, routeLabel: "Lisboa, Portugal", serverHost: "10.0.0.7",
                              serverUdpPort: 4500, pingMs: 31, avgPingMs: 33, jitterMs: 2, lossPct: 0,
                              elapsedSec: 75, pathLabels: ["Lisboa"] })
        Object.assign(Tunnel, { state: "ativo", active: true })
        Object.assign(GameNet, { game: "Valorant", gameRunning: true, mainServer: "198.18.0.5:7000" })
        GameNet.connections = [{ ip: "198.18.0.5", port: 7000, address: "198.18.0.5:7000", protocol: "UDP",
                                 gamePort: true, viaRoute: true, pingMs: 5, main: true, sinceMs: Date.now() }]
        Object.assign(Target, { hasGame: true, liveServer: "198.18.0.5:7000", summary: "Servidor conhecido",
                                recentServers: [{ address: "198.18.0.5:7000", seenAt: Date.now() - 60000 }] })
        History.setRows([{ sessionId: 1, game: "Valorant", country: "Portugal", startedAt: "15/03/2026 21:04",
                           avgPing: 23, jitter: 2, loss: 0 }])
        History.summary = { sessions: 4, minutes: 125, avgPing: 31, topGame: "Valorant", topGameSessions: 3 }
        Net.interfaces = [{ name: "eth0", address: "192.168.0.2", hardware: "aa:bb:cc:dd:ee:ff" }]
        Net.dnsServers = ["192.168.0.1"]
        Object.assign(Crashes, { count: 2, lastCrash: "16/12/2026 10:00" })
        Object.assign(Updater, { state: "available", latestVersion: "9.9.9" })
        Boost.cleanItems = [{ key: "temp", label: "Arquivos temporários", detail: "Pasta temporária", mb: 120,
                              checked: true },
                            { key: "browsers", label: "Cache dos navegadores", detail: "Navegadores", mb: 40,
                              checked: false }]
        Boost.boostSteps = [{ label: "Prioridade alta", state: "Ativo", ok: true }]
        Boost.freeHistory = [{ when: "16/12 21:04", source: "manual", freed: "312 MB" }]
        Object.assign(Boost, { boostEnabled: true, memoryLoad: 60, memoryTotalGb: 16, memoryUsedGb: 9.6 })
    }

    function makePage(component) {
        const page = createTemporaryObject(component, testCase, { width: testCase.width, height: testCase.height })
        verify(page !== null)
        waitForRendering(page)
        return page
    }

    function isButton(item) {
        return item.autoRepeat !== undefined && item.autoExclusive !== undefined && item.pressed !== undefined
    }

    function isMouseArea(item) {
        return item.pressedButtons !== undefined && item.preventStealing !== undefined
    }

    function tapHandlersOf(item) {
        const found = []
        const resources = item.resources || []
        for (let i = 0; i < resources.length; ++i) {
            const handler = resources[i]
            if (handler && handler.gesturePolicy !== undefined && handler.tapCount !== undefined && handler.enabled)
                found.push(handler)
        }
        return found
    }

    // The visible, enabled items on the page that take a click, or the
    // keyboard's focus on the way through with Tab.
    function pressables(page) {
        return Items.under(page).filter(item => item.visible && item.enabled
                                       && (isButton(item)
                                           || isMouseArea(item) && item.acceptedButtons !== Qt.NoButton
                                           || tapHandlersOf(item).length > 0
                                           || item.activeFocusOnTab))
    }

    // The item that speaks for a pressable: itself or the nearest ancestor
    // with a role; null when none up to the page has one.
    function carrier(item, page) {
        for (let at = item; at !== null; at = at.parent) {
            if (at.Accessible.role !== Accessible.NoRole)
                return at
            if (at === page)
                break
        }
        return null
    }

    function describe(item) {
        const names = []
        for (let at = item; at !== null && names.length < 6; at = at.parent)
            names.push(String(at).replace(/\(0x[0-9a-f]+\)/, "") + (at.objectName ? "#" + at.objectName : ""))
        return names.join(" < ")
    }

    function test_everyPressableSpeaks_data() {
        return [
            { tag: "login", page: loginPage },
            { tag: "login, registration", page: loginPage, prepare: page => page.registerMode = true },
            { tag: "login, browser wait", page: loginPage, fill: () => Auth.browserPending = true },
            { tag: "login, reconnecting", page: loginPage, fill: () => Auth.reconnecting = true },
            { tag: "dashboard", page: dashboardPage },
            { tag: "routes", page: routesPage },
            { tag: "routes, a fixed choice", page: routesPage, fill: () => Choice.automatic = false },
            { tag: "games", page: gamesPage },
            { tag: "games, popular list", page: gamesPage,
              prepare: page => Items.byName(page, "searchField").forceActiveFocus() },
            { tag: "games, no result", page: gamesPage, fill: () => { Library.setRows([]); Library.search = "Zelda" } },
            { tag: "games, request dialog", page: gamesPage,
              prepare: page => mouseClick(Items.byName(page, "requestButton")) },
            { tag: "connections", page: connectionsPage },
            { tag: "history", page: historyPage },
            { tag: "network", page: networkPage },
            { tag: "account", page: accountPage },
            { tag: "account, password form", page: accountPage,
              prepare: page => mouseClick(Items.byName(page, "changePassword")) },
            { tag: "settings, updates", page: settingsPage },
            { tag: "settings, start-up", page: settingsPage, prepare: page => page.pickSection(1) },
            { tag: "settings, tunnel", page: settingsPage, prepare: page => page.pickSection(2) },
            { tag: "settings, diagnostics", page: settingsPage, prepare: page => page.pickSection(3) },
            { tag: "settings, session", page: settingsPage, prepare: page => page.pickSection(4) },
            { tag: "boost", page: boostPage },
        ].concat([["login", loginPage], ["dashboard", dashboardPage], ["routes", routesPage], ["games", gamesPage],
                  ["connections", connectionsPage], ["history", historyPage], ["network", networkPage],
                  ["account", accountPage], ["boost", boostPage]]
                 .map(([tag, page]) => ({ tag: tag + ", empty back end", page: page, bare: true })))
    }

    function test_everyPressableSpeaks(data) {
        if (!data.bare)
            fillAll()
        if (data.fill)
            data.fill()
        const page = makePage(data.page)
        if (data.prepare) {
            data.prepare(page)
            wait(200)
        }
        // The controls on screen now speak as they do to a screen reader
        // (a button then carries the role of one).
        Bench.setAccessibilityActive(true)
        const faults = []
        for (const item of pressables(page)) {
            const speaker = carrier(item, page)
            if (item.Accessible.ignored || speaker !== null && speaker.Accessible.ignored)
                continue
            if (speaker === null)
                faults.push("no role: " + describe(item))
            else if (pressableRoles.indexOf(speaker.Accessible.role) < 0)
                faults.push("role " + speaker.Accessible.role + ": " + describe(item))
            // Qt keeps a password field's name from assistive tools.
            else if (!speaker.Accessible.name && !speaker.Accessible.passwordEdit)
                faults.push("no name: " + describe(item))
        }
        compare(faults.join("\n"), "")
    }

    // The names the issue spells out: the forget button's, a tick box's (its
    // category), a route row's (its city and figure), a link row's (its title).
    function test_namesThatMatter_data() {
        return [
            { tag: "forget button", page: routesPage, path: ["forgetButton"], role: Accessible.Button,
              name: "Tirar da lista" },
            { tag: "route row", page: routesPage, path: ["routeList", "row"], role: Accessible.Button,
              name: "Lisboa 30 ms" },
            { tag: "route row named by its country", page: routesPage, path: ["routeList", "row"],
              role: Accessible.Button,
              fill: () => RoutesView.routes = [{ id: 7, flag: "pt", name: "Portugal", detail: "Portugal",
                                                 value: "52 ms", measured: true }],
              name: "Portugal 52 ms" },
            { tag: "recent game row", page: routesPage, path: ["recentList", "gameRow"], role: Accessible.Button,
              name: "Valorant" },
            { tag: "tick box", page: boostPage, path: ["tick"], role: Accessible.CheckBox,
              name: "Arquivos temporários" },
            { tag: "referral link row", page: accountPage, path: ["referralLink"], role: Accessible.Link,
              name: "Indique e ganhe" },
            { tag: "settings link row", page: accountPage, path: ["settingsLink"], role: Accessible.Link,
              name: "Configurações da conta" },
            { tag: "game cover", page: gamesPage, path: ["grid", "name"], role: Accessible.Button, name: "Valorant",
              speaker: item => carrier(item, null) },
            { tag: "settings switch", page: settingsPage, path: ["autoUpdateRow", "switch"], role: Accessible.CheckBox,
              name: "Atualizar automaticamente" },
            { tag: "section choice", page: settingsPage, path: ["sectionChoice"], role: Accessible.RadioButton,
              name: "Atualizações", speaker: firstWithRole },
        ]
    }

    function firstWithRole(root) {
        return Items.under(root).find(item => item !== root && item.Accessible.role !== Accessible.NoRole) || null
    }

    function test_namesThatMatter(data) {
        fillAll()
        if (data.fill)
            data.fill()
        const page = makePage(data.page)
        Bench.setAccessibilityActive(true)
        let found = page
        for (const name of data.path) {
            found = Items.under(found).find(item => item !== found && item.objectName === name) || null
            verify(found !== null, "no " + name)
        }
        const speaker = data.speaker ? data.speaker(found) : found
        verify(speaker !== null)
        compare(speaker.Accessible.role, data.role)
        compare(speaker.Accessible.name, data.name)
    }

    function focusedName(page) {
        for (let at = page.Window.activeFocusItem; at; at = at.parent) {
            if (at.objectName !== "")
                return at.objectName
        }
        return ""
    }

    function focusInto(item) {
        ;(item.field !== undefined ? item.field : item).forceActiveFocus(Qt.TabFocusReason)
    }

    function openPasswordForm(page) {
        mouseClick(Items.byName(page, "changePassword"))
        const dialog = findChild(page, "passwordDialog")
        tryVerify(() => dialog.opened)
        // A form that can be sent, so its send button takes part.
        const fields = Items.under(dialog.contentItem)
        for (const [name, text] of [["currentField", "velha123"], ["newField", "nova12345"], ["confirmField", "nova12345"]])
            fields.find(item => item.objectName === name).text = text
        return dialog.contentItem
    }

    // Tab walks the fields and buttons in reading order and comes round to
    // the first again, with nothing hidden or disabled on the way; Shift+Tab
    // walks back.
    function test_tabOrder_data() {
        return [
            { tag: "sign-in", page: loginPage,
              order: ["google", "discord", "emailField", "passField", "mainButton", "modeLink", "siteLink"] },
            { tag: "sign-in, new account", page: loginPage, prepare: page => { page.toggleMode(); return page },
              order: ["google", "discord", "userField", "emailField", "passField", "mainButton", "modeLink",
                      "siteLink"] },
            { tag: "password form", page: accountPage, prepare: openPasswordForm,
              order: ["currentField", "newField", "confirmField", "dialogClose", "dialogSave"] },
            { tag: "settings, updates", page: settingsPage, order: ["checkNow", "updateNow"] },
            { tag: "settings, diagnostics", page: settingsPage, prepare: page => { page.pickSection(3); return page },
              order: ["recheck", "openFolder", "sendReports", "deleteReports"] },
            { tag: "settings, session", page: settingsPage, prepare: page => { page.pickSection(4); return page },
              order: ["signOut"] },
        ]
    }

    function test_tabOrder(data) {
        fillAll()
        const page = makePage(data.page)
        const scope = data.prepare ? data.prepare(page) : page
        const first = Items.under(scope).find(item => item.objectName === data.order[0])
        focusInto(first)
        Items.takeKeyboard(testCase, first.field !== undefined ? first.field : first)
        tryVerify(() => focusedName(page) === data.order[0], 1000, "no focus on " + data.order[0])
        const forward = [focusedName(page)]
        for (let i = 1; i <= data.order.length; ++i) {
            keyClick(Qt.Key_Tab)
            forward.push(focusedName(page))
        }
        compare(forward, data.order.concat([data.order[0]]))
        const backward = []
        for (let i = 0; i < data.order.length; ++i) {
            keyClick(Qt.Key_Backtab)
            backward.push(focusedName(page))
        }
        compare(backward, data.order.slice().reverse())
    }

    function named(root, name) {
        const found = Items.under(root).find(item => item.objectName === name) || null
        verify(found !== null, "no " + name)
        return found
    }

    function popup(page, name) {
        const found = findChild(page, name)
        verify(found !== null, "no " + name)
        return found
    }

    // Enter and Escape where the pages offer them: Enter sends a form, moves
    // to the next field or presses what has the focus; Escape closes a
    // dialog or the popular list.
    function test_keys_data() {
        return [
            { tag: "sign-in: Enter in the e-mail field moves to the password", page: loginPage, key: Qt.Key_Return,
              focus: page => named(page, "emailField"),
              done: page => named(page, "passField").field.activeFocus },
            { tag: "sign-in: Enter in the password field submits", page: loginPage, key: Qt.Key_Return,
              focus: page => { named(page, "emailField").text = "ana@example.com"
                               named(page, "passField").text = "segredo1"
                               return named(page, "passField") },
              done: () => Auth.callsTo("login").length === 1 },
            { tag: "sign-in: Enter on the website link", page: loginPage, key: Qt.Key_Return,
              focus: page => named(page, "siteLink"),
              done: () => Auth.callsTo("loginWithBrowser").length === 1 },
            { tag: "password form: Enter moves to the next field", page: accountPage, key: Qt.Key_Return,
              focus: page => { openPasswordForm(page); return named(popup(page, "passwordDialog").contentItem, "currentField") },
              done: page => named(popup(page, "passwordDialog").contentItem, "newField").field.activeFocus },
            { tag: "password form: Escape closes it", page: accountPage, key: Qt.Key_Escape,
              focus: page => { openPasswordForm(page); return named(popup(page, "passwordDialog").contentItem, "currentField") },
              done: page => !popup(page, "passwordDialog").visible },
            { tag: "account: Enter on a link row opens it", page: accountPage, key: Qt.Key_Return,
              focus: page => named(page, "referralLink"),
              done: () => Shell.callsTo("openUrl").length === 1 },
            { tag: "games: Escape closes the request dialog", page: gamesPage, key: Qt.Key_Escape,
              focus: page => { mouseClick(named(page, "requestButton"))
                               tryVerify(() => popup(page, "requestDialog").opened)
                               return named(popup(page, "requestDialog").contentItem, "nameField") },
              done: page => !popup(page, "requestDialog").visible },
            { tag: "games: Escape closes the popular list", page: gamesPage, key: Qt.Key_Escape,
              focus: page => named(page, "searchField"),
              ready: page => popup(page, "popularPopup").opened,
              done: page => !popup(page, "popularPopup").visible },
            { tag: "routes: Enter on a route row chooses it", page: routesPage, key: Qt.Key_Return,
              focus: page => named(named(page, "routeList"), "row"),
              done: () => JSON.stringify(Choice.callsTo("choose")) === JSON.stringify([[7]]) },
        ]
    }

    function test_keys(data) {
        fillAll()
        const page = makePage(data.page)
        const target = data.focus(page)
        focusInto(target)
        const inner = target.field !== undefined ? target.field : target
        Items.takeKeyboard(testCase, inner)
        if (data.ready)
            tryVerify(() => data.ready(page), 1000, "not ready")
        keyClick(data.key)
        tryVerify(() => data.done(page), 1000, "nothing done")
    }
}
