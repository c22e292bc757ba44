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
    property string helperSought
    property string helperPath
    property string helperRefusal
    property string adminPrompt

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
        helperSought = "/usr/libexec/quorvel/sluicer"
        helperPath = "/usr/libexec/quorvel/sluicer"
        helperRefusal = ""
        adminPrompt = "available"
    }

    function recheck() { record("recheck", arguments) }

    Component.onCompleted: reset()
}
