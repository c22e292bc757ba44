import QtQuick
import QtTest
import Quorvel
import Quorvel.Core

// AppSwitch and Segmented: they show what they are given and only ask.
TestCase {
    id: testCase
    name: "Choices"
    when: windowShown
    visible: true
    width: 500
    height: 200

    Component {
        id: switchComponent
        AppSwitch {}
    }

    Component {
        id: segmentedComponent
        Segmented {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // The option delegates, in display order.
    function optionItems(control) {
        const items = []
        const children = control.children[0].children
        for (let i = 0; i < children.length; ++i) {
            if (children[i].selected !== undefined)
                items.push(children[i])
        }
        return items
    }

    function spyOn(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function test_switchAsksWithoutChanging_data() {
        return [
            { tag: "off asks for on", checked: false },
            { tag: "on asks for off", checked: true },
        ]
    }

    function test_switchAsksWithoutChanging(data) {
        const control = createTemporaryObject(switchComponent, testCase, { checked: data.checked })
        const spy = spyOn(control, "toggled")
        const knobX = control.knobX
        mouseClick(control)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], !data.checked)
        compare(control.checked, data.checked)
        compare(control.knobX, knobX)
    }

    function test_switchFollowsItsBinding() {
        const control = createTemporaryObject(switchComponent, testCase)
        control.toggled.connect(value => control.checked = value)
        mouseClick(control)
        verify(control.checked)
        verify(Qt.colorEqual(control.children[0].border.color, Theme.cyan))
        tryCompare(control.children[1], "x", 21)
    }

    function test_switchKnob_data() {
        return [
            { tag: "42 x 24 off", width: 42, height: 24, checked: false, size: 18, x: 3 },
            { tag: "42 x 24 on", width: 42, height: 24, checked: true, size: 18, x: 21 },
            { tag: "32 x 18 off", width: 32, height: 18, checked: false, size: 12, x: 3 },
            { tag: "32 x 18 on", width: 32, height: 18, checked: true, size: 12, x: 17 },
        ]
    }

    function test_switchKnob(data) {
        const control = createTemporaryObject(switchComponent, testCase,
                                              { width: data.width, height: data.height, checked: data.checked })
        const knob = control.children[1]
        compare(knob.width, data.size)
        tryCompare(knob, "x", data.x)
        compare(knob.y, 3)
        verify(Qt.colorEqual(knob.color, data.checked ? "#ffffff" : Theme.fg3))
    }

    function test_disabledSwitchIgnoresClicks() {
        const control = createTemporaryObject(switchComponent, testCase, { enabled: false })
        const spy = spyOn(control, "toggled")
        mouseClick(control)
        compare(spy.count, 0)
        compare(control.opacity, 0.5)
    }

    function test_switchStaysOutOfTheFocusChain() {
        const control = createTemporaryObject(switchComponent, testCase)
        verify(!control.activeFocusOnTab)
        compare(control.Accessible.role, Accessible.CheckBox)
        verify(control.Accessible.checkable)
    }

    function test_selectionIsStrict_data() {
        const options = [{ value: 1, label: "Um" }, { value: "1", label: "Texto" }, { value: 2, label: "Dois" },
                         { value: 2, label: "Outro dois" }]
        return [
            { tag: "number selects the number only", options: options, value: 1, selected: [true, false, false, false] },
            { tag: "text selects the text only", options: options, value: "1", selected: [false, true, false, false] },
            { tag: "equal values both selected", options: options, value: 2, selected: [false, false, true, true] },
            { tag: "no match selects none", options: options, value: 3, selected: [false, false, false, false] },
            { tag: "boolean options", options: [{ value: true, label: "Sim" }, { value: false, label: "Não" }],
              value: false, selected: [false, true] },
        ]
    }

    function test_selectionIsStrict(data) {
        const control = createTemporaryObject(segmentedComponent, testCase,
                                              { options: data.options, value: data.value })
        const items = optionItems(control)
        compare(items.map(item => item.selected), data.selected)
        for (let i = 0; i < data.options.length; ++i) {
            const option = items[i]
            compare(option.Accessible.checked, data.selected[i])
            verify(Qt.colorEqual(option.children[0].color, data.selected[i] ? Theme.accent : Theme.fg3))
        }
    }

    function test_pickedWithoutChanging() {
        const control = createTemporaryObject(segmentedComponent, testCase, {
            options: [{ value: "a", label: "A" }, { value: "b", label: "B" }], value: "a" })
        const spy = spyOn(control, "picked")
        const items = optionItems(control)
        mouseClick(items[1])
        mouseClick(items[0])
        compare(spy.count, 2)
        compare(spy.signalArguments[0][0], "b")
        compare(spy.signalArguments[1][0], "a")
        compare(control.value, "a")
    }

    function test_disabledChoiceIgnoresClicks() {
        const control = createTemporaryObject(segmentedComponent, testCase, {
            options: [{ value: "a", label: "A" }], value: "a", enabled: false })
        const spy = spyOn(control, "picked")
        mouseClick(optionItems(control)[0])
        compare(spy.count, 0)
        compare(control.opacity, 0.5)
    }

    function test_optionsKeepTheirNaturalWidth() {
        const control = createTemporaryObject(segmentedComponent, testCase, {
            options: [{ value: 1, label: "Um" }, { value: 2, label: "Dois" }], value: 1 })
        const row = control.children[0]
        const first = optionItems(control)[0]
        const natural = control.implicitWidth
        compare(natural, row.implicitWidth + 6)
        compare(first.width, first.children[0].implicitWidth + 26)
        control.width = natural + 100
        compare(first.width, first.children[0].implicitWidth + 26)
        compare(row.x, (control.width - row.width) / 2)
    }
}
