pragma Singleton
import QtQml

FakeBase {
    property string search
    property bool appsOnly
    property bool profilesOnly
    property bool hasMore

    function reset() {
        clearCalls()
        search = ""
        appsOnly = false
        profilesOnly = false
        hasMore = false
    }

    function loadMore() { record("loadMore", arguments) }
    function popular(count) { return [] }

    Component.onCompleted: reset()
}
