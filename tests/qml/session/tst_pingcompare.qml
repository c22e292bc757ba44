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
        PingCompare { width: 360 }
    }

    function init() {
        Fakes.resetAll()
    }

    function figure(widget, name) {
        const item = Items.byName(widget, name)
        return { title: Items.byName(item, "title").text, value: Items.byName(item, "value").text,
                 colour: Items.byName(item, "value").color }
    }

    // The view decides the comparison; the widget titles and colours each
    // figure by what it is, and shows the note only when there is one.
    function test_figures_data() {
        return [
            { tag: "nothing to compare", view: {},
              direct: ["SEM ROTA", "--"], route: ["COM ROTA (ESTIMADO)", "--"], difference: ["GANHO", "--"],
              differenceColour: Theme.fg4, note: "Escolha um jogo para comparar o ping." },
            { tag: "an estimate faster than direct",
              view: { directMs: 100, routeMs: 94, difference: "gain", differenceMs: 6,
                      comparisonNote: "Com rota é a estimativa da rota escolhida; ao ligar, vira o medido." },
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "94"], difference: ["GANHO", "6"],
              differenceColour: Theme.ok, note: "Com rota é a estimativa da rota escolhida; ao ligar, vira o medido." },
            { tag: "measured live, slower than direct",
              view: { directMs: 80, routeMs: 90, routeEstimated: false, difference: "loss", differenceMs: 10,
                      comparisonNote: "" },
              direct: ["SEM ROTA", "80"], route: ["COM ROTA", "90"], difference: ["PERDA", "10"],
              differenceColour: Theme.danger, note: "" },
            { tag: "even", view: { directMs: 100, routeMs: 95, difference: "even", differenceMs: 5 },
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "95"], difference: ["DIFERENÇA", "5"],
              differenceColour: Theme.fg2, note: "Escolha um jogo para comparar o ping." },
            { tag: "no difference to show",
              view: { directMs: 100, routeMs: 90, difference: "", differenceMs: -1, comparisonNote: "" },
              direct: ["SEM ROTA", "100"], route: ["COM ROTA (ESTIMADO)", "90"], difference: ["GANHO", "--"],
              differenceColour: Theme.fg4, note: "" },
        ]
    }

    function test_figures(data) {
        Object.assign(RoutesView, data.view)
        const widget = createTemporaryObject(compareComponent, testCase)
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
    }

    // Every placed comparison shows the view's figures as they change.
    function test_followsTheView() {
        const widget = createTemporaryObject(compareComponent, testCase)
        Object.assign(RoutesView, { directMs: 70, routeMs: 50, routeEstimated: false, difference: "gain", differenceMs: 20 })
        compare(figure(widget, "direct").value, "70")
        compare(figure(widget, "route").title, "COM ROTA")
        compare(figure(widget, "difference").value, "20")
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
            const gain = data.direct - data.routeMs
            Object.assign(RoutesView, { directMs: data.direct, routeMs: data.routeMs, routeEstimated: !data.here,
                                        difference: Math.abs(gain) <= 5 ? "even" : gain > 0 ? "gain" : "loss",
                                        differenceMs: Math.abs(gain) })
            const widget = createTemporaryObject(compareComponent, testCase, { width: 380 })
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
