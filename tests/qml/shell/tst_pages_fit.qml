import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// Each page at the area the window's default and smallest sizes leave it,
// in each language, filled as a player's session fills it (long names, three relays,
// a few past sessions): every shown text whole and inside its box, every
// panel inside the page or in a list that scrolls to it.
TestCase {
    id: testCase
    name: "PagesFit"
    when: windowShown
    visible: true
    width: 1180
    height: 720

    Rectangle {
        id: backdrop
        width: testCase.width
        height: testCase.height
        color: Theme.bg
    }

    Component { id: dashboardPage; DashboardPage {} }
    Component { id: gamesPage; GamesPage {} }
    Component { id: connectionsPage; ConnectionsPage {} }
    Component { id: historyPage; HistoryPage {} }
    Component { id: networkPage; NetworkPage {} }
    Component { id: accountPage; AccountPage {} }
    Component { id: settingsPage; SettingsPage {} }
    Component { id: loginPage; LoginPage {} }

    readonly property var languages: ["pt", "en", "es"]
    readonly property var pages: [
        { name: "dashboard", component: dashboardPage },
        { name: "games", component: gamesPage },
        { name: "connections", component: connectionsPage },
        { name: "history", component: historyPage },
        { name: "network", component: networkPage },
        { name: "account", component: accountPage },
        { name: "settings", component: settingsPage, sections: 5 },
        // The wall of covers behind the form runs off the page by design.
        { name: "sign-in", component: loginPage, signedOut: true, decoration: ["wall"] },
    ]

    function init() {
        Fakes.resetAll()
    }

    function cleanup() {
        verify(Bench.translateTo("pt"))
    }

    // A signed-in player with a route on through the longest names the
    // service hands out, three relays, past sessions and a running game.
    function fill() {
        const cover = "qrc:/qt/qml/Quorvel/assets/covers/"
        const slugs = ["cs2", "valorant", "apex-legends", "fortnite", "dota-2", "league-of-legends", "rocket-league",
                       "rust", "pubg", "warframe"]
        const games = slugs.map((slug, i) => ({ id: i + 1, name: "Game " + slug, cover: cover + slug + ".jpg",
                                                hasProfile: i % 2 === 0, isApp: false }))
        games[0].name = "Counter-Strike 2"
        games[1].name = "Tom Clancy's Rainbow Six Siege X"
        Games.entries = games
        Library.setRows(games)
        Library.popularGames = games.slice(0, 5)
        Library.hasMore = true
        Auth.authenticated = true
        Auth.user = { name: "Maria Fernanda de Albuquerque Souza", email: "maria.fernanda.albuquerque@example.com",
                      public_id: 1042, created_at: "2024-03-05T14:30:00Z", email_verified: true,
                      two_factor_enabled: false }
        Routes.loaded = true
        Routes.rows = [
            { id: 7, city: "São Paulo", country: "Brasil", flag: "br", pingMs: 18, totalMs: 31 },
            { id: 8, city: "Santiago", country: "Chile", flag: "cl", pingMs: 41, totalMs: 55 },
            { id: 9, city: "Cidade do México", country: "México", flag: "mx", pingMs: 120, totalMs: 133 },
        ]
        Choice.selectedId = 7
        Detector.runningGame = "Counter-Strike 2"
        Object.assign(Conn, { connected: true, routeLabel: "Cidade do México, México", serverHost: "relay-cdmx-03.example",
                              serverUdpPort: 51820, sessionGame: "Counter-Strike 2", gameName: "Counter-Strike 2",
                              gameRunning: true, routeOnSelectedGame: true,
                              pingMs: 123, avgPingMs: 125, jitterMs: 12, lossPct: 10, elapsedSec: 3725,
                              pathLabels: ["Cidade do México, México", "São Paulo · Brasil", "Santiago · Chile"] })
        Object.assign(Tunnel, { state: "ativo", active: true, pathCount: 3, stats: { qos: true } })
        GameNet.gameRunning = true
        GameNet.game = "Counter-Strike 2"
        Target.liveServer = "203.113.254.201:27015"
        History.setRows([
            { game: "Tom Clancy's Rainbow Six Siege X", country: "Cidade do México", startedAt: "15/03/2026 21:04",
              avgPing: 123.4, jitter: 11.6, loss: 10 },
            { game: "", country: "Chile", startedAt: "14/03/2026 19:40", avgPing: 61.5, jitter: 4.5, loss: 0.3 },
            { game: "Counter-Strike 2", country: "Estados Unidos", startedAt: "13/03/2026 18:00", avgPing: -1,
              jitter: -1, loss: -1 },
        ])
        History.summary = { sessions: 128, minutes: 15000, avgPing: 123.5, topGame: "Tom Clancy's Rainbow Six Siege X",
                            topGameSessions: 77 }
        Net.measured = true
        Net.measuredAt = new Date(2026, 2, 15, 21, 7, 9)
        Net.interfaces = [{ name: "enp3s0", address: "192.168.100.210, 10.100.200.3", hardware: "52:54:00:12:34:56" },
                          { name: "wlp0s20f3", address: "172.16.254.254", hardware: "a4:c3:f0:85:ac:2d" },
                          { name: "wg0", address: "10.8.0.2", hardware: "" }]
        Net.dnsServers = ["192.168.100.1", "2001:db8:ffff:ffff:ffff:ffff:ffff:1"]
        Updater.state = "available"
        Updater.latestVersion = "0.5.0"
        Crashes.count = 2
        Crashes.lastCrash = "16/12/2026 20:15"
    }

    function test_pageFits_data() {
        const rows = []
        for (const size of Items.windowSizes)
            for (const page of pages)
                for (const code of languages)
                    rows.push({ tag: size.name + " " + page.name + " " + code, page: page, code: code, size: size })
        return rows
    }

    function test_pageFits(data) {
        verify(Bench.translateTo(data.code))
        fill()
        if (data.page.signedOut)
            Auth.authenticated = false
        const area = Items.pageArea(data.size, !data.page.signedOut)
        const page = createTemporaryObject(data.page.component, backdrop, { width: area.width, height: area.height })
        verify(page !== null)
        const sections = data.page.sections || 1
        const cut = []
        for (let section = 0; section < sections; ++section) {
            if (data.page.sections)
                page.pickSection(section)
            // A shown section, a cover or a wrapped line settles its layout
            // over a few frames: what is cut stays cut, what settles does not.
            let found = []
            for (let tries = 0; tries < 20; ++tries) {
                waitForRendering(page)
                for (const list of Items.under(page).filter(item => item.forceLayout !== undefined))
                    list.forceLayout()
                found = Items.cutParts(page, data.page.decoration)
                if (found.length === 0)
                    break
                wait(50)
            }
            for (const part of found)
                cut.push((data.page.sections ? "section " + section + ": " : "") + part)
        }
        verify(cut.length === 0, data.page.name + " in " + data.code + " at " + area.width + " × " + area.height
               + ":\n" + cut.join("\n"))
    }
}
