import QtQuick
import QtTest
import Quorvel

// The sparkline: its scale's top, right-aligned series, and when it draws.
TestCase {
    id: testCase
    name: "Sparkline"
    when: windowShown
    visible: true
    width: 300
    height: 200

    Component {
        id: sparkComponent
        Sparkline { width: 200; height: 100 }
    }

    function test_peak_data() {
        return [
            { tag: "all below 120", props: { values: [10, 60, 100] }, peak: 138 },
            { tag: "maxValue 200", props: { values: [10, 190], maxValue: 200 }, peak: 230 },
            { tag: "sample above", props: { values: [10, 300] }, peak: 345 },
            { tag: "second series counts, all entries", props: { values: [10], values2: [400, 20] }, peak: 460 },
            { tag: "nothing", props: {}, peak: 138 },
        ]
    }

    function test_peak(data) {
        const spark = createTemporaryObject(sparkComponent, testCase, data.props)
        fuzzyCompare(spark.peak(), data.peak, 1e-9)
    }

    // Every sample below 120: a 60 ms sample sits at 43 % of the height.
    function test_sampleHeight() {
        const spark = createTemporaryObject(sparkComponent, testCase, { values: [60, 60] })
        fuzzyCompare(spark.yAt(60, spark.peak()), 100 - 100 * 60 / 138, 1e-9)
    }

    // Three main entries beside five of the second series: the main line
    // starts at the third of five positions, both end at the right edge.
    function test_rightAligned() {
        const spark = createTemporaryObject(sparkComponent, testCase)
        const stepX = 200 / 4
        compare(spark.xAt(0, 3, 5, stepX), 100)
        compare(spark.xAt(2, 3, 5, stepX), 200)
        compare(spark.xAt(4, 5, 5, stepX), 200)
    }

    function inkedPixels(spark) {
        const image = grabImage(spark)
        let inked = 0
        for (let y = 0; y < 100; y += 2) {
            for (let x = 0; x < 200; x += 2) {
                const pixel = image.pixel(x, y)
                if (pixel.r < 0.9 || pixel.g < 0.9 || pixel.b < 0.9)
                    ++inked
            }
        }
        return inked
    }

    function test_drawing_data() {
        return [
            { tag: "both short", props: { values: [50], values2: [40] }, drawn: false },
            { tag: "only the second series", props: { values2: [40, 50, 60] }, drawn: true },
            { tag: "main series", props: { values: [40, -1, 60, 70] }, drawn: true },
        ]
    }

    function test_drawing(data) {
        const spark = createTemporaryObject(sparkComponent, testCase,
                                            Object.assign({ lineColor: "#ff0000", lineColor2: "#0000ff" }, data.props))
        wait(50)
        compare(inkedPixels(spark) > 20, data.drawn)
    }
}
