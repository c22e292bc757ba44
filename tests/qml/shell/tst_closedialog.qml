import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "CloseDialog"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: dialogComponent
        CloseDialog {
            property var order: []
            onTrayChosen: order = order.concat(["tray", AppConfig.closeAction, opened])
            onQuitChosen: order = order.concat(["quit", AppConfig.closeAction, opened])
        }
    }

    function init() {
        Fakes.resetAll()
    }

    function askedDialog() {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        dialog.ask()
        tryVerify(() => dialog.opened)
        return dialog
    }

    function part(dialog, objectName) {
        const item = findChild(dialog.contentItem, objectName)
        verify(item, objectName)
        return item
    }

    // The setting is written before the dialog closes, and it has closed when the signal comes.
    function test_choose_data() {
        return [
            { tag: "tray, not remembered", remember: false, object: "trayChoice", order: ["tray", "ask", false] },
            { tag: "tray, remembered", remember: true, object: "trayChoice", order: ["tray", "tray", false] },
            { tag: "quit, not remembered", remember: false, object: "quitChoice", order: ["quit", "ask", false] },
            { tag: "quit, remembered", remember: true, object: "quitChoice", order: ["quit", "quit", false] },
        ]
    }

    function test_choose(data) {
        const dialog = askedDialog()
        if (data.remember)
            mouseClick(part(dialog, "rememberSwitch"))
        compare(dialog.remember, data.remember)
        mouseClick(part(dialog, data.object))
        compare(dialog.order, data.order)
        tryVerify(() => !dialog.visible)
    }

    function test_dismissWritesNothing_data() {
        return [
            { tag: "escape", how: "escape" },
            { tag: "close button", how: "button" },
        ]
    }

    function test_dismissWritesNothing(data) {
        AppConfig.closeAction = "something else"
        const dialog = askedDialog()
        mouseClick(part(dialog, "rememberSwitch"))
        verify(dialog.remember)
        if (data.how === "escape") {
            Items.takeKeyboard(testCase, dialog)
            keyClick(Qt.Key_Escape)
        } else
            mouseClick(part(dialog, "closeButton"))
        tryVerify(() => !dialog.visible)
        compare(dialog.order, [])
        compare(AppConfig.closeAction, "something else")
        // The next question starts with the switch off again.
        dialog.ask()
        tryVerify(() => dialog.opened)
        compare(dialog.remember, false)
        compare(part(dialog, "rememberSwitch").checked, false)
    }

    function test_clickOutsideKeepsItOpen() {
        const dialog = askedDialog()
        mouseClick(testCase, 5, 5)
        wait(150)
        verify(dialog.opened)
        compare(dialog.order, [])
    }

    function test_keyboardChoice_data() {
        return [
            { tag: "return on tray", object: "trayChoice", key: Qt.Key_Return, signal: "tray" },
            { tag: "space on quit", object: "quitChoice", key: Qt.Key_Space, signal: "quit" },
        ]
    }

    function test_keyboardChoice(data) {
        const dialog = askedDialog()
        const choice = part(dialog, data.object)
        choice.forceActiveFocus(Qt.TabFocusReason)
        verify(choice.visualFocus)
        keyClick(data.key)
        compare(dialog.order[0], data.signal)
    }

    function test_accessibleNames() {
        const dialog = askedDialog()
        compare(part(dialog, "trayChoice").Accessible.name, "Minimizar para a bandeja")
        compare(part(dialog, "quitChoice").Accessible.name, "Fechar o app")
        compare(part(dialog, "closeButton").Accessible.name, "Cancelar")
    }

    function test_wording_data() {
        return [
            { tag: "no route", connected: false, label: "",
              subtitle: "Na bandeja o app continua aberto, pronto para ligar a rota quando o jogo abrir.",
              quitHint: "Encerra o Quorvel; nada conecta sozinho até abrir de novo." },
            { tag: "route on", connected: true, label: "Miami, US",
              subtitle: "A rota está ligada (Miami, US). Na bandeja ela continua ligada.",
              quitHint: "Desliga a rota e encerra o Quorvel." },
            { tag: "markup label", connected: true, label: "<i>x</i><img src=\"http://127.0.0.1:9/a\">",
              subtitle: "A rota está ligada (<i>x</i><img src=\"http://127.0.0.1:9/a\">). Na bandeja ela continua ligada.",
              quitHint: "Desliga a rota e encerra o Quorvel." },
            // The administrator prompt waits: nothing is carried yet.
            { tag: "route starting", connected: true, conn: { tunnelStarting: true }, label: "Miami, US",
              subtitle: "O túnel da rota está ligando (Miami, US). Na bandeja ele continua ligando.",
              quitHint: "Desliga a rota e encerra o Quorvel." },
            { tag: "route starting, no tray", connected: true, conn: { tunnelStarting: true }, tray: false,
              label: "Miami, US",
              subtitle: "O túnel da rota está ligando (Miami, US). Com a janela minimizada ele continua ligando.",
              quitHint: "Desliga a rota e encerra o Quorvel." },
            { tag: "route on without a tunnel", connected: true, conn: { routeFailure: "No tickets now." },
              label: "Miami, US",
              subtitle: "A rota está ligada sem túnel (Miami, US): o jogo segue direto. Na bandeja o app continua aberto.",
              quitHint: "Desliga a rota e encerra o Quorvel." },
            { tag: "route on without a tunnel, no tray", connected: true, conn: { routeFailure: "No tickets now." },
              tray: false, label: "Miami, US",
              subtitle: "A rota está ligada sem túnel (Miami, US): o jogo segue direto. Com a janela minimizada o app continua aberto.",
              quitHint: "Desliga a rota e encerra o Quorvel." },
        ]
    }

    function test_wording(data) {
        Conn.connected = data.connected
        Object.assign(Conn, data.conn || {})
        if (data.tray === false)
            Shell.trayAvailable = false
        Conn.routeLabel = data.label
        const dialog = askedDialog()
        const subtitle = part(dialog, "subtitle")
        compare(subtitle.text, data.subtitle)
        compare(subtitle.textFormat, Text.PlainText)
        compare(part(dialog, "quitChoice").hint, data.quitHint)
    }

    // Where the desktop shows no tray, the dialog promises no tray icon: it
    // offers what happens, a minimised window, in every language, and the
    // words stay inside the dialog at the window's default and smallest size.
    function test_withoutATray_data() {
        const rows = []
        const words = {
            pt: { title: "Minimizar a janela",
                  hint: "Esta área de trabalho não mostra ícones na bandeja: a janela fica minimizada no painel e o app continua aberto.",
                  off: "Com a janela minimizada o app continua aberto, pronto para ligar a rota quando o jogo abrir.",
                  on: "A rota está ligada (Miami). Com a janela minimizada ela continua ligada." },
            en: { title: "Minimize the window",
                  hint: "This desktop shows no tray icons: the window stays minimized in the panel and the app keeps running.",
                  off: "With the window minimized the app stays open, ready to turn the route on when the game starts.",
                  on: "The route is on (Miami). With the window minimized it stays on." },
            es: { title: "Minimizar la ventana",
                  hint: "Este escritorio no muestra íconos en la bandeja: la ventana queda minimizada en el panel y la app sigue abierta.",
                  off: "Con la ventana minimizada la app sigue abierta, lista para activar la ruta cuando se abra el juego.",
                  on: "La ruta está activada (Miami). Con la ventana minimizada sigue activada." },
        }
        for (const size of [{ name: "default", width: 1360, height: 860 }, { name: "minimum", width: 1180, height: 720 }])
            for (const code of ["pt", "en", "es"])
                for (const connected of [false, true])
                    rows.push({ tag: size.name + " " + code + (connected ? " route on" : ""), code: code,
                                width: size.width, height: size.height, connected: connected,
                                title: words[code].title, hint: words[code].hint,
                                subtitle: connected ? words[code].on : words[code].off })
        return rows
    }

    function test_withoutATray(data) {
        Shell.trayAvailable = false
        Conn.connected = data.connected
        Conn.routeLabel = "Miami"
        testCase.width = data.width
        testCase.height = data.height
        verify(Bench.translateTo(data.code))
        const dialog = askedDialog()
        const choice = part(dialog, "trayChoice")
        compare(choice.title, data.title)
        compare(choice.hint, data.hint)
        compare(choice.Accessible.name, data.title)
        compare(part(dialog, "subtitle").text, data.subtitle)
        waitForRendering(dialog.contentItem)
        const bottom = choice.mapToItem(dialog.contentItem, 0, choice.height).y
        verify(bottom <= dialog.contentItem.height, "the choice runs out of the dialog")
        verify(dialog.height <= data.height, "the dialog is taller than the window")
        Bench.translateTo("pt")
        testCase.width = 800
        testCase.height = 600
    }

    // The wording follows the route while the dialog is open.
    function test_wordingFollowsTheRouteLive() {
        const dialog = askedDialog()
        Conn.routeLabel = "Dallas"
        Conn.connected = true
        compare(part(dialog, "subtitle").text, "A rota está ligada (Dallas). Na bandeja ela continua ligada.")
        Conn.connected = false
        compare(part(dialog, "quitChoice").hint, "Encerra o Quorvel; nada conecta sozinho até abrir de novo.")
    }
}
