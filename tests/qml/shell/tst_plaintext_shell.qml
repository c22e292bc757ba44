import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The window shell shows outside text (route labels, game names, e-mail,
// report texts and replies, versions) as it stands: markup is not interpreted
// and an image in it is never fetched.
TestCase {
    id: testCase
    name: "PlainTextShell"
    when: windowShown
    visible: true
    width: 1000
    height: 760

    Component {
        id: titleBarComponent
        TitleBar { width: 1000 }
    }

    Component {
        id: updateBarComponent
        UpdateBar { y: 50; width: 1000 }
    }

    Component {
        id: closeDialogComponent
        CloseDialog {}
    }

    Component {
        id: reportDialogComponent
        ReportDialog {}
    }

    function init() {
        Fakes.resetAll()
    }

    function markup() {
        return "<img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\"><b>Rota</b>"
    }

    // How many texts under root carry the needle; each of them must be plain.
    function plainTexts(root, needle) {
        let found = 0
        const walk = item => {
            if (typeof item.text === "string" && item.text.indexOf(needle) >= 0 && item.textFormat !== undefined) {
                compare(item.textFormat, Text.PlainText, "text " + item + " is not plain")
                ++found
            }
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
        return found
    }

    function test_barsStayLiteral() {
        verify(Bench.listenerPort() > 0)
        Object.assign(Conn, { connected: true, routeLabel: markup() })
        Object.assign(Updater, { state: "downloading", latestVersion: markup(), progress: 0.5 })
        const titleBar = createTemporaryObject(titleBarComponent, testCase)
        const updateBar = createTemporaryObject(updateBarComponent, testCase)
        compare(plainTexts(titleBar, "<img"), 1)
        compare(plainTexts(updateBar, "<img"), 1)
        wait(200)
        compare(Bench.listenerConnections, 0)
    }

    function test_closeDialogStaysLiteral() {
        Object.assign(Conn, { connected: true, routeLabel: markup() })
        const dialog = createTemporaryObject(closeDialogComponent, testCase)
        dialog.ask()
        tryVerify(() => dialog.opened)
        compare(plainTexts(dialog.contentItem, "<img"), 1)
        wait(200)
        compare(Bench.listenerConnections, 0)
    }

    function test_reportDialogStaysLiteral() {
        const text = markup()
        Auth.user = { email: text }
        Reporter.myReports = [{ id: text, category: text, game_name: text, status: text, description: text,
                                created_at: text, reply: text }]
        const dialog = createTemporaryObject(reportDialogComponent, testCase)
        dialog.openFresh("")
        tryVerify(() => dialog.opened)
        dialog.tab = 1
        const list = findChild(dialog.contentItem, "reportList")
        tryCompare(list, "count", 1)
        // Id, title, status, description, date and reply.
        compare(plainTexts(list.contentItem, "<img"), 6)
        Reporter.sent(5)
        compare(plainTexts(findChild(dialog.contentItem, "sentPage"), "<img"), 1)
        wait(200)
        compare(Bench.listenerConnections, 0)
    }
}
