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
        Panel {
            id: pathPanel
            objectName: "pathPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: 148

            // The news about the path: the tunnel's word on the game's TCP
            // connections belongs to the game with the route on, so only here.
            readonly property var news: {
                if (page.here && Tunnel.tcpNote !== "")
                    return { text: Tunnel.tcpNote, color: Tunnel.tcpNoteIsWarning ? Theme.warn : Theme.ok }
                if (Target.hint !== "")
                    return { text: Target.hint, color: Theme.warn }
                return { text: Target.summary, color: Theme.fg4 }
            }
            readonly property int pathCount: {
                const labels = Conn.pathLabels
                return labels !== null && typeof labels === "object" && typeof labels.length === "number" ? labels.length : 0
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: 14
                anchors.bottomMargin: 14
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Text {
                        text: qsTr("CAMINHO DA CONEXÃO")
                        textFormat: Text.PlainText
                        color: Theme.accent
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                        font.letterSpacing: 1.2
                        font.weight: Font.DemiBold
                    }

                    Text {
                        objectName: "pathNews"
                        Layout.fillWidth: true
                        text: pathPanel.news.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: pathPanel.news.color
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                    }

                    Text {
                        objectName: "routesInUse"
                        text: page.here ? qsTr("%1/%2 rotas em uso").arg(Math.max(1, pathPanel.pathCount))
                                                                  .arg(Math.max(1, Routes.count))
                            : page.elsewhere ? qsTr("rota em uso por %1").arg(Conn.sessionGame)
                            : qsTr("nenhuma rota em uso")
                        textFormat: Text.PlainText
                        color: Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                    }

                    Text {
                        objectName: "pathTotal"
                        visible: page.legTotal >= 0
                        text: qsTr("%1 ms no total").arg(page.legTotal)
                        textFormat: Text.PlainText
                        color: Theme.accent
                        font.family: Theme.fontMono
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 8

                    PathNode {
                        objectName: "pcNode"
                        label: qsTr("Seu PC")

                        // A monitor on its stand.
                        Item {
                            anchors.centerIn: parent
                            width: 24
                            height: 21

                            Rectangle {
                                width: 24
                                height: 16
                                radius: 3
                                color: "transparent"
                                border.width: 2
                                border.color: Theme.fg3
                            }
                            Rectangle { x: 11; y: 16; width: 2; height: 3; color: Theme.fg3 }
                            Rectangle { x: 6; y: 19; width: 12; height: 2; radius: 1; color: Theme.fg3 }
                        }
                    }

                    PathLink {
                        objectName: "relayLink"
                        ms: page.legRelay
                        emptyText: Scanner.scanning ? qsTr("medindo...") : qsTr("sem medição")
                    }

                    PathNode {
                        objectName: "relayNode"
                        label: page.hasUsed ? page.placeName(page.used) : qsTr("sem rota")
                        sublabel: page.here && pathPanel.pathCount > 1
                                  ? qsTr("relay · %1 caminhos").arg(pathPanel.pathCount) : qsTr("relay")

                        Flag {
                            objectName: "relayFlag"
                            anchors.centerIn: parent
                            width: 26
                            height: 18
                            code: page.hasUsed ? page.textOf(page.used.flag) : ""
                        }
                    }

                    PathLink {
                        objectName: "gameLink"
                        ms: page.legGame
                        emptyText: Target.probing ? qsTr("calculando...")
                                 : Target.hasGame ? qsTr("sem medição") : qsTr("sem jogo")
                    }

                    PathNode {
                        objectName: "serverNode"
                        label: qsTr("Servidor do jogo")
                        sublabel: Target.liveServer !== "" ? Target.liveServer
                                : page.legRemembered ? qsTr("última chamada") : Conn.gameName

                        // A game pad.
                        Item {
                            anchors.centerIn: parent
                            width: 28
                            height: 18

                            Rectangle {
                                anchors.fill: parent
                                radius: 9
                                color: "transparent"
                                border.width: 2
                                border.color: Theme.fg3
                            }
                            Rectangle { x: 5; y: 8; width: 8; height: 2; color: Theme.fg3 }
                            Rectangle { x: 8; y: 5; width: 2; height: 8; color: Theme.fg3 }
                            Rectangle { x: 17; y: 10; width: 3; height: 3; radius: 1.5; color: Theme.fg3 }
                            Rectangle { x: 21; y: 6; width: 3; height: 3; radius: 1.5; color: Theme.fg3 }
                        }
                    }
                }
            }
        }
        // ==== End of the connection path region. ====

        // ==== Route list and game server region (the bottom row): its own content goes in here. ====
        RowLayout {
            id: routeListPanel
            objectName: "routeListPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: 196
            spacing: 12

            Panel {
                objectName: "routesPanel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 55

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true

                        Caption { text: qsTr("ROTAS DISPONÍVEIS") }

                        Item { Layout.fillWidth: true }

                        Caption {
                            objectName: "automaticNote"
                            visible: Choice.automatic
                            text: qsTr("Automático (melhor rota) · o app escolhe a melhor")
                            font.letterSpacing: 0
                        }

                        Text {
                            id: backToAutomatic
                            objectName: "backToAutomatic"
                            visible: !Choice.automatic
                            text: qsTr("Voltar para automático")
                            textFormat: Text.PlainText
                            color: linkHover.hovered ? Theme.fg : Theme.accent
                            font.family: Theme.fontSans
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.underline: linkHover.hovered
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Link
                            Accessible.name: text
                            Accessible.onPressAction: Choice.automatic = true
                            Keys.onReturnPressed: Choice.automatic = true
                            Keys.onEnterPressed: Choice.automatic = true
                            Keys.onSpacePressed: Choice.automatic = true

                            HoverHandler {
                                id: linkHover
                                cursorShape: Qt.PointingHandCursor
                            }

                            TapHandler {
                                onTapped: Choice.automatic = true
                            }
                        }
                    }

                    Text {
                        objectName: "routesEmpty"
                        visible: Routes.count === 0
                        text: Routes.loaded ? qsTr("Nenhuma rota ativa no momento") : qsTr("Carregando rotas...")
                        textFormat: Text.PlainText
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 12
                    }

                    ListView {
                        id: routeList
                        objectName: "routeList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 4
                        boundsBehavior: Flickable.StopAtBounds
                        model: page.ranked
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                        delegate: Rectangle {
                            id: row

                            required property var modelData

                            readonly property var route: modelData
                            readonly property bool isSelected: typeof route.id === "number" && route.id === Choice.selectedId
                            readonly property int ping: page.figure(route.pingMs)
                            readonly property int leg: page.figure(route.legMs)
                            readonly property int ms: page.figure(route.shownMs) >= 0 ? page.figure(route.shownMs) : ping
                            readonly property string name: page.placeName(route)
                            readonly property string valueText: ms >= 0 ? ms + " ms"
                                                                : Scanner.scanning ? qsTr("medindo") : "--"

                            function choose() {
                                if (typeof route.id === "number")
                                    Choice.choose(route.id)
                            }

                            objectName: "row"
                            width: ListView.view.width
                            height: 44
                            radius: 9
                            color: isSelected ? Qt.rgba(0.23, 0.47, 1, 0.07)
                                 : rowHover.hovered ? Theme.surface2 : "transparent"
                            border.width: 1
                            border.color: isSelected ? Qt.rgba(0.23, 0.47, 1, 0.45) : Theme.line
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            Accessible.name: name + " " + valueText
                            Accessible.onPressAction: choose()
                            Keys.onReturnPressed: choose()
                            Keys.onEnterPressed: choose()
                            Keys.onSpacePressed: choose()

                            HoverHandler {
                                id: rowHover
                                cursorShape: Qt.PointingHandCursor
                            }

                            TapHandler {
                                onTapped: row.choose()
                            }

                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                spacing: 10

                                Flag {
                                    Layout.preferredWidth: 24
                                    Layout.preferredHeight: 16
                                    code: page.textOf(row.route.flag)
                                }

                                Text {
                                    objectName: "routeName"
                                    Layout.maximumWidth: 180
                                    text: row.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: row.isSelected ? Theme.accent : Theme.fg2
                                    font.family: Theme.fontSans
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }

                                Text {
                                    objectName: "chosenTag"
                                    visible: !Choice.automatic && row.isSelected
                                    text: qsTr("ESCOLHIDA")
                                    textFormat: Text.PlainText
                                    color: Theme.accent
                                    font.family: Theme.fontSans
                                    font.pixelSize: 8
                                    font.weight: Font.Bold
                                    font.letterSpacing: 1
                                }

                                Text {
                                    objectName: "bestTag"
                                    visible: typeof row.route.id === "number" && row.route.id === Routes.bestId
                                    text: qsTr("MELHOR")
                                    textFormat: Text.PlainText
                                    color: Theme.accent
                                    font.family: Theme.fontSans
                                    font.pixelSize: 8
                                    font.weight: Font.Bold
                                    font.letterSpacing: 1
                                }

                                // The split of the figure only when both halves are measured;
                                // otherwise where the relay stands.
                                Text {
                                    objectName: "routeDetail"
                                    Layout.fillWidth: true
                                    text: row.ping >= 0 && row.leg >= 0
                                          ? qsTr("relay %1 ms + jogo %2 ms").arg(row.ping).arg(row.leg)
                                          : [page.textOf(row.route.country), page.textOf(row.route.regionLabel)]
                                                .filter(part => part !== "").join("  ·  ")
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Theme.fg4
                                    font.family: Theme.fontSans
                                    font.pixelSize: 10
                                }

                                Text {
                                    objectName: "routeValue"
                                    text: row.valueText
                                    textFormat: Text.PlainText
                                    color: row.ms < 0 ? Theme.fg4 : row.isSelected ? Theme.accent : Theme.fg2
                                    font.family: Theme.fontMono
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "plannedLine"
                        Layout.fillWidth: true
                        visible: page.planned.length > 0
                        text: qsTr("Em breve: %1").arg(page.planned.map(place => page.placeName(place)).join(", "))
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 10
                    }
                }
            }

            Panel {
                id: serverPanel
                objectName: "serverPanel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 45

                // The newest remembered server that has an address.
                readonly property var lastServer: {
                    const servers = page.listOf(Target.recentServers)
                        .filter(server => page.textOf(server.address) !== "")
                    return servers.length > 0 ? servers[0] : null
                }
                readonly property string lastSeen: lastServer === null ? ""
                    : page.here && lastServer.address === Target.liveServer ? qsTr("agora")
                    : page.ago(lastServer.seenAt)
                readonly property int relayPort: page.hasSelected ? page.figure(page.selected.udpPort) : -1

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 8

                    Caption { text: qsTr("SERVIDOR DO JOGO") }

                    DetailRow {
                        objectName: "inUseRow"
                        label: qsTr("Em uso")
                        value: !page.here ? qsTr("nenhum servidor ativo")
                             : Target.liveServer !== "" ? Target.liveServer : qsTr("aguardando o jogo")
                        known: page.here && Target.liveServer !== ""
                    }

                    DetailRow {
                        objectName: "lastRow"
                        label: qsTr("Última conexão")
                        value: serverPanel.lastServer !== null
                               ? [serverPanel.lastServer.address, serverPanel.lastSeen]
                                     .filter(part => part !== "").join("  ·  ")
                               : Target.hasGame ? qsTr("nenhuma neste jogo") : qsTr("nenhum jogo selecionado")
                        known: serverPanel.lastServer !== null
                    }

                    DetailRow {
                        objectName: "relayRow"
                        label: qsTr("Relay")
                        value: !page.hasSelected ? qsTr("sem rota")
                             : page.textOf(page.selected.host)
                               + (serverPanel.relayPort >= 0 ? ":" + serverPanel.relayPort : "")
                        known: page.hasSelected
                    }

                    Item { Layout.fillHeight: true }
                }
            }
        }
        // ==== End of the route list and game server region. ====
    }

    // ==== Page members of the connection path and route list regions go below. ====
    // The relays ranked by the figure shown, re-read at every measurement.
    readonly property var ranked: { Routes.revision; Routes.count; return page.listOf(Routes.ranked()) }
    // Places that will get a relay and have none yet.
    readonly property var planned: { Routes.count; return page.listOf(Routes.upcoming()) }
    // Now, in ms since the epoch; the relative times read it.
    property real now: Date.now()

    // Outside lists may come as anything: only an array-like value is a list,
    // and only its objects are entries.
    function listOf(value) {
        if (value === null || typeof value !== "object" || typeof value.length !== "number")
            return []
        return Array.prototype.slice.call(value).filter(item => item !== null && typeof item === "object")
    }

    function textOf(value) {
        return typeof value === "string" ? value : ""
    }

    // A place by its city, or its country when the city is not known.
    function placeName(place) {
        const city = textOf(place.city)
        return city !== "" ? city : textOf(place.country)
    }

    // How long ago a moment in ms since the epoch was, in words; empty when unknown.
    function ago(seenAt) {
        if (typeof seenAt !== "number" || !Number.isFinite(seenAt) || seenAt === 0)
            return ""
        const seconds = Math.max(0, (page.now - seenAt) / 1000)
        if (seconds < 90)
            return qsTr("agora")
        if (seconds < 3600)
            return qsTr("há %1 min").arg(Math.round(seconds / 60))
        if (seconds < 86400)
            return qsTr("há %1 h").arg(Math.round(seconds / 3600))
        const days = Math.round(seconds / 86400)
        return days === 1 ? qsTr("há %1 dia").arg(days) : qsTr("há %1 dias").arg(days)
    }

    // Relative times are right the moment the page shows and kept so while it does.
    Timer {
        interval: 30000
        running: page.visible
        repeat: true
        triggeredOnStart: true
        onTriggered: page.now = Date.now()
    }

    // One end of the path: the drawing declared inside it sits in the frame.
    component PathNode: Column {
        id: node

        property string label: ""
        property string sublabel: ""
        default property alias art: frame.children

        Layout.alignment: Qt.AlignTop
        spacing: 6

        Rectangle {
            id: frame
            anchors.horizontalCenter: parent.horizontalCenter
            width: 50
            height: 50
            radius: 12
            color: Theme.bgSub
            border.width: 1
            border.color: Theme.line2
        }

        Text {
            objectName: "nodeLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 150)
            text: node.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.fg2
            font.family: Theme.fontSans
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }

        // Always one line tall, so the three nodes stand level.
        Text {
            objectName: "nodeSublabel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 150)
            text: node.sublabel !== "" ? node.sublabel : " "
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.fg4
            font.family: Theme.fontMono
            font.pixelSize: 10
        }
    }

    // The leg between two nodes: solid with its figure when measured, dashed with a reason when not.
    component PathLink: Item {
        id: link

        property int ms: -1
        property string emptyText: qsTr("sem medição")
        readonly property bool measured: ms >= 0

        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        implicitHeight: 50

        Row {
            objectName: "line"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: 2
            spacing: 5
            clip: true

            Rectangle {
                visible: link.measured
                width: link.width
                height: 2
                radius: 1
                color: Theme.accent
            }

            Repeater {
                objectName: "dashes"
                model: link.measured ? 0 : Math.max(1, Math.floor(link.width / 10))

                Rectangle {
                    width: 5
                    height: 2
                    radius: 1
                    color: Theme.line3
                }
            }
        }

        Rectangle {
            anchors.centerIn: parent
            width: linkText.implicitWidth + 18
            height: 24
            radius: 9
            color: Theme.surface
            border.width: 1
            border.color: link.measured ? Qt.rgba(0.23, 0.47, 1, 0.5) : Theme.line2

            Text {
                id: linkText
                objectName: "linkText"
                anchors.centerIn: parent
                text: link.measured ? link.ms + " ms" : link.emptyText
                textFormat: Text.PlainText
                color: link.measured ? Theme.accent : Theme.fg4
                font.family: link.measured ? Theme.fontMono : Theme.fontSans
                font.pixelSize: 11
                font.weight: link.measured ? Font.DemiBold : Font.Normal
            }
        }
    }

    // A labelled value with a rule running between the two.
    component DetailRow: RowLayout {
        id: detail

        property string label: ""
        property string value: ""
        property bool known: true

        Layout.fillWidth: true
        spacing: 8

        Text {
            objectName: "detailLabel"
            text: detail.label
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 12
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            implicitHeight: 1
            color: Theme.line
        }

        Text {
            objectName: "detailValue"
            Layout.maximumWidth: 260
            text: detail.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: detail.known ? Theme.fg2 : Theme.fg4
            font.family: detail.known ? Theme.fontMono : Theme.fontSans
            font.pixelSize: 12
        }
    }
    // ==== End of those members. ====
}
