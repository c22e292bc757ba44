import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "PingCompare"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component {
        id: compareComponent
        PingCompare { width: 360; routeMs: -1; routeBasis: "" }
    }

    function init() {
        Fakes.resetAll()
    }

    // The game on screen runs, GameNet measures it, its server is known.
    function onScreen(extra) {
        Object.assign(Conn, { gameName: "Valorant", gameRunning: true }, extra && extra.conn)
        Object.assign(GameNet, { game: "Valorant", gameRunning: true, mainServer: "9.9.9.9:7000" }, extra && extra.net)
    }

    function routeOnHere(net) {
        onScreen({ conn: { connected: true, sessionGame: "Valorant", pingMs: 20 },
                   net: Object.assign({ viaRoute: true }, net) })
    }

    function figure(widget, name) {
        const item = Items.byName(widget, name)
        return { title: Items.byName(item, "title").text, value: Items.byName(item, "value").text,
                 colour: Items.byName(item, "value").color }
    }

    function test_tolerance_data() {
        return [
            { tag: "100 vs 95 even", direct: 100, route: 95, tolerance: 5, even: true },
            { tag: "100 vs 94 gain", direct: 100, route: 94, tolerance: 5, even: false },
            { tag: "120 vs 114 even", direct: 120, route: 114, tolerance: 6, even: true },
            { tag: "130 vs 123 even", direct: 130, route: 123, tolerance: 7, even: true },
            { tag: "130 vs 122 gain", direct: 130, route: 122, tolerance: 7, even: false },
            { tag: "109", direct: 109, route: 60, tolerance: 5, even: false },
            { tag: "110", direct: 110, route: 60, tolerance: 6, even: false },
            { tag: "150", direct: 150, route: 60, tolerance: 8, even: false },
            { tag: "400", direct: 60, route: 400, tolerance: 20, even: false },
        ]
    }

    function test_tolerance(data) {
        onScreen({ net: { directMs: data.direct } })
        const widget = createTemporaryObject(compareComponent, testCase, { routeMs: data.route, routeBasis: "estimate" })
        compare(widget.tolerance, data.tolerance)
        compare(widget.even, data.even)
    }

    function test_figures_data() {
        return [
            { tag: "no game selected", setup: () => {}, routeMs: -1, basis: "",
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "--"], difference: ["GANHO", "--"],
              note: "Escolha um jogo para comparar o ping." },
            { tag: "no game but an estimate", setup: () => {}, routeMs: 70, basis: "estimate",
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "70"], difference: ["GANHO", "--"],
              note: "Escolha um jogo para comparar o ping." },
            { tag: "route on for another game", routeMs: 70, basis: "estimate",
              setup: () => onScreen({ conn: { connected: true, sessionGame: "Dota 2" },
                                      net: { game: "Dota 2", directMs: 50 } }),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "70"], difference: ["GANHO", "--"],
              note: "A rota está ligada em Dota 2. Aqui fica a estimativa da rota escolhida para este jogo." },
            { tag: "even, route off", routeMs: 95, basis: "estimate", setup: () => onScreen({ net: { directMs: 100 } }),
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "95"], difference: ["DIFERENÇA", "5"],
              differenceColour: Theme.fg2,
              note: "Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não muda o ping aqui." },
            { tag: "gain, route off", routeMs: 94, basis: "estimate", setup: () => onScreen({ net: { directMs: 100 } }),
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "94"], difference: ["GANHO", "6"],
              differenceColour: Theme.ok, note: "Com rota é a estimativa da rota escolhida; ao ligar, vira o medido." },
            { tag: "gain, route off, remembered server", routeMs: 94, basis: "estimate",
              setup: () => onScreen({ net: { directMs: 100, mainRemembered: true } }),
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "94"], difference: ["GANHO", "6"],
              note: "Medido até o servidor da sua última chamada (9.9.9.9). Ao ligar a rota, vale o da chamada atual." },
            { tag: "gain, measured in game", routeMs: 94, basis: "game",
              setup: () => routeOnHere({ directMs: 100, gameMs: 94, gameSource: "eco" }),
              direct: ["SEM ROTA", "100"], route: ["COM ROTA", "94"], difference: ["GANHO", "6"],
              note: "Com rota é o ping real, medido no tráfego do jogo." },
            { tag: "gain, route on, sum", routeMs: 94, basis: "sum",
              setup: () => routeOnHere({ directMs: 100, gameMs: 94, gameSource: "soma" }),
              direct: ["SEM ROTA", "100"], route: ["COM ROTA", "94"], difference: ["GANHO", "6"], note: "" },
            { tag: "loss, route on", routeMs: 90, basis: "sum", setup: () => routeOnHere({ directMs: 80, gameMs: 90 }),
              direct: ["SEM ROTA", "80"], route: ["COM ROTA", "90"], difference: ["PERDA", "10"],
              differenceColour: Theme.danger,
              note: "Sem rota está 10 ms mais rápido para este servidor: desligue ou escolha outra rota." },
            { tag: "loss, route off", routeMs: 90, basis: "estimate", setup: () => onScreen({ net: { directMs: 80 } }),
              direct: ["SEM ROTA", "80"], route: ["COM ROTA (ESTIMADO)", "90"], difference: ["PERDA", "10"],
              note: "Sem rota já está 10 ms mais rápido para este servidor: não precisa ligar a rota." },
            { tag: "first answer only, no direct", routeMs: 90, basis: "first",
              setup: () => routeOnHere({ gameMs: 90, gameSource: "primeira" }),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "90"], difference: ["GANHO", "--"],
              note: "Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto)." },
            { tag: "first answer only, with direct", routeMs: 90, basis: "first",
              setup: () => routeOnHere({ directMs: 100, gameMs: 90, gameSource: "primeira" }),
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "90"], difference: ["GANHO", "--"],
              note: "Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação." },
            { tag: "route on, not through it yet", routeMs: -1, basis: "",
              setup: () => routeOnHere({ viaRoute: false, directMs: 100, gameMs: 100 }),
              direct: ["SEM ROTA", "100"], route: ["COM ROTA", "--"], difference: ["GANHO", "--"],
              note: "O servidor atual ainda não passa pela rota." },
            { tag: "remembered server, route on", routeMs: 70, basis: "lastCall",
              setup: () => routeOnHere({ viaRoute: false, mainRemembered: true, gameMs: 70, directMs: 90 }),
              direct: ["SEM ROTA", "90"], route: ["COM ROTA (ESTIMADO)", "70"], difference: ["GANHO", "20"],
              note: "Estimado até o servidor da sua última chamada (9.9.9.9). Em chamada, o ping real aparece em alguns segundos." },
            { tag: "game closed", routeMs: 50, basis: "estimate", setup: () => onScreen({ conn: { gameRunning: false } }),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "50"], difference: ["GANHO", "--"],
              note: "Abra o jogo para medir o ping sem e com a rota." },
            { tag: "no server, route off", routeMs: 50, basis: "estimate", setup: () => onScreen({ net: { mainServer: "" } }),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "50"], difference: ["GANHO", "--"],
              note: "O servidor da partida (ou chamada) aparece quando você conectar a rota." },
            { tag: "no server, route on", routeMs: -1, basis: "", setup: () => routeOnHere({ mainServer: "" }),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA", "--"], difference: ["GANHO", "--"],
              note: "Esperando a partida (ou chamada) começar para medir o servidor dela..." },
            { tag: "nothing measured, route on", routeMs: -1, basis: "", setup: () => routeOnHere({}),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA", "--"], difference: ["GANHO", "--"],
              note: "Medindo o ping no tráfego do jogo (até o relay: 20 ms)..." },
            { tag: "nothing measured, route off", routeMs: -1, basis: "", setup: () => onScreen({}),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "--"], difference: ["GANHO", "--"],
              note: "O servidor 9.9.9.9 não responde a ping de fora: o ping real aparece com a rota ligada." },
            { tag: "no direct, measured in game", routeMs: 60, basis: "game",
              setup: () => routeOnHere({ gameMs: 60, gameSource: "eco" }),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA", "60"], difference: ["GANHO", "--"],
              note: "Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, então não há o \"sem rota\"." },
            { tag: "no direct, estimate", routeMs: 60, basis: "estimate", setup: () => onScreen({}),
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "60"], difference: ["GANHO", "--"],
              note: "O servidor 9.9.9.9 não responde a ping direto: sem comparação." },
        ]
    }

    function test_figures(data) {
        data.setup()
        const widget = createTemporaryObject(compareComponent, testCase, { routeMs: data.routeMs, routeBasis: data.basis })
        const direct = figure(widget, "direct")
        const route = figure(widget, "route")
        const difference = figure(widget, "difference")
        compare([direct.title, direct.value], data.direct)
        compare([route.title, route.value], data.route)
        compare([difference.title, difference.value], data.difference)
        if (data.differenceColour)
            verify(Qt.colorEqual(difference.colour, data.differenceColour))
        compare(widget.note, data.note)
        compare(Items.byName(widget, "note").visible, data.note !== "")
    }

    function test_relayInnerTextWithoutPing() {
        routeOnHere({})
        Conn.pingMs = -1
        const widget = createTemporaryObject(compareComponent, testCase)
        compare(widget.note, "Medindo o ping no tráfego do jogo...")
    }

    // Measured before the route went on; the route on, the server no longer
    // answers direct probes.
    function test_baselineStandsInForTheSameServer() {
        onScreen({ net: { directMs: 80 } })
        const widget = createTemporaryObject(compareComponent, testCase)
        GameNet.tick()
        compare(widget.baselineMs, 80)
        compare(widget.baselineIp, "9.9.9.9")
        routeOnHere({ directMs: -1, gameMs: 60, mainServer: "9.9.9.9:7001" })
        GameNet.tick()
        compare(widget.baselineMs, 80)
        compare(widget.directMs, 80)
        GameNet.mainServer = "8.8.8.8:7000"
        compare(widget.directMs, -1)
    }

    function test_baselineEmptiedByAnotherGame() {
        onScreen({ net: { directMs: 80 } })
        const widget = createTemporaryObject(compareComponent, testCase)
        GameNet.tick()
        Conn.gameName = "Dota 2"
        compare(widget.baselineMs, -1)
        compare(widget.baselineIp, "")
        Conn.gameName = "Valorant"
        GameNet.directMs = -1
        compare(widget.directMs, -1)
    }

    function test_baselineNotTakenWhileRouteOn() {
        routeOnHere({ directMs: 80 })
        const widget = createTemporaryObject(compareComponent, testCase)
        GameNet.tick()
        compare(widget.baselineMs, -1)
    }

    function test_otherGamesFiguresNeverShown() {
        onScreen({ net: { game: "Dota 2", directMs: 40 } })
        const widget = createTemporaryObject(compareComponent, testCase)
        GameNet.tick()
        compare(widget.directMs, -1)
        compare(widget.baselineMs, -1)
    }

    function test_frame_data() {
        return [
            { tag: "framed", framed: true, extra: 20, margin: 14 },
            { tag: "unframed", framed: false, extra: 0, margin: 0 },
        ]
    }

    function test_frame(data) {
        const widget = createTemporaryObject(compareComponent, testCase, { framed: data.framed })
        const content = widget.children[widget.children.length - 1]
        compare(widget.implicitHeight, content.implicitHeight + data.extra)
        compare(content.x, data.margin)
        compare(widget.children[widget.children.length - 2].visible, data.framed)
    }

    // At the dashboard's width the three figures and their titles stay
    // inside the frame in every language, whichever titles they take.
    function test_fitsInEveryLanguage_data() {
        const rows = []
        for (const code of ["pt", "en", "es"]) {
            rows.push({ tag: code + ": estimate, gain", code: code, here: false, routeMs: 60, direct: 100 })
            rows.push({ tag: code + ": estimate, loss", code: code, here: false, routeMs: 160, direct: 100 })
            rows.push({ tag: code + ": live, even", code: code, here: true, routeMs: 98, direct: 100 })
        }
        return rows
    }

    function test_fitsInEveryLanguage(data) {
        verify(Bench.translateTo(data.code))
        try {
            if (data.here)
                routeOnHere({ directMs: data.direct, gameMs: data.routeMs, gameSource: "eco" })
            else
                onScreen({ net: { directMs: data.direct } })
            const widget = createTemporaryObject(compareComponent, testCase, {
                width: 380, routeMs: data.routeMs, routeBasis: data.here ? "game" : "estimate" })
            waitForRendering(widget)
            const content = widget.children[widget.children.length - 1]
            const figures = content.children[0]
            verify(figures.implicitWidth <= content.width,
                   "the figures take " + figures.implicitWidth + " px of " + content.width)
        } finally {
            verify(Bench.translateTo("pt"))
        }
    }
}
