import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The routes page's texts that vary most in length, in each language, at the
// size the page has in the window's default size, and the whole page at that
// size and at the window's smallest: each shows whole in its box. The texts are the shipped translations of what RoutesView hands over
// (their contexts are the C++ classes that word them).
TestCase {
    id: testCase
    name: "RoutesPageFit"
    when: windowShown
    visible: true
    // The window's default 1360 × 860 less the rail and the title bar.
    width: 1360 - 86
    height: 860 - 42

    Component {
        id: pageComponent
        RoutesPage {}
    }

    readonly property var languages: ["pt", "en", "es"]

    // The header's status lines, with the longest names they carry in the
    // lab and the demo: a game, the game on the route, the chosen places.
    readonly property var statusLines: [
        ["A conexão está ativa e o desempenho é atualizado em tempo real."],
        ["Em uso: %1. Você escolheu %2: desligue e conecte de novo para trocar.", "Cidade do México", "Buenos Aires"],
        ["Iniciando a sessão da rota..."],
        ["Carregando a lista de relays: sem ela não há rota para ligar."],
        ["O serviço não oferece nenhum relay agora: sem relay não há rota para ligar."],
        ["A rota escolhida saiu da lista: escolha outra em Rotas disponíveis."],
        ["Escolha um jogo para o app medir cada rota até o servidor dele."],
        ["Rota ligada em %1. Abra este jogo para ligar a rota nele.", "Counter-Strike 2"],
        ["Abra %1 para ligar a rota: ela só funciona com o jogo aberto.", "Counter-Strike 2"],
        ["Rota ligada em %1. Conectar aqui troca para este jogo.", "Counter-Strike 2"],
        ["%1 está aberto: escolha a rota e conecte.", "Counter-Strike 2"],
    ]

    readonly property var recentNames: ["Counter-Strike 2", "League of Legends", "Rocket League", "Apex Legends"]

    readonly property var upcomingCities: ["Miami", "Santiago", "Buenos Aires", "Bogotá", "Lima", "Cidade do México",
        "Toronto", "Lisboa", "Madri", "Frankfurt", "Londres", "Paris", "Tóquio", "Singapura", "Sydney", "Joanesburgo",
        "Dubai"]

    function init() {
        Fakes.resetAll()
    }

    function cleanup() {
        verify(Bench.translateTo("pt"))
    }

    function createPage() {
        const page = createTemporaryObject(pageComponent, testCase, { width: testCase.width, height: testCase.height })
        verify(page !== null)
        waitForRendering(page)
        return page
    }

    function part(page, name) {
        const item = Items.byName(page, name)
        verify(item !== null, "no item " + name)
        return item
    }

    // Whole in its box: a single line no wider than the box, a wrapping text
    // within its lines and never elided.
    function verifyWhole(item, what) {
        const why = Items.notWhole(item)
        verify(why === "", what + " " + why)
    }

    function withStatus(text) {
        Conn.gameName = "Counter-Strike 2"
        RoutesView.statusText = text
    }

    function test_statusLine_data() {
        const rows = []
        for (const code of languages)
            for (const line of statusLines)
                rows.push({ tag: code + ": " + line[0], code: code, line: line })
        return rows
    }

    function test_statusLine(data) {
        verify(Bench.translateTo(data.code))
        let text = qsTranslate("RouteControl", data.line[0])
        for (const argument of data.line.slice(1))
            text = text.arg(qsTranslate("RouteModel", argument))
        withStatus(text)
        const page = createPage()
        verifyWhole(part(page, "statusLine"), "the status line")
        // The header keeps its row: the line's second line does not push the
        // route controls out of it.
        verify(part(page, "connectButton").visible)
    }

    function test_recentGameName_data() {
        const rows = []
        for (const code of languages)
            for (const name of recentNames)
                rows.push({ tag: code + ": " + name, code: code, name: name })
        return rows
    }

    function test_recentGameName(data) {
        verify(Bench.translateTo(data.code))
        Conn.gameName = data.name
        RoutesView.setRecentGames([{ name: data.name, current: true, live: false, status: "manual",
                                     statusText: qsTranslate("RecentGameRow", "Conexão manual") },
                                   { name: "Dota 2", statusText: qsTranslate("RecentGameRow", "Conecta ao abrir") }])
        const page = createPage()
        const list = part(page, "recentList")
        list.forceLayout()
        const row = list.itemAtIndex(0)
        verifyWhole(Items.byName(row, "gameName"), "the game's name")
        verifyWhole(Items.byName(row, "gameStatus"), "the game's status")
        verifyWhole(Items.byName(list.itemAtIndex(1), "gameStatus"), "the other game's status")
    }

    function test_plannedPlaces_data() {
        return languages.map(code => ({ tag: code, code: code }))
    }

    function test_plannedPlaces(data) {
        verify(Bench.translateTo(data.code))
        const names = upcomingCities.map(city => qsTranslate("RouteModel", city))
        RoutesView.upcomingLine = qsTranslate("RankedRoutes", "Em breve: %1").arg(names.join(", "))
        const page = createPage()
        verifyWhole(part(page, "plannedLine"), "the planned places")
    }

    // The game server panel's lines, their labels translated and their values
    // as long as they come: an address with its port and how long ago.
    function test_serverDetails_data() {
        return languages.map(code => ({ tag: code, code: code }))
    }

    function test_serverDetails(data) {
        verify(Bench.translateTo(data.code))
        Object.assign(RoutesView, {
            inUseServer: "203.113.254.201:27015", inUseKnown: true,
            lastServer: "203.113.254.201:27015  ·  " + qsTranslate("RelativeTime", "há %1 min").arg(59),
            lastServerKnown: true,
            relayAddress: "203.113.254.202:65535", relayKnown: true,
        })
        const page = createPage()
        for (const name of ["inUseRow", "lastRow", "relayRow"]) {
            const row = part(page, name)
            verifyWhole(Items.byName(row, "detailLabel"), name + "'s label")
            verifyWhole(Items.byName(row, "detailValue"), name + "'s value")
        }
    }

    // The match figures' notes under their figures, each in its tile.
    function test_matchNotes_data() {
        return languages.map(code => ({ tag: code, code: code }))
    }

    function test_matchNotes(data) {
        verify(Bench.translateTo(data.code))
        const notes = ["até o relay, média da partida", "você → relay → última chamada",
                       "você → relay → jogo, média da partida"]
        for (const note of notes) {
            Object.assign(RoutesView, {
                averageMs: 38, averageNote: qsTranslate("MatchFigures", note),
                stability: "good", stabilityText: qsTranslate("MatchFigures", "Ótima"),
                stabilityNote: qsTranslate("MatchFigures", "variação %1 ms · perda %2%").arg(12).arg(10),
                worstMs: 120,
            })
            const page = createPage()
            for (const name of ["avgMetric", "stabilityMetric", "worstMetric"])
                verifyWhole(Items.byName(part(page, name), "note"), name + "'s note")
        }
    }

    // The whole page at the window's default size and at its smallest, in
    // each language, with a route on and every line at its longest: each
    // panel ends inside the page, each figure's label, value and note inside
    // its tile, the three relays whole in their list with the planned places
    // under it, and the status line and the path's caption whole.
    function test_wholePage_data() {
        const rows = []
        for (const size of Items.windowSizes)
            for (const code of languages) {
                const area = Items.pageArea(size, true)
                rows.push({ tag: size.name + " " + code, code: code, width: area.width, height: area.height })
            }
        return rows
    }

    function test_wholePage(data) {
        verify(Bench.translateTo(data.code))
        const model = text => qsTranslate("RouteModel", text)
        withStatus(qsTranslate("RouteControl", "Em uso: %1. Você escolheu %2: desligue e conecte de novo para trocar.")
                   .arg(model("Cidade do México")).arg(model("Buenos Aires")))
        const region = qsTranslate("Countries", "América do Sul")
        // The relay list behind the ranked routes, as with a route on: the
        // panel shows no loading line over them.
        Routes.loaded = true
        Routes.rows = [
            { id: 1, city: "São Paulo", country: "Brasil", flag: "br", pingMs: 42 },
            { id: 2, city: "Santiago", country: "Chile", flag: "cl", pingMs: 61 },
            { id: 3, city: "Buenos Aires", country: "Argentina", flag: "ar", pingMs: 70 },
        ]
        Object.assign(RoutesView, {
            here: true, canConnect: true,
            averageMs: 38, averageNote: qsTranslate("MatchFigures", "você → relay → jogo, média da partida"),
            stability: "good", stabilityText: qsTranslate("MatchFigures", "Ótima"),
            stabilityNote: qsTranslate("MatchFigures", "variação %1 ms · perda %2%").arg(12).arg(10),
            worstMs: 120, legTotalMs: 45, relayLegMs: 30, gameLegMs: 15,
            relayName: "São Paulo", relaySublabel: qsTranslate("ConnectionPath", "relay · %1 caminhos").arg(3),
            serverSublabel: "198.19.0.2:27015",
            news: qsTranslate("GameTarget", "Servidor do jogo detectado: %1").arg("198.19.0.2:27015"),
            newsTone: "good",
            routesInUse: qsTranslate("ConnectionPath", "%1/%2 rotas em uso").arg(3).arg(3),
            routes: [
                { id: 1, flag: "br", name: "São Paulo", detail: region, value: "42 ms", measured: true, inUse: true },
                { id: 2, flag: "cl", name: "Santiago", detail: region, value: "61 ms", measured: true, inUse: false },
                { id: 3, flag: "ar", name: "Buenos Aires", detail: region, value: "70 ms", measured: true, inUse: false },
            ],
            upcomingLine: qsTranslate("RankedRoutes", "Em breve: %1").arg(upcomingCities.map(model).join(", ")),
        })
        testCase.width = data.width
        testCase.height = data.height
        const page = createPage()
        const where = data.code + " at " + data.width + " × " + data.height + ": "

        for (const name of ["performancePanel", "pathPanel", "routesPanel", "connectButton"]) {
            const item = part(page, name)
            const bottom = item.mapToItem(page, 0, item.height).y
            verify(bottom <= page.height + 0.5, where + name + " ends at " + bottom + ", below the page")
        }
        // Each tile and the chart's box inside the match panel (and the
        // panel inside the page), not run on into the path panel below it.
        for (const name of ["avgMetric", "stabilityMetric", "worstMetric", "chartBox"]) {
            const why = Items.leaves(part(page, name), page)
            verify(why === "", where + name + " " + why)
        }
        for (const name of ["avgMetric", "stabilityMetric", "worstMetric"]) {
            const tile = part(page, name)
            for (const inside of Items.under(tile).filter(item => item.text !== undefined && item.visible)) {
                const top = inside.mapToItem(tile, 0, 0).y
                verify(top >= 0 && top + inside.height <= tile.height + 0.5,
                       where + name + "'s \"" + inside.text + "\" leaves its tile (" + top + " to "
                       + (top + inside.height) + " in " + tile.height + ")")
            }
            verifyWhole(Items.byName(tile, "note"), where + name + "'s note")
        }
        const list = part(page, "routeList")
        list.forceLayout()
        compare(list.count, 3)
        for (let i = 0; i < 3; ++i) {
            const row = list.itemAtIndex(i)
            verify(row !== null && row.y + row.height <= list.height + 0.5, where + "relay " + (i + 1) + " is cut")
        }
        verifyWhole(part(page, "plannedLine"), where + "the planned places")
        verifyWhole(part(page, "statusLine"), where + "the status line")
        verifyWhole(part(page, "pathNews"), where + "the path's caption")
        testCase.width = 1360 - 86
        testCase.height = 860 - 42
    }

    // A text longer than its lines still shows whole, on hover; a text that
    // fits shows no tip.
    function test_cutTextShowsWholeOnHover_data() {
        const longText = "Abra Counter-Strike 2 para ligar a rota. ".repeat(8).trim()
        return [
            { tag: "cut", text: longText, shown: true },
            { tag: "whole", text: "Iniciando a sessão da rota...", shown: false },
        ]
    }

    function test_cutTextShowsWholeOnHover(data) {
        withStatus(data.text)
        const page = createPage()
        const line = part(page, "statusLine")
        compare(line.truncated, data.shown)
        const tip = Items.byName(line, "wholeTextTip")
        mouseMove(line, 10, line.height / 2)
        tryCompare(tip, "shown", data.shown)
        if (data.shown) {
            const popup = tip.resources[tip.resources.length - 1]
            tryCompare(popup, "opened", true)
            compare(popup.contentItem.text, data.text)
        }
        mouseMove(page, page.width - 5, page.height - 5)
        tryCompare(tip, "shown", false)
    }
}
