import QtQuick
import QtTest
import Quorvel
import Quorvel.Testing

// Every page built over an empty back end (no catalogue, relays, history,
// interfaces or boost items, signed out): each must come up and show itself
// without one warning of the QML engine.
TestCase {
    id: testCase
    name: "AllPages"
    when: windowShown
    visible: true
    width: 1180
    height: 760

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

    function test_emptyBackEnd_data() {
        return [
            { tag: "login", page: loginPage },
            { tag: "dashboard", page: dashboardPage },
            { tag: "routes", page: routesPage },
            { tag: "games", page: gamesPage },
            { tag: "connections", page: connectionsPage },
            { tag: "history", page: historyPage },
            { tag: "network", page: networkPage },
            { tag: "account", page: accountPage },
            { tag: "settings", page: settingsPage },
            { tag: "boost", page: boostPage },
        ]
    }

    function test_emptyBackEnd(data) {
        const page = createTemporaryObject(data.page, testCase, { width: testCase.width, height: testCase.height })
        verify(page !== null)
        page.visible = false
        page.visible = true
        // A warning fails the function by itself; let the page's first frame draw.
        waitForRendering(page)
    }
}
