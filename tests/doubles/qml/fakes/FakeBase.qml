import QtQml

// What every fake back-end singleton shares: the calls it received, in order.
// A fake lists its own members in reset(), which runs once when the engine
// creates it and again from Fakes.resetAll() before each test.
//
// Every name declared here is the bench's, not the real class's, wherever a
// fake declares it; so is every name a fake lists in fakeOnly: the members
// only tests use, which the comparison with the real class leaves out.
QtObject {
    // Each received call as {name, args}, oldest first.
    property var calls: []
    property var fakeOnly: []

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
