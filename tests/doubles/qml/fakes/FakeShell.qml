pragma Singleton
import QtQml

FakeBase {
    // What openUrl answers: false stands for a desktop with no browser.
    property bool opensUrls: true
    property bool trayAvailable: true
    // How the tray's texts come back, as function(kind, text) with kind
    // "menu" or "tooltip"; null hands them back as given.
    property var trayShape: null
    fakeOnly: ["opensUrls", "trayShape"]

    signal showRequested()

    function reset() {
        clearCalls()
        opensUrls = true
        trayAvailable = true
        trayShape = null
    }
    function checkTray() { record("checkTray", arguments) }
    function quit() { record("quit", arguments) }
    function trayMenuLine(text) {
        return trayShape ? trayShape("menu", text) : text
    }
    function trayTooltip(text) {
        return trayShape ? trayShape("tooltip", text) : text
    }
    function openUrl(url) {
        record("openUrl", arguments)
        return opensUrls
    }
}
