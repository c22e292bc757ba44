pragma Singleton
import QtQml

// qmlPost records its request; answer(i, reply) calls the i-th request's callback.
FakeBase {
    function reset() { clearCalls() }

    function qmlPost(path, body, callback) { record("qmlPost", arguments) }

    function answer(index, reply) {
        const posts = callsTo("qmlPost")
        posts[index][2](reply)
    }
}
