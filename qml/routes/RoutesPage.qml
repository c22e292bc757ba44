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
        anchors.margins: 20
        spacing: 12

        RouteHeader {
            Layout.fillWidth: true
        }

        PerformancePanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 230
        }

        ConnectionPathPanel {
            Layout.fillWidth: true
            Layout.preferredHeight: 148
        }

        RowLayout {
            objectName: "routeListPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: 196
            spacing: 12

            RouteListPanel {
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
