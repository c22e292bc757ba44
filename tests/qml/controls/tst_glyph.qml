import QtQuick
import QtTest
import Quorvel

TestCase {
    id: testCase
    name: "Glyph"
    when: windowShown
    visible: true
    width: 200
    height: 200

    Component {
        id: glyphComponent
        Glyph {}
    }

    // Drawn in red over the test window's white.
    function makeGlyph(props) {
        const glyph = createTemporaryObject(glyphComponent, testCase, Object.assign({ ink: "#ff0000" }, props))
        tryVerify(() => glyph.drawn || glyph.side === 0)
        return glyph
    }

    function grabDrawn(glyph) {
        tryVerify(() => glyph.drawn)
        return grabImage(glyph)
    }

    function inkAt(image, x, y) {
        const pixel = image.pixel(x, y)
        return pixel.r > 0.5 && pixel.g < 0.5 && pixel.b < 0.5
    }

    function test_pathForName_data() {
        return [
            { tag: "no name set", props: {}, expected: "home" },
            { tag: "empty name", props: { name: "" }, expected: "home" },
            { tag: "unknown name", props: { name: "rocket" }, expected: "home" },
            { tag: "object member name", props: { name: "constructor" }, expected: "home" },
            { tag: "case differs", props: { name: "Games" }, expected: "home" },
            { tag: "known name", props: { name: "chevronRight" }, expected: "chevronRight" },
        ]
    }

    function test_pathForName(data) {
        const glyph = makeGlyph(data.props)
        compare(glyph.pathData, glyph.symbols[data.expected])
    }

    // Every name of the table draws something, in the ink given.
    function test_everyNameDraws_data() {
        return ["home", "games", "routes", "connections", "history", "network", "account",
                "settings", "search", "waveform", "arrow", "bolt", "globe", "shield", "check",
                "chevronDown", "chevronRight", "plus", "close", "minimize", "maximize", "power",
                "star", "clock", "play", "flame", "users", "download", "bug", "target"]
                .map(name => ({ tag: name, name: name }))
    }

    function test_everyNameDraws(data) {
        const glyph = makeGlyph({ name: data.name, width: 48, height: 48 })
        verify(glyph.symbols.hasOwnProperty(data.name))
        const image = grabDrawn(glyph)
        let inked = 0
        for (let y = 0; y < 48; y += 2) {
            for (let x = 0; x < 48; x += 2) {
                if (inkAt(image, x, y))
                    ++inked
            }
        }
        verify(inked > 4, "nothing drawn")
    }

    function test_scaling_data() {
        return [
            { tag: "square 24", width: 24, height: 24, side: 24, line: 1.7 },
            { tag: "wide 20 x 14", width: 20, height: 14, side: 14, line: 1.7 * 14 / 24 },
            { tag: "tall 14 x 30", width: 14, height: 30, side: 14, line: 1.7 * 14 / 24 },
            { tag: "double 48", width: 48, height: 48, side: 48, line: 3.4 },
        ]
    }

    function test_scaling(data) {
        const glyph = makeGlyph({ width: data.width, height: data.height })
        compare(glyph.side, data.side)
        fuzzyCompare(glyph.lineWidth, data.line, 1e-9)
    }

    // A 20 x 14 horizontal bar sits in the 14 x 14 square at the top left.
    function test_nonSquareDrawsInTopLeftSquare() {
        const glyph = makeGlyph({ name: "minimize", width: 20, height: 14, stroke: 4 })
        const image = grabDrawn(glyph)
        verify(inkAt(image, 7, 7), "bar through the square's centre")
        verify(!inkAt(image, 17, 7), "nothing right of the square")
    }

    // At 48 px the bar of "minimize" (y = 12 units) is about 3.4 px thick at y = 24.
    function test_lineScalesWithSize() {
        const glyph = makeGlyph({ name: "minimize", width: 48, height: 48 })
        const image = grabDrawn(glyph)
        verify(inkAt(image, 24, 23))
        verify(inkAt(image, 24, 24))
        verify(!inkAt(image, 24, 20))
        verify(!inkAt(image, 24, 28))
    }

    function test_closedOutlinesStayUnfilled_data() {
        return [
            { tag: "home", name: "home", inside: [12, 16] },
            { tag: "bolt", name: "bolt", inside: [12, 12] },
            { tag: "shield", name: "shield", inside: [12, 12] },
            { tag: "maximize", name: "maximize", inside: [12, 12] },
            { tag: "star", name: "star", inside: [12, 13] },
            { tag: "play", name: "play", inside: [11, 12] },
        ]
    }

    function test_closedOutlinesStayUnfilled(data) {
        const glyph = makeGlyph({ name: data.name, width: 48, height: 48 })
        const image = grabDrawn(glyph)
        verify(!inkAt(image, data.inside[0] * 2, data.inside[1] * 2))
    }

    // The zero-length tail of "network" at (12, 20) shows as a round dot.
    function test_networkDot() {
        const glyph = makeGlyph({ name: "network", width: 48, height: 48 })
        const image = grabDrawn(glyph)
        verify(inkAt(image, 24, 40))
        verify(!inkAt(image, 24, 44))
    }

    function test_redrawsOnChange() {
        const glyph = makeGlyph({ name: "minimize", width: 48, height: 48 })
        verify(!inkAt(grabDrawn(glyph), 24, 10))
        glyph.name = "plus"
        tryVerify(() => inkAt(grabDrawn(glyph), 24, 12))
        glyph.ink = "#0000ff"
        tryVerify(() => grabDrawn(glyph).pixel(24, 24).b > 0.9 && grabDrawn(glyph).pixel(24, 24).r < 0.1)
    }
}
