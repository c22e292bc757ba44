pragma Singleton
import QtQml

FakeBase {
    property string choice
    property string current

    signal changed()

    function reset() {
        clearCalls()
        choice = "auto"
        current = "pt"
    }

    Component.onCompleted: reset()
}
