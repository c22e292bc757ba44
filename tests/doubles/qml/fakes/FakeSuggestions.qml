pragma Singleton
import QtQml

// The game suggestions: suggest records its request and numbers it from 1;
// answer(i, ok, error) answers the i-th request under its number.
FakeBase {
    signal answered(int request, bool ok, string error)
    fakeOnly: ["answer"]

    function suggest(name, search, note) {
        record("suggest", arguments)
        return callsTo("suggest").length
    }

    function answer(index, ok, error) {
        answered(index + 1, ok, error === undefined ? "" : error)
    }
}
