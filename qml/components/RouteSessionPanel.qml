import QtQuick
import Quorvel.Core

// A plain view of the route session until the pages show it: the running
// game, the session (Conn), sluicer's side (Tunnel), the game's server and its
// latencies (GameNet), the server the relays measure toward (Target), the
// automatic route (Auto) and the two actions, each figure under the name of
// the property it shows. Connect takes the relay the
// route choice designates, as the routes page will.
Card {
    id: panel

    // The relay the choice designates, as the relay list gives it; empty
    // while there is none.
    // Taken again after every change of the list or its measurements.
    readonly property var route: routeOf(Choice.selectedId, Routes.count, Routes.revision)
    readonly property bool hasRoute: route.host !== undefined && route.host !== ""
    readonly property var stats: Tunnel.stats || ({})

    function routeOf(id) {
        return id >= 0 ? Routes.byId(id) : ({})
    }

    // "City · Country", or whichever of the two the relay has.
    function routeLabel(info) {
        return [info.city, info.country].filter(part => typeof part === "string" && part !== "").join(" · ")
    }

    function connectChosen() {
        Conn.connectTo(Choice.selectedId, routeLabel(route), route.host, route.udpPort)
    }

    function figure(value) {
        return value === undefined || value === null ? "-" : String(value)
    }

    implicitWidth: 560
    implicitHeight: fields.implicitHeight + actions.implicitHeight + 2 * padding + 10

    component Field: Row {
        property string name
        property string value
        spacing: 12

        Text {
            width: 190
            text: parent.name
            textFormat: Text.PlainText
            color: Theme.fg3
            font.family: Theme.fontMono
            font.pixelSize: 12
        }
        Text {
            objectName: "value:" + parent.name
            width: panel.width - 2 * panel.padding - 202
            text: parent.value
            textFormat: Text.PlainText
            color: Theme.fg
            font.family: Theme.fontMono
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    Column {
        id: fields
        width: parent.width
        spacing: 4

        Field { name: "Detector.runningGame"; value: Detector.runningGame }
        Field { name: "Choice.selectedId"; value: panel.figure(Choice.selectedId) }
        Field { name: "Conn.connected"; value: panel.figure(Conn.connected) }
        Field { name: "Conn.busy"; value: panel.figure(Conn.busy) }
        Field { name: "Conn.routeLabel"; value: Conn.routeLabel }
        Field { name: "Conn.pingMs"; value: panel.figure(Conn.pingMs) }
        Field { name: "Conn.avgPingMs"; value: panel.figure(Conn.avgPingMs) }
        Field { name: "Conn.jitterMs"; value: panel.figure(Conn.jitterMs) }
        Field { name: "Conn.lossPct"; value: panel.figure(Conn.lossPct) }
        Field { name: "Conn.error"; value: Conn.error }
        Field { name: "Tunnel.state"; value: Tunnel.state }
        Field { name: "Tunnel.lastError"; value: Tunnel.lastError }
        Field { name: "Tunnel.stats.packets"; value: panel.figure(panel.stats.packets) }
        Field { name: "Tunnel.stats.tick"; value: panel.figure(panel.stats.tick) }
        Field { name: "Tunnel.gameServer"; value: Tunnel.gameServer }
        Field { name: "GameNet.mainServer"; value: GameNet.mainServer }
        Field { name: "GameNet.viaRoute"; value: panel.figure(GameNet.viaRoute) }
        Field { name: "GameNet.directMs"; value: panel.figure(GameNet.directMs) }
        Field { name: "GameNet.gameMs"; value: panel.figure(GameNet.gameMs) }
        Field { name: "GameNet.gameSource"; value: GameNet.gameSource }
        Field { name: "Target.source"; value: Target.source }
        Field { name: "Target.address"; value: Target.address }
        Field { name: "Target.summary"; value: Target.summary }
        Field { name: "Auto.enabled"; value: panel.figure(Auto.enabled) }
        Field { name: "Auto.directNote"; value: Auto.directNote }
    }

    Row {
        id: actions
        spacing: 10

        AppButton {
            objectName: "connectButton"
            compact: true
            implicitWidth: 150
            text: "Conn.connectTo"
            enabled: panel.hasRoute && !Conn.busy
            onClicked: panel.connectChosen()
        }
        AppButton {
            objectName: "disconnectButton"
            compact: true
            implicitWidth: 150
            ghost: true
            text: "Conn.disconnect"
            enabled: Conn.connected
            onClicked: Conn.disconnect()
        }
    }
}
