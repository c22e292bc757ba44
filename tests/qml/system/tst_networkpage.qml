import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "NetworkPage"
    when: windowShown
    visible: true
    width: 1094
    height: 678

    Component {
        id: pageComponent
        NetworkPage { width: testCase.width; height: testCase.height }
    }

    function init() {
        Fakes.resetAll()
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page !== null)
        waitForRendering(page)
        return page
    }

    function part(root, name) {
        const item = Items.byName(root, name)
        verify(item !== null, "no item " + name)
        return item
    }

    function target(page, label) {
        const row = part(page, "target" + label)
        const track = part(row, "track")
        return { value: part(row, "value").text, share: part(track, "fill").width / track.width,
                 fill: part(track, "fill"), track: track }
    }

    function itemsNamed(root, name) {
        let found = root.objectName === name ? [root] : []
        for (let i = 0; i < root.children.length; ++i)
            found = found.concat(itemsNamed(root.children[i], name))
        return found
    }

    // The slowest target fills its track, never on a scale under 50 ms;
    // an unmeasured one reads a dash, draws nothing and does not set the scale.
    function test_latencyRows_data() {
        return [
            { tag: "all under 50", pings: [12, 20, 30], texts: ["12 ms", "20 ms", "30 ms"], shares: [0.24, 0.40, 0.60] },
            { tag: "one slow", pings: [12, 20, 120], texts: ["12 ms", "20 ms", "120 ms"], shares: [0.10, 20 / 120, 1] },
            { tag: "one lost", pings: [12, -1, 30], texts: ["12 ms", "—", "30 ms"], shares: [0.24, 0, 0.60] },
            { tag: "lost beside a slow one", pings: [-1, 200, 50], texts: ["—", "200 ms", "50 ms"], shares: [0, 1, 0.25] },
            { tag: "zero", pings: [0, 20, 30], texts: ["0 ms", "20 ms", "30 ms"], shares: [0, 0.40, 0.60] },
            { tag: "not measured yet", pings: [-1, -1, -1], texts: ["—", "—", "—"], shares: [0, 0, 0] },
            { tag: "exactly 50", pings: [50, 25, 5], texts: ["50 ms", "25 ms", "5 ms"], shares: [1, 0.5, 0.1] },
        ]
    }

    function test_latencyRows(data) {
        Net.pingCloudflare = data.pings[0]
        Net.pingGoogle = data.pings[1]
        Net.pingQuad9 = data.pings[2]
        const page = makePage()
        const labels = ["Cloudflare", "Google", "Quad9"]
        for (let i = 0; i < 3; ++i) {
            const row = target(page, labels[i])
            compare(row.value, data.texts[i], labels[i])
            fuzzyCompare(row.share, data.shares[i], 0.001, labels[i])
            verify(Qt.colorEqual(row.fill.color, Theme.cyan), labels[i])
            verify(Qt.colorEqual(row.track.color, Theme.surface3), labels[i])
        }
    }

    // The three figures change together when a measurement ends.
    function test_latencyFollowsNet() {
        const page = makePage()
        compare(target(page, "Google").value, "—")
        Net.pingCloudflare = 10
        Net.pingGoogle = 100
        Net.pingQuad9 = 25
        compare(target(page, "Google").value, "100 ms")
        fuzzyCompare(target(page, "Cloudflare").share, 0.1, 0.001)
        Net.pingGoogle = -1
        fuzzyCompare(target(page, "Cloudflare").share, 0.2, 0.001)
    }

    function test_refreshButton() {
        const page = makePage()
        const button = part(page, "refreshButton")
        compare(button.text, "Atualizar")
        compare(button.Accessible.name, "Atualizar")
        verify(button.enabled)
        mouseClick(button)
        compare(Net.callsTo("refresh").length, 1)

        Net.measuring = true
        compare(button.text, "Medindo...")
        verify(!button.enabled)
        mouseClick(button)
        button.clicked()
        compare(Net.callsTo("refresh").length, 1)

        Net.measuring = false
        compare(button.text, "Atualizar")
        button.clicked()
        compare(Net.callsTo("refresh").length, 2)
    }

    // The card says whether and when it measured, so a refresh that brings
    // the same figures, or none at all, still shows that it ran.
    function test_measureStatus_data() {
        const at = new Date(2024, 4, 1, 21, 7, 9)
        return [
            { tag: "never measured", measured: false, pings: [-1, -1, -1],
              status: "Ainda não medido. Use Atualizar para medir.", values: ["—", "—", "—"], warns: false },
            { tag: "measuring the first time", measuring: true, measured: false, pings: [-1, -1, -1],
              status: "Medindo os destinos...", values: ["—", "—", "—"], warns: false },
            { tag: "nothing answered", measured: true, at: at, pings: [-1, -1, -1],
              status: "Nenhum destino respondeu (21:07:09). Confira a conexão com a internet.",
              values: ["sem resposta", "sem resposta", "sem resposta"], warns: true },
            { tag: "measuring again", measuring: true, measured: true, at: at, pings: [-1, -1, -1],
              status: "Medindo os destinos...", values: ["sem resposta", "sem resposta", "sem resposta"], warns: false },
            { tag: "some answered", measured: true, at: at, pings: [12, -1, 30],
              status: "Medido às 21:07:09", values: ["12 ms", "sem resposta", "30 ms"], warns: false },
        ]
    }

    function test_measureStatus(data) {
        Net.measuring = !!data.measuring
        Net.measured = data.measured
        if (data.at)
            Net.measuredAt = data.at
        Net.pingCloudflare = data.pings[0]
        Net.pingGoogle = data.pings[1]
        Net.pingQuad9 = data.pings[2]
        const page = makePage()
        const status = part(page, "measureStatus")
        compare(status.text, data.status)
        compare(Qt.colorEqual(status.color, Theme.warn), data.warns)
        const keys = ["Cloudflare", "Google", "Quad9"]
        for (let i = 0; i < 3; ++i)
            compare(target(page, keys[i]).value, data.values[i], keys[i])
    }

    // A later measurement at another time reads its own time.
    function test_measureStatusFollowsNet() {
        Net.measured = true
        Net.measuredAt = new Date(2024, 4, 1, 21, 7, 9)
        Net.pingGoogle = 20
        const page = makePage()
        compare(part(page, "measureStatus").text, "Medido às 21:07:09")
        Net.measuredAt = new Date(2024, 4, 1, 21, 7, 30)
        compare(part(page, "measureStatus").text, "Medido às 21:07:30")
    }

    // Hosts that stand in for the resolvers are named as they are.
    function test_targetNames_data() {
        return [
            { tag: "the resolvers", names: ["Cloudflare", "Google", "Quad9"], shown: ["Cloudflare", "Google", "Quad9"] },
            { tag: "stand-in hosts", names: ["127.0.0.1", "lab.test", "<b>x</b>"], shown: ["127.0.0.1", "lab.test", "<b>x</b>"] },
            { tag: "missing", names: null, shown: ["Cloudflare", "Google", "Quad9"] },
            { tag: "short and of the wrong type", names: ["one", 7], shown: ["one", "Google", "Quad9"] },
        ]
    }

    function test_targetNames(data) {
        Net.targetNames = data.names
        const page = makePage()
        const keys = ["Cloudflare", "Google", "Quad9"]
        for (let i = 0; i < 3; ++i) {
            const name = part(part(page, "target" + keys[i]), "name")
            compare(name.text, data.shown[i], keys[i])
            compare(name.textFormat, Text.PlainText)
        }
    }

    // The longest state the card reads, nothing answered, fits its boxes at
    // the window's default size in every language.
    function test_silentCardFits_data() {
        return [
            { tag: "portuguese", code: "pt", silent: "sem resposta" },
            { tag: "english", code: "en", silent: "no answer" },
            { tag: "spanish", code: "es", silent: "sin respuesta" },
        ]
    }

    function test_silentCardFits(data) {
        verify(Bench.translateTo(data.code))
        Net.measured = true
        Net.measuredAt = new Date(2024, 4, 1, 21, 7, 9)
        const page = makePage()
        const status = part(page, "measureStatus")
        verify(status.implicitWidth <= status.width, status.text + " in " + status.width)
        for (const key of ["Cloudflare", "Google", "Quad9"]) {
            const value = part(part(page, "target" + key), "value")
            compare(value.text, data.silent)
            verify(value.implicitWidth <= value.width, value.text + " in " + value.width)
        }
    }

    function cleanup() {
        Bench.translateTo("pt")
    }

    // Showing the page again measures nothing.
    function test_showingMeasuresNothing() {
        const page = makePage()
        page.visible = false
        page.visible = true
        waitForRendering(page)
        compare(Net.callsTo("refresh").length, 0)
    }

    function test_interfaces_data() {
        return [
            { tag: "with hardware", entry: { name: "eth0", address: "192.168.0.10", hardware: "52:54:00:12:34:56" },
              name: "eth0", line: "192.168.0.10  ·  52:54:00:12:34:56" },
            { tag: "no hardware", entry: { name: "wg0", address: "10.0.0.2", hardware: "" },
              name: "wg0", line: "10.0.0.2" },
            { tag: "two addresses", entry: { name: "enp3s0", address: "192.168.0.10, 10.1.2.3", hardware: "aa:bb:cc:dd:ee:ff" },
              name: "enp3s0", line: "192.168.0.10, 10.1.2.3  ·  aa:bb:cc:dd:ee:ff" },
            { tag: "HTML-looking name", entry: { name: "<b>wlan0</b>", address: "<i>1.2.3.4</i>", hardware: "&amp;" },
              name: "<b>wlan0</b>", line: "<i>1.2.3.4</i>  ·  &amp;" },
            { tag: "keys missing", entry: {}, name: "", line: "" },
            { tag: "wrong types", entry: { name: null, address: 7, hardware: {} }, name: "", line: "7" },
        ]
    }

    function test_interfaces(data) {
        Net.interfaces = [data.entry]
        const page = makePage()
        compare(part(page, "interfacesCaption").text, "INTERFACES ATIVAS  ·  1")
        verify(!part(page, "noInterfaces").visible)
        const name = part(page, "interfaceName")
        const line = part(page, "interfaceAddress")
        compare(name.text, data.name)
        compare(line.text, data.line)
        compare(name.textFormat, Text.PlainText)
        compare(line.textFormat, Text.PlainText)
    }

    function test_interfaceListFollowsNet() {
        const page = makePage()
        Net.interfaces = [{ name: "eth0", address: "10.0.0.1", hardware: "" },
                          { name: "wlan0", address: "10.0.0.2", hardware: "" }]
        compare(part(page, "interfacesCaption").text, "INTERFACES ATIVAS  ·  2")
        compare(part(page, "interfaceList").count, 2)
        verify(!part(page, "noInterfaces").visible)
    }

    function test_emptyLists_data() {
        return [
            { tag: "empty", interfaces: [], dns: [] },
            { tag: "null", interfaces: null, dns: null },
            { tag: "wrong type", interfaces: "eth0", dns: 5 },
        ]
    }

    function test_emptyLists(data) {
        Net.interfaces = data.interfaces
        Net.dnsServers = data.dns
        const page = makePage()
        compare(part(page, "interfacesCaption").text, "INTERFACES ATIVAS  ·  0")
        const none = part(page, "noInterfaces")
        verify(none.visible)
        compare(none.text, "Nenhuma interface ativa")
        const noDns = part(page, "noDns")
        verify(noDns.visible)
        compare(noDns.text, "DNS do sistema não informado")
        compare(itemsNamed(page, "dnsServer").length, 0)
    }

    function test_dnsServers() {
        Net.dnsServers = ["192.168.0.1", "<b>1.1.1.1</b>", "2001:db8::1"]
        const page = makePage()
        verify(!part(page, "noDns").visible)
        const shown = itemsNamed(page, "dnsAddress")
        compare(shown.map(text => text.text), ["192.168.0.1", "<b>1.1.1.1</b>", "2001:db8::1"])
        compare(shown.map(text => text.textFormat), [Text.PlainText, Text.PlainText, Text.PlainText])
        // In the list's order, top to bottom.
        verify(shown[0].mapToItem(page, 0, 0).y < shown[1].mapToItem(page, 0, 0).y)
        verify(shown[1].mapToItem(page, 0, 0).y < shown[2].mapToItem(page, 0, 0).y)
    }
}
