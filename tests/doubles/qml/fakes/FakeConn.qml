pragma Singleton
import QtQml

// The route session. The controller's shared change signals are raised by
// hand where a component listens to them by name (gameChanged on a selection).
FakeBase {
    property bool connected
    property bool busy
    property string gameName
    property bool gameRunning
    property string sessionGame
    // Bound as the controller decides it; a test may set it to see that a
    // page asks it rather than deciding for itself.
    property bool routeOnSelectedGame
    property string routeLabel
    property int serverId
    property string serverHost
    property int serverUdpPort
    property int pingMs
    property int avgPingMs
    property int jitterMs
    property int lossPct
    property int elapsedSec
    property var history
    property string error
    property int sessionAvgMs
    property int worstPingMs
    property var sessionHistory
    property var pathLabels
    property string routeFailure
    property bool tunnelStarting
    // Bound as the controller decides it (on, its tunnel up: neither starting
    // nor on without a tunnel, which has its reason); a test may set it.
    property bool carrying

    signal gameChanged()
    signal statsChanged()
    signal serverChanged()
    signal elapsedChanged()
    signal pathsChanged()
    signal sessionStarted()
    signal sessionEnded()

    onGameNameChanged: gameChanged()

    function reset() {
        clearCalls()
        connected = false
        busy = false
        gameName = ""
        gameRunning = false
        sessionGame = ""
        routeOnSelectedGame = Qt.binding(() => connected && sessionGame === gameName)
        routeLabel = ""
        serverId = -1
        serverHost = ""
        serverUdpPort = 0
        pingMs = -1
        avgPingMs = -1
        jitterMs = -1
        lossPct = -1
        elapsedSec = 0
        history = []
        error = ""
        sessionAvgMs = -1
        worstPingMs = -1
        sessionHistory = []
        pathLabels = []
        routeFailure = ""
        tunnelStarting = false
        carrying = Qt.binding(() => connected && !tunnelStarting && routeFailure === "")
    }

    function selectGame(name) { record("selectGame", arguments) }
    function connectTo(serverId, label, host, port) { record("connectTo", arguments) }
    function disconnect() { record("disconnect", arguments) }

    Component.onCompleted: reset()
}
