import QtQuick
import QtQuick.Layouts
import Qt.labs.platform as Platform
import Quorvel
import Quorvel.Core

// The application's one window: frameless, with its own title bar, the update
// bar, and under them the sign-in page or, while signed in, the rail beside the
// nine pages. It owns the tray icon and decides what closing means.
Window {
    id: window

    // Written only by navigation; it belongs to the window, so it outlives a sign-out.
    property int pageIndex: Math.max(0, Math.min(8, AppConfig.startPage))
    // The latest grab of the report flow: {image, url}. Qt deletes a grab
    // result right after its callback, and its URL with it, so the image is
    // kept here and the dialog loads the URL before the result goes.
    property var reportShot: null
    // A grab is under way: a second request must neither grab the opening dialog
    // nor reset the form.
    property bool grabbing: false

    // Without a tray host a hidden window could be reached only by starting the
    // program again, so it is minimised instead.
    readonly property bool trayHost: Shell.trayAvailable
    readonly property bool connected: Conn.connected
    // On, but its tunnel does not carry the game yet.
    readonly property bool starting: connected && Conn.tunnelStarting
    readonly property bool carrying: Conn.carrying
    // On with no tunnel coming: the game goes direct.
    readonly property bool withoutTunnel: connected && !starting && !carrying
    // Why the last route went off, or why the one on has no tunnel, until a new start.
    readonly property bool routeFailed: Conn.routeFailure !== ""
    readonly property var reportDialog: reportLoader.item

    width: 1360
    height: 860
    minimumWidth: 1180
    minimumHeight: 720
    visible: !AppConfig.startHidden
    title: "Quorvel"
    color: Theme.bg
    flags: Qt.Window | Qt.FramelessWindowHint

    function showFromTray() {
        if (visibility === Window.Minimized || visibility === Window.Hidden)
            showNormal()
        raise()
        requestActivate()
    }

    function putAway() {
        if (trayHost)
            hide()
        else
            showMinimized()
    }

    function openReport() {
        if (reportDialog === null || reportDialog.opened || reportDialog.visible || grabbing)
            return
        grabbing = true
        const started = contentItem.grabToImage(result => {
            grabbing = false
            reportShot = { image: result.image, url: result.url }
            Reporter.setScreenshot(result.image)
            reportDialog.openFresh(result.url)
        })
        if (!started) {
            grabbing = false
            reportDialog.openFresh("")
        }
    }

    onClosing: close => {
        // The panel's tray may have come or gone since the start; what the
        // dialog offers, and what putting away does, is what there is now.
        Shell.checkTray()
        if (AppConfig.closeAction === "quit") {
            Shell.quit()
            return
        }
        close.accepted = false
        if (AppConfig.closeAction === "tray")
            putAway()
        else
            closeDialog.ask()
    }

    Component.onCompleted: {
        if (AppConfig.startHidden && !trayHost)
            showMinimized()
    }

    // The script engine collects its garbage when it runs short, which a
    // window left open beside a game seldom does: the figures and lists its
    // pages made and dropped would stay resident. A page left, a sign-in or
    // the window put away is a moment when nothing is being drawn for the
    // player, so the garbage goes then.
    onPageIndexChanged: collectSoon.restart()
    onVisibilityChanged: collectSoon.restart()

    Timer {
        id: collectSoon
        objectName: "collectSoon"
        interval: 1500
        onTriggered: gc()
    }

    Connections {
        target: Auth
        function onAuthenticatedChanged() { collectSoon.restart() }
    }

    CloseDialog {
        id: closeDialog
        objectName: "closeDialog"
        onTrayChosen: window.putAway()
        onQuitChosen: Shell.quit()
    }

    Platform.SystemTrayIcon {
        id: tray
        objectName: "tray"
        // The icon goes in before the tray is shown. Given in the declaration,
        // it would load only once the tray had been shown without one (which
        // Qt then warns about); given once the tray object is complete, it
        // loads at once.
        Component.onCompleted: {
            icon.source = "qrc:/qt/qml/Quorvel/assets/icon.png"
            visible = true
        }
        // A tunnel's reason can run to a paragraph: the tooltip keeps it
        // whole, in lines a panel can show.
        tooltip: Shell.trayTooltip(window.starting ? qsTr("Quorvel — ligando o túnel: %1").arg(Conn.routeLabel)
                                   : window.carrying ? qsTr("Quorvel — conectado: %1").arg(Conn.routeLabel)
                                   : window.withoutTunnel ? qsTr("Quorvel — rota sem túnel: %1").arg(Conn.routeFailure)
                                   : window.routeFailed ? qsTr("Quorvel — rota desligada: %1").arg(Conn.routeFailure)
                                   : "Quorvel")
        onActivated: reason => {
            if (reason !== Platform.SystemTrayIcon.Context)
                window.showFromTray()
        }

        menu: Platform.Menu {
            Platform.MenuItem {
                objectName: "trayOpen"
                text: qsTr("Abrir o Quorvel")
                onTriggered: window.showFromTray()
            }
            // Says why the route went off, or why the one on has no tunnel;
            // nothing to press. A long reason is cut short here and read
            // whole in the icon's tooltip.
            Platform.MenuItem {
                objectName: "trayRouteFailure"
                text: Shell.trayMenuLine((window.connected ? qsTr("Rota sem túnel: %1") : qsTr("Rota desligada: %1")).arg(Conn.routeFailure))
                visible: window.routeFailed
                enabled: false
            }
            // Also cancels a route whose tunnel is still starting.
            Platform.MenuItem {
                objectName: "trayDisconnect"
                text: qsTr("Desconectar")
                visible: window.connected
                onTriggered: Conn.disconnect()
            }
            Platform.MenuSeparator {}
            Platform.MenuItem {
                objectName: "trayQuit"
                text: qsTr("Sair")
                onTriggered: Shell.quit()
            }
        }
    }

    Loader {
        id: reportLoader
        sourceComponent: ReportDialog { objectName: "reportDialog" }
    }

    Connections {
        target: Shell
        function onShowRequested() { window.showFromTray() }
    }

    Connections {
        target: Auth
        // A sign-out must not leave the previous account's reports and e-mail
        // over the sign-in page, nor a form that would send without a session.
        function onAuthenticatedChanged() {
            if (!Auth.authenticated && window.reportDialog !== null)
                window.reportDialog.close()
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#0a0d14" }
            GradientStop { position: 0.55; color: "#05060a" }
            GradientStop { position: 1.0; color: "#070910" }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            objectName: "titleBar"
            Layout.fillWidth: true
        }

        UpdateBar {
            objectName: "updateBar"
            Layout.fillWidth: true
        }

        StackLayout {
            objectName: "outerStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: Auth.authenticated ? 1 : 0

            LoginPage { objectName: "loginPage" }

            Loader {
                objectName: "shellLoader"
                active: Auth.authenticated

                sourceComponent: RowLayout {
                    spacing: 0

                    Sidebar {
                        objectName: "sidebar"
                        Layout.preferredWidth: 86
                        Layout.fillHeight: true
                        currentIndex: window.pageIndex
                        onSelected: index => window.pageIndex = index
                        onReportRequested: window.openReport()
                    }

                    StackLayout {
                        objectName: "pageStack"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: window.pageIndex

                        DashboardPage {
                            objectName: "dashboardPage"
                            onGoRoutes: window.pageIndex = 1
                            onGoGames: window.pageIndex = 2
                        }
                        RoutesPage {
                            objectName: "routesPage"
                            onGoDashboard: window.pageIndex = 0
                            onGoGames: window.pageIndex = 2
                        }
                        GamesPage {
                            objectName: "gamesPage"
                            onGoDashboard: window.pageIndex = 0
                            onGoRoutes: window.pageIndex = 1
                        }
                        ConnectionsPage {
                            objectName: "connectionsPage"
                            onGoDashboard: window.pageIndex = 0
                        }
                        HistoryPage { objectName: "historyPage" }
                        NetworkPage { objectName: "networkPage" }
                        AccountPage { objectName: "accountPage" }
                        SettingsPage { objectName: "settingsPage" }
                        BoostPage { objectName: "boostPage" }
                    }
                }
            }
        }
    }
}
