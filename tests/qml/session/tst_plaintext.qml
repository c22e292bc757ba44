import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// Outside text in the session's components (the game's connections, the ping
// comparison's note) is shown as it stands: markup is not interpreted and an
// image in it is never fetched.
TestCase {
    id: testCase
    name: "PlainText"
    when: windowShown
    visible: true
    width: 800
    height: 700

    Component {
        id: panelComponent
        GameConnectionsPanel { x: 220; width: 350; height: 600 }
    }

    Component {
        id: compareComponent
        PingCompare { y: 320; width: 200 }
    }

    function init() {
        Fakes.resetAll()
    }

    function markup() {
        return "<img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\"><b>Jogo</b>"
    }

    // Every visible text that carries the markup shows it literally.
    function literalTexts(root, needle) {
        let found = 0
        const walk = item => {
            if (item.text !== undefined && typeof item.text === "string" && item.text.indexOf(needle) >= 0
                    && item.textFormat !== undefined) {
                compare(item.textFormat, Text.PlainText, "text " + item + " is not plain")
                ++found
            }
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
        return found
    }

    function test_outsideTextStaysLiteral() {
        verify(Bench.listenerPort() > 0)
        const text = markup()
        Object.assign(Conn, { connected: true, sessionGame: text, gameName: text, routeLabel: text, serverHost: text })
        GameNet.connections = [{ ip: text, port: 1, address: text + ":1", protocol: "UDP", gamePort: true,
                                 viaRoute: false, pingMs: 5, main: true, sinceMs: Date.now() }]
        Object.assign(GameNet, { game: text, gameRunning: true, mainServer: text + ":1" })
        const panel = createTemporaryObject(panelComponent, testCase)
        Items.byName(panel, "list").forceLayout()
        verify(literalTexts(panel, "<img") >= 4)
        compare(Items.byName(panel, "gameName").text, text)
        wait(200)
        compare(Bench.listenerConnections, 0)
    }

    // The route on for another game: the note names that game.
    function test_noteStaysLiteral() {
        const text = markup()
        Object.assign(Conn, { gameName: "Valorant", connected: true, sessionGame: text })
        const widget = createTemporaryObject(compareComponent, testCase)
        verify(Items.byName(widget, "note").text.indexOf("<img") >= 0)
        verify(literalTexts(widget, "<img") >= 1)
        wait(200)
        compare(Bench.listenerConnections, 0)
    }
}
