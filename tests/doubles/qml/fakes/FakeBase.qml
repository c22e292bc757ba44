import QtQml

// What every fake back-end singleton shares: the calls it received, in order.
// A fake lists its own members in reset(), which runs once when the engine
// creates it and again from Fakes.resetAll() before each test.
QtObject {
    // Each received call as {name, args}, oldest first.
    property var calls: []

    function record(name, args) {
        calls = calls.concat([{ name: name, args: Array.prototype.slice.call(args) }])
    }

    // The argument lists of every call of one name, oldest first.
    function callsTo(name) {
        return calls.filter(call => call.name === name).map(call => call.args)
    }

    function clearCalls() {
        calls = []
    }

    function reset() {
        clearCalls()
    }
}
