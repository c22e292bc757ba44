import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// Flag and AppCombo.
TestCase {
    id: testCase
    name: "FlagCombo"
    when: windowShown
    visible: true
    width: 500
    height: 700

    Component {
        id: flagComponent
        Flag {}
    }

    Component {
        id: comboComponent
        AppCombo { y: 340; width: 200 }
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

    function test_comboFlagAndTextStart_data() {
        return [
            { tag: "no flag", flagCode: "", flag: false, padding: 10 },
            { tag: "flag", flagCode: "pt", flag: true, padding: 42 },
            { tag: "flag code without image", flagCode: "zz", flag: true, padding: 42, warns: true },
        ]
    }

    function test_comboFlagAndTextStart(data) {
        if (data.warns)
            Warnings.expect(/zz\.png/)
        const combo = createTemporaryObject(comboComponent, testCase,
                                            { flagCode: data.flagCode, model: ["Lisboa", "Madri"] })
        compare(Items.byName(combo, "flag").visible, data.flag)
        compare(combo.leftPadding, data.padding)
        compare(combo.contentItem.x, data.padding)
        compare(combo.contentItem.text, "Lisboa")
    }

    function test_comboListIsBounded_data() {
        return [
            { tag: "short list below", count: 3, openUp: false },
            { tag: "long list below", count: 40, openUp: false },
            { tag: "long list above", count: 40, openUp: true },
        ]
    }

    function test_comboListIsBounded(data) {
        const items = []
        for (let i = 0; i < data.count; ++i)
            items.push("Cidade " + i)
        const combo = createTemporaryObject(comboComponent, testCase, { model: items, openUp: data.openUp })
        combo.popup.open()
        tryVerify(() => combo.popup.opened)
        const list = combo.popup.contentItem
        if (data.count > 10)
            compare(combo.popup.height, 306)
        else
            compare(combo.popup.height, list.contentHeight + 2)
        if (data.openUp)
            compare(combo.popup.y, -combo.popup.height - 4)
        else
            compare(combo.popup.y, combo.height + 4)
        combo.popup.close()
    }

    function test_disabledCombo() {
        const combo = createTemporaryObject(comboComponent, testCase, { enabled: false })
        compare(combo.opacity, 0.75)
    }
}
