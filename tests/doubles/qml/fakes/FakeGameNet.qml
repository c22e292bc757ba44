pragma Singleton
import QtQml

// The running game's link. Setting `connections` raises connectionsChanged as
// the real tick does; tick() raises pingChanged after the figures are set.
FakeBase {
    property string game
    property bool gameRunning
    property var connections
    property string mainServer
    property bool mainRemembered
    property bool viaRoute
    property int directMs
    property int gameMs
    property int legMs
    property string gameSource
    property var gameHistory
    property var directHistory

    signal pingChanged()
    fakeOnly: ["tick"]

    function tick() { pingChanged() }

    function reset() {
        clearCalls()
        game = ""
        gameRunning = false
        connections = []
        mainServer = ""
        mainRemembered = false
        viaRoute = false
        directMs = -1
        gameMs = -1
        legMs = -1
        gameSource = ""
        gameHistory = []
        directHistory = []
    }

    Component.onCompleted: reset()
}
