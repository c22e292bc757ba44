pragma Singleton
import QtQml

FakeBase {
    // What openUrl answers: false stands for a desktop with no browser.
    property bool opensUrls: true
    property bool trayAvailable: true
    fakeOnly: ["opensUrls"]

    signal showRequested()

    function reset() {
        clearCalls()
        opensUrls = true
        trayAvailable = true
    }
    function checkTray() { record("checkTray", arguments) }
    function quit() { record("quit", arguments) }
    function openUrl(url) {
        record("openUrl", arguments)
        return opensUrls
    }
}
