import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "BrowserLogin"
    when: windowShown
    visible: true
    width: 420
    height: 200

    Component {
        id: loginComponent
        BrowserLogin { width: 400 }
    }

    function init() {
        Fakes.resetAll()
    }

    function test_clickAsksTheProvider_data() {
        return [
            { tag: "google", button: "google" },
            { tag: "discord", button: "discord" },
        ]
    }

    function test_clickAsksTheProvider(data) {
        const login = createTemporaryObject(loginComponent, testCase)
        mouseClick(Items.byName(login, data.button))
        compare(Auth.callsTo("loginWithBrowser"), [[data.button]])
    }

    function test_busyDisablesBoth() {
        const login = createTemporaryObject(loginComponent, testCase)
        const google = Items.byName(login, "google")
        const discord = Items.byName(login, "discord")
        Auth.busy = true
        verify(!google.enabled && !discord.enabled)
        verify(Qt.colorEqual(Items.byName(google, "label").color, Theme.fg4))
        mouseClick(google)
        compare(Auth.calls.length, 0)
        Auth.busy = false
        verify(google.enabled && discord.enabled)
        verify(Qt.colorEqual(Items.byName(google, "label").color, Theme.fg))
    }

    function test_keyboardFocusBorder() {
        const login = createTemporaryObject(loginComponent, testCase)
        const google = Items.byName(login, "google")
        verify(Qt.colorEqual(google.background.border.color, Theme.line2))
        google.forceActiveFocus(Qt.TabFocusReason)
        verify(Qt.colorEqual(google.background.border.color, Theme.line3))
        keyClick(Qt.Key_Space)
        compare(Auth.callsTo("loginWithBrowser"), [["google"]])
    }

    function test_marksLoad() {
        const login = createTemporaryObject(loginComponent, testCase)
        for (const name of ["google", "discord"]) {
            const image = Items.byName(login, name).contentItem.children[0].children[0]
            tryCompare(image, "status", Image.Ready)
        }
        compare(Items.byName(login, "google").width, Items.byName(login, "discord").width)
    }
}
