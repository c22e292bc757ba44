pragma Singleton
import QtQml

FakeBase {
    property bool busy
    property string error
    property bool hasScreenshot
    property var myReports
    property bool loadingMine

    signal changed()
    signal sent(int id)

    function reset() {
        clearCalls()
        busy = false
        error = ""
        hasScreenshot = false
        myReports = []
        loadingMine = false
    }

    function setScreenshot(image) { record("setScreenshot", arguments); hasScreenshot = true }
    function clearScreenshot() { record("clearScreenshot", arguments); hasScreenshot = false }
    function clearError() { record("clearError", arguments); error = "" }
    function loadMine() { record("loadMine", arguments) }
    function send(category, description, gameName, includeProcesses, includeScreenshot) { record("send", arguments) }

    Component.onCompleted: reset()
}
