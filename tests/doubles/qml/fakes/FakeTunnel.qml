pragma Singleton
import QtQml

FakeBase {
    property string state
    property bool active
    property bool busy
    property string lastError
    property int pathCount
    property var stats
    property string gameServer
    property string tcpNote
    property bool tcpNoteIsWarning
    property bool helperAvailable
    property bool driverAvailable

    function reset() {
        clearCalls()
        state = "parado"
        active = false
        busy = false
        lastError = ""
        pathCount = 0
        stats = ({})
        gameServer = ""
        tcpNote = ""
        tcpNoteIsWarning = false
        helperAvailable = true
        driverAvailable = true
    }

    function recheck() { record("recheck", arguments) }

    Component.onCompleted: reset()
}
