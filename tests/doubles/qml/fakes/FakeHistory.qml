pragma Singleton
import QtQml

// The session history's summary and reload. The history page's tests give it
// the rows its list shows.
FakeBase {
    property int count
    property var summary

    function reset() {
        clearCalls()
        count = 0
        summary = ({})
    }

    function reload() { record("reload", arguments) }

    Component.onCompleted: reset()
}
