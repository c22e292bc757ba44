pragma Singleton
import QtQml

// The game server the relays measure toward.
FakeBase {
    property bool hasGame
    property string source
    property string address
    property string summary
    property bool probing
    property string hint
    property string liveServer
    property var recentServers

    function refresh() { record("refresh", arguments) }

    function reset() {
        clearCalls()
        hasGame = false
        source = ""
        address = ""
        summary = ""
        probing = false
        hint = ""
        liveServer = ""
        recentServers = []
    }

    Component.onCompleted: reset()
}
