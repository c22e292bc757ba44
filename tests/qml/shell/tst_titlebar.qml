import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "TitleBar"
    when: windowShown

    // The bar acts on the window that holds it, so each test gives it one of its own.
    Component {
        id: frameComponent
        Window {
            property int closeRequests: 0
            property alias bar: titleBar
            width: 900
            height: 200
            x: 100
            y: 100
            flags: Qt.Window | Qt.FramelessWindowHint
            onClosing: close => {
                ++closeRequests
                close.accepted = false
            }
            TitleBar {
                id: titleBar
                width: parent.width
            }
        }
    }

    function init() {
        Fakes.resetAll()
    }

    function makeFrame() {
        const frame = createTemporaryObject(frameComponent, testCase)
        frame.show()
        tryVerify(() => frame.active || frame.visible)
        waitForRendering(frame.bar)
        return frame
    }

    function part(frame, objectName) {
        const item = findChild(frame.bar, objectName)
        verify(item, objectName)
        return item
    }

    function test_pillFollowsSignIn_data() {
        return [
            { tag: "signed out", authenticated: false, pill: false },
            { tag: "signed in", authenticated: true, pill: true },
        ]
    }

    function test_pillFollowsSignIn(data) {
        Auth.authenticated = data.authenticated
        const frame = makeFrame()
        compare(part(frame, "autoPill").visible, data.pill)
        compare(part(frame, "minimizeButton").visible, true)
        compare(part(frame, "closeButton").visible, true)
        Auth.authenticated = !data.authenticated
        compare(part(frame, "autoPill").visible, !data.pill)
    }

    function test_pillLook_data() {
        return [
            { tag: "on", enabled: true, label: "Conexão automática ligada", colour: Theme.fg2 },
            { tag: "off", enabled: false, label: "Conexão automática desligada", colour: Theme.fg4 },
        ]
    }

    function test_pillLook(data) {
        Auth.authenticated = true
        Auto.enabled = data.enabled
        const frame = makeFrame()
        const label = part(frame, "autoLabel")
        compare(label.text, data.label)
        compare(label.color, data.colour)
        compare(part(frame, "autoSwitch").checked, data.enabled)
        const pill = part(frame, "autoPill")
        compare(pill.border.color, data.enabled ? Qt.rgba(0.23, 0.47, 1, 0.4) : Theme.line2)
        // The pill is as wide as its content plus 20: the two texts differ in length.
        compare(pill.width, label.implicitWidth + 8 + 13 + 8 + 32 + 20)
    }

    // The switch asks for the opposite of what it shows; the bar writes the request.
    function test_switchRequestsTheOpposite_data() {
        return [
            { tag: "on to off", enabled: true },
            { tag: "off to on", enabled: false },
        ]
    }

    function test_switchRequestsTheOpposite(data) {
        Auth.authenticated = true
        Auto.enabled = data.enabled
        const frame = makeFrame()
        const toggle = part(frame, "autoSwitch")
        mouseClick(toggle)
        compare(Auto.enabled, !data.enabled)
        compare(toggle.checked, !data.enabled)
    }

    // Outside its switch the pill belongs to the drag surface.
    function test_pressOnTheLabelMovesRatherThanToggles() {
        Auth.authenticated = true
        Auto.enabled = true
        const frame = makeFrame()
        const label = part(frame, "autoLabel")
        mouseClick(label)
        compare(Auto.enabled, true)

        const start = Qt.point(frame.x, frame.y)
        mousePress(label, 5, 5)
        mouseMove(label, 45, 20)
        mouseRelease(label, 5, 5)
        tryCompare(frame, "x", start.x + 40)
        tryCompare(frame, "y", start.y + 15)
        compare(Auto.enabled, true)
    }

    function test_dragOnTheEmptyMiddleMovesTheWindow() {
        const frame = makeFrame()
        const start = Qt.point(frame.x, frame.y)
        mousePress(frame.bar, 450, 20)
        mouseMove(frame.bar, 420, 50)
        mouseRelease(frame.bar, 450, 20)
        tryCompare(frame, "x", start.x - 30)
        tryCompare(frame, "y", start.y + 30)
    }

    function test_otherButtonsDoNotDrag() {
        const frame = makeFrame()
        const start = Qt.point(frame.x, frame.y)
        mousePress(frame.bar, 450, 20, Qt.RightButton)
        mouseMove(frame.bar, 480, 40, -1, Qt.RightButton)
        mouseRelease(frame.bar, 480, 40, Qt.RightButton)
        wait(50)
        compare(Qt.point(frame.x, frame.y), start)
    }

    function test_doubleClickDoesNotResize() {
        const frame = makeFrame()
        mouseDoubleClickSequence(frame.bar, 450, 20)
        compare(frame.width, 900)
        compare(frame.visibility, Window.Windowed)
    }

    function test_routeState_data() {
        return [
            { tag: "no route", connected: false, label: "São Paulo", shown: false, text: "" },
            { tag: "route off by a failed tunnel", connected: false, label: "", failure: "Prompt refused.",
              shown: true, text: "Rota desligada · Prompt refused.", warns: true },
            { tag: "route on", connected: true, label: "São Paulo, BR", shown: true, text: "Conectado · São Paulo, BR" },
            { tag: "route on, its tunnel not up yet", connected: true, starting: true, label: "São Paulo, BR",
              shown: true, text: "Ligando o túnel · São Paulo, BR" },
            { tag: "route on without a tunnel says why", connected: true, label: "São Paulo, BR",
              failure: "No tickets now.", shown: true, text: "Rota sem túnel · No tickets now.", warns: true },
            { tag: "empty label", connected: true, label: "", shown: true, text: "Conectado · " },
            { tag: "markup shown literally", connected: true, label: "<b>X</b><img src=\"http://127.0.0.1:9/x.png\">",
              shown: true, text: "Conectado · <b>X</b><img src=\"http://127.0.0.1:9/x.png\">" },
        ]
    }

    function test_routeState(data) {
        Conn.connected = data.connected
        Conn.routeLabel = data.label
        Conn.routeFailure = data.failure || ""
        Conn.tunnelStarting = data.starting === true
        const frame = makeFrame()
        compare(part(frame, "routeState").visible, data.shown)
        compare(part(frame, "routeDivider").visible, data.shown)
        const text = part(frame, "routeText")
        compare(text.textFormat, Text.PlainText)
        if (data.shown) {
            compare(text.text, data.text)
            compare(Qt.colorEqual(text.color, Theme.warn), data.warns === true)
        }
    }

    // A route that failed in Portuguese, read after a switch: the bar's own
    // words are the new language's, and so is the reason, which the session
    // announces again in it.
    function test_failureReadAfterALanguageSwitch_data() {
        return [
            { tag: "english", code: "en", reason: "The administrator password was not accepted. Try again: the tunnel was not turned on.", text: "Route off · The administrator password was not accepted. Try again: the tunnel was not turned on." },
            { tag: "spanish", code: "es", reason: "La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó.", text: "Ruta desactivada · La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó." },
        ]
    }

    function test_failureReadAfterALanguageSwitch(data) {
        Conn.routeFailure = "A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado."
        const frame = makeFrame()
        const text = part(frame, "routeText")
        compare(text.text, "Rota desligada · A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.")
        try {
            verify(Bench.translateTo(data.code))
            Conn.routeFailure = data.reason
            compare(text.text, data.text)
        } finally {
            verify(Bench.translateTo("pt"))
        }
    }

    function test_longLabelStopsBeforeThePill_data() {
        return [
            { tag: "signed in", authenticated: true, limit: "autoPill" },
            { tag: "signed out", authenticated: false, limit: "windowButtons" },
        ]
    }

    function test_longLabelStopsBeforeThePill(data) {
        Auth.authenticated = data.authenticated
        Conn.connected = true
        Conn.routeLabel = "Um relay com um nome muito comprido ".repeat(12)
        const frame = makeFrame()
        const text = part(frame, "routeText")
        const right = text.mapToItem(frame.bar, text.width, 0).x
        verify(text.truncated)
        verify(right <= part(frame, data.limit).x, right + " runs under " + data.limit)
    }

    function test_routeTextFollowsTheLabel() {
        Conn.connected = true
        Conn.routeLabel = "Miami"
        const frame = makeFrame()
        Conn.routeLabel = "Dallas"
        compare(part(frame, "routeText").text, "Conectado · Dallas")
        Conn.connected = false
        compare(part(frame, "routeState").visible, false)
    }

    // The dot pulses only while the route carries the game and somebody can see it.
    function test_pulseRunsOnlyOnScreen() {
        Conn.connected = true
        const frame = makeFrame()
        const pulse = part(frame, "pulse")
        verify(pulse.running)
        frame.showMinimized()
        tryVerify(() => !pulse.running)
        frame.showNormal()
        tryVerify(() => pulse.running)
        frame.hide()
        tryVerify(() => !pulse.running)
        frame.show()
        tryVerify(() => pulse.running)
        Conn.tunnelStarting = true
        verify(!pulse.running)
        Conn.tunnelStarting = false
        verify(pulse.running)
        Conn.connected = false
        verify(!pulse.running)
    }

    function test_windowButtons_data() {
        return [
            { tag: "minimize", object: "minimizeButton", accessible: "minimize" },
            { tag: "close", object: "closeButton", accessible: "close" },
        ]
    }

    function test_windowButtons(data) {
        const frame = makeFrame()
        const button = part(frame, data.object)
        compare(button.Accessible.name, data.accessible)
        compare(button.width, 44)
        compare(button.height, 42)
        mouseClick(button)
        if (data.accessible === "close") {
            compare(frame.closeRequests, 1)
            verify(frame.visible)
        } else {
            tryCompare(frame, "visibility", Window.Minimized)
            compare(frame.closeRequests, 0)
        }
    }

    function test_hoverLooks_data() {
        return [
            { tag: "minimize", object: "minimizeButton", background: Theme.surface2, ink: Theme.fg3 },
            { tag: "close", object: "closeButton", background: "#e94a5e", ink: "#ffffff" },
        ]
    }

    function test_hoverLooks(data) {
        const frame = makeFrame()
        const button = part(frame, data.object)
        compare(findChild(button, "buttonBackground").color, Qt.rgba(0, 0, 0, 0))
        compare(findChild(button, "buttonGlyph").ink, Theme.fg3)
        mouseMove(button, 20, 20)
        tryVerify(() => button.hovered)
        compare(findChild(button, "buttonBackground").color, data.background)
        compare(findChild(button, "buttonGlyph").ink, data.ink)
    }
}
