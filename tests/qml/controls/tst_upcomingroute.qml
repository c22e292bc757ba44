import QtQuick
import QtTest
import Quorvel
import Quorvel.Testing

// A place where a relay is planned: its two lines, the badge, the two sizes,
// and no reaction to the pointer.
TestCase {
    id: testCase
    name: "UpcomingRoute"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component {
        id: rowComponent
        UpcomingRoute { width: 360 }
    }

    function test_lines_data() {
        return [
            { tag: "empty entry", entry: {}, first: "", second: "", flagShown: false },
            { tag: "full place", entry: { city: "Lisboa", country: "Portugal", flag: "pt", regionLabel: "Europa" },
              first: "Lisboa", second: "Portugal  ·  Europa", flagShown: true },
            { tag: "no city", entry: { country: "Chile", flag: "cl", regionLabel: "América do Sul" },
              first: "Chile", second: "Chile  ·  América do Sul", flagShown: true },
            { tag: "no region", entry: { city: "Dubai", country: "Emirados Árabes Unidos", flag: "ae" },
              first: "Dubai", second: "Emirados Árabes Unidos", flagShown: true },
            { tag: "wrong types", entry: { city: 7, country: null, flag: ["x"] }, first: "", second: "",
              flagShown: false },
        ]
    }

    function test_lines(data) {
        const row = createTemporaryObject(rowComponent, testCase, { entry: data.entry })
        compare(Items.byName(row, "firstLine").text, data.first)
        compare(Items.byName(row, "secondLine").text, data.second)
        compare(Items.byName(row, "flag").shown, data.flagShown)
        compare(Items.byName(row, "badge").children[0].text, "EM BREVE")
    }

    function test_sizes_data() {
        return [
            { tag: "normal", compact: false, height: 52, radius: 11, flag: [30, 22], firstSize: 14 },
            { tag: "compact", compact: true, height: 40, radius: 8, flag: [24, 17], firstSize: 13 },
        ]
    }

    function test_sizes(data) {
        const row = createTemporaryObject(rowComponent, testCase, { compact: data.compact, entry: { city: "Paris" } })
        compare(row.implicitHeight, data.height)
        compare(row.radius, data.radius)
        const flag = Items.byName(row, "flag")
        compare([flag.width, flag.height], data.flag)
        compare(flag.opacity, 0.45)
        compare(Items.byName(row, "firstLine").font.pixelSize, data.firstSize)
    }

    function test_noPointerReaction() {
        const row = createTemporaryObject(rowComponent, testCase, { entry: { city: "Paris" } })
        const border = row.border.color
        mouseMove(row, 20, 20)
        mouseClick(row)
        verify(Qt.colorEqual(row.border.color, border))
        verify(Qt.colorEqual(row.color, "transparent"))
    }

    // A place's names come from the service: markup in them shows as it
    // stands, and an image in it is never fetched.
    function test_namesStayLiteral() {
        const text = "<img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\"><b>Lisboa</b>"
        const row = createTemporaryObject(rowComponent, testCase,
                                          { entry: { city: text, country: text, regionLabel: text } })
        for (const name of ["firstLine", "secondLine"]) {
            const line = Items.byName(row, name)
            compare(line.textFormat, Text.PlainText)
            verify(line.text.indexOf("<img") === 0)
        }
        wait(200)
        compare(Bench.listenerConnections, 0)
    }
}
