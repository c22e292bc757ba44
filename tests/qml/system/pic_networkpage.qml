import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "NetworkPagePictures"
    width: 1094
    height: 678

    Component {
        id: pageComponent
        NetworkPage { width: pictures.width; height: pictures.height }
    }

    Component {
        id: backdropComponent
        Rectangle { width: pictures.width; height: pictures.height; color: Theme.bg }
    }

    function page() {
        const backdrop = createTemporaryObject(backdropComponent, pictures)
        pageComponent.createObject(backdrop)
        return backdrop
    }

    function test_measured() {
        Net.pingCloudflare = 12
        Net.pingGoogle = 20
        Net.pingQuad9 = -1
        Net.interfaces = [{ name: "enp3s0", address: "192.168.0.10, 10.1.2.3", hardware: "52:54:00:12:34:56" },
                          { name: "wg0", address: "10.8.0.2", hardware: "" }]
        Net.dnsServers = ["192.168.0.1", "1.1.1.1"]
        shoot(page(), "page-network")
    }

    function test_nothingAnswered() {
        Net.measured = true
        Net.measuredAt = new Date(2024, 4, 1, 21, 7, 9)
        Net.targetNames = ["127.0.0.1", "127.0.0.1", "127.0.0.1"]
        Net.interfaces = [{ name: "enp3s0", address: "192.168.0.10", hardware: "52:54:00:12:34:56" }]
        shoot(page(), "page-network-nothing-answered")
    }
}
