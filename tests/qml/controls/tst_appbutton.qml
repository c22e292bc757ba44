import QtQuick
import QtTest
import Quorvel
import Quorvel.Core

TestCase {
    id: testCase
    name: "AppButton"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component {
        id: buttonComponent
        AppButton { text: "Conectar" }
    }

    function sameColour(actual, expected, what) {
        verify(Qt.colorEqual(actual, expected), what + ": " + actual + " is not " + expected)
    }

    function test_colours_data() {
        const red55 = Qt.rgba(1, 0.33, 0.41, 0.55)
        const red90 = Qt.rgba(1, 0.33, 0.41, 0.9)
        const blue55 = Qt.rgba(0.23, 0.47, 1, 0.55)
        return [
            { tag: "primary at rest", props: {}, label: Theme.accentInk, border: "transparent",
              gradient: [Theme.accent, "#2a5fe0"] },
            { tag: "primary hovered", props: {}, hover: true, label: Theme.accentInk, border: "transparent",
              gradient: ["#5b8dff", "#3b78ff"] },
            { tag: "primary pressed under the pointer", props: {}, hover: true, down: true,
              label: Theme.accentInk, border: "transparent", gradient: ["#2f66e8", "#1f52cc"] },
            { tag: "primary disabled", props: { enabled: false }, label: Theme.fg4, border: "transparent",
              fill: Theme.surface2 },
            { tag: "ghost at rest", props: { ghost: true }, label: Theme.fg3, border: Theme.line2,
              fill: "transparent" },
            { tag: "ghost hovered", props: { ghost: true }, hover: true, label: Theme.fg, border: blue55,
              fill: Qt.rgba(1, 1, 1, 0.04) },
            { tag: "ghost with keyboard focus", props: { ghost: true }, focus: true, label: Theme.fg3,
              border: blue55, fill: "transparent" },
            { tag: "ghost disabled", props: { ghost: true, enabled: false }, label: Theme.fg4,
              border: Theme.line2, fill: Theme.surface2 },
            { tag: "danger at rest", props: { danger: true }, label: "#ffffff", border: red55, fill: "#e94a5e" },
            { tag: "danger hovered", props: { danger: true }, hover: true, label: "#ffffff", border: red90,
              fill: "#ff6175" },
            { tag: "danger pressed", props: { danger: true }, hover: true, down: true, label: "#ffffff",
              border: red90, fill: "#e03a4f" },
            { tag: "danger disabled keeps its border", props: { danger: true, enabled: false },
              label: Theme.fg4, border: red55, fill: Theme.surface2 },
            { tag: "ghost and danger", props: { ghost: true, danger: true }, label: Theme.fg3, border: red55,
              fill: "#e94a5e" },
            { tag: "ghost and danger hovered", props: { ghost: true, danger: true }, hover: true,
              label: Theme.fg, border: red90, fill: "#ff6175" },
        ]
    }

    function test_colours(data) {
        const button = createTemporaryObject(buttonComponent, testCase, data.props)
        if (data.hover) {
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(() => button.hovered)
        }
        if (data.down)
            button.down = true
        if (data.focus) {
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(button.visualFocus)
        }
        sameColour(button.labelColor, data.label, "label")
        sameColour(button.contentItem.color, data.label, "label drawn")
        sameColour(button.borderColor, data.border, "border")
        compare(button.gradientShown, data.gradient !== undefined)
        const stops = button.background.gradient.stops
        if (data.gradient) {
            sameColour(stops[0].color, data.gradient[0], "top stop")
            sameColour(stops[1].color, data.gradient[1], "bottom stop")
        } else {
            sameColour(stops[0].color, data.fill, "fill")
            sameColour(stops[1].color, data.fill, "fill")
        }
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
    }

    function test_sizes_data() {
        return [
            { tag: "normal", compact: false, width: 172, height: 44, pixels: 13, radius: 10 },
            { tag: "compact", compact: true, width: 104, height: 32, pixels: 12, radius: 7 },
        ]
    }

    function test_sizes(data) {
        const button = createTemporaryObject(buttonComponent, testCase, { compact: data.compact })
        compare(button.implicitWidth, data.width)
        compare(button.implicitHeight, data.height)
        compare(button.font.pixelSize, data.pixels)
        compare(button.background.radius, data.radius)
        compare(button.font.weight, Font.DemiBold)
    }

    function test_longLabelIsElided() {
        const button = createTemporaryObject(buttonComponent, testCase,
                                             { text: "Um rótulo comprido demais para caber no botão" })
        verify(button.contentItem.truncated)
    }

    function test_markupShownLiterally() {
        const button = createTemporaryObject(buttonComponent, testCase, { text: "<b>x</b>" })
        compare(button.contentItem.textFormat, Text.PlainText)
    }

    function test_clickAndAccessibleName() {
        const button = createTemporaryObject(buttonComponent, testCase)
        const spy = createTemporaryObject(signalSpyComponent, testCase, { target: button, signalName: "clicked" })
        mouseClick(button)
        compare(spy.count, 1)
        compare(button.Accessible.name, "Conectar")
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
