pragma Singleton
import QtQml

// Local network information. A test sets the lists and figures directly.
FakeBase {
    property var interfaces
    property var dnsServers
    property int pingCloudflare
    property int pingGoogle
    property int pingQuad9
    property bool measuring

    signal latencyChanged()

    function reset() {
        clearCalls()
        interfaces = []
        dnsServers = []
        pingCloudflare = -1
        pingGoogle = -1
        pingQuad9 = -1
        measuring = false
    }

    function refresh() { record("refresh", arguments) }

    Component.onCompleted: reset()
}
