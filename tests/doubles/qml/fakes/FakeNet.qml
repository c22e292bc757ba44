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
    property var targetNames
    property bool measured
    property var measuredAt

    signal latencyChanged()

    function reset() {
        clearCalls()
        interfaces = []
        dnsServers = []
        pingCloudflare = -1
        pingGoogle = -1
        pingQuad9 = -1
        measuring = false
        targetNames = ["Cloudflare", "Google", "Quad9"]
        measured = false
        measuredAt = new Date(NaN)
    }

    function refresh() { record("refresh", arguments) }

    Component.onCompleted: reset()
}
