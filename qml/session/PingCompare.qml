import QtQuick
import QtQuick.Layouts
import Quorvel.Core

// The game's ping without the route beside its ping with the route and the
// difference, with a short note on what the figures mean. Before the route
// is on for the game on screen, the with-route figure is the estimate the
// page hands in. Every placed comparison decides by itself, from Conn and
// GameNet, and keeps the direct ping from before the route went on as a
// baseline of its own.
Item {
    id: root

    property int estimateMs: -1
    property bool framed: true

    // Only the comparison itself writes these.
    property alias baselineMs: rule.baselineMs
    property alias baselineIp: rule.baselineIp

    readonly property bool here: rule.here
    readonly property bool elsewhere: rule.elsewhere
    readonly property bool mine: rule.mine
    readonly property string serverIp: rule.serverIp
    readonly property int directMs: rule.directMs
    readonly property bool liveRoute: rule.liveRoute
    readonly property bool measuredInGame: rule.measuredInGame
    readonly property bool roughRoute: rule.roughRoute
    readonly property bool rememberedRoute: rule.rememberedRoute
    readonly property int routeMs: rule.routeMs
    readonly property bool hasGain: rule.hasGain
    readonly property int gain: rule.gain
    readonly property int tolerance: rule.tolerance
    readonly property bool even: rule.even
    readonly property string note: rule.note
    readonly property string difference: rule.difference

    PingComparer {
        id: rule
        estimateMs: root.estimateMs
        connected: Conn.connected
        routeOnSelectedGame: Conn.routeOnSelectedGame
        gameName: Conn.gameName
        sessionGame: Conn.sessionGame
        gameRunning: Conn.gameRunning
        pingMs: Conn.pingMs
        linkGame: GameNet.game
        linkMainServer: GameNet.mainServer
        linkDirectMs: GameNet.directMs
        linkViaRoute: GameNet.viaRoute
        linkGameMs: GameNet.gameMs
        linkSource: GameNet.gameSource
        linkRemembered: GameNet.mainRemembered
    }

    Connections {
        target: GameNet
        function onPingChanged() { rule.linkMeasured(GameNet.directMs) }
    }

    Connections {
        target: Conn
        function onGameChanged() { rule.forgetBaseline() }
    }

    implicitWidth: 340
    implicitHeight: content.implicitHeight + (framed ? 20 : 0)

    component Figure: Column {
        id: figure

        property string title
        property int value: -1
        property color ink: Theme.fg

        spacing: 0

        Text {
            objectName: "title"
            text: figure.title
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 9
            font.weight: Font.DemiBold
            font.letterSpacing: 1.2
        }

        Row {
            spacing: 3

            Text {
                id: number
                objectName: "value"
                text: figure.value >= 0 ? String(figure.value) : "--"
                textFormat: Text.PlainText
                color: figure.value >= 0 ? figure.ink : Theme.fg4
                font.family: Theme.fontMono
                font.pixelSize: 22
                font.weight: Font.DemiBold
            }

            Text {
                anchors.baseline: number.baseline
                text: "ms"
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.framed
        radius: 10
        color: Theme.bgSub
        border.width: 1
        border.color: Theme.line
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.framed ? 14 : 0
        anchors.rightMargin: root.framed ? 14 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 18

            Figure {
                objectName: "direct"
                title: qsTr("SEM ROTA")
                value: root.directMs
                ink: Theme.fg2
            }

            Text {
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 4
                text: "→"
                color: Theme.fg4
                font.pixelSize: 16
            }

            Figure {
                objectName: "route"
                title: rule.routeEstimated ? qsTr("COM ROTA (ESTIMADO)") : qsTr("COM ROTA")
                value: root.routeMs
                ink: Theme.accent
            }

            Item { Layout.fillWidth: true }

            Figure {
                objectName: "difference"
                // The number carries no sign: the title tells the side.
                title: root.difference === "even" ? qsTr("DIFERENÇA")
                       : root.difference === "loss" ? qsTr("PERDA")
                       : qsTr("GANHO")
                value: rule.differenceMs
                ink: root.difference === "gain" ? Theme.ok : root.difference === "loss" ? Theme.danger : Theme.fg2
            }
        }

        Text {
            objectName: "note"
            Layout.fillWidth: true
            visible: root.note !== ""
            text: root.note
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
