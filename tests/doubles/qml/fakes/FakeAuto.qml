pragma Singleton
import QtQml

FakeBase {
    property bool enabled
    property string directNote
    property int revision
    // Lower-cased names of the games switched off, as the real list keeps them.
    property var offGames
    fakeOnly: ["offGames"]

    signal gamesChanged()

    function reset() {
        clearCalls()
        enabled = true
        directNote = ""
        revision = 0
        offGames = []
    }

    function gameEnabled(name) {
        return offGames.indexOf(String(name).trim().toLowerCase()) < 0
    }

    function setGameEnabled(name, enabled) { record("setGameEnabled", arguments) }

    Component.onCompleted: reset()
}
