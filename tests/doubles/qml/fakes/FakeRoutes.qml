pragma Singleton
import QtQml

// The relay list. A test fills `rows` with RouteInfo maps and `places` with
// the upcoming places; the lookups answer from them.
FakeBase {
    property var rows
    property var places
    property bool loaded
    property int revision
    property int bestId
    readonly property int count: rows.length
    fakeOnly: ["rows", "places"]

    signal timingsChanged()
    signal bestChanged()

    function reset() {
        clearCalls()
        rows = []
        places = []
        loaded = false
        revision = 0
        bestId = -1
    }

    function byId(id) {
        const row = rows.find(route => route !== null && typeof route === "object" && route.id === id)
        return row === undefined ? ({}) : row
    }

    function ranked() { return rows }
    function upcoming() { return places }

    Component.onCompleted: reset()
}
