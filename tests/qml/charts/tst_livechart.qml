import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The live latency chart: its scale, the scrolled points, gaps, the tip with
// its badge, the hover readout, and what the canvas puts on screen.
TestCase {
    id: testCase
    name: "LiveChart"
    when: windowShown
    visible: true
    width: 400
    height: 240

    Component {
        id: chartComponent
        LiveChart { width: 344; height: 160 }
    }

    function makeChart(props) {
        return createTemporaryObject(chartComponent, testCase, props)
    }

    function test_niceTop_data() {
        return [
            { tag: "0", peak: 0, top: 40 },
            { tag: "32", peak: 32, top: 40 },
            { tag: "33", peak: 33, top: 60 },
            { tag: "80", peak: 80, top: 100 },
            { tag: "100", peak: 100, top: 150 },
            { tag: "2400", peak: 2400, top: 3000 },
            { tag: "2401", peak: 2401, top: 4000 },
            { tag: "4000", peak: 4000, top: 5000 },
        ]
    }

    function test_niceTop(data) {
        compare(makeChart().niceTop(data.peak), data.top)
    }

    // Only the newest `window` entries of both lists set the scale; negative
    // entries never raise it.
    function test_retop_data() {
        return [
            { tag: "only gaps", values: [-1, -1], values2: [], top: 40 },
            { tag: "second series wins", values: [20, 30], values2: [90], top: 120 },
            { tag: "old peak outside the window", values: [500, 10, 10, 10], values2: [], window: 3, top: 40 },
        ]
    }

    function test_retop(data) {
        const chart = makeChart({ window: data.window || 60 })
        chart.values2 = data.values2
        chart.values = data.values
        tryCompare(chart, "scaleTop", data.top, 2000)
    }

    // A scale top of 150 labels its lines 38, 75, 113 and 150: halves round up.
    function test_scaleNumbers() {
        const chart = makeChart()
        compare([1, 2, 3, 4].map(g => chart.roundHalfUp(150 * g / 4)), [38, 75, 113, 150])
    }

    function test_hasData_data() {
        return [
            { tag: "both empty", values: [], values2: [], hasData: false },
            { tag: "one valid each", values: [-1, 30], values2: [40, -1], hasData: false },
            { tag: "two valid main", values: [30, -1, 31], values2: [], hasData: true },
            { tag: "two valid second", values: [], values2: [1, 2], hasData: true },
        ]
    }

    function test_hasData(data) {
        const chart = makeChart({ values: data.values, values2: data.values2 })
        compare(chart.hasData, data.hasData)
    }

    // Points with the scroll phase applied: at shift 1 the older points stand
    // where they stood and the newest starts at the right edge on the previous
    // value; at shift 0 they moved a step left and the newest shows its value.
    function test_scrollPoints_data() {
        return [
            { tag: "shift 1", shift: 1, xs: [300 - 0 * 1, 300], shown: 40 },
            { tag: "shift 0", shift: 0, xs: [300 - 1 * 1, 300], shown: 80 },
            { tag: "half way", shift: 0.5, xs: [300 - 0.5 * 1, 300], shown: 60 },
        ]
    }

    function test_scrollPoints(data) {
        const chart = makeChart({ window: 301 })
        chart.values = [40, 80]
        chart.shift = data.shift
        const pts = chart.points(chart.values)
        compare(pts.length, 2)
        fuzzyCompare(pts[0].x, data.xs[0], 1e-9)
        compare(pts[1].x, chart.plotW)
        fuzzyCompare(pts[1].v, data.shown, 1e-9)
        compare(pts[1].y, chart.yFor(data.shown))
    }

    function test_newestWithoutPredecessorIsDrawnAtOnce_data() {
        return [
            { tag: "only entry", values: [70] },
            { tag: "after a gap", values: [20, -1, 70] },
        ]
    }

    function test_newestWithoutPredecessorIsDrawnAtOnce(data) {
        const chart = makeChart({ values: data.values })
        chart.shift = 1
        const pts = chart.points(chart.values)
        compare(pts[pts.length - 1].v, 70)
    }

    function test_onlyNewestWindowPlusOneDrawn() {
        const chart = makeChart({ window: 5 })
        chart.values = [1, 2, 3, 4, 5, 6, 7, 8]
        chart.shift = 0
        const pts = chart.points(chart.values)
        compare(pts.length, 6)
        compare(pts[0].v, 3)
        fuzzyCompare(pts[0].x, -chart.step, 1e-9)
    }

    function test_runsSplitAtGaps() {
        const chart = makeChart()
        chart.values = [10, -1, 20, -1, 30, 31]
        const runs = chart.runs(chart.points(chart.values))
        compare(runs.map(run => run.length), [1, 1, 2])
    }

    function test_tipFollowsTheNewestPoint_data() {
        return [
            { tag: "valid newest", values: [30, 40], tip: true },
            { tag: "negative newest", values: [30, 40, -1], tip: false },
            { tag: "single valid value", values: [30], tip: true },
            { tag: "nothing", values: [], tip: false },
        ]
    }

    function test_tipFollowsTheNewestPoint(data) {
        const chart = makeChart({ values: data.values })
        if (data.tip) {
            tryVerify(() => chart.tipX >= 0)
            compare(chart.tipX, chart.plotW)
            tryVerify(() => Items.byName(chart, "badge").visible)
        } else {
            wait(50)
            compare(chart.tipX, -1)
            verify(!Items.byName(chart, "badge").visible)
            verify(!Items.byName(chart, "tipMarker").visible)
        }
    }

    function test_badgeValueRoundsHalfUp() {
        const chart = makeChart({ values: [37.5] })
        tryCompare(Items.byName(chart, "badgeText"), "text", "38")
    }

    function test_hoverReadout_data() {
        return [
            { tag: "newest", back: 0, v1: 50, v2: 45, time: "agora" },
            { tag: "three back", back: 3, v1: 20, v2: -1, time: "há 3 s" },
            { tag: "before the second series starts", back: 4, v1: 10, v2: -1, time: "há 4 s" },
            { tag: "left of both", back: 8, v1: -1, v2: -1, time: "" },
        ]
    }

    function test_hoverReadout(data) {
        const chart = makeChart({ window: 11 })
        chart.values = [10, 20, 30, 40, 50]
        chart.values2 = [-1, -1, 44, 45]
        mouseMove(chart, Math.min(chart.plotW - 1, chart.plotW - data.back * chart.step), 50)
        const guide = Items.byName(chart, "guide")
        const tip = Items.byName(chart, "tip")
        const shown = data.v1 >= 0 || data.v2 >= 0
        tryCompare(guide, "visible", shown)
        compare(tip.visible, shown)
        if (shown)
            compare(tip.children[0].children[0].text, data.time)
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
    }

    function test_readoutFlipsNearTheRightEdge() {
        const chart = makeChart({ values: [10, 20, 30], label: "pela rota" })
        const tip = Items.byName(chart, "tip")
        mouseMove(chart, 5, 50)
        mouseMove(chart, chart.plotW - 2 * chart.step, 50)
        tryVerify(() => tip.visible)
        verify(tip.x < chart.plotW - 2 * chart.step)
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
    }

    // Pixels of the plot (the scale strip left out) close to one colour.
    function plotPixels(chart, matches) {
        const image = grabImage(chart)
        let found = 0
        for (let y = 0; y < chart.height; ++y) {
            for (let x = 0; x < chart.plotW; ++x) {
                if (matches(image.pixel(x, y)))
                    ++found
            }
        }
        return found
    }

    function test_drawing_data() {
        return [
            { tag: "nothing measured", values: [], values2: [], main: false, second: false },
            { tag: "single values", values: [40], values2: [-1, 50], main: false, second: false },
            { tag: "both series", values: [40, 44, -1, 46, 52, 48], values2: [60, 61, 62, 64, 63, 60],
              main: true, second: true },
            { tag: "second series only", values: [], values2: [60, 61, 62], main: false, second: true },
        ]
    }

    // The main line in its colour, the dashed second line in its own; nothing
    // where a series has fewer than two points.
    function test_drawing(data) {
        const chart = makeChart({ lineColor: "#ff0000", lineColor2: "#0000ff", values: data.values,
                                  values2: data.values2 })
        tryCompare(chart, "shift", 0, 3000)
        wait(50)
        const red = plotPixels(chart, p => p.r > 0.7 && p.g < 0.35 && p.b < 0.35)
        const blue = plotPixels(chart, p => p.b > 0.7 && p.r < 0.35 && p.g < 0.35)
        compare(red > 10, data.main, "red pixels: " + red)
        compare(blue > 10, data.second, "blue pixels: " + blue)
    }
}
