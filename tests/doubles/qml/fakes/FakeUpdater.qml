pragma Singleton
import QtQml

FakeBase {
    property string state
    readonly property bool available: state === "available" || state === "downloading" || state === "ready"
    readonly property string currentVersion: "0.4.13"
    property string latestVersion
    property string notes
    property bool mandatory
    property real progress
    property string error
    property string lastChecked

    signal infoChanged()

    function reset() {
        clearCalls()
        state = "idle"
        latestVersion = ""
        notes = ""
        mandatory = false
        progress = 0
        error = ""
        lastChecked = ""
    }

    function check() { record("check", arguments) }
    function downloadAndInstall() { record("downloadAndInstall", arguments) }
    function cancel() { record("cancel", arguments) }

    Component.onCompleted: reset()
}
