pragma Singleton
import QtQml

// The REST client's script calls: each records its request; answer(i, reply)
// hands reply to the i-th call's callback, as the client does when it is a
// function.
FakeBase {
    fakeOnly: ["answer"]

    function qmlGet(path, cb) { record("qmlGet", arguments) }
    function qmlPost(path, body, cb) { record("qmlPost", arguments) }

    // i counts the calls of both kinds, oldest first.
    function answer(index, reply) {
        const callback = calls[index].args[calls[index].args.length - 1]
        if (typeof callback === "function")
            callback(reply)
    }
}
