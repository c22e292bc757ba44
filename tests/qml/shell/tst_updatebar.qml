import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "UpdateBar"
    when: windowShown
    visible: true
    width: 1000
    height: 100

    Component {
        id: barComponent
        UpdateBar { width: 1000 }
    }

    function init() {
        Fakes.resetAll()
        Updater.latestVersion = "0.5.0"
    }

    function makeBar() {
        return createTemporaryObject(barComponent, testCase)
    }

    function part(bar, objectName) {
        const item = findChild(bar, objectName)
        verify(item, objectName)
        return item
    }

    function test_states_data() {
        return [
            { tag: "idle", state: "idle", shown: false },
            { tag: "checking", state: "checking", shown: false },
            { tag: "up to date", state: "upToDate", shown: false },
            { tag: "error", state: "error", shown: false },
            { tag: "available", state: "available", shown: true, message: "Versão 0.5.0 disponível",
              button: true, cancel: false, line: false },
            { tag: "available, required", state: "available", mandatory: true, shown: true,
              message: "Versão 0.5.0 disponível (obrigatória)", button: true, cancel: false, line: false },
            { tag: "downloading", state: "downloading", progress: 0.42, shown: true,
              message: "Baixando a versão 0.5.0 — 42%", button: false, cancel: true, line: true },
            { tag: "downloading, required", state: "downloading", mandatory: true, progress: 0.1, shown: true,
              message: "Baixando a versão 0.5.0 — 10%", button: false, cancel: true, line: true },
            { tag: "ready", state: "ready", progress: 1, shown: true,
              message: "Abrindo o instalador da versão 0.5.0...", button: false, cancel: false, line: true },
        ]
    }

    function test_states(data) {
        Updater.state = data.state
        Updater.mandatory = data.mandatory === true
        Updater.progress = data.progress || 0
        const bar = makeBar()
        compare(bar.visible, data.shown)
        compare(bar.implicitHeight, data.shown ? 40 : 0)
        if (!data.shown)
            return
        compare(part(bar, "message").text, data.message)
        compare(part(bar, "updateButton").visible, data.button)
        compare(part(bar, "cancelLink").visible, data.cancel)
        compare(part(bar, "progressLine").visible, data.line)
    }

    // An offer that a new check replaces hides the bar until the answer comes.
    function test_followsTheStateLive() {
        Updater.state = "available"
        const bar = makeBar()
        verify(bar.visible)
        Updater.state = "checking"
        compare(bar.visible, false)
        compare(bar.implicitHeight, 0)
        Updater.state = "downloading"
        compare(bar.implicitHeight, 40)
        compare(part(bar, "cancelLink").visible, true)
    }

    function test_progress_data() {
        return [
            { tag: "0.994 reads 99", progress: 0.994, percent: 99, width: 994 },
            { tag: "0.995 reads 100", progress: 0.995, percent: 100, width: 995 },
            { tag: "none yet", progress: 0, percent: 0, width: 0 },
            { tag: "below the range", progress: -0.3, percent: 0, width: 0 },
            { tag: "above the range", progress: 1.7, percent: 100, width: 1000 },
            { tag: "not a number", progress: NaN, percent: 0, width: 0 },
        ]
    }

    function test_progress(data) {
        Updater.state = "downloading"
        Updater.progress = data.progress
        const bar = makeBar()
        compare(part(bar, "message").text, "Baixando a versão 0.5.0 — " + data.percent + "%")
        fuzzyCompare(part(bar, "progressLine").width, data.width, 1e-6)
    }

    function test_clicks_data() {
        return [
            { tag: "update now", state: "available", object: "updateButton", call: "downloadAndInstall" },
            { tag: "cancel", state: "downloading", object: "cancelLink", call: "cancel" },
        ]
    }

    function test_clicks(data) {
        Updater.state = data.state
        const bar = makeBar()
        mouseClick(part(bar, data.object))
        compare(Updater.calls.map(call => call.name), [data.call])
    }

    function test_keyboard_data() {
        return [
            { tag: "space on update now", state: "available", object: "updateButton", key: Qt.Key_Space, call: "downloadAndInstall" },
            { tag: "return on cancel", state: "downloading", object: "cancelLink", key: Qt.Key_Return, call: "cancel" },
        ]
    }

    function test_keyboard(data) {
        Updater.state = data.state
        const bar = makeBar()
        const control = part(bar, data.object)
        control.forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key)
        compare(Updater.calls.map(call => call.name), [data.call])
    }

    // The cancel link reaches 6 px beyond its text.
    function test_cancelReachesBeyondItsText() {
        Updater.state = "downloading"
        const bar = makeBar()
        const link = part(bar, "cancelLink")
        mouseClick(link, -4, -4)
        mouseClick(link, link.width + 4, link.height + 4)
        compare(Updater.callsTo("cancel").length, 2)
    }

    function test_versionShownLiterally() {
        Updater.state = "available"
        Updater.latestVersion = "<b>9</b>"
        const bar = makeBar()
        const message = part(bar, "message")
        compare(message.textFormat, Text.PlainText)
        compare(message.text, "Versão <b>9</b> disponível")
    }

    // A narrow window cuts the message; the button keeps its size.
    function test_narrowBarElidesTheMessage() {
        Updater.state = "available"
        Updater.mandatory = true
        Updater.latestVersion = "1.0.0-" + "x".repeat(200)
        const bar = makeBar()
        bar.width = 300
        const message = part(bar, "message")
        const button = part(bar, "updateButton")
        // The row lays out again at the next polish.
        tryVerify(() => button.mapToItem(bar, button.width, 0).x <= 300 - 12 + 0.5)
        verify(message.truncated)
        compare(button.height, 26)
    }
}
