pragma Singleton
import QtQml

// The system boost. A test sets the figures and switches directly; the calls
// are recorded.
FakeBase {
    property bool boostEnabled
    property bool boostActive
    property string boostGame

    function reset() {
        clearCalls()
        boostEnabled = false
        boostActive = false
        boostGame = ""
    }

    Component.onCompleted: reset()
}
