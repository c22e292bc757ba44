pragma Singleton
import QtQml

// The catalogue: `entries` holds GameInfo maps in catalogue order.
FakeBase {
    property var entries
    property int quickRevision
    readonly property int count: entries.length
    fakeOnly: ["entries"]

    signal quickAccessChanged()

    function reset() {
        clearCalls()
        entries = []
        quickRevision = 0
    }

    function find(name) {
        const entry = entries.find(game => game.name === name)
        return entry === undefined ? ({}) : entry
    }

    function popular(count) { return entries.filter(game => !game.isApp).slice(0, count) }
    function quickAccess(count) { return entries.slice(0, count) }
    function recent(count) { return entries.filter(game => game.used).slice(0, count) }
    function forget(name) { record("forget", arguments) }

    Component.onCompleted: reset()
}
