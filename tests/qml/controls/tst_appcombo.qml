import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The combo box: its flag, where its text starts, its bounded list opening
// below or above, and its disabled look.
TestCase {
    id: testCase
    name: "AppCombo"
    when: windowShown
    visible: true
    width: 500
    height: 700

    Component {
        id: comboComponent
        AppCombo { y: 340; width: 200 }
    }

    function test_comboFlagAndTextStart_data() {
        return [
            { tag: "no flag", flagCode: "", flag: false, padding: 10 },
            { tag: "flag", flagCode: "pt", flag: true, padding: 42, shown: true },
            { tag: "flag code without image", flagCode: "zz", flag: true, padding: 42, shown: false, warns: true },
        ]
    }

    function test_comboFlagAndTextStart(data) {
        if (data.warns)
            Warnings.expect(/zz\.png/)
        const combo = createTemporaryObject(comboComponent, testCase,
                                            { flagCode: data.flagCode, model: ["Lisboa", "Madri"] })
        const flag = Items.byName(combo, "flag")
        compare(flag.visible, data.flag)
        if (data.flag) {
            compare([flag.x, flag.width, flag.height], [10, 24, 17])
            compare(flag.shown, data.shown)
        }
        compare(combo.leftPadding, data.padding)
        compare(combo.contentItem.x, data.padding)
        compare(combo.contentItem.x + combo.contentItem.width, combo.width - 26)
        compare(combo.contentItem.text, "Lisboa")
        compare(combo.contentItem.textFormat, Text.PlainText)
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
        if (data.count > 10) {
            compare(combo.popup.height, 306)
            verify(list.contentHeight > list.height)
        } else {
            compare(combo.popup.height, list.contentHeight + 2)
        }
        compare(combo.popup.width, combo.width)
        if (data.openUp)
            compare(combo.popup.y, -combo.popup.height - 4)
        else
            compare(combo.popup.y, combo.height + 4)
        combo.popup.close()
        tryVerify(() => !combo.popup.visible)
    }

    // The list shows the model's items and choosing one changes the box's text.
    function test_choosingAnItem() {
        const combo = createTemporaryObject(comboComponent, testCase, { model: ["Lisboa", "Madri", "Paris"] })
        combo.popup.open()
        tryVerify(() => combo.popup.opened)
        const list = combo.popup.contentItem
        compare(list.count, 3)
        tryVerify(() => list.itemAtIndex(1) !== null)
        const second = list.itemAtIndex(1)
        compare(second.text, "Madri")
        mouseClick(second)
        tryVerify(() => !combo.popup.visible)
        compare(combo.currentIndex, 1)
        compare(combo.contentItem.text, "Madri")
    }

    function test_focusAndDisabledLook() {
        const combo = createTemporaryObject(comboComponent, testCase, { model: ["Lisboa"] })
        compare(combo.implicitHeight, 38)
        compare(combo.opacity, 1)
        verify(Qt.colorEqual(combo.background.border.color, Theme.line2))
        combo.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => Qt.colorEqual(combo.background.border.color, Theme.cyan))
        combo.enabled = false
        compare(combo.opacity, 0.75)
    }
}
