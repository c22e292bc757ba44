import QtQuick
import Quorvel

// Until its content is built, the route session's plain panel; the window
// already places the page and handles its navigation.
Item {
    signal goRoutes()
    signal goGames()

    RouteSessionPanel {
        objectName: "routeSessionPanel"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 24
        width: Math.min(parent.width - 48, 640)
    }
}
