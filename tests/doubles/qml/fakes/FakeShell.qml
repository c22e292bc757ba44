pragma Singleton
import QtQml

FakeBase {
    signal showRequested()

    function quit() { record("quit", arguments) }
    function openUrl(url) { record("openUrl", arguments) }
}
