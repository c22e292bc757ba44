import QtQuick
import QtQuick.Controls
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "LoginPage"
    when: windowShown
    visible: true
    width: 1360
    height: 818

    readonly property string cover: "qrc:/qt/qml/Quorvel/assets/covers/"

    Component {
        id: pageComponent
        LoginPage { width: testCase.width; height: testCase.height }
    }

    function init() {
        Fakes.resetAll()
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page !== null)
        waitForRendering(page)
        return page
    }

    function part(page, name) {
        const item = Items.byName(page, name)
        verify(item !== null, "no item " + name)
        return item
    }

    function fill(page, texts) {
        for (const name in texts)
            part(page, name).text = texts[name]
    }

    function press(page, via) {
        if (via === "button") {
            mouseClick(part(page, "mainButton"))
            return
        }
        const field = part(page, via).field
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)
    }

    function tilesOf(mosaic) {
        return Array.prototype.filter.call(mosaic.children, child => child.cover !== undefined)
    }

    function games(count, extra) {
        const slugs = ["valorant", "cs2", "fortnite", "roblox", "apex-legends", "dota-2"]
        const list = []
        for (let i = 0; i < count; ++i)
            list.push(Object.assign({ id: i + 1, name: "Game " + i, cover: cover + slugs[i % slugs.length] + ".jpg",
                                      isApp: false }, extra || {}))
        return list
    }

    // What the form sends, and when it sends nothing: lengths, the
    // authenticator code, registration and a request already on its way.
    function test_submit_data() {
        const login = (email, password, code) => ({ name: "login", args: [email, password, true, code] })
        return [
            { tag: "e-mail of 2 characters", texts: { emailField: "ab", passField: "secret" }, sent: null },
            { tag: "password of 3 characters", texts: { emailField: "a@b.c", passField: "abc" }, sent: null },
            { tag: "shortest accepted", texts: { emailField: "a@b", passField: "abcd" },
              sent: login("a@b", "abcd", "") },
            { tag: "blanks count and are kept", texts: { emailField: " a ", passField: "  x " },
              sent: login(" a ", "  x ", "") },
            { tag: "by Enter in the password", via: "passField", texts: { emailField: "me@x.io", passField: "hunter22" },
              sent: login("me@x.io", "hunter22", "") },
            { tag: "code of 5 digits", twoFactor: true, via: "codeField",
              texts: { emailField: "me@x.io", passField: "hunter22", codeField: "12345" }, sent: null },
            { tag: "code of 7 digits", twoFactor: true,
              texts: { emailField: "me@x.io", passField: "hunter22", codeField: "1234567" }, sent: null },
            { tag: "code of blanks", twoFactor: true,
              texts: { emailField: "me@x.io", passField: "hunter22", codeField: "      " }, sent: null },
            { tag: "code with a blank, as typed", twoFactor: true, via: "codeField",
              texts: { emailField: "me@x.io", passField: "hunter22", codeField: "123 456" },
              sent: login("me@x.io", "hunter22", "123 456") },
            { tag: "code with a tab and edges", twoFactor: true,
              texts: { emailField: "me@x.io", passField: "hunter22", codeField: " 12\t3456 " },
              sent: login("me@x.io", "hunter22", " 12\t3456 ") },
            { tag: "code too short still checks the lengths first", twoFactor: true,
              texts: { emailField: "me", passField: "hunter22", codeField: "123456" }, sent: null },
            { tag: "registration", register: true,
              texts: { userField: "<b>nick</b>", emailField: "me@x.io", passField: "hunter22" },
              sent: { name: "registerUser", args: ["me@x.io", "hunter22", "<b>nick</b>"] } },
            { tag: "registration without a user name", register: true, via: "passField",
              texts: { emailField: "me@x.io", passField: "hunter22" },
              sent: { name: "registerUser", args: ["me@x.io", "hunter22", ""] } },
            { tag: "registration ignores the code step", register: true, twoFactor: true,
              texts: { emailField: "me@x.io", passField: "hunter22" },
              sent: { name: "registerUser", args: ["me@x.io", "hunter22", ""] } },
            { tag: "registration checks the lengths", register: true,
              texts: { userField: "nick", emailField: "me@x.io", passField: "abc" }, sent: null },
            { tag: "busy", busy: true, texts: { emailField: "me@x.io", passField: "hunter22" }, sent: null },
            { tag: "busy, by Enter", busy: true, via: "passField",
              texts: { emailField: "me@x.io", passField: "hunter22" }, sent: null },
        ]
    }

    function test_submit(data) {
        const page = makePage()
        if (data.register)
            mouseClick(part(page, "modeLink"))
        Auth.needsTwoFactor = !!data.twoFactor
        Auth.busy = !!data.busy
        fill(page, data.texts)
        Auth.clearCalls()
        press(page, data.via || "button")
        compare(Auth.calls, data.sent ? [data.sent] : [])
    }

    // The real Auth turns busy as it sends; every further press then waits.
    function test_passwordSentTwiceSendsOnce() {
        const page = makePage()
        fill(page, { emailField: "me@x.io", passField: "hunter22" })
        const button = part(page, "mainButton")
        mouseClick(button)
        compare(Auth.callsTo("login").length, 1)
        Auth.busy = true
        compare(button.text, "Aguarde...")
        verify(!button.enabled)
        mouseClick(button)
        press(page, "passField")
        compare(Auth.callsTo("login").length, 1)
        // The links stay usable while busy; Auth itself ignores a browser
        // start then.
        part(page, "siteLink").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(Auth.callsTo("loginWithBrowser"), [[""]])
        mouseClick(part(page, "modeLink"))
        verify(page.registerMode)
        compare(part(page, "mainButton").text, "Aguarde...")
        Auth.busy = false
        compare(button.text, "Criar conta")
    }

    // Which panel shows, and the form's layout in each of its states.
    function test_panels_data() {
        const form = { panel: "form", browserLogin: true, userField: false, codeField: false,
                       button: "Entrar", link: "Criar uma conta", heading: "Entrar",
                       subheading: "Acesse sua conta Quorvel" }
        return [
            Object.assign({ tag: "sign-in" }, form),
            Object.assign({ tag: "two-factor step", twoFactor: true }, form,
                          { browserLogin: false, codeField: true }),
            Object.assign({ tag: "registration", register: true }, form,
                          { userField: true, button: "Criar conta", link: "Já tenho conta", heading: "Criar conta",
                            subheading: "Novo usuário Quorvel" }),
            Object.assign({ tag: "registration while the code is asked", register: true, twoFactor: true }, form,
                          { browserLogin: false, userField: true, button: "Criar conta", link: "Já tenho conta",
                            heading: "Criar conta", subheading: "Novo usuário Quorvel" }),
            { tag: "browser wait", browserPending: true, panel: "browser" },
            { tag: "browser wait over the code step", browserPending: true, twoFactor: true, panel: "browser" },
            { tag: "reconnecting", reconnecting: true, panel: "reconnect",
              reconnectHeading: "Conectando...", reconnectText: "Confirmando a sua sessão com o servidor." },
            { tag: "server unreachable", reconnecting: true, unreachable: true, panel: "reconnect",
              reconnectHeading: "Sem conexão com o servidor",
              reconnectText: "O Quorvel precisa do servidor para confirmar a sua conta. Verifique a internet; estamos tentando de novo." },
            { tag: "reconnecting hides a browser wait and an error", reconnecting: true, browserPending: true,
              error: "Sua sessão expirou. Entre de novo.", panel: "reconnect",
              reconnectHeading: "Conectando...", reconnectText: "Confirmando a sua sessão com o servidor." },
        ]
    }

    function test_panels(data) {
        const page = makePage()
        if (data.register)
            page.toggleMode()
        Auth.needsTwoFactor = !!data.twoFactor
        Auth.browserPending = !!data.browserPending
        Auth.reconnecting = !!data.reconnecting
        Auth.serverUnreachable = !!data.unreachable
        Auth.error = data.error || ""
        compare(part(page, "form").visible, data.panel === "form")
        compare(part(page, "browserPanel").visible, data.panel === "browser")
        compare(part(page, "reconnectPanel").visible, data.panel === "reconnect")
        for (const name of ["browserBusy", "reconnectBusy"])
            compare(part(page, name).running, name === "browserBusy" ? !!data.browserPending : !!data.reconnecting)
        if (data.panel === "reconnect") {
            compare(part(page, "reconnectHeading").text, data.reconnectHeading)
            compare(part(page, "reconnectText").text, data.reconnectText)
        }
        if (data.panel !== "form")
            return
        compare(part(page, "browserLogin").visible, data.browserLogin)
        compare(part(page, "userField").visible, data.userField)
        compare(part(page, "codeField").visible, data.codeField)
        compare(part(page, "codeHint").visible, data.codeField)
        for (const name of ["emailField", "passField", "siteLink"])
            verify(part(page, name).visible, name)
        compare(part(page, "mainButton").text, data.button)
        compare(part(page, "modeLink").text, data.link)
        compare(part(page, "heading").text, data.heading)
        compare(part(page, "subheading").text, data.subheading)
        verify(!part(page, "error").visible)
    }

    // Every panel stands at the same place on the left, centred vertically.
    function test_panelPlace() {
        const page = makePage()
        for (const name of ["form", "browserPanel", "reconnectPanel"]) {
            const panel = part(page, name)
            compare(panel.x, Math.round(testCase.width * 0.085))
            fuzzyCompare(panel.y + panel.height / 2, testCase.height / 2, 1)
        }
        compare(part(page, "form").width, 360)
        compare(part(page, "browserPanel").width, 380)
        compare(part(page, "reconnectPanel").width, 360)
    }

    // The mode link leaves the code step and empties the error through Auth,
    // by mouse and by keyboard, and the layout survives a sign-out.
    function test_modeLink() {
        const page = makePage()
        const link = part(page, "modeLink")
        compare(link.Accessible.role, Accessible.Link)
        mouseClick(link)
        verify(page.registerMode)
        compare(Auth.callsTo("cancelTwoFactor").length, 1)
        link.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        verify(!page.registerMode)
        compare(Auth.callsTo("cancelTwoFactor").length, 2)
        page.toggleMode()
        Auth.authenticated = true
        Auth.authenticated = false
        verify(page.registerMode)
        compare(part(page, "mainButton").text, "Criar conta")
    }

    // Only the link itself starts the website sign-in, and only with the
    // empty provider; the keyboard reaches it too.
    function test_siteLink() {
        const page = makePage()
        const link = part(page, "siteLink")
        compare(link.textFormat, Text.StyledText)
        let spot = null
        for (let x = link.width - 1; x >= 0 && spot === null; x -= 2)
            if (link.linkAt(x, link.height / 2) === "site")
                spot = x
        verify(spot !== null, "no link in the text")
        mouseClick(link, 1, link.height / 2)
        compare(Auth.callsTo("loginWithBrowser"), [])
        mouseClick(link, spot, link.height / 2)
        compare(Auth.callsTo("loginWithBrowser"), [[""]])
        link.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(Auth.callsTo("loginWithBrowser"), [[""], [""]])
        compare(link.Accessible.role, Accessible.Link)
        compare(link.Accessible.name, "Abrir o login no navegador")
    }

    // Enter walks user name, e-mail and password in turn and sends from the
    // password or the code; Escape has no meaning on this page.
    function test_enterAndEscape() {
        const page = makePage()
        page.toggleMode()
        fill(page, { userField: "nick", emailField: "me@x.io", passField: "hunter22" })
        part(page, "userField").field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        verify(part(page, "emailField").field.activeFocus)
        keyClick(Qt.Key_Enter)
        verify(part(page, "passField").field.activeFocus)
        compare(Auth.calls, [{ name: "cancelTwoFactor", args: [] }])
        keyClick(Qt.Key_Escape)
        compare(part(page, "passField").text, "hunter22")
        compare(Auth.calls.length, 1)
        keyClick(Qt.Key_Return)
        compare(Auth.callsTo("registerUser"), [["me@x.io", "hunter22", "nick"]])
    }

    // A key meant for the form never reaches it while another panel covers it.
    function test_hiddenFormTakesNoKeys_data() {
        return [
            { tag: "browser wait", flag: "browserPending" },
            { tag: "reconnecting", flag: "reconnecting" },
        ]
    }

    function test_hiddenFormTakesNoKeys(data) {
        const page = makePage()
        fill(page, { emailField: "me@x.io", passField: "hunter22" })
        part(page, "passField").field.forceActiveFocus()
        Auth[data.flag] = true
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_X)
        compare(Auth.callsTo("login"), [])
        compare(part(page, "passField").text, "hunter22")
    }

    // Each time the code is asked for, the field starts empty and focused.
    function test_codeStepStartsEmpty() {
        const page = makePage()
        fill(page, { emailField: "me@x.io", passField: "hunter22" })
        Auth.needsTwoFactor = true
        const code = part(page, "codeField")
        compare(code.text, "")
        verify(code.field.activeFocus)
        code.text = "654321"
        Auth.error = "Codigo incorreto."
        verify(code.visible && part(page, "error").visible)
        compare(code.text, "654321")
        Auth.needsTwoFactor = false
        Auth.needsTwoFactor = true
        compare(code.text, "")
        verify(code.field.activeFocus)
        // Back from registration the step shows again, with a fresh field.
        code.text = "111111"
        page.toggleMode()
        verify(!code.visible)
        page.toggleMode()
        compare(code.text, "")
    }

    // The password and code go when the session is accepted; the e-mail and
    // the user name stay for the next sign-in.
    function test_fieldsEmptiedOnSignIn() {
        const page = makePage()
        page.toggleMode()
        Auth.needsTwoFactor = true
        page.toggleMode()
        fill(page, { userField: "nick", emailField: "me@x.io", passField: "hunter22", codeField: "123456" })
        Auth.authenticated = true
        compare(part(page, "passField").text, "")
        compare(part(page, "codeField").text, "")
        compare(part(page, "emailField").text, "me@x.io")
        compare(part(page, "userField").text, "nick")
        fill(page, { passField: "typed after" })
        Auth.authenticated = false
        compare(part(page, "passField").text, "typed after")
    }

    // Outside text is shown exactly as sent, never interpreted.
    function test_outsideTextIsPlain_data() {
        return [
            { tag: "markup", text: "<b>bold</b> <a href=\"http://127.0.0.1:9/\">link</a> &amp; <img src=\"x\">" },
            { tag: "long", text: "Falha ".repeat(120) },
            { tag: "line breaks", text: "primeira\nsegunda" },
        ]
    }

    function test_outsideTextIsPlain(data) {
        const page = makePage()
        Auth.error = data.text
        const error = part(page, "error")
        verify(error.visible)
        compare(error.text, data.text)
        compare(error.textFormat, Text.PlainText)
        tryVerify(() => error.width === part(page, "form").width && error.lineCount >= 1)
        Auth.browserPending = true
        Auth.browserCode = data.text
        const code = part(page, "browserCode")
        compare(code.text, data.text)
        compare(code.textFormat, Text.PlainText)
        Auth.error = ""
        Auth.browserPending = false
        verify(!error.visible)
    }

    // Whether the page reached a browser decides what the panel says: either
    // that the site is open, or the address to take to a browser by hand.
    function test_browserThatCouldNotOpen_data() {
        return [
            { tag: "opened", opened: true,
              text: "Abrimos o site do Quorvel. Entre na sua conta e confirme que o código abaixo é o mesmo que aparece lá. O aplicativo entra sozinho em seguida." },
            { tag: "no browser", opened: false,
              text: "Não foi possível abrir um navegador. Abra o endereço abaixo em um navegador, entre na sua conta e confirme que o código é o mesmo que aparece lá. O aplicativo entra sozinho em seguida." },
        ]
    }

    function test_browserThatCouldNotOpen(data) {
        const address = "https://quorvel.example/auth/browser/k7q4zp"
        const page = makePage()
        Auth.browserPending = true
        Auth.browserCode = "K7Q-4ZP"
        Auth.browserUrl = address
        Auth.browserOpened = data.opened
        compare(part(page, "browserText").text, data.text)
        const shown = part(page, "browserAddress")
        compare(shown.visible, !data.opened)
        compare(part(shown, "address").text, address)
        // Reopening stays offered: a browser may have been installed meanwhile.
        verify(part(page, "reopenButton").visible)
    }

    // However long the address, all of it is in sight: it wraps inside its box.
    function test_longBrowserAddressShowsWhole() {
        const address = "https://quorvel.example/auth/browser/" + "k7q4zp".repeat(16)
        const page = makePage()
        Auth.browserPending = true
        Auth.browserUrl = address
        Auth.browserOpened = false
        const shown = part(page, "browserAddress")
        const field = part(shown, "address")
        waitForRendering(shown)
        verify(field.contentWidth <= field.width, field.contentWidth + " in " + field.width)
        const top = field.mapToItem(shown, 0, 0).y
        verify(top >= 0 && top + field.contentHeight <= shown.height, top + " + " + field.contentHeight + " in " + shown.height)
    }

    function test_browserAddressIsCopied() {
        const address = "https://quorvel.example/auth/browser/k7q4zp"
        const page = makePage()
        Auth.browserPending = true
        Auth.browserUrl = address
        Auth.browserOpened = false
        const copy = part(page, "copyButton")
        compare(copy.text, "Copiar")
        mouseClick(copy)
        compare(copy.text, "Copiado")
        const pasted = createTemporaryQmlObject("import QtQuick; TextInput {}", testCase)
        pasted.paste()
        compare(pasted.text, address)
        // A new address has not been copied yet.
        Auth.browserUrl = address + "x"
        compare(copy.text, "Copiar")
    }

    function test_browserAndReconnectButtons_data() {
        return [
            { tag: "reopen", flag: "browserPending", button: "reopenButton", call: "reopenBrowser" },
            { tag: "cancel browser", flag: "browserPending", button: "cancelBrowserButton", call: "cancelBrowserLogin" },
            { tag: "retry", flag: "reconnecting", button: "retryButton", call: "retryRestore" },
            { tag: "other account", flag: "reconnecting", button: "otherAccountButton", call: "cancelRestore" },
        ]
    }

    function test_browserAndReconnectButtons(data) {
        const page = makePage()
        Auth[data.flag] = true
        mouseClick(part(page, data.button))
        compare(Auth.calls, [{ name: data.call, args: [] }])
    }

    // Tab follows reading order in every layout and skips what is hidden.
    function test_tabOrder_data() {
        return [
            { tag: "sign-in", order: ["google", "discord", "emailField", "passField", "mainButton", "modeLink", "siteLink"] },
            { tag: "registration", register: true,
              order: ["google", "discord", "userField", "emailField", "passField", "mainButton", "modeLink", "siteLink"] },
            { tag: "two-factor step", twoFactor: true,
              order: ["emailField", "passField", "codeField", "mainButton", "modeLink", "siteLink"] },
            { tag: "browser wait", flag: "browserPending", order: ["reopenButton", "cancelBrowserButton"] },
            { tag: "browser wait without a browser", flag: "browserPending", notOpened: true,
              order: ["copyButton", "reopenButton", "cancelBrowserButton"] },
            { tag: "reconnecting", flag: "reconnecting", order: ["retryButton", "otherAccountButton"] },
        ]
    }

    function test_tabOrder(data) {
        const page = makePage()
        if (data.register)
            page.toggleMode()
        Auth.needsTwoFactor = !!data.twoFactor
        if (data.flag)
            Auth[data.flag] = true
        Auth.browserOpened = !data.notOpened
        const focused = name => {
            const item = part(page, name)
            return item.field !== undefined ? item.field.activeFocus : item.activeFocus
        }
        const first = part(page, data.order[0])
        ;(first.field !== undefined ? first.field : first).forceActiveFocus(Qt.TabFocusReason)
        for (let i = 1; i < data.order.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(focused(data.order[i]), "after " + data.order[i - 1] + " expected " + data.order[i])
        }
        for (let i = data.order.length - 2; i >= 0; --i) {
            keyClick(Qt.Key_Backtab)
            verify(focused(data.order[i]), "back to " + data.order[i])
        }
    }

    // Every control a user can press or type into says what it is.
    function test_accessibleNames_data() {
        return [
            { tag: "form", names: { mainButton: "Entrar", modeLink: "Criar uma conta", google: "Google",
                                    discord: "Discord" } },
            { tag: "browser wait", flag: "browserPending",
              names: { reopenButton: "Abrir o navegador de novo", cancelBrowserButton: "Cancelar" } },
            { tag: "reconnecting", flag: "reconnecting",
              names: { retryButton: "Tentar agora", otherAccountButton: "Entrar com outra conta" } },
        ]
    }

    function test_accessibleNames(data) {
        const page = makePage()
        if (data.flag)
            Auth[data.flag] = true
        for (const name in data.names) {
            const item = part(page, name)
            compare(item.Accessible.name, data.names[name])
            // The brand buttons are the shared component's; the page's own say what they are.
            if (name !== "google" && name !== "discord")
                verify([Accessible.Button, Accessible.Link].includes(item.Accessible.role), name)
        }
        if (data.flag)
            return
        page.toggleMode()
        Auth.needsTwoFactor = true
        page.toggleMode()
        const fields = { userField: "Usuário", emailField: "E-mail", passField: "Senha",
                         codeField: "Código do autenticador" }
        for (const name in fields)
            compare(part(page, name).field.Accessible.name, fields[name])
    }

    // The wall: one tile per popular game up to 36, staggered every other
    // column, rebuilt when the catalogue changes; odd entries draw a plain tile.
    function test_wall_data() {
        return [
            { tag: "empty catalogue", entries: [], tiles: 0 },
            { tag: "a few games", entries: games(3), tiles: 3 },
            { tag: "more than the wall holds", entries: games(40), tiles: 36 },
            { tag: "applications left out", entries: games(2).concat(games(2, { isApp: true })), tiles: 2 },
            { tag: "odd entries", entries: [{ name: "No cover" }, { name: "Empty", cover: "" },
                                            { name: "Number", cover: 7 }, { name: "Null", cover: null }],
              tiles: 4, plain: 4 },
        ]
    }

    function test_wall(data) {
        Games.entries = data.entries
        const page = makePage()
        const mosaic = part(page, "mosaic")
        const tiles = tilesOf(mosaic)
        compare(tiles.length, data.tiles)
        compare(tiles.filter(tile => !tile.children[0].visible).length, data.plain || 0)
        compare(mosaic.rotation, -14)
        compare(mosaic.x, testCase.width * 0.4)
        compare(mosaic.y, -testCase.height * 0.22)
        if (data.tiles >= 2) {
            compare(tiles[0].transform[0].y, 0)
            fuzzyCompare(tiles[1].transform[0].y, 88.2, 0.001)
            compare(tiles[1].x - tiles[0].x, 168 + 16)
        }
        if (data.tiles === 36)
            compare(Qt.size(mosaic.width, mosaic.height), Qt.size(1088, 1592))
        for (const tile of tiles.filter(tile => tile.children[0].visible))
            tryCompare(tile.children[0], "status", Image.Ready)
        Games.entries = games(5)
        compare(tilesOf(mosaic).length, 5)
    }

    // Signed in, the page is hidden under the shell: its wall and the
    // pictures it holds go, and come back with the page.
    function test_wallOnlyWhileShown() {
        Games.entries = games(12)
        const page = makePage()
        const mosaic = part(page, "mosaic")
        compare(tilesOf(mosaic).length, 12)
        page.visible = false
        compare(tilesOf(mosaic).length, 0)
        page.visible = true
        compare(tilesOf(mosaic).length, 12)
    }
}
