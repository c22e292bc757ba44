import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The selected game's routes: the recent games at the left; at the right the
// route controls, how the match goes, the path through the relay and the
// ranked routes. Everything follows the singletons; the page keeps nothing.
Item {
    id: page

    signal goDashboard()
    signal goGames()

    // Bindings over back-end methods read the counters first: nothing else
    // tells them that the method's answer changed.
    readonly property var recentGames: (Games.count, Games.quickRevision, Games.recent(30))
    readonly property var currentGame: (Games.count, Games.find(Conn.gameName))
    readonly property bool gameAuto: (Auto.revision, Conn.gameName !== "" && Auto.gameEnabled(Conn.gameName))
    readonly property var selected: (Routes.revision, Routes.count, Routes.byId(Choice.selectedId))
    readonly property bool hasSelected: page.selected !== null && page.selected !== undefined
                                        && page.selected.id !== undefined
    readonly property bool here: Conn.connected && Conn.sessionGame === Conn.gameName
    readonly property bool elsewhere: Conn.connected && !page.here
    readonly property var used: {
        void Routes.revision
        void Routes.count
        if (page.here) {
            const inUse = Routes.byId(Conn.serverId)
            if (inUse && inUse.id !== undefined)
                return inUse
        }
        return page.selected
    }
    readonly property bool hasUsed: page.used !== null && page.used !== undefined && page.used.id !== undefined
    readonly property bool pendingSwitch: page.here && !Choice.automatic && page.hasSelected && page.hasUsed
                                          && page.selected.id !== page.used.id
    readonly property int legRelay: page.here && Conn.pingMs >= 0 ? Conn.pingMs
                                    : page.hasUsed ? page.figure(page.used.pingMs) : -1
    readonly property int legGame: page.here ? GameNet.legMs
                                   : page.hasSelected ? page.figure(page.selected.legMs) : -1
    readonly property bool legRemembered: page.here && GameNet.mainRemembered && GameNet.game === Conn.gameName
    readonly property int legTotal: page.legRelay >= 0 && page.legGame >= 0 ? page.legRelay + page.legGame : -1

    // A figure read from a route map; anything that is not a number counts as not measured.
    function figure(value) {
        return typeof value === "number" && isFinite(value) ? Math.round(value) : -1
    }

    function connectSelected() {
        if (!page.hasSelected)
            return
        const label = (page.selected.city || "") + ", " + (page.selected.country || "")
        Conn.connectTo(page.selected.id, label, page.selected.host, page.selected.udpPort)
    }

    component Caption: Text {
        color: Theme.fg4
        font.family: Theme.fontSans
        font.pixelSize: 10
        font.letterSpacing: 1.1
    }

    component Panel: Rectangle {
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
    }

    Rectangle {
        id: recentColumn
        objectName: "recentColumn"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 260
        color: Theme.bgDeeper
    }

    ColumnLayout {
        id: mainColumn
        anchors.left: recentColumn.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 12

        Item {
            id: header
            objectName: "header"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
        }

        Panel {
            id: performancePanel
            objectName: "performancePanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 230
        }

        // ==== Connection path region: its own content goes in here. ====
        Item {
            id: pathPanel
            objectName: "pathPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: 148
        }
        // ==== End of the connection path region. ====

        // ==== Route list and game server region (the bottom row): its own content goes in here. ====
        Item {
            id: routeListPanel
            objectName: "routeListPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: 196
        }
        // ==== End of the route list and game server region. ====
    }

    // ==== Page members of the connection path and route list regions go below. ====
    // ==== End of those members. ====
}
