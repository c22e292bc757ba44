import QtQuick
import QtQuick.Layouts
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "AccountPage"
    when: windowShown
    visible: true
    width: 1274
    height: 818

    Component { id: pageComponent; AccountPage {} }

    // The window's backdrop, so that a screenshot shows the page as the user does.
    Component {
        id: backdropComponent
        Rectangle {
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#0a0d14" }
                GradientStop { position: 0.55; color: "#05060a" }
                GradientStop { position: 1.0; color: "#070910" }
            }
        }
    }

    function init() {
        Fakes.resetAll()
        Auth.authenticated = true
    }

    function makePage() {
        const backdrop = createTemporaryObject(backdropComponent, testCase, { width: testCase.width, height: testCase.height })
        const page = createTemporaryObject(pageComponent, backdrop, { width: testCase.width, height: testCase.height })
        verify(page)
        return page
    }

    function part(root, objectName) {
        const item = Items.byName(root, objectName)
        verify(item, objectName)
        return item
    }

    function valueOf(page, objectName) {
        return part(part(page, objectName), "value").text
    }

    function hintOf(page, objectName) {
        return part(part(page, objectName), "hint").text
    }

    function test_hours_data() {
        return [
            { tag: "zero", minutes: 0, text: "0 min" },
            { tag: "missing", minutes: undefined, text: "0 min" },
            { tag: "null", minutes: null, text: "0 min" },
            { tag: "not a number", minutes: "abc", text: "0 min" },
            { tag: "negative", minutes: -30, text: "0 min" },
            { tag: "one minute", minutes: 1, text: "1 min" },
            { tag: "59", minutes: 59, text: "59 min" },
            { tag: "60", minutes: 60, text: "1 h" },
            { tag: "61", minutes: 61, text: "1 h 1 min" },
            { tag: "150", minutes: 150, text: "2 h 30 min" },
            { tag: "a day", minutes: 1440, text: "24 h" },
        ]
    }

    function test_hours(data) {
        History.summary = { minutes: data.minutes }
        const page = makePage()
        compare(page.hours(data.minutes), data.text)
        compare(valueOf(page, "timeTile"), data.text)
    }

    function test_usageTiles_data() {
        return [
            { tag: "no sessions", summary: {},
              sessions: "0", ping: "—", game: "—", gameHint: "nenhuma sessão ainda" },
            { tag: "summary not a map", summary: null,
              sessions: "0", ping: "—", game: "—", gameHint: "nenhuma sessão ainda" },
            { tag: "back end's empty summary",
              summary: { sessions: 0, minutes: 0, avgPing: -1, topGame: "", topGameSessions: 0 },
              sessions: "0", ping: "—", game: "—", gameHint: "nenhuma sessão ainda" },
            { tag: "one session", summary: { sessions: 1, avgPing: 0, topGame: "Valorant", topGameSessions: 1 },
              sessions: "1", ping: "0 ms", game: "Valorant", gameHint: "1 sessão" },
            { tag: "half goes up", summary: { sessions: 12, avgPing: 23.5, topGame: "Dota 2", topGameSessions: 2 },
              sessions: "12", ping: "24 ms", game: "Dota 2", gameHint: "2 sessões" },
            { tag: "below half goes down", summary: { sessions: 3, avgPing: 23.49, topGame: "CS2", topGameSessions: 3 },
              sessions: "3", ping: "23 ms", game: "CS2", gameHint: "3 sessões" },
            { tag: "wrong types", summary: { sessions: "12", avgPing: "40", topGame: null, topGameSessions: "x" },
              sessions: "0", ping: "—", game: "—", gameHint: "nenhuma sessão ainda" },
            { tag: "html-looking game", summary: { sessions: 2, avgPing: NaN, topGame: "<b>Bold</b>", topGameSessions: 2 },
              sessions: "2", ping: "—", game: "<b>Bold</b>", gameHint: "2 sessões" },
        ]
    }

    function test_usageTiles(data) {
        History.summary = data.summary
        const page = makePage()
        compare(valueOf(page, "sessionsTile"), data.sessions)
        compare(valueOf(page, "pingTile"), data.ping)
        compare(valueOf(page, "topGameTile"), data.game)
        compare(hintOf(page, "topGameTile"), data.gameHint)
        compare(part(part(page, "topGameTile"), "value").textFormat, Text.PlainText)
    }

    function test_tilesFollowTheHistory() {
        const page = makePage()
        compare(valueOf(page, "sessionsTile"), "0")
        History.summary = { sessions: 4, minutes: 125, avgPing: 31, topGame: "Valorant", topGameSessions: 3 }
        compare(valueOf(page, "sessionsTile"), "4")
        compare(valueOf(page, "timeTile"), "2 h 5 min")
        compare(valueOf(page, "pingTile"), "31 ms")
        compare(hintOf(page, "topGameTile"), "3 sessões")
    }

    function test_profile_data() {
        return [
            { tag: "full user", user: { name: "Ana Souza", email: "ana@example.com", public_id: 1042 },
              name: "Ana Souza", email: "ana@example.com", letter: "A", id: "#1042" },
            { tag: "no name: the e-mail's local part", user: { email: "bruno.lima@example.com", public_id: "QV-7" },
              name: "bruno.lima", email: "bruno.lima@example.com", letter: "B", id: "#QV-7" },
            { tag: "empty name", user: { name: "", email: "c@x.io" }, name: "c", email: "c@x.io", letter: "C", id: "—" },
            { tag: "no keys", user: {}, name: "—", email: "—", letter: "—", id: "—" },
            { tag: "user not a map", user: null, name: "—", email: "—", letter: "—", id: "—" },
            { tag: "nulls and objects", user: { name: null, email: null, public_id: { n: 1 } },
              name: "—", email: "—", letter: "—", id: "—" },
            { tag: "empty public id", user: { name: "Dan", public_id: "" }, name: "Dan", email: "—", letter: "D", id: "—" },
            { tag: "public id zero", user: { name: "Eve", public_id: 0 }, name: "Eve", email: "—", letter: "E", id: "#0" },
            { tag: "html-looking name and e-mail",
              user: { name: "<img src=x>Zed", email: "<b>z</b>@example.com" },
              name: "<img src=x>Zed", email: "<b>z</b>@example.com", letter: "<", id: "—" },
        ]
    }

    function test_profile(data) {
        Auth.user = data.user
        const page = makePage()
        compare(part(page, "displayName").text, data.name)
        compare(part(page, "email").text, data.email)
        compare(part(page, "avatarLetter").text, data.letter)
        compare(part(part(page, "accountId"), "value").text, data.id)
        for (const name of ["displayName", "email", "avatarLetter"])
            compare(part(page, name).textFormat, Text.PlainText, name)
    }

    // The first character as a reader sees it, never one half of a pair.
    function test_avatarLetter_data() {
        return [
            { tag: "latin", name: "ana", letter: "A" },
            { tag: "accented", name: "émile", letter: "É" },
            { tag: "combining accent", name: "e\u0301lia", letter: "E\u0301" },
            { tag: "emoji", name: "😀 Smiley", letter: "😀" },
            { tag: "beyond 16 bits", name: "𝒜lice", letter: "𝒜" },
            { tag: "deseret letter has a capital", name: "\u{10428}x", letter: "\u{10400}" },
            { tag: "skin tone", name: "👍🏽 ok", letter: "👍🏽" },
            { tag: "joined emoji", name: "👩‍💻 dev", letter: "👩‍💻" },
            { tag: "flag", name: "🇧🇷 Brasil", letter: "🇧🇷" },
            { tag: "heart with selector", name: "❤️fan", letter: "❤️" },
            { tag: "capital is two letters", name: "ßeta", letter: "ß" },
            { tag: "digit", name: "42", letter: "4" },
            { tag: "from the e-mail", email: "😀@example.com", letter: "😀" },
            { tag: "nothing", letter: "—" },
        ]
    }

    function test_avatarLetter(data) {
        const user = {}
        if (data.name !== undefined)
            user.name = data.name
        if (data.email !== undefined)
            user.email = data.email
        Auth.user = user
        const page = makePage()
        const letter = part(page, "avatarLetter").text
        compare(letter, data.letter)
        for (let i = 0; i < letter.length; ++i) {
            const unit = letter.charCodeAt(i)
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const next = letter.charCodeAt(i + 1)
                verify(next >= 0xDC00 && next <= 0xDFFF, "lone high surrogate")
                ++i
            } else {
                verify(unit < 0xDC00 || unit > 0xDFFF, "lone low surrogate")
            }
        }
    }

    function test_avatarFollowsTheUser() {
        Auth.user = { name: "ana" }
        const page = makePage()
        compare(part(page, "avatarLetter").text, "A")
        Auth.user = { name: "🎮 gamer" }
        compare(part(page, "avatarLetter").text, "🎮")
    }

    function test_pills_data() {
        return [
            { tag: "missing keys", user: {}, verified: ["E-mail verificado", "ok"], twoStep: ["Duas etapas desligada", "muted"] },
            { tag: "explicit false", user: { email_verified: false, two_factor_enabled: false },
              verified: ["E-mail não verificado", "warn"], twoStep: ["Duas etapas desligada", "muted"] },
            { tag: "both true", user: { email_verified: true, two_factor_enabled: true },
              verified: ["E-mail verificado", "ok"], twoStep: ["Duas etapas ativa", "ok"] },
            { tag: "texts are not bools", user: { email_verified: "false", two_factor_enabled: "true" },
              verified: ["E-mail verificado", "ok"], twoStep: ["Duas etapas desligada", "muted"] },
            { tag: "zero and one", user: { email_verified: 0, two_factor_enabled: 1 },
              verified: ["E-mail verificado", "ok"], twoStep: ["Duas etapas desligada", "muted"] },
        ]
    }

    function test_pills(data) {
        Auth.user = data.user
        const page = makePage()
        const verified = part(page, "verifiedPill")
        const twoStep = part(page, "twoFactorPill")
        compare([verified.text, verified.tone], data.verified)
        compare([twoStep.text, twoStep.tone], data.twoStep)
        const description = part(part(page, "twoStepRow"), "description").text
        compare(description, data.twoStep[1] === "ok" ? "Ativa: o login pede o código do autenticador."
                                                       : "Proteja a conta com um código do autenticador.")
    }

    function test_memberSince_data() {
        return [
            { tag: "missing", created: undefined, valid: false },
            { tag: "empty", created: "", valid: false },
            { tag: "does not parse", created: "yesterday-ish", valid: false },
            { tag: "not a text", created: 1700000000000, valid: false },
            { tag: "date and time", created: "2024-03-05T14:30:00Z", valid: true },
        ]
    }

    function test_memberSince(data) {
        Auth.user = data.created === undefined ? {} : { created_at: data.created }
        const page = makePage()
        const shown = part(part(page, "memberSince"), "value").text
        if (!data.valid) {
            compare(shown, "—")
            return
        }
        compare(shown, new Date(data.created).toLocaleDateString(Qt.locale(), Locale.ShortFormat))
        verify(shown.indexOf("Invalid") < 0 && shown.indexOf("NaN") < 0, shown)
    }

    // --- password dialog

    function openDialog(page) {
        mouseClick(part(page, "changePassword"))
        const dialog = findChild(page, "passwordDialog")
        verify(dialog)
        tryVerify(() => dialog.opened)
        return dialog
    }

    function field(dialog, name) {
        return part(dialog.contentItem, name).field
    }

    function fill(dialog, current, fresh, confirmation) {
        field(dialog, "currentField").text = current
        field(dialog, "newField").text = fresh
        field(dialog, "confirmField").text = confirmation
    }

    function test_passwordRules_data() {
        return [
            { tag: "all empty", current: "", fresh: "", confirm: "", enabled: false, error: "" },
            { tag: "seven characters", current: "old-pass", fresh: "1234567", confirm: "1234567", enabled: false, error: "" },
            { tag: "eight characters", current: "old-pass", fresh: "12345678", confirm: "12345678", enabled: true, error: "" },
            { tag: "empty current", current: "", fresh: "12345678", confirm: "12345678", enabled: false, error: "" },
            { tag: "empty confirmation", current: "old-pass", fresh: "12345678", confirm: "", enabled: false, error: "" },
            { tag: "confirmation differs", current: "old-pass", fresh: "12345678", confirm: "12345679", enabled: false,
              error: "As senhas novas não são iguais." },
            { tag: "confirmation is a prefix", current: "old-pass", fresh: "123456789", confirm: "12345678", enabled: false,
              error: "As senhas novas não são iguais." },
            { tag: "blanks count", current: " ", fresh: "        ", confirm: "        ", enabled: true, error: "" },
        ]
    }

    function test_passwordRules(data) {
        const page = makePage()
        const dialog = openDialog(page)
        fill(dialog, data.current, data.fresh, data.confirm)
        const save = part(dialog.contentItem, "dialogSave")
        compare(save.enabled, data.enabled)
        const error = part(dialog.contentItem, "dialogError")
        compare(error.visible, data.error !== "")
        if (data.error !== "")
            compare(error.text, data.error)
        // Enter in the confirmation sends only what the button would send.
        field(dialog, "confirmField").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(Auth.callsTo("changePassword").length, data.enabled ? 1 : 0)
    }

    function test_enterMovesThroughTheForm() {
        const page = makePage()
        const dialog = openDialog(page)
        Items.takeKeyboard(testCase, field(dialog, "currentField"))
        keyClick("o")
        keyClick(Qt.Key_Return)
        verify(field(dialog, "newField").activeFocus)
        for (const c of "abcdefgh")
            keyClick(c)
        keyClick(Qt.Key_Enter)
        verify(field(dialog, "confirmField").activeFocus)
        for (const c of "abcdefgh")
            keyClick(c)
        keyClick(Qt.Key_Return)
        compare(Auth.callsTo("changePassword"), [["o", "abcdefgh"]])
    }

    function test_failedChangeKeepsTheForm() {
        const page = makePage()
        const dialog = openDialog(page)
        fill(dialog, "wrong", "new-password", "new-password")
        const save = part(dialog.contentItem, "dialogSave")
        mouseClick(save)
        compare(Auth.callsTo("changePassword"), [["wrong", "new-password"]])
        compare(save.text, "Salvando…")
        verify(!save.enabled)
        // A second click and a second Enter while the first waits send nothing.
        mouseClick(save)
        field(dialog, "confirmField").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(Auth.callsTo("changePassword").length, 1)

        Auth.passwordChangeFinished(false, "<b>Senha atual incorreta.</b>")
        compare(save.text, "Salvar senha")
        verify(save.enabled)
        const error = part(dialog.contentItem, "dialogError")
        verify(error.visible)
        compare(error.text, "<b>Senha atual incorreta.</b>")
        compare(error.textFormat, Text.PlainText)
        compare(error.color, Theme.danger)
        compare(field(dialog, "currentField").text, "wrong")
        compare(field(dialog, "newField").text, "new-password")
        verify(dialog.opened)
    }

    function test_successShowsTheResult() {
        const page = makePage()
        const dialog = openDialog(page)
        fill(dialog, "old-password", "new-password", "new-password")
        mouseClick(part(dialog.contentItem, "dialogSave"))
        Auth.passwordChangeFinished(true, "Senha alterada. Os outros aparelhos saíram da conta.")

        const note = part(dialog.contentItem, "dialogNote")
        compare(note.text, "Senha alterada. Os outros aparelhos saíram da conta.")
        compare(note.color, Theme.accent)
        for (const name of ["currentField", "newField", "confirmField", "dialogSave", "dialogError"])
            verify(!part(dialog.contentItem, name).visible, name)
        const close = part(dialog.contentItem, "dialogClose")
        compare(close.text, "Fechar")
        mouseClick(close)
        tryVerify(() => !dialog.visible)
    }

    function test_reopenStartsClean_data() {
        return [
            { tag: "escape", how: "escape" },
            { tag: "click outside", how: "outside" },
            { tag: "cancel", how: "cancel" },
            { tag: "after success", how: "success" },
        ]
    }

    function test_reopenStartsClean(data) {
        const page = makePage()
        let dialog = openDialog(page)
        fill(dialog, "old", "abcdefgh", "abcdefgX")
        mouseClick(part(dialog.contentItem, "dialogSave"))
        if (data.how === "success") {
            fill(dialog, "old", "abcdefgh", "abcdefgh")
            mouseClick(part(dialog.contentItem, "dialogSave"))
            Auth.passwordChangeFinished(true, "Senha alterada.")
            mouseClick(part(dialog.contentItem, "dialogClose"))
        } else if (data.how === "escape") {
            Items.takeKeyboard(testCase, field(dialog, "currentField"))
            keyClick(Qt.Key_Escape)
        } else if (data.how === "outside") {
            mouseClick(testCase, 5, 5)
        } else {
            mouseClick(part(dialog.contentItem, "dialogClose"))
        }
        tryVerify(() => !dialog.visible)

        dialog = openDialog(page)
        for (const name of ["currentField", "newField", "confirmField"]) {
            compare(field(dialog, name).text, "", name)
            verify(part(dialog.contentItem, name).visible, name)
        }
        verify(!part(dialog.contentItem, "dialogError").visible)
        compare(part(dialog.contentItem, "dialogNote").text,
                "Use pelo menos 8 caracteres. Os outros aparelhos vão sair da conta.")
        compare(part(dialog.contentItem, "dialogSave").text, "Salvar senha")
        verify(field(dialog, "currentField").activeFocus)
    }

    // The result held back until the dialog was closed, or closed and opened
    // afresh, still sets the dialog's state; the next opening starts clean.
    function test_lateResultStillCounts_data() {
        return [
            { tag: "failure, closed", reopen: false, ok: false, message: "Senha atual incorreta." },
            { tag: "success, closed", reopen: false, ok: true, message: "Senha alterada. Os outros aparelhos saíram da conta." },
            { tag: "failure, reopened", reopen: true, ok: false, message: "Senha atual incorreta." },
            { tag: "success, reopened", reopen: true, ok: true, message: "Senha alterada. Os outros aparelhos saíram da conta." },
        ]
    }

    function test_lateResultStillCounts(data) {
        const page = makePage()
        let dialog = openDialog(page)
        fill(dialog, "old", "abcdefgh", "abcdefgh")
        mouseClick(part(dialog.contentItem, "dialogSave"))
        verify(dialog.busy)
        mouseClick(part(dialog.contentItem, "dialogClose"))
        tryVerify(() => !dialog.visible)
        if (data.reopen)
            dialog = openDialog(page)

        Auth.passwordChangeFinished(data.ok, data.message)
        verify(!dialog.busy)
        compare(dialog.done, data.ok)
        compare(dialog.message, data.message)
        if (data.reopen) {
            if (data.ok) {
                compare(part(dialog.contentItem, "dialogNote").text, data.message)
                verify(!part(dialog.contentItem, "dialogSave").visible)
            } else {
                compare(part(dialog.contentItem, "dialogError").text, data.message)
                verify(part(dialog.contentItem, "dialogError").visible)
            }
            mouseClick(part(dialog.contentItem, "dialogClose"))
            tryVerify(() => !dialog.visible)
        }

        dialog = openDialog(page)
        verify(!dialog.done && !dialog.busy)
        compare(dialog.message, "")
        verify(!part(dialog.contentItem, "dialogError").visible)
    }

    // --- sign-out everywhere

    function disarmTimer(button) {
        for (let i = 0; i < button.data.length; ++i) {
            const child = button.data[i]
            if (child && child.interval !== undefined && child.running !== undefined)
                return child
        }
        fail("no disarm timer")
    }

    function test_signOutEverywhereArmsThenSigns() {
        const page = makePage()
        const button = part(page, "logoutAll")
        const description = part(part(page, "logoutAllRow"), "description")
        compare(button.text, "Sair de tudo")
        compare(description.text, "Sai da conta neste e em todos os outros aparelhos.")
        compare(description.color, Theme.fg4)

        mouseClick(button)
        compare(button.text, "Confirmar")
        compare(description.text, "Clique de novo para confirmar.")
        compare(description.color, Theme.warn)
        compare(Auth.callsTo("logoutEverywhere").length, 0)
        const timer = disarmTimer(button)
        verify(timer.running)
        compare(timer.interval, 4000)

        mouseClick(button)
        compare(Auth.callsTo("logoutEverywhere").length, 1)
    }

    function test_disarmsWithoutASecondClick() {
        const page = makePage()
        const button = part(page, "logoutAll")
        mouseClick(button)
        const timer = disarmTimer(button)
        // What the 4-second timer does when it runs out.
        timer.stop()
        timer.triggered()
        compare(button.text, "Sair de tudo")
        compare(part(part(page, "logoutAllRow"), "description").text,
                "Sai da conta neste e em todos os outros aparelhos.")
        // A late click only arms it again.
        mouseClick(button)
        compare(button.text, "Confirmar")
        compare(Auth.callsTo("logoutEverywhere").length, 0)
    }

    function test_signOutEverywhereClickedRepeatedly() {
        const page = makePage()
        const button = part(page, "logoutAll")
        for (let i = 0; i < 5; ++i)
            mouseClick(button)
        // Each call needs its own confirming click; the fifth click arms again.
        compare(Auth.callsTo("logoutEverywhere").length, 2)
        compare(button.text, "Confirmar")
        verify(disarmTimer(button).running)
    }

    function test_signOut() {
        const page = makePage()
        mouseClick(part(page, "logout"))
        compare(Auth.callsTo("logout").length, 1)
        compare(Auth.callsTo("logoutEverywhere").length, 0)
    }

    // --- website and version

    function test_websiteLinks_data() {
        return [
            { tag: "referral row", object: "referralLink", path: "/dashboard/indicacoes" },
            { tag: "account settings row", object: "settingsLink", path: "/dashboard/configuracoes" },
            { tag: "two-step button", object: "twoStepSetup", path: "/dashboard/configuracoes" },
        ]
    }

    function test_websiteLinks(data) {
        const page = makePage()
        mouseClick(part(page, data.object))
        compare(Shell.callsTo("openUrl"), [["https://quorvel.test" + data.path]])
    }

    // A link that reached no browser hands its address over instead of
    // failing silently; one that reached a browser asks nothing more.
    function test_websiteLinksWithoutABrowser_data() {
        return test_websiteLinks_data()
    }

    function test_websiteLinksWithoutABrowser(data) {
        const page = makePage()
        const dialog = findChild(page, "siteDialog")
        verify(dialog)
        mouseClick(part(page, data.object))
        verify(!dialog.opened)

        Shell.opensUrls = false
        mouseClick(part(page, data.object))
        tryVerify(() => dialog.opened)
        const address = "https://quorvel.test" + data.path
        compare(part(part(dialog.contentItem, "siteAddress"), "address").text, address)
        mouseClick(part(dialog.contentItem, "copyButton"))
        const pasted = createTemporaryQmlObject("import QtQuick; TextInput {}", testCase)
        pasted.paste()
        compare(pasted.text, address)
        mouseClick(part(dialog.contentItem, "siteClose"))
        tryVerify(() => !dialog.visible)
    }

    function test_linkRowByKeyboard() {
        const page = makePage()
        const row = part(page, "referralLink")
        row.forceActiveFocus()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(Shell.callsTo("openUrl").length, 2)
    }

    function test_versionRow_data() {
        return [
            { tag: "idle", state: "idle", text: "Quorvel versão 0.4.13", accent: false, button: "Procurar atualização", call: "check" },
            { tag: "error", state: "error", text: "Quorvel versão 0.4.13", accent: false, button: "Procurar atualização", call: "check" },
            { tag: "available", state: "available", text: "Versão 0.4.13 · nova versão 0.5.0 disponível", accent: true,
              button: "Atualizar agora", call: "downloadAndInstall" },
            { tag: "downloading", state: "downloading", text: "Versão 0.4.13 · nova versão 0.5.0 disponível", accent: true,
              button: "Atualizar agora", call: "downloadAndInstall" },
        ]
    }

    function test_versionRow(data) {
        Updater.state = data.state
        Updater.latestVersion = "0.5.0"
        const page = makePage()
        const text = part(page, "versionText")
        compare(text.text, data.text)
        compare(text.color, data.accent ? Theme.accent : Theme.fg4)
        const button = part(page, "updateButton")
        compare(button.text, data.button)
        mouseClick(button)
        compare(Updater.calls.map(c => c.name), [data.call])
    }

    function test_reloadsHistoryEachTimeShown() {
        const page = makePage()
        compare(History.callsTo("reload").length, 0)
        for (let i = 1; i <= 3; ++i) {
            page.visible = false
            page.visible = true
            compare(History.callsTo("reload").length, i)
        }
    }

    // The window's pages, one shown at a time: the account page waits hidden
    // behind the first until the player opens it.
    Component {
        id: stackComponent
        StackLayout {
            Item {}
            AccountPage { objectName: "accountPage" }
        }
    }

    // Switched to another language before it was ever shown, then shown and
    // switched again, the page lays its tiles out in one go, in every
    // language.
    function test_languageSwitchedBeforeTheFirstShow_data() {
        return [
            { tag: "en, then es", first: "en", second: "es", hint: "sumando todas las sesiones" },
            { tag: "es, then en", first: "es", second: "en", hint: "across all sessions" },
            { tag: "en, then pt", first: "en", second: "pt", hint: "somando todas as sessões" },
        ]
    }

    function test_languageSwitchedBeforeTheFirstShow(data) {
        History.summary = { sessions: 4, minutes: 125, avgPing: 31, topGame: "Valorant", topGameSessions: 3 }
        try {
            const backdrop = createTemporaryObject(backdropComponent, testCase,
                                                   { width: testCase.width, height: testCase.height })
            const stack = createTemporaryObject(stackComponent, backdrop,
                                                { width: testCase.width, height: testCase.height })
            waitForRendering(stack)
            verify(Bench.translateTo(data.first))
            waitForRendering(stack)
            stack.currentIndex = 1
            waitForRendering(stack)
            verify(Bench.translateTo(data.second))
            waitForRendering(stack)
            const page = part(stack, "accountPage")
            compare(hintOf(page, "timeTile"), data.hint)
            const tiles = ["sessionsTile", "timeTile", "pingTile", "topGameTile"].map(name => part(page, name))
            for (const tile of tiles) {
                fuzzyCompare(tile.width, tiles[0].width, 1, tile.objectName)
                const hint = part(tile, "hint")
                compare(hint.height, hint.implicitHeight, tile.objectName)
                verify(hint.mapToItem(tile, 0, hint.height).y <= tile.height, tile.objectName)
            }
        } finally {
            verify(Bench.translateTo("pt"))
        }
    }

    function test_pressableControlsAreNamed() {
        const page = makePage()
        const names = {
            changePassword: "Trocar senha", twoStepSetup: "Configurar no site", logoutAll: "Sair de tudo",
            logout: "Sair da conta", referralLink: "Indique e ganhe", settingsLink: "Configurações da conta",
            updateButton: "Procurar atualização",
        }
        for (const objectName in names) {
            const item = part(page, objectName)
            compare(item.Accessible.name, names[objectName], objectName)
            verify(item.activeFocusOnTab, objectName)
        }
        compare(part(page, "referralLink").Accessible.role, Accessible.Link)
        const dialog = openDialog(page)
        compare(field(dialog, "currentField").Accessible.name, "Senha atual")
        compare(field(dialog, "confirmField").Accessible.name, "Repita a nova senha")
    }

    function test_tabFollowsReadingOrder() {
        const page = makePage()
        const first = part(page, "changePassword")
        first.forceActiveFocus(Qt.TabFocusReason)
        Items.takeKeyboard(testCase, first)
        const order = []
        for (let i = 0; i < 6; ++i) {
            keyClick(Qt.Key_Tab)
            const focused = testCase.Window.window.activeFocusItem
            order.push(focused ? focused.objectName : "")
        }
        compare(order, ["twoStepSetup", "logoutAll", "logout", "referralLink", "settingsLink", "updateButton"])
    }
}
