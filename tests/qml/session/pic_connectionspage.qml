import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "ConnectionsPagePictures"
    width: 1180
    height: 760

    Rectangle {
        id: backdrop
        width: pictures.width
        height: pictures.height
        color: "#070910"
    }

    Component {
        id: pageComponent
        ConnectionsPage { width: pictures.width; height: pictures.height }
    }

    function page() {
        const made = createTemporaryObject(pageComponent, backdrop)
        part(made, "sessionList").forceLayout()
        return made
    }

    function test_session() {
        Object.assign(Conn, { connected: true, routeLabel: "São Paulo, Brasil", serverHost: "relay-sp.example",
                              serverUdpPort: 51820, sessionGame: "Valorant", gameName: "Valorant",
                              pingMs: 23, avgPingMs: 25, jitterMs: 2, lossPct: 0, elapsedSec: 3725,
                              pathLabels: ["São Paulo, Brasil", "Rio de Janeiro · Brasil"] })
        Object.assign(Tunnel, { state: "ativo", active: true, pathCount: 2, stats: { qos: true } })
        History.setRows([
            { game: "Valorant", country: "Brasil", startedAt: "15/03/2026 21:04", avgPing: 23.4 },
            { game: "", country: "Chile", startedAt: "14/03/2026 19:40", avgPing: 61.5 },
            { game: "Counter-Strike 2", country: "Estados Unidos", startedAt: "13/03/2026 18:00", avgPing: -1 },
        ])
        page()
        shoot(backdrop, "page-connections")
    }

    function test_tunnelError() {
        Tunnel.state = "erro"
        Tunnel.lastError = "O programa de captura não foi encontrado."
        page()
        shoot(backdrop, "page-connections-idle")
    }
}
