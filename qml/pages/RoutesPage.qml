import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Quorvel
import Quorvel.Core
import "OutsideValues.js" as OutsideValues

// The selected game's routes: the recent games at the left; at the right the
// route controls, how the match goes, the path through the relay and the
// ranked routes. Everything follows the singletons; the page keeps nothing.
Item {
    id: page

    signal goDashboard()
    signal goGames()

    // Bindings over back-end methods read the counters first: nothing else
    // tells them that the method's answer changed.
    readonly property var recentGames: (Games.count, Games.quickRevision, page.list(Games.recent(30)))
    readonly property var currentGame: (Games.count, page.map(Games.find(Conn.gameName)))
    readonly property bool gameAuto: (Auto.revision, Conn.gameName !== "" && Auto.gameEnabled(Conn.gameName))
    readonly property var selected: (Routes.revision, Routes.count, page.map(Routes.byId(Choice.selectedId)))
    readonly property bool hasSelected: page.selected.id !== undefined && page.selected.id !== null
    readonly property bool here: Conn.connected && Conn.sessionGame === Conn.gameName
    readonly property bool elsewhere: Conn.connected && !page.here
    // While the route is on, the route in use: the choice may have moved since.
    readonly property var used: {
        void Routes.revision
        void Routes.count
        if (page.here) {
            const inUse = page.map(Routes.byId(Conn.serverId))
            if (inUse.id !== undefined && inUse.id !== null)
                return inUse
        }
        return page.selected
    }
    readonly property bool hasUsed: page.used.id !== undefined && page.used.id !== null
    readonly property bool pendingSwitch: page.here && !Choice.automatic && page.hasSelected && page.hasUsed
                                          && page.selected.id !== page.used.id
    readonly property int legRelay: page.here && Conn.pingMs >= 0 ? Conn.pingMs
                                    : page.hasUsed ? page.figure(page.used.pingMs) : -1
    // With the route on, only the leg to the server the game uses now: the
    // route list's figure may belong to an earlier server.
    readonly property int legGame: page.here ? GameNet.legMs
                                   : page.hasSelected ? page.figure(page.selected.legMs) : -1
    readonly property bool legRemembered: page.here && GameNet.mainRemembered && GameNet.game === Conn.gameName
    readonly property int legTotal: page.legRelay >= 0 && page.legGame >= 0 ? page.legRelay + page.legGame : -1

    // A running game is needed to turn a route on: without it nothing flows.
    readonly property bool waitsForGame: !page.here && Conn.gameName !== "" && !Conn.gameRunning
    readonly property bool canConnect: !Conn.busy
                                       && (page.here || (page.hasSelected && Conn.gameName !== "" && Conn.gameRunning))
    readonly property var status: page.statusOf()

    // The session's figures are pings to the relay; the measured leg beyond
    // it turns them into pings to the game.
    readonly property int gameOffset: page.legGame >= 0 ? page.legGame : 0
    readonly property var sessionSeries: {
        if (!page.here)
            return []
        const offset = page.gameOffset
        return page.list(Conn.sessionHistory).map(value => {
            const ms = page.figure(value)
            return ms >= 0 ? ms + offset : ms
        })
    }
    readonly property int avgMs: page.here && Conn.sessionAvgMs >= 0 ? Conn.sessionAvgMs + page.gameOffset : -1
    readonly property int worstMs: page.here && Conn.worstPingMs >= 0 ? Conn.worstPingMs + page.gameOffset : -1
    readonly property var stability: page.stabilityOf(page.here, Conn.jitterMs, Conn.lossPct)

    function highlight(alpha) {
        return Qt.rgba(0.23, 0.47, 1, alpha)
    }

    // A figure read from a route map; anything that is not a number counts as not measured.
    function figure(value) {
        return typeof value === "number" && isFinite(value) ? Math.round(value) : -1
    }

    // Outside values as text, with nothing shown for a missing one.
    function text(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    function map(value) {
        return value !== null && typeof value === "object" ? value : ({})
    }

    function list(value) {
        return OutsideValues.list(value)
    }

    function msText(ms) {
        return ms >= 0 ? String(ms) : "--"
    }

    function placeName(route) {
        return page.text(route.city) !== "" ? page.text(route.city) : page.text(route.country)
    }

    function statusOf() {
        const warn = Theme.warn
        const quiet = Theme.fg4
        if (page.pendingSwitch)
            return { text: qsTr("Em uso: %1. Você escolheu %2: desligue e conecte de novo para trocar.")
                               .arg(page.placeName(page.used)).arg(page.placeName(page.selected)),
                     color: warn }
        if (page.here)
            return { text: qsTr("A conexão está ativa e o desempenho é atualizado em tempo real."), color: quiet }
        if (Conn.gameName === "")
            return { text: qsTr("Escolha um jogo para o app medir cada rota até o servidor dele."), color: quiet }
        if (page.elsewhere && Conn.gameRunning)
            return { text: qsTr("Rota ligada em %1. Conectar aqui troca para este jogo.").arg(Conn.sessionGame),
                     color: quiet }
        if (page.elsewhere)
            return { text: qsTr("Rota ligada em %1. Abra este jogo para ligar a rota nele.").arg(Conn.sessionGame),
                     color: warn }
        if (Conn.gameRunning)
            return { text: qsTr("%1 está aberto: escolha a rota e conecte.").arg(Conn.gameName), color: quiet }
        return { text: qsTr("Abra %1 para ligar a rota: ela só funciona com o jogo aberto.").arg(Conn.gameName),
                 color: warn }
    }

    // Jitter and loss describe the recent samples; a loss of -1 is no loss.
    function stabilityOf(live, jitter, lossPct) {
        const loss = Math.max(0, lossPct)
        if (!live || !(jitter >= 0))
            return { text: "--", color: Theme.fg4 }
        if (loss >= 3 || jitter >= 25)
            return { text: qsTr("Instável"), color: Theme.danger }
        if (loss >= 1 || jitter >= 12)
            return { text: qsTr("Regular"), color: Theme.warn }
        if (jitter >= 6)
            return { text: qsTr("Boa"), color: Theme.cyan }
        return { text: qsTr("Ótima"), color: Theme.ok }
    }

    function connectSelected() {
        if (!page.hasSelected)
            return
        // A route without a city (or country) is named by the part it has,
        // not by a stray comma.
        const label = [page.text(page.selected.city), page.text(page.selected.country)]
            .filter(part => part !== "").join(", ")
        Conn.connectTo(page.selected.id, label, page.text(page.selected.host), page.figure(page.selected.udpPort))
    }

    // Selecting or forgetting reorders the recent list and rebuilds its rows,
    // the clicked one included: the call waits until the click is handled.
    function selectLater(name) {
        Qt.callLater(() => Conn.selectGame(name))
    }

    function forgetLater(name) {
        Qt.callLater(() => Games.forget(name))
    }

    // Showing the page measures every relay again, unless a route is on
    // (its session measures) or a scan already runs.
    onVisibleChanged: {
        if (page.visible && !Conn.connected && !Scanner.scanning)
            Scanner.rescan()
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

    // A game's cover cut to rounded corners.
    component CoverArt: Rectangle {
        id: art

        property alias source: coverImage.source

        color: Theme.surface2
        clip: true
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: coverImage.width
                height: coverImage.height
                radius: art.radius
            }
        }

        Image {
            id: coverImage
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
        }
    }

    component Metric: Rectangle {
        id: metric

        property string title: ""
        property string value: "--"
        property string unit: ""
        property string note: ""
        property color ink: Theme.fg
        readonly property bool blank: metric.value === "--"

        Layout.fillWidth: true
        implicitHeight: 64
        Layout.minimumHeight: 56
        clip: true
        radius: 10
        color: Theme.surface2
        border.width: 1
        border.color: Theme.line

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            Text {
                text: metric.title
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 10
                font.letterSpacing: 1.1
            }

            Row {
                spacing: 5

                Text {
                    id: metricValue
                    objectName: "value"
                    text: metric.value
                    color: metric.blank ? Theme.fg4 : metric.ink
                    font.family: metric.unit !== "" || metric.blank ? Theme.fontMono : Theme.fontDisplay
                    font.pixelSize: 22
                    font.bold: true
                }

                Text {
                    objectName: "unit"
                    anchors.baseline: metricValue.baseline
                    visible: metric.unit !== "" && !metric.blank
                    text: metric.unit
                    color: Theme.fg3
                    font.family: Theme.fontSans
                    font.pixelSize: 12
                }
            }

            Text {
                objectName: "note"
                width: parent.width
                visible: metric.note !== ""
                text: metric.note
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 10
                elide: Text.ElideRight
            }
        }
    }

    // The whole match: the area under the line, a scale in ms at the left
    // and a dot on the newest point; missing samples leave gaps.
    component SessionChart: Item {
        id: chart

        property var values: []
        property color ink: Theme.accent
        property string emptyText: ""

        readonly property var valid: page.list(chart.values).filter(value => typeof value === "number" && value >= 0)
        readonly property bool hasData: chart.valid.length >= 2
        readonly property int low: chart.hasData ? Math.max(0, Math.floor((Math.min(...chart.valid) - 4) / 5) * 5) : 0
        readonly property int high: chart.hasData
                                    ? Math.max(chart.low + 10, Math.ceil((Math.max(...chart.valid) + 4) / 5) * 5)
                                    : 100
        // Consecutive measured points, each as {index, value}: a missing
        // sample closes a run, and points keep their place in the series.
        readonly property var runs: {
            const found = []
            let run = []
            page.list(chart.values).forEach((value, index) => {
                if (typeof value === "number" && value >= 0) {
                    run.push({ index: index, value: value })
                } else if (run.length > 0) {
                    found.push(run)
                    run = []
                }
            })
            if (run.length > 0)
                found.push(run)
            return found
        }

        function scaleLabel(step) {
            return Math.round(chart.high - (chart.high - chart.low) * step / 3)
        }

        function paint(ctx) {
            ctx.reset()
            const w = plot.width - 46
            const h = plot.height - 20
            const n = page.list(chart.values).length
            const xAt = index => n <= 1 ? 36 + w : 36 + w * index / (n - 1)
            const yAt = value => 10 + h * (1 - (value - chart.low) / (chart.high - chart.low))

            ctx.font = "10px sans-serif"
            ctx.textBaseline = "middle"
            for (let step = 0; step < 4; ++step) {
                const y = 10 + h * step / 3
                ctx.strokeStyle = "rgba(255,255,255,0.06)"
                ctx.lineWidth = 1
                ctx.beginPath()
                ctx.moveTo(36, y)
                ctx.lineTo(36 + w, y)
                ctx.stroke()
                ctx.fillStyle = Theme.fg4
                ctx.fillText(String(chart.scaleLabel(step)), 4, y)
            }

            const rgb = [chart.ink.r, chart.ink.g, chart.ink.b].map(part => Math.round(part * 255)).join(",")
            const fill = ctx.createLinearGradient(0, 10, 0, 10 + h)
            fill.addColorStop(0, "rgba(" + rgb + ",0.30)")
            fill.addColorStop(1, "rgba(" + rgb + ",0)")

            for (const run of chart.runs) {
                if (run.length < 2)
                    continue
                ctx.beginPath()
                ctx.moveTo(xAt(run[0].index), 10 + h)
                for (const point of run)
                    ctx.lineTo(xAt(point.index), yAt(point.value))
                ctx.lineTo(xAt(run[run.length - 1].index), 10 + h)
                ctx.closePath()
                ctx.fillStyle = fill
                ctx.fill()

                ctx.beginPath()
                run.forEach((point, i) => {
                    if (i === 0)
                        ctx.moveTo(xAt(point.index), yAt(point.value))
                    else
                        ctx.lineTo(xAt(point.index), yAt(point.value))
                })
                ctx.strokeStyle = chart.ink
                ctx.lineWidth = 2
                ctx.lineJoin = "round"
                ctx.stroke()
            }

            if (chart.runs.length > 0) {
                const lastRun = chart.runs[chart.runs.length - 1]
                const last = lastRun[lastRun.length - 1]
                ctx.beginPath()
                ctx.arc(xAt(last.index), yAt(last.value), 3.5, 0, 2 * Math.PI)
                ctx.fillStyle = chart.ink
                ctx.fill()
            }
        }

        onValuesChanged: plot.requestPaint()
        onWidthChanged: plot.requestPaint()
        onHeightChanged: plot.requestPaint()

        Canvas {
            id: plot
            objectName: "plot"
            anchors.fill: parent
            visible: chart.hasData
            renderStrategy: Canvas.Cooperative
            onPaint: chart.paint(getContext("2d"))
        }

        Text {
            objectName: "emptyText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            visible: !chart.hasData
            text: chart.emptyText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 12
        }
    }

    Rectangle {
        id: recentColumn
        objectName: "recentColumn"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 260
        color: Theme.bgDeeper

        Rectangle {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 1
            color: Theme.line
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 14
            anchors.topMargin: 20
            spacing: 10

            Item {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                implicitHeight: recentCaption.implicitHeight

                Caption {
                    id: recentCaption
                    text: qsTr("ÚLTIMOS JOGOS")
                }

                // Centred over the rows' switches: right of them sit the
                // forget button (22) and the row's margins and spacing.
                Caption {
                    objectName: "autoCaption"
                    anchors.right: parent.right
                    anchors.rightMargin: 10 + 22 + 10 - 4 + (32 - width) / 2
                    text: qsTr("AUTO")
                    visible: page.recentGames.length > 0
                }
            }

            Text {
                objectName: "recentEmpty"
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                visible: page.recentGames.length === 0
                text: qsTr("Os jogos que você escolher aparecem aqui.")
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }

            ListView {
                id: recentList
                objectName: "recentList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                model: page.recentGames
                delegate: gameRowComponent
            }

            AppButton {
                objectName: "libraryButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                ghost: true
                text: qsTr("Abrir biblioteca")
                Accessible.role: Accessible.Button
                onClicked: page.goGames()
            }
        }
    }

    Component {
        id: gameRowComponent

        Rectangle {
            id: gameRow
            objectName: "gameRow"

            readonly property string name: page.text(modelData && modelData.name)
            readonly property bool current: gameRow.name === Conn.gameName
            readonly property bool live: Conn.connected && gameRow.name === Conn.sessionGame
            readonly property bool open: Detector.runningGame === gameRow.name
            readonly property bool auto: (Auto.revision, Auto.gameEnabled(gameRow.name))
            readonly property var status: gameRow.live ? { text: qsTr("Conectado"), color: Theme.accent }
                                        : gameRow.open ? { text: qsTr("Jogo aberto"), color: Theme.ok }
                                        : gameRow.auto && Auto.enabled ? { text: qsTr("Conecta ao abrir"), color: Theme.fg4 }
                                        : { text: qsTr("Conexão manual"), color: Theme.fg4 }

            width: ListView.view ? ListView.view.width : 0
            height: 58
            radius: 10
            color: gameRow.current ? page.highlight(0.07) : rowHover.hovered ? Theme.surface2 : "transparent"
            border.width: 1
            border.color: gameRow.current ? page.highlight(0.4) : "transparent"

            Accessible.role: Accessible.Button
            Accessible.name: gameRow.name
            Accessible.onPressAction: page.selectLater(gameRow.name)

            HoverHandler { id: rowHover }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: page.selectLater(gameRow.name)
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 10
                spacing: 10

                CoverArt {
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 42
                    radius: 6
                    source: page.text(modelData && modelData.cover)
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        objectName: "gameName"
                        Layout.fillWidth: true
                        text: gameRow.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: gameRow.current ? "#ffffff" : Theme.fg2
                        font.family: Theme.fontSans
                        font.pixelSize: 12
                        font.weight: gameRow.current ? Font.DemiBold : Font.Normal
                    }

                    Text {
                        objectName: "gameStatus"
                        Layout.fillWidth: true
                        text: gameRow.status.text
                        color: gameRow.status.color
                        elide: Text.ElideRight
                        font.family: Theme.fontSans
                        font.pixelSize: 10
                    }
                }

                AppSwitch {
                    objectName: "gameAutoSwitch"
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 18
                    checked: gameRow.auto
                    enabled: Auto.enabled
                    Accessible.name: qsTr("Conectar ao abrir o jogo") + " " + gameRow.name
                    onToggled: value => Auto.setGameEnabled(gameRow.name, value)
                }

                // The slot keeps its place when the button hides, so the
                // switches stay in one column under the caption.
                Item {
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22

                    Rectangle {
                        id: forgetButton
                        objectName: "forgetButton"
                        anchors.fill: parent
                        visible: !gameRow.live
                        radius: 6
                        opacity: rowHover.hovered || forgetHover.hovered ? 1 : 0.35
                        color: forgetHover.hovered ? Qt.rgba(1, 0.3, 0.3, 0.16) : "transparent"

                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Tirar da lista")
                        Accessible.onPressAction: page.forgetLater(gameRow.name)

                        ToolTip.visible: forgetHover.hovered
                        ToolTip.delay: 400
                        ToolTip.text: qsTr("Tirar da lista")

                        HoverHandler { id: forgetHover }

                        Repeater {
                            model: [45, -45]

                            Rectangle {
                                anchors.centerIn: parent
                                width: 10
                                height: 1.6
                                radius: 1
                                rotation: modelData
                                color: forgetHover.hovered ? Theme.danger : Theme.fg3
                            }
                        }

                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: page.forgetLater(gameRow.name)
                        }
                    }
                }
            }
        }
    }

    ColumnLayout {
        id: mainColumn
        anchors.left: recentColumn.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 12

        RowLayout {
            id: header
            objectName: "header"
            Layout.fillWidth: true
            spacing: 12

            CoverArt {
                objectName: "headerCover"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 52
                radius: 7
                visible: Conn.gameName !== ""
                source: page.text(page.currentGame && page.currentGame.cover)
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1

                Caption {
                    objectName: "headerCaption"
                    visible: Conn.gameName !== ""
                    text: qsTr("ROTAS DO JOGO")
                }

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: Conn.gameName !== "" ? Conn.gameName : qsTr("Rotas")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.fg
                    font.family: Theme.fontDisplay
                    font.pixelSize: 26
                }

                Text {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    text: page.status.text
                    textFormat: Text.PlainText
                    color: page.status.color
                    elide: Text.ElideRight
                    font.family: Theme.fontSans
                    font.pixelSize: 11
                }
            }

            Rectangle {
                id: autoBox
                objectName: "autoBox"
                readonly property bool lit: page.gameAuto && Auto.enabled

                visible: Conn.gameName !== ""
                Layout.preferredHeight: 38
                Layout.preferredWidth: autoBoxContent.implicitWidth + 24
                radius: 9
                color: autoBox.lit ? page.highlight(0.07) : Theme.surface2
                border.width: 1
                border.color: autoBox.lit ? page.highlight(0.4) : Theme.line2

                Row {
                    id: autoBoxContent
                    anchors.centerIn: parent
                    spacing: 10

                    Column {
                        anchors.verticalCenter: parent.verticalCenter

                        Text {
                            text: qsTr("Conectar ao abrir o jogo")
                            color: Theme.fg2
                            font.family: Theme.fontSans
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }

                        Text {
                            objectName: "autoState"
                            text: !Auto.enabled ? qsTr("desligado no geral (topo)")
                                  : !page.gameAuto ? qsTr("desligado neste jogo")
                                  : Auto.directNote !== "" ? Auto.directNote
                                  : qsTr("ligado neste jogo")
                            textFormat: Text.PlainText
                            color: Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 10
                        }
                    }

                    AppSwitch {
                        objectName: "autoSwitch"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: page.gameAuto
                        enabled: Auto.enabled
                        Accessible.name: qsTr("Conectar ao abrir o jogo")
                        onToggled: value => Auto.setGameEnabled(Conn.gameName, value)
                    }
                }
            }

            Segmented {
                objectName: "modeChoice"
                options: [
                    { value: true, label: qsTr("Melhor rota") },
                    { value: false, label: qsTr("Escolher rota") }
                ]
                value: Choice.automatic
                onPicked: value => Choice.automatic = value
            }

            // The wrapper hears the pointer over a disabled button, which
            // gets no hover of its own, so the missing game can be named.
            Item {
                objectName: "connectArea"
                readonly property bool tipShown: connectHover.hovered && page.waitsForGame

                Layout.preferredWidth: 130
                Layout.preferredHeight: 38

                ToolTip.visible: tipShown
                ToolTip.text: qsTr("Abra o jogo para ligar a rota")

                HoverHandler { id: connectHover }

                AppButton {
                    objectName: "connectButton"
                    anchors.fill: parent
                    text: page.here ? qsTr("Desligar") : qsTr("Conectar")
                    danger: page.here
                    enabled: page.canConnect
                    Accessible.role: Accessible.Button
                    onClicked: {
                        if (page.here)
                            Conn.disconnect()
                        else
                            page.connectSelected()
                    }
                }
            }
        }

        Panel {
            id: performancePanel
            objectName: "performancePanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 230

            RowLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 14

                ColumnLayout {
                    Layout.preferredWidth: 230
                    Layout.maximumWidth: 230
                    Layout.fillHeight: true
                    spacing: 8

                    Text {
                        text: qsTr("DESEMPENHO DA PARTIDA")
                        color: Theme.accent
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                        font.letterSpacing: 1.2
                        font.weight: Font.DemiBold
                    }

                    Metric {
                        objectName: "avgMetric"
                        Layout.fillHeight: true
                        title: qsTr("PING MÉDIO")
                        value: page.msText(page.avgMs)
                        unit: "ms"
                        ink: Theme.accent
                        note: page.avgMs < 0 ? ""
                              : page.legGame < 0 ? qsTr("até o relay, média da partida")
                              : page.legRemembered ? qsTr("você → relay → servidor da última chamada")
                              : qsTr("você → relay → jogo, média da partida")
                    }

                    Metric {
                        objectName: "stabilityMetric"
                        Layout.fillHeight: true
                        title: qsTr("ESTABILIDADE")
                        value: page.stability.text
                        ink: page.stability.color
                        note: page.here && Conn.jitterMs >= 0
                              ? qsTr("variação %1 ms · perda %2%").arg(Conn.jitterMs).arg(Math.max(0, Conn.lossPct))
                              : ""
                    }

                    Metric {
                        objectName: "worstMetric"
                        Layout.fillHeight: true
                        title: qsTr("PING NOS PIORES MOMENTOS")
                        value: page.msText(page.worstMs)
                        unit: "ms"
                        note: page.worstMs >= 0 ? qsTr("95% da partida ficou abaixo disso") : ""
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    radius: 10
                    color: Theme.bgSub
                    border.width: 1
                    border.color: Theme.line

                    PingCompare {
                        id: pingCompare
                        objectName: "pingCompare"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        framed: false
                        estimateMs: page.legTotal
                    }

                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: pingCompare.bottom
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.topMargin: 8
                        height: 1
                        color: Theme.line
                    }

                    SessionChart {
                        objectName: "sessionChart"
                        anchors.fill: parent
                        anchors.margins: 12
                        anchors.topMargin: pingCompare.height + 30
                        values: page.sessionSeries
                        emptyText: page.here ? qsTr("Medindo a partida...")
                                   : page.elsewhere ? qsTr("A rota está ligada em %1: o gráfico da partida aparece lá.").arg(Conn.sessionGame)
                                   : qsTr("Conecte um jogo para acompanhar o ping da partida.")
                    }
                }
            }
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
                            code: page.hasUsed ? page.text(page.used.flag) : ""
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
                            color: isSelected ? page.highlight(0.07)
                                 : rowHover.hovered ? Theme.surface2 : "transparent"
                            border.width: 1
                            border.color: isSelected ? page.highlight(0.45) : Theme.line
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
                                    code: page.text(row.route.flag)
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
                                          : [page.text(row.route.country), page.text(row.route.regionLabel)]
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
                    const servers = page.entriesOf(Target.recentServers)
                        .filter(server => typeof server.address === "string" && server.address !== "")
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
                             : page.text(page.selected.host)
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
    readonly property var ranked: { Routes.revision; Routes.count; return page.entriesOf(Routes.ranked()) }
    // Places that will get a relay and have none yet.
    readonly property var planned: { Routes.count; return page.entriesOf(Routes.upcoming()) }
    // Now, in ms since the epoch; the relative times read it.
    property real now: Date.now()

    // The maps of an outside list; anything else in it is no entry.
    function entriesOf(value) {
        return page.list(value).filter(item => item !== null && typeof item === "object")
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
            border.color: link.measured ? page.highlight(0.5) : Theme.line2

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
