pragma Singleton
import QtQml

// The relay scan.
FakeBase {
    property bool scanning

    function reset() {
        clearCalls()
        scanning = false
    }

    function rescan() { record("rescan", arguments) }

    Component.onCompleted: reset()
}
