pragma Singleton
import QtQml

// The route choice: a test sets the relay it designates.
FakeBase {
    property bool automatic
    property int selectedId
    property int selectedRow

    signal changed()

    function reset() {
        clearCalls()
        automatic = true
        selectedId = -1
        selectedRow = -1
    }

    function choose(routeId) { record("choose", arguments) }

    Component.onCompleted: reset()
}
