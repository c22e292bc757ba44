import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Core

// The servers the game talks to, one row per protocol and address, beside
// the relay in use. The list changes every second, so the panel keeps its own
// model in step with GameNet.connections and changes it row by row: rows that
// stay keep their delegate (no blink, no lost scroll), new ones slide in, old
// ones fade out.
Rectangle {
    id: panel

    // Current time in ms since the epoch; the age texts read it.
    property real now: Date.now()
    readonly property alias rows: rowModel

    function pingColor(ms) {
        if (ms < 0)
            return Theme.fg4
        if (ms <= 60)
            return Theme.ok
        if (ms <= 130)
            return Theme.cyan
        if (ms <= 200)
            return Theme.warn
        return Theme.danger
    }

    function pingText(ms) {
        if (ms === -2)
            return "..."
        if (ms < 0)
            return qsTr("sem eco")
        return ms + " ms"
    }

    function age(sinceMs) {
        const s = Math.max(0, Math.floor((panel.now - sinceMs) / 1000 + 0.5))
        if (s < 60)
            return s + " s"
        const m = Math.floor(s / 60)
        if (m < 60)
            return m + " min"
        return Math.floor(m / 60) + " h " + (m % 60) + " min"
    }

    function keyOf(connection) {
        const ip = String(connection.ip === undefined ? "" : connection.ip)
        const address = typeof connection.address === "string" ? connection.address : ip + ":" + Number(connection.port)
        return String(connection.protocol === undefined ? "" : connection.protocol) + "|" + address
    }

    // Every field with its own type, whatever the map holds, so the model's
    // roles keep one type.
    function rowData(connection) {
        const port = Number(connection.port)
        const ping = Number(connection.pingMs)
        const since = Number(connection.sinceMs)
        return {
            key: keyOf(connection),
            ip: String(connection.ip === undefined ? "" : connection.ip),
            port: Number.isFinite(port) ? Math.trunc(port) : 0,
            protocol: String(connection.protocol === undefined ? "" : connection.protocol),
            gamePort: connection.gamePort === true,
            viaRoute: connection.viaRoute === true,
            pingMs: connection.pingMs === undefined || !Number.isFinite(ping) ? -2 : Math.trunc(ping),
            main: connection.main === true,
            sinceMs: Number.isFinite(since) ? since : panel.now
        }
    }

    // A key held twice (two TCP connections to one server and port) keeps its
    // first occurrence: the back end lists the main server first, and its
    // place and mark must not pass to a later duplicate.
    function wantedConnections() {
        const list = Array.isArray(GameNet.connections) ? GameNet.connections : []
        const seen = new Set()
        const kept = []
        for (const connection of list) {
            if (connection === null || typeof connection !== "object")
                continue
            const key = keyOf(connection)
            if (seen.has(key))
                continue
            seen.add(key)
            kept.push(connection)
        }
        return kept
    }

    function indexOfKey(key) {
        for (let i = 0; i < rowModel.count; ++i) {
            if (rowModel.get(i).key === key)
                return i
        }
        return -1
    }

    function sync() {
        const wanted = wantedConnections()
        const keys = new Set(wanted.map(keyOf))
        for (let i = rowModel.count - 1; i >= 0; --i) {
            if (!keys.has(rowModel.get(i).key))
                rowModel.remove(i)
        }
        for (let j = 0; j < wanted.length; ++j) {
            const data = rowData(wanted[j])
            const found = indexOfKey(data.key)
            if (found < 0) {
                rowModel.insert(Math.min(j, rowModel.count), data)
                continue
            }
            const place = Math.min(j, rowModel.count - 1)
            if (found !== j)
                rowModel.move(found, place, 1)
            rowModel.set(place, data)
        }
    }

    radius: 4
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    ListModel {
        id: rowModel
    }

    Connections {
        target: GameNet
        function onConnectionsChanged() { panel.sync() }
    }

    Component.onCompleted: sync()

    // The ages tick only where they are seen; shown again, they start from now.
    Timer {
        interval: 1000
        repeat: true
        running: rowModel.count > 0 && panel.visible
        triggeredOnStart: true
        onTriggered: panel.now = Date.now()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 10

        RowLayout {
            Layout.fillWidth: true

            Text {
                text: qsTr("SERVIDORES EM USO")
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
                font.letterSpacing: 1.4
            }

            Item { Layout.fillWidth: true }

            Text {
                objectName: "rowCount"
                visible: rowModel.count > 0
                text: rowModel.count
                textFormat: Text.PlainText
                color: Theme.fg3
                font.family: Theme.fontMono
                font.pixelSize: 11
            }
        }

        Text {
            objectName: "gameName"
            Layout.fillWidth: true
            text: Conn.connected ? Conn.sessionGame
                                 : Conn.gameName !== "" ? Conn.gameName : qsTr("nenhum jogo selecionado")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.fg
            font.family: Theme.fontDisplay
            font.pixelSize: 15
        }

        Rectangle {
            objectName: "relayBox"
            // The game's traffic crosses the relay only once the tunnel carries it.
            visible: Conn.carrying
            Layout.fillWidth: true
            implicitHeight: relayColumn.implicitHeight + 18
            radius: 4
            color: Qt.rgba(Theme.cyan.r, Theme.cyan.g, Theme.cyan.b, 0.07)
            border.width: 1
            border.color: Qt.rgba(Theme.cyan.r, Theme.cyan.g, Theme.cyan.b, 0.3)

            Column {
                id: relayColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                RowLayout {
                    width: parent.width
                    spacing: 6

                    Text {
                        text: qsTr("RELAY")
                        textFormat: Text.PlainText
                        color: Theme.cyan
                        font.family: Theme.fontMono
                        font.pixelSize: 10
                        font.letterSpacing: 1
                        font.weight: Font.DemiBold
                    }

                    Text {
                        objectName: "routeLabel"
                        Layout.fillWidth: true
                        text: Conn.routeLabel
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                    }

                    Text {
                        objectName: "relayPing"
                        text: Conn.pingMs >= 0 ? Conn.pingMs + " ms" : "..."
                        textFormat: Text.PlainText
                        color: panel.pingColor(Conn.pingMs)
                        font.family: Theme.fontMono
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }

                Text {
                    objectName: "relayAddress"
                    width: parent.width
                    elide: Text.ElideRight
                    text: Conn.serverHost + (Conn.serverUdpPort > 0 ? ":" + Conn.serverUdpPort : "")
                    textFormat: Text.PlainText
                    color: Theme.fg
                    font.family: Theme.fontMono
                    font.pixelSize: 13
                }
            }
        }

        ListView {
            id: list
            objectName: "list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: rowModel
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            add: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 260 }
                NumberAnimation { property: "x"; from: 24; duration: 260; easing.type: Easing.OutCubic }
            }
            remove: Transition {
                NumberAnimation { property: "opacity"; to: 0; duration: 200 }
            }
            displaced: Transition {
                NumberAnimation { property: "y"; duration: 220; easing.type: Easing.OutCubic }
            }

            delegate: Rectangle {
                id: row

                required property string ip
                required property int port
                required property string protocol
                required property bool gamePort
                required property bool viaRoute
                required property int pingMs
                required property bool main
                required property real sinceMs

                width: ListView.view.width
                implicitHeight: rowColumn.implicitHeight + 16
                radius: 4
                color: main ? Theme.surface2 : "transparent"
                border.width: 1
                border.color: main ? Theme.line2 : Theme.line

                Rectangle {
                    objectName: "bar"
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    width: 3
                    radius: 2
                    color: row.viaRoute ? Theme.cyan : row.gamePort ? Theme.violet : Theme.line3
                }

                Column {
                    id: rowColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 20
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    RowLayout {
                        width: parent.width
                        spacing: 0

                        Text {
                            objectName: "ip"
                            text: row.ip
                            textFormat: Text.PlainText
                            color: Theme.fg
                            font.family: Theme.fontMono
                            font.pixelSize: 13
                        }

                        Text {
                            text: ":" + row.port
                            textFormat: Text.PlainText
                            color: Theme.fg4
                            font.family: Theme.fontMono
                            font.pixelSize: 13
                        }

                        Item { Layout.fillWidth: true }

                        Text {
                            objectName: "ping"
                            text: panel.pingText(row.pingMs)
                            textFormat: Text.PlainText
                            color: panel.pingColor(row.pingMs)
                            font.family: Theme.fontMono
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }

                    RowLayout {
                        width: parent.width
                        spacing: 6

                        Text {
                            text: row.protocol
                            textFormat: Text.PlainText
                            color: Theme.fg3
                            font.family: Theme.fontMono
                            font.pixelSize: 10
                        }

                        Text {
                            objectName: "role"
                            text: row.main ? qsTr("servidor do jogo") : row.gamePort ? qsTr("jogo") : qsTr("login / serviço")
                            textFormat: Text.PlainText
                            color: row.main ? Theme.fg2 : Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 11
                        }

                        Item { Layout.fillWidth: true }

                        Text {
                            objectName: "path"
                            text: row.viaRoute ? qsTr("pela rota") : qsTr("direto")
                            textFormat: Text.PlainText
                            color: row.viaRoute ? Theme.cyan : Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 11
                        }

                        Text {
                            objectName: "age"
                            text: "· " + panel.age(row.sinceMs)
                            textFormat: Text.PlainText
                            color: Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 11
                        }
                    }
                }
            }

            Text {
                objectName: "emptyText"
                visible: rowModel.count === 0
                anchors.centerIn: parent
                width: parent.width - 20
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                // The game's server as every page names it (the routes page's
                // target), even while the list has none of its connections.
                text: Target.liveServer !== "" ? qsTr("Servidor do jogo detectado: %1").arg(Target.liveServer)
                      : GameNet.gameRunning ? qsTr("O jogo ainda não abriu conexão com um servidor.")
                      : qsTr("Abra o jogo para ver os servidores que ele usa.")
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 12
            }
        }

        Text {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Ping direto medido fora do túnel (ICMP). Barra azul: passa pela rota.")
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10
        }
    }
}
