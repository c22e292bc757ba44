import QtQuick
import QtTest
import Qt.labs.platform as Platform
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "Main"
    when: windowShown
    visible: true
    // Room for a full-size picture of the window.
    width: 1400
    height: 900

    Component {
        id: mainComponent
        Main {}
    }

    function init() {
        Fakes.resetAll()
        // Like this bench's own display, the desktop shows no tray.
        Shell.trayAvailable = false
    }

    function makeMain() {
        const main = createTemporaryObject(mainComponent, testCase)
        verify(main)
        if (main.visible)
            verify(waitForRendering(main.contentItem))
        return main
    }

    function part(main, objectName) {
        const item = findChild(main.contentItem, objectName)
        verify(item, objectName)
        return item
    }

    function signedInMain() {
        Auth.authenticated = true
        const main = makeMain()
        tryVerify(() => findChild(main.contentItem, "pageStack") !== null)
        return main
    }

    function tray(main) {
        const icon = findChild(main, "tray")
        verify(icon, "tray")
        return icon
    }

    // Without a tray host, hiding turns into minimising; the shell is asked
    // again at each close, since a panel's tray may have come since.
    function test_noTrayHostHere() {
        const main = makeMain()
        compare(main.trayHost, false)
        Shell.trayAvailable = true
        compare(main.trayHost, true)
    }

    function test_closeAction_data() {
        return [
            { tag: "quit", action: "quit", quit: 1, dialog: false, visibility: Window.Hidden },
            { tag: "tray without a host", action: "tray", quit: 0, dialog: false, visibility: Window.Minimized },
            { tag: "tray with a host", action: "tray", host: true, quit: 0, dialog: false, visibility: Window.Hidden },
            { tag: "ask", action: "ask", quit: 0, dialog: true, visibility: Window.Windowed },
            { tag: "anything else asks", action: "later", quit: 0, dialog: true, visibility: Window.Windowed },
        ]
    }

    function test_closeAction(data) {
        AppConfig.closeAction = data.action
        Shell.trayAvailable = data.host === true
        const main = makeMain()
        main.close()
        compare(Shell.callsTo("checkTray").length, 1)
        compare(Shell.callsTo("quit").length, data.quit)
        tryCompare(main, "visibility", data.visibility)
        const dialog = findChild(main, "closeDialog")
        tryCompare(dialog, "opened", data.dialog)
    }

    function test_closeDialogAnswers_data() {
        return [
            { tag: "tray without a host", object: "trayChoice", quit: 0, visibility: Window.Minimized },
            { tag: "quit", object: "quitChoice", quit: 1, visibility: Window.Windowed },
        ]
    }

    function test_closeDialogAnswers(data) {
        const main = makeMain()
        main.close()
        const dialog = findChild(main, "closeDialog")
        tryVerify(() => dialog.opened)
        // What the dialog offers is what this desktop does: no tray, no tray icon promised.
        compare(findChild(dialog.contentItem, "trayChoice").title, "Minimizar a janela")
        mouseClick(findChild(dialog.contentItem, data.object))
        compare(Shell.callsTo("quit").length, data.quit)
        tryCompare(main, "visibility", data.visibility)
        compare(main.visible, true)
    }

    function test_showFromTray_data() {
        return [
            { tag: "from hidden by the tray", from: "hidden", how: "tray" },
            { tag: "from minimised by the tray", from: "minimized", how: "tray" },
            { tag: "from hidden by a second start", from: "hidden", how: "second start" },
            { tag: "from minimised by a second start", from: "minimized", how: "second start" },
            { tag: "from hidden by the menu", from: "hidden", how: "menu" },
        ]
    }

    function test_showFromTray(data) {
        const main = makeMain()
        if (data.from === "hidden")
            main.hide()
        else
            main.showMinimized()
        tryVerify(() => main.visibility === (data.from === "hidden" ? Window.Hidden : Window.Minimized))
        if (data.how === "tray")
            tray(main).activated(Platform.SystemTrayIcon.Trigger)
        else if (data.how === "menu")
            findChild(main, "trayOpen").triggered()
        else
            Shell.showRequested()
        tryCompare(main, "visibility", Window.Windowed)
        verify(main.visible)
    }

    function test_trayActivation_data() {
        return [
            { tag: "click", reason: Platform.SystemTrayIcon.Trigger, shows: true },
            { tag: "double click", reason: Platform.SystemTrayIcon.DoubleClick, shows: true },
            { tag: "middle click", reason: Platform.SystemTrayIcon.MiddleClick, shows: true },
            { tag: "context menu", reason: Platform.SystemTrayIcon.Context, shows: false },
        ]
    }

    function test_trayActivation(data) {
        const main = makeMain()
        main.hide()
        tray(main).activated(data.reason)
        wait(50)
        compare(main.visible, data.shows)
    }

    function test_trayTextAndMenu_data() {
        return [
            { tag: "no route", connected: false, label: "Miami", tooltip: "Quorvel", disconnect: false },
            { tag: "route on", connected: true, label: "Miami, US", tooltip: "Quorvel — conectado: Miami, US", disconnect: true },
            { tag: "route on, its tunnel not up yet: it can be cancelled", connected: true, starting: true,
              label: "Miami, US", tooltip: "Quorvel — ligando o túnel: Miami, US", disconnect: true },
            { tag: "route off by a failed tunnel", connected: false, label: "", failure: "Prompt refused.",
              tooltip: "Quorvel — rota desligada: Prompt refused.", disconnect: false,
              reason: "Rota desligada: Prompt refused." },
            // What the shell makes of them is what the tray shows: the menu's
            // line cut to its width, the tooltip wrapped.
            { tag: "the tray's texts as the shell shapes them", connected: false, label: "",
              failure: "Prompt refused.", shaped: true,
              tooltip: "tooltip: Quorvel — rota desligada: Prompt refused.", disconnect: false,
              reason: "menu: Rota desligada: Prompt refused." },
            { tag: "route on without a tunnel: why, and it can be turned off", connected: true, label: "Miami, US",
              failure: "No tickets now.", tooltip: "Quorvel — rota sem túnel: No tickets now.", disconnect: true,
              reason: "Rota sem túnel: No tickets now." },
        ]
    }

    function test_trayTextAndMenu(data) {
        Conn.connected = data.connected
        Conn.routeLabel = data.label
        Conn.routeFailure = data.failure || ""
        Conn.tunnelStarting = data.starting === true
        if (data.shaped)
            Shell.trayShape = (kind, text) => kind + ": " + text
        const main = makeMain()
        compare(tray(main).tooltip, data.tooltip)
        compare(findChild(main, "trayDisconnect").visible, data.disconnect)
        const reason = findChild(main, "trayRouteFailure")
        compare(reason.visible, data.reason !== undefined)
        if (data.reason !== undefined) {
            compare(reason.text, data.reason)
            compare(reason.enabled, false)
        }
        findChild(main, "trayQuit").triggered()
        compare(Shell.callsTo("quit").length, 1)
        if (data.disconnect) {
            findChild(main, "trayDisconnect").triggered()
            compare(Conn.callsTo("disconnect").length, 1)
        }
    }

    // A route that failed in Portuguese, read in the tray after a switch:
    // the tray's words and the reason, announced again, in the new language.
    function test_trayFailureAfterALanguageSwitch_data() {
        return [
            { tag: "english", code: "en", reason: "The administrator password was not accepted. Try again: the tunnel was not turned on.", tooltip: "Quorvel — route off: The administrator password was not accepted. Try again: the tunnel was not turned on.",
              line: "Route off: The administrator password was not accepted. Try again: the tunnel was not turned on." },
            { tag: "spanish", code: "es", reason: "La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó.", tooltip: "Quorvel — ruta desactivada: La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó.",
              line: "Ruta desactivada: La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó." },
        ]
    }

    function test_trayFailureAfterALanguageSwitch(data) {
        Conn.routeFailure = "A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado."
        const main = makeMain()
        compare(tray(main).tooltip, "Quorvel — rota desligada: A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.")
        verify(Bench.translateTo(data.code))
        Conn.routeFailure = data.reason
        compare(tray(main).tooltip, data.tooltip)
        compare(findChild(main, "trayRouteFailure").text, data.line)
    }

    // The tray's last item ends the program, and says so in every language:
    // never the account's sign-out word.
    function test_trayQuitWord_data() {
        return [
            { tag: "portuguese", code: "pt", text: "Sair" },
            { tag: "english", code: "en", text: "Quit" },
            { tag: "spanish", code: "es", text: "Salir" },
        ]
    }

    function test_trayQuitWord(data) {
        const main = makeMain()
        verify(Bench.translateTo(data.code))
        compare(findChild(main, "trayQuit").text, data.text)
    }

    function cleanup() {
        Bench.translateTo("pt")
    }

    function test_startPageClamped_data() {
        return [
            { tag: "in range", start: 3, index: 3 },
            { tag: "below", start: -4, index: 0 },
            { tag: "above", start: 12, index: 8 },
        ]
    }

    function test_startPageClamped(data) {
        AppConfig.startPage = data.start
        const main = signedInMain()
        compare(main.pageIndex, data.index)
        compare(part(main, "pageStack").currentIndex, data.index)
        compare(part(main, "sidebar").currentIndex, data.index)
    }

    function test_outerStackFollowsSignIn() {
        const main = makeMain()
        compare(part(main, "outerStack").currentIndex, 0)
        compare(findChild(main.contentItem, "sidebar"), null)
        Auth.authenticated = true
        tryVerify(() => findChild(main.contentItem, "sidebar") !== null)
        compare(part(main, "outerStack").currentIndex, 1)
        // Only the page at pageIndex shows.
        verify(part(main, "dashboardPage").visible)
        verify(!part(main, "boostPage").visible)
    }

    function test_navigation_data() {
        return [
            { tag: "dashboard to routes", page: "dashboardPage", signal: "goRoutes", from: 0, to: 1 },
            { tag: "dashboard to games", page: "dashboardPage", signal: "goGames", from: 0, to: 2 },
            { tag: "routes to dashboard", page: "routesPage", signal: "goDashboard", from: 1, to: 0 },
            { tag: "routes to games", page: "routesPage", signal: "goGames", from: 1, to: 2 },
            { tag: "games to dashboard", page: "gamesPage", signal: "goDashboard", from: 2, to: 0 },
            { tag: "games to routes", page: "gamesPage", signal: "goRoutes", from: 2, to: 1 },
            { tag: "connections to dashboard", page: "connectionsPage", signal: "goDashboard", from: 3, to: 0 },
        ]
    }

    function test_navigation(data) {
        const main = signedInMain()
        main.pageIndex = data.from
        part(main, data.page)[data.signal]()
        compare(main.pageIndex, data.to)
        compare(part(main, "sidebar").currentIndex, data.to)
        compare(part(main, "pageStack").currentIndex, data.to)
    }

    function test_railSelects() {
        const main = signedInMain()
        mouseClick(part(main, "navHistory"))
        compare(main.pageIndex, 4)
        verify(part(main, "historyPage").visible)
    }

    function test_pageIndexKeptAcrossSignOut() {
        const main = signedInMain()
        mouseClick(part(main, "navSettings"))
        compare(main.pageIndex, 7)
        Auth.authenticated = false
        tryVerify(() => findChild(main.contentItem, "sidebar") === null)
        compare(main.pageIndex, 7)
        Auth.authenticated = true
        tryVerify(() => findChild(main.contentItem, "sidebar") !== null)
        compare(part(main, "sidebar").currentIndex, 7)
        compare(part(main, "pageStack").currentIndex, 7)
        verify(part(main, "settingsPage").visible)
    }

    function openedReport(main) {
        mouseClick(part(main, "navReport"))
        tryVerify(() => main.reportDialog.opened)
        return main.reportDialog
    }

    function test_reportOpensWithAGrab() {
        const main = signedInMain()
        const dialog = openedReport(main)
        compare(Reporter.callsTo("setScreenshot").length, 1)
        compare(Reporter.callsTo("loadMine").length, 1)
        verify(main.reportShot !== null)
        compare(dialog.shotUrl, main.reportShot.url)
        compare(findChild(dialog.contentItem, "thumbnail").status, Image.Ready)
        // The rail keeps its marking.
        compare(main.pageIndex, 0)
    }

    // Asked again while open, or while its grab is still under way, nothing happens.
    function test_noSecondReportDialog() {
        const main = signedInMain()
        main.openReport()
        main.openReport()
        tryVerify(() => main.reportDialog.opened)
        main.reportDialog.pick("crash")
        main.openReport()
        wait(100)
        compare(Reporter.callsTo("setScreenshot").length, 1)
        compare(Reporter.callsTo("loadMine").length, 1)
        compare(main.reportDialog.category, "crash")
    }

    Component {
        id: shotViewer
        Image { asynchronous: false }
    }

    // The grab's URL lives only as long as Qt keeps the grab, so the picture is
    // loaded the moment the window hands its image to Reporter.
    property var shotView: null
    Connections {
        id: shotCatcher
        target: null
        function onCallsChanged() {
            if (testCase.shotView === null && Reporter.callsTo("setScreenshot").length === 1)
                testCase.shotView = createTemporaryObject(shotViewer, testCase, { source: shotCatcher.main.reportShot.url })
        }
        property var main
    }

    // The picture is the window as it was before the dialog opened.
    function test_grabHoldsNoDialog() {
        const main = signedInMain()
        const before = grabImage(main.contentItem)
        shotView = null
        shotCatcher.main = main
        shotCatcher.target = Reporter
        const dialog = openedReport(main)
        shotCatcher.target = null
        verify(shotView !== null)
        compare(shotView.status, Image.Ready)
        compare(shotView.sourceSize, Qt.size(main.contentItem.width, main.contentItem.height))
        const shot = grabImage(shotView)
        const centre = dialog.contentItem.mapToItem(main.contentItem, dialog.width / 2, 60)
        compare(shot.pixel(centre.x, centre.y), before.pixel(centre.x, centre.y))
        const dimmedSpot = Qt.point(main.width - 20, main.height - 20)
        compare(shot.pixel(dimmedSpot.x, dimmedSpot.y), before.pixel(dimmedSpot.x, dimmedSpot.y))
    }

    // No picture to be had: the report still opens, with the image card unavailable.
    function test_failedGrabOpensWithoutAnImage() {
        const main = signedInMain()
        main.hide()
        Warnings.expect(/grabToImage/)
        main.openReport()
        main.show()
        const dialog = main.reportDialog
        tryVerify(() => dialog.opened)
        compare(Reporter.callsTo("setScreenshot").length, 0)
        compare(dialog.shotUrl, "")
        compare(findChild(dialog.contentItem, "shotAttachment").opacity, 0.5)
        verify(!main.grabbing)
    }

    // A sign-out must not leave the report over the sign-in page.
    function test_reportClosedAtSignOut() {
        const main = signedInMain()
        const dialog = openedReport(main)
        Auth.authenticated = false
        tryVerify(() => !dialog.visible)
        compare(Reporter.callsTo("clearScreenshot").length, 1)
    }

    // Nothing in the window resizes it: no item along the edges or anywhere
    // else offers a resize cursor or names edges to hand to the window manager.
    function test_nothingResizesTheWindow() {
        const main = signedInMain()
        const offenders = []
        const sizeCursors = [Qt.SizeHorCursor, Qt.SizeVerCursor, Qt.SizeFDiagCursor, Qt.SizeBDiagCursor]
        const walk = item => {
            if (item.edges !== undefined || sizeCursors.indexOf(item.cursorShape) >= 0)
                offenders.push(item.objectName || String(item))
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(main.contentItem)
        compare(offenders, [])
    }

    function test_titleBarAndUpdateBarInEveryState() {
        const main = makeMain()
        verify(part(main, "titleBar").visible)
        compare(part(main, "updateBar").height, 0)
        Updater.state = "available"
        tryCompare(part(main, "updateBar"), "height", 40)
        // The bar takes its room once the window lays itself out again.
        tryCompare(part(main, "outerStack"), "y", 42 + 40)
        Auth.authenticated = true
        tryVerify(() => findChild(main.contentItem, "sidebar") !== null)
        compare(part(main, "outerStack").y, 42 + 40)
        Updater.state = "checking"
        tryCompare(part(main, "outerStack"), "y", 42)
    }
}
