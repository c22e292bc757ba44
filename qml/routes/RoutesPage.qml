import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The selected game's routes: the recent games at the left; at the right the
// route controls, how the match goes, the path through the relay and the
// ranked routes with the game server. The panels show what RoutesView
// decides; the page lays them out and keeps nothing.
Item {
    id: page

    // Shorter than the window's default leaves (1366 × 768, the smallest
    // window): the panels give up their spare room so that all of them fit.
    readonly property bool compact: height < 760

    signal goDashboard()
    signal goGames()

    onVisibleChanged: {
        if (page.visible)
            RoutesView.pageShown()
    }

    RecentGamesColumn {
        id: recentColumn
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // Wide enough for a game's name and status beside its switch in
        // every language.
        width: 280
        onLibraryRequested: page.goGames()
    }

    ColumnLayout {
        anchors.left: recentColumn.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: page.compact ? 14 : 20
        spacing: page.compact ? 6 : 12

        RouteHeader {
            Layout.fillWidth: true
            statusSlot: page.compact ? statusSlot : null
        }

        ColumnLayout {
            id: statusSlot
            Layout.fillWidth: true
            visible: page.compact
            spacing: 0
        }

        PerformancePanel {
            id: performancePanel
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: Math.max(page.compact ? 0 : 230, performancePanel.figuresHeight)
            compact: page.compact
        }

        ConnectionPathPanel {
            Layout.fillWidth: true
            Layout.preferredHeight: page.compact ? 118 : 148
            compact: page.compact
        }

        RowLayout {
            // Taller where the planned places take lines from the routes;
            // never shorter, or the last relay is cut: the match panel
            // gives up its room first.
            readonly property real wantedHeight: Math.max(196, routeListPanel.wantedHeight)

            objectName: "routeListPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: wantedHeight
            Layout.minimumHeight: wantedHeight
            spacing: 12

            RouteListPanel {
                id: routeListPanel
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 55
            }

            GameServerPanel {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 45
            }
        }
    }
}
