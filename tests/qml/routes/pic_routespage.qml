import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "RoutesPagePictures"
    width: 1280
    height: 800

    Component { id: pageComponent; RoutesPage {} }

    Component {
        id: backdropComponent
        Rectangle { width: pictures.width; height: pictures.height; color: Theme.bg }
    }

    // A match under way on a relay in Lisbon, with the session's chart.
    function test_match() {
        RoutesView.setRecentGames([
            { name: "Valorant", current: true, live: true, status: "live", statusText: "Conectado" },
            { name: "Counter-Strike 2" }, { name: "Apex Legends" }])
        Object.assign(Conn, { gameName: "Valorant", gameRunning: true, connected: true, sessionGame: "Valorant",
                              serverId: 7, pingMs: 28, jitterMs: 7, lossPct: 0, sessionAvgMs: 29, worstPingMs: 41,
                              sessionHistory: [30, 28, 29, 35, 41, -1, -1, 27, 26, 30, 33, 29, 28, 31] })
        Object.assign(GameNet, { game: "Valorant", legMs: 11 })
        Detector.runningGame = "Valorant"
        Routes.rows = [{ id: 7 }, { id: 9 }]
        Routes.loaded = true
        Choice.selectedId = 7
        Object.assign(RoutesView, {
            here: true, canConnect: true, gameAuto: true, gameAutoLit: true, gameAutoNote: "ligado neste jogo",
            statusText: "A conexão está ativa e o desempenho é atualizado em tempo real.",
            averageMs: 40, averageNote: "você → relay → jogo, média da partida", worstMs: 52,
            stability: "good", stabilityText: "Boa", stabilityNote: "variação 7 ms · perda 0%",
            sessionSeries: [41, 39, 40, 46, 52, -1, -1, 38, 37, 41, 44, 40, 39, 42],
            chartEmptyText: "Medindo a partida...", relayLegMs: 28, gameLegMs: 11, legTotalMs: 39,
            relayName: "Lisboa", relayFlag: "pt", serverSublabel: "Valorant", routesInUse: "1/2 rotas em uso",
            routes: [{ id: 7, flag: "pt", name: "Lisboa", detail: "relay 30 ms + jogo 12 ms", value: "30 ms",
                       measured: true },
                     { id: 9, flag: "es", name: "Espanha", detail: "Espanha", value: "41 ms", measured: true }],
            inUseServer: "aguardando o jogo", relayAddress: "10.0.0.7:4500", relayKnown: true })
        const backdrop = createTemporaryObject(backdropComponent, pictures)
        createTemporaryObject(pageComponent, backdrop, { width: pictures.width, height: pictures.height })
        wait(300)
        shoot(backdrop, "routes-page")
    }

    // The path of a route in use while another relay is chosen.
    function test_path() {
        const routes = [
            { id: 1, flag: "br", name: "São Paulo", detail: "relay 30 ms + jogo 12 ms", value: "42 ms", measured: true },
            { id: 2, flag: "us", name: "Miami", detail: "Estados Unidos  ·  América do Norte", value: "110 ms", measured: true },
            { id: 3, flag: "cl", name: "Chile", detail: "Chile  ·  América do Sul", value: "--", measured: false },
        ]
        RoutesView.routes = routes
        Routes.rows = routes.map(row => ({ id: row.id }))
        Routes.loaded = true
        Choice.selectedId = 2
        Routes.bestId = 1
        Choice.automatic = false
        Object.assign(Conn, { gameName: "Valorant", gameRunning: true, connected: true, sessionGame: "Valorant",
                              serverId: 1, pingMs: 28, pathLabels: ["a", "b"] })
        Object.assign(GameNet, { game: "Valorant", legMs: 11 })
        Object.assign(Target, { hasGame: true, liveServer: "198.51.100.4:7000" })
        Object.assign(RoutesView, {
            here: true, canConnect: true, gameAuto: true, gameAutoLit: true, gameAutoNote: "ligado neste jogo",
            statusText: "Em uso: São Paulo. Você escolheu Miami: desligue e conecte de novo para trocar.",
            statusWarns: true, chartEmptyText: "Medindo a partida...",
            relayLegMs: 28, gameLegMs: 11, legTotalMs: 39, relayName: "São Paulo", relaySublabel: "relay · 2 caminhos",
            relayFlag: "br", serverSublabel: "198.51.100.4:7000", news: "A rota Miami ficaria 12 ms mais rápida",
            newsTone: "warning", routesInUse: "2/3 rotas em uso", upcomingLine: "Em breve: Lisboa, Tóquio",
            inUseServer: "198.51.100.4:7000", inUseKnown: true, lastServer: "198.51.100.4:7000  ·  agora",
            lastServerKnown: true, relayAddress: "mia.relay.test:4501", relayKnown: true })
        const page = createTemporaryObject(pageComponent, pictures, { width: 1180, height: 760 })
        waitForRendering(page)
        let saved = false
        page.grabToImage(result => saved = result.saveToFile(Bench.screenshotDir + "/routespage-path.png"))
        tryVerify(() => saved)
    }
}
