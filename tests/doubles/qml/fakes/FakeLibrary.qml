pragma Singleton
import QtQml
import QtQml.Models

// The games page's grid reads this fake as its model, so it is a list model
// itself; setRows() fills it with catalogue entries (the roles of the real
// view) and popularGames is what popular() hands out.
ListModel {
    id: library

    property string search
    property bool appsOnly
    property bool profilesOnly
    property bool hasMore
    property var popularGames: []

    property FakeBase recorder: FakeBase {}
    readonly property var calls: recorder.calls
    property var fakeOnly: ["popularGames", "recorder", "setRows", "row"]

    function record(name, args) { recorder.record(name, args) }
    function callsTo(name) { return recorder.callsTo(name) }
    function clearCalls() { recorder.clearCalls() }

    function reset() {
        clearCalls()
        clear()
        search = ""
        appsOnly = false
        profilesOnly = false
        hasMore = false
        popularGames = []
    }

    // Each entry may leave out roles; they take the real view's defaults.
    function setRows(entries) {
        clear()
        for (const entry of entries)
            append(row(entry))
    }

    function row(entry) {
        return {
            gameId: entry.gameId ?? 0,
            name: entry.name ?? "",
            cover: entry.cover ?? "",
            slug: entry.slug ?? "",
            hasProfile: entry.hasProfile ?? false,
            hero: entry.hero ?? "",
            featured: entry.featured ?? false,
            isApp: entry.isApp ?? false,
        }
    }

    function loadMore() { record("loadMore", arguments) }

    function popular(count) {
        record("popular", arguments)
        return popularGames.slice(0, count)
    }

    Component.onCompleted: reset()
}
