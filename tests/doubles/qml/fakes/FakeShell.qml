pragma Singleton
import QtQml

FakeBase {
    signal showRequested()

    function reset() { clearCalls() }
    function quit() { record("quit", arguments) }
    function openUrl(url) { record("openUrl", arguments) }
}
