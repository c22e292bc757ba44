pragma Singleton
import QtQml

FakeBase {
    // What openUrl answers: false stands for a desktop with no browser.
    property bool opensUrls: true
    fakeOnly: ["opensUrls"]

    signal showRequested()

    function reset() {
        clearCalls()
        opensUrls = true
    }
    function quit() { record("quit", arguments) }
    function openUrl(url) {
        record("openUrl", arguments)
        return opensUrls
    }
}
