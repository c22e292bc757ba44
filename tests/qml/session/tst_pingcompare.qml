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
    height: 300

    Component {
        id: compareComponent
        PingCompare { width: 360 }
    }

    readonly property string server: "9.9.9.9:7000"

    function init() {
        Fakes.resetAll()
    }

    function figure(widget, name) {
        const item = Items.byName(widget, name)
        return { title: Items.byName(item, "title").text, value: Items.byName(item, "value").text,
                 colour: Items.byName(item, "value").color }
    }

    // Valorant on screen and running, the link on its server with that direct ping.
    function measuring(directMs) {
        Object.assign(Conn, { gameName: "Valorant", gameRunning: true })
        Object.assign(GameNet, { game: "Valorant", gameRunning: true, mainServer: server, directMs: directMs })
    }

    // The route on for Valorant, its server through it with that figure.
    function routeOnHere(gameMs, source) {
        Object.assign(Conn, { connected: true, sessionGame: "Valorant", pingMs: 20 })
        Object.assign(GameNet, { viaRoute: true, gameMs: gameMs, gameSource: source })
    }

    // Each situation titles and colours the figures by what they are, shows
    // the note only when there is one, and publishes what it decided.
    function test_figures_data() {
        return [
            { tag: "nothing to compare", estimate: -1, conn: {}, net: {},
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "--"], difference: ["GANHO", "--"],
              differenceColour: Theme.fg4, note: "Escolha um jogo para comparar o ping.",
              state: { here: false, elsewhere: false, mine: true, serverIp: "", directMs: -1, routeMs: -1,
                       hasGain: false, gain: 0, tolerance: 5, even: false } },
            { tag: "no game, an estimate handed in", estimate: 70, conn: {}, net: {},
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "70"], difference: ["GANHO", "--"],
              differenceColour: Theme.fg4, note: "Escolha um jogo para comparar o ping.",
              state: { routeMs: 70, hasGain: false } },
            { tag: "an estimate faster than direct", estimate: 94, directMs: 100, conn: {}, net: {},
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "94"], difference: ["GANHO", "6"],
              differenceColour: Theme.ok, note: "Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.",
              state: { here: false, mine: true, serverIp: "9.9.9.9", directMs: 100, routeMs: 94, hasGain: true,
                       gain: 6, tolerance: 5, even: false } },
            { tag: "even, within the tolerance", estimate: 123, directMs: 130, conn: {}, net: {},
              direct: ["SEM ROTA", "130"], route: ["COM ROTA (ESTIMADO)", "123"], difference: ["DIFERENÇA", "7"],
              differenceColour: Theme.fg2,
              note: "Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não muda o ping aqui.",
              state: { gain: 7, tolerance: 7, even: true } },
            { tag: "on here, measured live, slower than direct", estimate: 30, directMs: 80, through: [90, "soma"],
              conn: {}, net: {},
              direct: ["SEM ROTA", "80"], route: ["COM ROTA", "90"], difference: ["PERDA", "10"],
              differenceColour: Theme.danger,
              note: "Sem rota está 10 ms mais rápido para este servidor: desligue ou escolha outra rota.",
              state: { here: true, elsewhere: false, liveRoute: true, measuredInGame: false, roughRoute: false,
                       rememberedRoute: false, routeMs: 90, hasGain: true, gain: -10, even: false } },
            { tag: "on here, measured in the game's traffic", estimate: 30, directMs: 100, through: [94, "eco"],
              conn: {}, net: {},
              direct: ["SEM ROTA", "100"], route: ["COM ROTA", "94"], difference: ["GANHO", "6"],
              differenceColour: Theme.ok, note: "Com rota é o ping real, medido no tráfego do jogo.",
              state: { liveRoute: true, measuredInGame: true, roughRoute: false } },
            { tag: "on here, only the server's first answer", estimate: 30, directMs: 100, through: [90, "primeira"],
              conn: {}, net: {},
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "90"], difference: ["GANHO", "--"],
              differenceColour: Theme.fg4,
              note: "Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.",
              state: { liveRoute: true, roughRoute: true, hasGain: false, gain: 0 } },
            { tag: "on here, to the last call's server", estimate: 30, directMs: 90, through: [70, "estimativa"],
              conn: {}, net: { mainRemembered: true, viaRoute: false },
              direct: ["SEM ROTA", "90"], route: ["COM ROTA (ESTIMADO)", "70"], difference: ["GANHO", "20"],
              differenceColour: Theme.ok,
              note: "Estimado até o servidor da sua última chamada (9.9.9.9). Em chamada, o ping real aparece em "
                    + "alguns segundos.",
              state: { liveRoute: false, rememberedRoute: true, routeMs: 70 } },
            { tag: "on here, nothing through the route yet: never the estimate", estimate: 30, directMs: 100,
              conn: { connected: true, sessionGame: "Valorant" }, net: {},
              direct: ["SEM ROTA", "100"], route: ["COM ROTA", "--"], difference: ["GANHO", "--"],
              differenceColour: Theme.fg4, note: "O servidor atual ainda não passa pela rota.",
              state: { here: true, liveRoute: false, routeMs: -1 } },
            { tag: "on for another game", estimate: 70, directMs: 50,
              conn: { connected: true, sessionGame: "Dota 2" }, net: { game: "Dota 2" },
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "70"], difference: ["GANHO", "--"],
              differenceColour: Theme.fg4,
              note: "A rota está ligada em Dota 2. Aqui fica a estimativa da rota escolhida para este jogo.",
              state: { here: false, elsewhere: true, mine: false, serverIp: "", directMs: -1, routeMs: 70 } },
        ]
    }

    function test_figures(data) {
        if (data.directMs !== undefined)
            measuring(data.directMs)
        if (data.through !== undefined)
            routeOnHere(data.through[0], data.through[1])
        Object.assign(Conn, data.conn)
        Object.assign(GameNet, data.net)
        const widget = createTemporaryObject(compareComponent, testCase, { estimateMs: data.estimate })
        const direct = figure(widget, "direct")
        const route = figure(widget, "route")
        const difference = figure(widget, "difference")
        compare([direct.title, direct.value], data.direct)
        compare([route.title, route.value], data.route)
        compare([difference.title, difference.value], data.difference)
        verify(Qt.colorEqual(difference.colour, data.differenceColour))
        const note = Items.byName(widget, "note")
        compare(note.visible, data.note !== "")
        compare(note.text, data.note)
        compare(widget.note, data.note)
        for (const name in data.state)
            compare(widget[name], data.state[name], name)
    }

    // A placed comparison follows the singletons' figures as they change.
    function test_followsTheSingletons() {
        const widget = createTemporaryObject(compareComponent, testCase, { estimateMs: 50 })
        measuring(70)
        compare(figure(widget, "direct").value, "70")
        compare(figure(widget, "route").title, "COM ROTA (ESTIMADO)")
        compare(figure(widget, "difference").value, "20")
        routeOnHere(52, "eco")
        compare(figure(widget, "route").title, "COM ROTA")
        compare(figure(widget, "route").value, "52")
        compare(figure(widget, "difference").value, "18")
        widget.estimateMs = 10
        compare(figure(widget, "route").value, "52")
    }

    // Two comparisons on one page; the second placed when the test says.
    Component {
        id: pairComponent
        Item {
            id: page
            width: 380
            height: 280

            property int secondEstimate: -1
            property alias first: first
            property alias second: second

            PingCompare { id: first; width: 360 }

            Loader {
                id: second
                y: 140
                active: false
                sourceComponent: PingCompare { width: 360; estimateMs: page.secondEstimate }
            }
        }
    }

    // Two placements, each with the estimate its page hands in and a baseline
    // of its own: one placed only after the direct ping was measured has none
    // to stand in once the server stops answering with the route on.
    function test_placementsKeepTheirOwn_data() {
        return [
            { tag: "both placed before the measurement", estimates: [60, 90], secondLate: false,
              before: { route: ["60", "90"], difference: ["40", "10"] },
              after: { direct: ["100", "100"], baseline: [100, 100], difference: ["30", "30"] } },
            { tag: "the second placed after it", estimates: [60, 90], secondLate: true,
              before: { route: ["60", "90"], difference: ["40", "10"] },
              after: { direct: ["100", "--"], baseline: [100, -1], difference: ["30", "--"] } },
            { tag: "the same estimate, the second placed after", estimates: [80, 80], secondLate: true,
              before: { route: ["80", "80"], difference: ["20", "20"] },
              after: { direct: ["100", "--"], baseline: [100, -1], difference: ["30", "--"] } },
        ]
    }

    function test_placementsKeepTheirOwn(data) {
        const pair = createTemporaryObject(pairComponent, testCase, { secondEstimate: data.estimates[1] })
        pair.first.estimateMs = data.estimates[0]
        measuring(100)
        if (!data.secondLate)
            pair.second.active = true
        GameNet.tick()
        pair.second.active = true
        const widgets = [pair.first, pair.second.item]
        compare(widgets.map(w => figure(w, "route").value), data.before.route)
        compare(widgets.map(w => figure(w, "difference").value), data.before.difference)

        // On here, the server no longer answers direct pings.
        routeOnHere(70, "eco")
        GameNet.directMs = -1
        GameNet.tick()
        compare(widgets.map(w => figure(w, "direct").value), data.after.direct)
        compare(widgets.map(w => w.baselineMs), data.after.baseline)
        compare(widgets.map(w => figure(w, "route").value), ["70", "70"])
        compare(widgets.map(w => figure(w, "difference").value), data.after.difference)
    }

    // The baseline belongs to the game it was measured for: a new selection
    // forgets it, even when the new game's server has the same address, and
    // it is taken only with no route on.
    function test_baseline() {
        const widget = createTemporaryObject(compareComponent, testCase)
        measuring(80)
        GameNet.tick()
        compare([widget.baselineMs, widget.baselineIp], [80, "9.9.9.9"])

        routeOnHere(60, "eco")
        GameNet.directMs = 40
        GameNet.tick()
        compare([widget.baselineMs, widget.baselineIp], [80, "9.9.9.9"])
        GameNet.directMs = -1
        compare(figure(widget, "direct").value, "80")
        GameNet.mainServer = "8.8.8.8:7000"
        compare(figure(widget, "direct").value, "--")
        GameNet.mainServer = server

        Conn.gameName = "Dota 2"
        Object.assign(GameNet, { game: "Dota 2" })
        compare([widget.baselineMs, widget.baselineIp], [-1, ""])
        Conn.gameName = "Valorant"
        Object.assign(GameNet, { game: "Valorant" })
        compare(figure(widget, "direct").value, "--")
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

    // The note is decided in the language installed now, and again when it changes.
    function test_noteFollowsTheLanguage() {
        const widget = createTemporaryObject(compareComponent, testCase, { estimateMs: 60 })
        measuring(100)
        const note = Items.byName(widget, "note")
        compare(note.text, "Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.")
        try {
            verify(Bench.translateTo("en"))
            compare(note.text, "'With route' is the estimate for the chosen route; once on, it becomes the measured ping.")
        } finally {
            verify(Bench.translateTo("pt"))
        }
        compare(note.text, "Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.")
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
            measuring(data.direct)
            if (data.here)
                routeOnHere(data.routeMs, "eco")
            const widget = createTemporaryObject(compareComponent, testCase, { width: 380, estimateMs: data.routeMs })
            waitForRendering(widget)
            compare(figure(widget, "route").value, String(data.routeMs))
            const content = widget.children[widget.children.length - 1]
            const figures = content.children[0]
            verify(figures.implicitWidth <= content.width,
                   "the figures take " + figures.implicitWidth + " px of " + content.width)
        } finally {
            verify(Bench.translateTo("pt"))
        }
    }
}
