pragma Singleton
import QtQml

// The crash dumps. A test sets the count, the last crash and the status.
FakeBase {
    property int count
    property string lastCrash
    property string status
    property bool uploading

    signal changed()

    function reset() {
        clearCalls()
        count = 0
        lastCrash = ""
        status = ""
        uploading = false
    }

    function refresh() { record("refresh", arguments) }
    function openFolder() { record("openFolder", arguments) }
    function clear() { record("clear", arguments) }
    function upload() { record("upload", arguments) }

    Component.onCompleted: reset()
}
