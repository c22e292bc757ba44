pragma Singleton
import QtQml
import QtQml.Models

// The recorded sessions. Like the real one it is itself the list model, with
// the same role names, so a page hands it to a view as it is. A test gives it
// rows with setRows(); roles are dynamic, so a row may carry any type (or
// none) for a role, as a broken reply would if the model let it through.
ListModel {
    id: fake

    // Summaries are the account page's; a test sets the map it wants.
    property var summary
    readonly property FakeBase recorder: FakeBase {}
    readonly property var calls: recorder.calls
    property var fakeOnly: ["recorder", "setRows", "emptyRow"]

    dynamicRoles: true

    function record(name, args) { recorder.record(name, args) }
    function callsTo(name) { return recorder.callsTo(name) }
    function clearCalls() { recorder.clearCalls() }

    // Every row at once, each a map of roles (sessionId, region, country,
    // startedAt, endedAt, avgPing, jitter, loss, game, failed); a row keeps the
    // defaults of a recorded session for the roles it leaves out, unless
    // bare is set.
    function setRows(rows, bare) {
        clear()
        for (const row of rows)
            append(bare ? row : Object.assign(emptyRow(), row))
    }

    function emptyRow() {
        return { sessionId: 0, region: "", country: "", startedAt: "", endedAt: "",
                 avgPing: -1, jitter: -1, loss: -1, game: "", failed: false }
    }

    function reset() {
        clearCalls()
        clear()
        summary = ({})
    }

    function reload() { record("reload", arguments) }

    Component.onCompleted: reset()
}
