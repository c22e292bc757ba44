pragma Singleton
import QtQml

FakeBase {
    property string runningGame
    property string runningProcess

    function reset() {
        clearCalls()
        runningGame = ""
        runningProcess = ""
    }

    Component.onCompleted: reset()
}
