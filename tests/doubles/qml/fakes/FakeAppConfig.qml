pragma Singleton
import QtQml

// Plain writable settings: a test reads back what a component wrote.
FakeBase {
    property bool autoUpdateCheck
    property string closeAction
    property bool multipath
    property bool reconnectGame
    property bool startWithWindows
    property bool startHidden
    property int startPage
    property string websiteUrl
    property string updateManifestUrl

    function reset() {
        clearCalls()
        autoUpdateCheck = true
        closeAction = "ask"
        multipath = true
        reconnectGame = true
        startWithWindows = false
        startHidden = false
        startPage = 0
        websiteUrl = "https://quorvel.test"
        updateManifestUrl = "https://api.quorvel.test/api/desktop/latest"
    }

    Component.onCompleted: reset()
}
