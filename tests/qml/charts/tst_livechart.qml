import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The live latency chart: its scale, the scrolled points, gaps, the tip with
// its badge, the hover readout, and what the canvas puts on screen, its
// average line and the average's text included.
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

    // The chart over a dark page, as the card shows it: the average line and
    // its text are white at low alpha, which a light page would hide.
    Component {
        id: darkChartComponent
        Rectangle {
            property alias chart: chart
            width: 344
            height: 160
            color: "black"

            LiveChart { id: chart; anchors.fill: parent; lineColor: "#ff0000"; lineColor2: "#0000ff" }
        }
    }

    // The average's text alone, drawn as the chart draws it, for the
    // chart's text to be held against.
    Component {
        id: averageTextComponent
        Rectangle {
            property string text
            property real textBottom
            property bool drawn: false
            width: 344
            height: 160
            color: "black"

            Canvas {
                anchors.fill: parent
                renderTarget: Canvas.Image
                antialiasing: true
                onPainted: parent.drawn = true
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.font = "10px \"" + Theme.fontMono + "\", monospace"
                    ctx.textAlign = "left"
                    ctx.textBaseline = "bottom"
                    ctx.fillStyle = Qt.rgba(1, 1, 1, 0.45)
                    ctx.fillText(parent.text, 6, parent.textBottom)
                }
            }
        }
    }

    // A pixel of the dashed average line over the dark page: white at alpha 0.28.
    function isAverageInk(p) {
        return Math.abs(p.r - p.g) < 0.03 && Math.abs(p.g - p.b) < 0.03 && p.r > 0.18 && p.r < 0.4
    }

    // How many pixels of one row, between the text and the series, are the line's.
    function lineInk(image, row) {
        let found = 0
        for (let x = 100; x < 250; ++x) {
            if (isAverageInk(image.pixel(x, row)))
                ++found
        }
        return found
    }

    // Pixels of a box that differ between two pictures by more than the
    // faint grid lines can make them differ.
    function differing(a, b, box) {
        let found = 0
        for (let y = box.top; y < box.bottom; ++y) {
            for (let x = box.left; x < box.right; ++x) {
                const p = a.pixel(x, y)
                const q = b.pixel(x, y)
                if (Math.max(Math.abs(p.r - q.r), Math.abs(p.g - q.g), Math.abs(p.b - q.b)) > 0.16)
                    ++found
            }
        }
        return found
    }

    function averageTextPicture(text, textBottom) {
        const picture = createTemporaryObject(averageTextComponent, testCase, { text: text, textBottom: textBottom })
        tryVerify(() => picture.drawn)
        return grabImage(picture)
    }

    // From five drawn points on, a dashed line lies at the average of the
    // points drawn (gaps left out, a lone point between gaps counted), with
    // "média N ms" above its left end, N rounded half up; below five, neither.
    function test_averageLine_data() {
        return [
            { tag: "five points", values: [40, 60, 40, 60, 50], average: 50 },
            { tag: "a gap left out", values: [40, -1, 60, 40, 60, 50], average: 50 },
            { tag: "a lone point between gaps counted", values: [-1, 30, -1, 60, 60, 60, 60], average: 54 },
            { tag: "half a millisecond rounds up", values: [37, 38, 37, 38, 37, 38], average: 37.5 },
            { tag: "four points", values: [40, 60, 40, 60], average: null },
            { tag: "four points and gaps", values: [40, -1, 60, -1, 60, 50], average: null },
        ]
    }

    function test_averageLine(data) {
        const page = createTemporaryObject(darkChartComponent, testCase)
        const chart = page.chart
        chart.values = data.values
        tryCompare(chart, "shift", 0, 3000)
        tryCompare(chart, "scaleTop", chart.niceTop(Math.max(...data.values)), 2000)
        wait(50)
        const image = grabImage(page)
        const top = chart.padTop
        const bottom = chart.padTop + chart.plotH
        if (data.average === null) {
            for (let row = top; row < bottom; ++row)
                verify(lineInk(image, row) < 5, "a line at row " + row)
            return
        }
        const row = chart.roundHalfUp(chart.yFor(data.average))
        verify(lineInk(image, row) >= 15, "the average's row " + row + " holds " + lineInk(image, row))
        verify(lineInk(image, row - 6) < 5)
        verify(lineInk(image, row + 6) < 5)

        // The text's box: left of the series, above the line.
        const box = { left: 0, right: 120, top: row - 16, bottom: row - 1 }
        const shown = "média " + chart.roundHalfUp(data.average) + " ms"
        const other = "média " + (chart.roundHalfUp(data.average) + 1) + " ms"
        const expected = averageTextPicture(shown, row + 0.5 - 3)
        const wrong = averageTextPicture(other, row + 0.5 - 3)
        verify(differing(expected, wrong, box) >= 10, "the box tells " + shown + " from " + other)
        compare(differing(image, expected, box), 0, "the chart's text is not " + shown)
    }
}
