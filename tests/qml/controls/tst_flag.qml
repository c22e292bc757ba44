import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// A country's flag, or the placeholder of one.
TestCase {
    id: testCase
    name: "Flag"
    when: windowShown
    visible: true
    width: 500
    height: 700

    Component {
        id: flagComponent
        Flag {}
    }

    function test_flagOrPlaceholder_data() {
        return [
            { tag: "known code", code: "br", shown: true },
            { tag: "extra code", code: "xk", shown: true },
            { tag: "empty code", code: "", shown: false },
            { tag: "code without image", code: "zz", shown: false, warns: true },
            { tag: "path in the code", code: "../x", shown: false },
            { tag: "upper case is not a file name", code: "BR", shown: false },
        ]
    }

    function test_flagOrPlaceholder(data) {
        if (data.warns)
            Warnings.expect(/zz\.png/)
        const flag = createTemporaryObject(flagComponent, testCase, { code: data.code, width: 24, height: 16 })
        compare(flag.shown, data.shown)
        compare(Items.byName(flag, "placeholder").visible, !data.shown)
        compare(Items.byName(flag, "outline").visible, data.shown)
        if (!data.shown) {
            const placeholder = Items.byName(flag, "placeholder")
            compare(placeholder.width, 24)
            compare(placeholder.children[0].text, "◎")
            compare(placeholder.children[0].font.pixelSize, Math.round(16 * 0.6))
        }
    }

    // A flag in a much wider item is fitted by its height; the outline hugs
    // the painted flag, not the item.
    function test_outlineHugsThePaintedFlag() {
        const flag = createTemporaryObject(flagComponent, testCase, { code: "np", width: 90, height: 20 })
        verify(flag.shown)
        const outline = Items.byName(flag, "outline")
        compare(outline.height, 20)
        verify(outline.width < 40)
        compare(outline.width, flag.children[1].paintedWidth)
        compare(outline.x, (90 - outline.width) / 2)
    }
}
