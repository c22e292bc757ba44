import QtQuick
import QtQuick.Controls
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "ReportDialog"
    when: windowShown
    visible: true
    width: 900
    height: 720

    Component {
        id: dialogComponent
        ReportDialog {}
    }

    function init() {
        Fakes.resetAll()
    }

    function cleanup() {
        verify(Bench.translateTo("pt"))
    }

    function openedDialog() {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        dialog.openFresh("")
        tryVerify(() => dialog.opened)
        Reporter.clearCalls()
        return dialog
    }

    function part(dialog, objectName) {
        const item = findChild(dialog.contentItem, objectName)
        verify(item, objectName)
        return item
    }

    function typeDescription(dialog, text) {
        part(dialog, "description").text = text
    }

    function test_openFreshResets() {
        const dialog = openedDialog()
        dialog.pick("missing_game")
        typeDescription(dialog, "the game is not there at all")
        dialog.sendShot = false
        dialog.tab = 1
        dialog.sentId = 12
        dialog.close()
        tryVerify(() => !dialog.visible)
        Reporter.clearCalls()

        dialog.openFresh("qrc:/qt/qml/Quorvel/assets/icon.png")
        compare(dialog.shotUrl, "qrc:/qt/qml/Quorvel/assets/icon.png")
        compare(dialog.category, "")
        compare(dialog.sentId, 0)
        compare(dialog.tab, 0)
        compare(dialog.sendShot, true)
        compare(dialog.sendProcesses, false)
        compare(part(dialog, "description").text, "")
        compare(Reporter.calls.map(call => call.name), ["clearError", "loadMine"])
        tryVerify(() => dialog.opened)
    }

    function test_gamePrefill_data() {
        return [
            { tag: "running game first", running: "Valorant", chosen: "Dota 2", expected: "Valorant" },
            { tag: "else the chosen game", running: "", chosen: "Dota 2", expected: "Dota 2" },
            { tag: "neither", running: "", chosen: "", expected: "" },
        ]
    }

    function test_gamePrefill(data) {
        Detector.runningGame = data.running
        Conn.gameName = data.chosen
        const dialog = openedDialog()
        compare(part(dialog, "gameField").text, data.expected)
    }

    // Every choice sets the program list anew, replacing what the user had set.
    function test_pick() {
        const dialog = openedDialog()
        dialog.pick("missing_game")
        compare(dialog.sendProcesses, true)
        verify(part(dialog, "description").activeFocus)
        dialog.pick("high_ping")
        compare(dialog.sendProcesses, false)
        dialog.sendProcesses = true
        dialog.pick("crash")
        compare(dialog.sendProcesses, false)
        dialog.sendProcesses = false
        dialog.pick("missing_game")
        compare(dialog.sendProcesses, true)
    }

    // At this bench's size the dialog has the 640 × 590 it has in the window's
    // default 1360 × 860. Every category title shows whole in its card in
    // each language: on at most two lines, no word running past the box.
    function test_categoryTitlesFit_data() {
        return ["pt", "en", "es"].map(code => ({ tag: code, code: code }))
    }

    function test_categoryTitlesFit(data) {
        verify(Bench.translateTo(data.code))
        const dialog = openedDialog()
        compare(dialog.width, 640)
        compare(dialog.height, 590)
        waitForRendering(dialog.contentItem)
        for (const entry of dialog.categories) {
            const card = part(dialog, "category_" + entry.key)
            const title = findChild(card, "categoryText")
            verify(title, entry.key)
            compare(title.text, entry.title)
            verify(!title.truncated, "\"" + title.text + "\" is cut")
            verify(title.lineCount <= 2, "\"" + title.text + "\" takes " + title.lineCount + " lines")
            for (const word of title.text.split(" ")) {
                metrics.font = title.font
                metrics.text = word
                verify(metrics.advanceWidth <= title.width,
                       "\"" + word + "\" is " + metrics.advanceWidth + " px wide in " + title.width)
            }
            verify(title.contentHeight <= title.height + 1, "\"" + title.text + "\" overflows its box")
            // The title and the glyph above it do not overlap.
            verify(title.y >= 18, "\"" + title.text + "\" runs into the glyph")
        }
    }

    TextMetrics { id: metrics }

    // The form is taller than the dialog at its default size: a bar shows it,
    // without waiting for a scroll. A dialog with room for it all shows none.
    function test_formScrollBar_data() {
        return [
            { tag: "default size", height: 0, shown: true },
            { tag: "room for everything", height: 1400, shown: false },
        ]
    }

    function test_formScrollBar(data) {
        const dialog = openedDialog()
        if (data.height > 0)
            dialog.height = data.height
        dialog.pick("missing_game")
        const form = part(dialog, "form")
        waitForRendering(form)
        compare(form.contentHeight > form.availableHeight, data.shown)
        const bar = form.ScrollBar.vertical
        compare(bar.policy, data.shown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff)
        if (data.shown) {
            verify(bar.visible)
            tryVerify(() => bar.opacity === 1)
            verify(bar.width > 0)
        }
    }

    // A card's hint comes in the window's dark tooltip, not the style's white box.
    function test_categoryHintTip() {
        const dialog = openedDialog()
        const card = part(dialog, "category_high_ping")
        const tip = findChild(card, "categoryTip")
        verify(tip)
        verify(!tip.visible)
        mouseMove(card, card.width / 2, card.height / 2)
        tryVerify(() => tip.opened)
        compare(tip.text, "Lag, ping alto ou instável")
        compare(tip.background.objectName, "toolTipBox")
        compare(tip.contentItem.objectName, "toolTipText")
        mouseMove(dialog.contentItem, 5, 5)
        tryVerify(() => !tip.visible)
    }

    function test_pickByClickAndKeyboard() {
        const dialog = openedDialog()
        mouseClick(part(dialog, "category_suggestion"))
        compare(dialog.category, "suggestion")
        const card = part(dialog, "category_account")
        card.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(dialog.category, "account")
        compare(card.Accessible.name, "Conta ou pagamento")
    }

    function test_gameFieldFollowsTheCategory_data() {
        return [
            { tag: "missing_game", key: "missing_game", shown: true, label: "Qual jogo?" },
            { tag: "high_ping", key: "high_ping", shown: true, label: "Em qual jogo? (opcional)" },
            { tag: "cant_connect", key: "cant_connect", shown: true, label: "Em qual jogo? (opcional)" },
            { tag: "crash", key: "crash", shown: false },
            { tag: "account", key: "account", shown: false },
            { tag: "suggestion", key: "suggestion", shown: false },
            { tag: "other", key: "other", shown: false },
        ]
    }

    function test_gameFieldFollowsTheCategory(data) {
        const dialog = openedDialog()
        dialog.pick(data.key)
        compare(dialog.asksGame, data.shown)
        compare(part(dialog, "gameField").visible, data.shown)
        if (data.shown)
            compare(part(dialog, "gameField").label, data.label)
    }

    function test_canSendAndStatusLine_data() {
        return [
            { tag: "nothing chosen", category: "", text: "long enough text here", canSend: false,
              line: "Escolha o tipo do problema.", colour: Theme.fg4 },
            { tag: "nine characters padded", category: "crash", text: "   123456789   ", canSend: false,
              line: "Escreva pelo menos 10 letras.", colour: Theme.fg4 },
            { tag: "ten characters", category: "crash", text: "1234567890", canSend: true, line: "", colour: Theme.fg4 },
            { tag: "ten with spaces inside", category: "other", text: " a b c d e ", canSend: false,
              line: "Escreva pelo menos 10 letras.", colour: Theme.fg4 },
            { tag: "busy", category: "crash", text: "1234567890", busy: true, canSend: false, line: "", colour: Theme.fg4 },
            { tag: "error first", category: "", text: "", error: "Não foi possível enviar agora.", canSend: false,
              line: "Não foi possível enviar agora.", colour: Theme.danger },
        ]
    }

    function test_canSendAndStatusLine(data) {
        const dialog = openedDialog()
        if (data.category !== "")
            dialog.pick(data.category)
        typeDescription(dialog, data.text)
        Reporter.busy = data.busy === true
        Reporter.error = data.error || ""
        compare(dialog.canSend, data.canSend)
        const sendButton = part(dialog, "sendButton")
        compare(sendButton.enabled, data.canSend)
        compare(sendButton.text, data.busy ? "Enviando..." : "Enviar relato")
        const line = part(dialog, "statusLine")
        compare(line.text, data.line)
        compare(line.color, data.colour)
    }

    function test_counter_data() {
        return [
            { tag: "empty", length: 0, colour: Theme.fg4 },
            { tag: "at the limit", length: 4000, colour: Theme.fg4 },
            { tag: "over the limit", length: 4001, colour: Theme.danger },
        ]
    }

    // The counter only warns: the button stays enabled above the limit.
    function test_counter(data) {
        const dialog = openedDialog()
        dialog.pick("other")
        typeDescription(dialog, "x".repeat(data.length))
        const counter = part(dialog, "counter")
        compare(counter.text, data.length + " / 4000")
        compare(counter.color, data.colour)
        compare(part(dialog, "sendButton").enabled, data.length >= 10)
    }

    function test_sendArguments_data() {
        return [
            { tag: "game asked", category: "missing_game", text: "  it is not listed  ", game: "Valorant",
              shot: true, held: true, expected: ["missing_game", "  it is not listed  ", "Valorant", true, true] },
            { tag: "prefilled game not sent", category: "crash", text: "it closed by itself", game: "Valorant",
              shot: true, held: true, expected: ["crash", "it closed by itself", "", false, true] },
            { tag: "no held image", category: "high_ping", text: "ping went to 300", game: "",
              shot: true, held: false, expected: ["high_ping", "ping went to 300", "", false, false] },
            { tag: "image switched off", category: "cant_connect", text: "route drops at once", game: "Dota 2",
              shot: false, held: true, expected: ["cant_connect", "route drops at once", "Dota 2", false, false] },
        ]
    }

    function test_sendArguments(data) {
        const dialog = openedDialog()
        Reporter.hasScreenshot = data.held
        dialog.pick(data.category)
        part(dialog, "gameField").text = data.game
        typeDescription(dialog, data.text)
        dialog.sendShot = data.shot
        mouseClick(part(dialog, "sendButton"))
        compare(Reporter.callsTo("send"), [data.expected])
    }

    function test_sendDoesNothingWhenItCannot() {
        const dialog = openedDialog()
        dialog.pick("crash")
        typeDescription(dialog, "short")
        dialog.send()
        Reporter.busy = true
        typeDescription(dialog, "long enough to go")
        dialog.send()
        compare(Reporter.callsTo("send"), [])
    }

    // Without a held image the card is dimmed and its switch is off and disabled.
    function test_imageCard_data() {
        return [
            { tag: "image held", held: true, opacity: 1, enabled: true, checked: true },
            { tag: "no image", held: false, opacity: 0.5, enabled: false, checked: false },
        ]
    }

    function test_imageCard(data) {
        Reporter.hasScreenshot = data.held
        const dialog = openedDialog()
        const card = part(dialog, "shotAttachment")
        compare(card.opacity, data.opacity)
        const toggle = findChild(card, "attachmentSwitch")
        compare(toggle.enabled, data.enabled)
        compare(toggle.checked, data.checked)
    }

    function test_attachmentSwitchesWriteBack() {
        Reporter.hasScreenshot = true
        const dialog = openedDialog()
        // The attachments lie below the fold: scrolled to the end, as the user would.
        const form = part(dialog, "form")
        form.contentItem.contentY = form.contentHeight - form.availableHeight
        waitForRendering(form)
        mouseClick(findChild(part(dialog, "shotAttachment"), "attachmentSwitch"))
        compare(dialog.sendShot, false)
        // Further down the scrolled form.
        findChild(part(dialog, "processAttachment"), "attachmentSwitch").toggled(true)
        compare(dialog.sendProcesses, true)
    }

    function test_sentPage() {
        Auth.user = { email: "ana@example.com" }
        const dialog = openedDialog()
        Reporter.sent(7)
        compare(dialog.sentId, 7)
        tryVerify(() => part(dialog, "sentPage").visible)
        compare(part(dialog, "tabRow").visible, false)
        compare(part(dialog, "footer").visible, false)
        compare(part(dialog, "sentTitle").text, "Relato nº 7 enviado")
        compare(part(dialog, "sentThanks").text,
                "Obrigado! A equipe já recebeu. A resposta chega em ana@example.com e aparece em Meus relatos.")
        mouseClick(part(dialog, "seeReportsButton"))
        compare(dialog.sentId, 0)
        compare(dialog.tab, 1)
        tryVerify(() => part(dialog, "reportList").visible)
    }

    function test_sentWithoutAnId_data() {
        return [
            { tag: "id 0", id: 0 },
        ]
    }

    // An accepted report without an id keeps the form.
    function test_sentWithoutAnId(data) {
        const dialog = openedDialog()
        dialog.pick("crash")
        typeDescription(dialog, "some long description")
        Reporter.sent(data.id)
        compare(dialog.sentId, 0)
        verify(part(dialog, "form").visible)
        verify(part(dialog, "footer").visible)
        verify(part(dialog, "sendButton").enabled)
    }

    function test_thanksWithoutEmail_data() {
        return [
            { tag: "no e-mail key", user: {} },
            { tag: "e-mail null", user: { email: null } },
        ]
    }

    function test_thanksWithoutEmail(data) {
        Auth.user = data.user
        const dialog = openedDialog()
        Reporter.sent(3)
        compare(part(dialog, "sentThanks").text,
                "Obrigado! A equipe já recebeu. A resposta chega em  e aparece em Meus relatos.")
    }

    function test_closingClearsTheScreenshot_data() {
        return [
            { tag: "escape", how: "escape" },
            { tag: "close button", how: "closeButton" },
            { tag: "cancel", how: "cancelButton" },
        ]
    }

    function test_closingClearsTheScreenshot(data) {
        const dialog = openedDialog()
        if (data.how === "escape") {
            Items.takeKeyboard(testCase, dialog)
            keyClick(Qt.Key_Escape)
        } else
            mouseClick(part(dialog, data.how))
        tryVerify(() => !dialog.visible)
        compare(Reporter.callsTo("clearScreenshot").length, 1)
    }

    function test_clickOutsideKeepsItOpen() {
        const dialog = openedDialog()
        mouseClick(testCase, 3, 3)
        wait(150)
        verify(dialog.opened)
    }

    function test_categoryTitle_data() {
        return [
            { tag: "known", key: "high_ping", title: "Ping alto" },
            { tag: "unknown", key: "bananas", title: "bananas" },
            { tag: "empty", key: "", title: "" },
        ]
    }

    function test_categoryTitle(data) {
        const dialog = openedDialog()
        compare(dialog.categoryTitle(data.key), data.title)
    }

    function listEntry(dialog, report) {
        Reporter.myReports = [report]
        dialog.tab = 1
        const list = part(dialog, "reportList")
        tryCompare(list, "count", 1)
        waitForRendering(list)
        return list
    }

    function entryPart(list, objectName) {
        const item = findChild(list.contentItem, objectName)
        verify(item, objectName)
        return item
    }

    function test_listEntries_data() {
        const markup = "<b>bold</b><img src=\"http://127.0.0.1:9/p.png\">"
        return [
            { tag: "full entry", report: { id: 41, category: "high_ping", game_name: "Valorant", status: "working",
                  description: "lag", created_at: "2026-03-01T10:20:00Z", reply: "Trocamos a rota." },
              title: "Ping alto · Valorant", status: "Em análise", statusColour: Theme.warn, reply: true },
            { tag: "open", report: { id: 1, category: "crash", status: "open", description: "d", created_at: "" },
              title: "Erro ou trava", status: "Recebido", statusColour: Theme.info, reply: false },
            { tag: "resolved", report: { id: 2, category: "other", status: "resolved" },
              title: "Outro", status: "Resolvido", statusColour: Theme.ok, reply: false },
            { tag: "closed", report: { id: 3, category: "account", status: "closed" },
              title: "Conta ou pagamento", status: "Arquivado", statusColour: Theme.fg4, reply: false },
            { tag: "unknown status and category", report: { id: 4, category: "bananas", status: "escalated" },
              title: "bananas", status: "escalated", statusColour: Theme.fg4, reply: false },
            { tag: "every key missing", report: {}, title: "", status: "", statusColour: Theme.fg4, reply: false },
            { tag: "wrong types", report: { id: "x", category: 5, game_name: 7, status: null, description: 12, reply: 0 },
              title: "5 · 7", status: "", statusColour: Theme.fg4, reply: true },
            { tag: "empty reply", report: { id: 5, category: "crash", status: "open", reply: "" },
              title: "Erro ou trava", status: "Recebido", statusColour: Theme.info, reply: false },
            { tag: "markup shown literally", report: { id: 6, category: "other", game_name: markup, status: "open",
                  description: markup, reply: markup },
              title: "Outro · " + markup, status: "Recebido", statusColour: Theme.info, reply: true, literal: markup },
        ]
    }

    function test_listEntries(data) {
        const dialog = openedDialog()
        const list = listEntry(dialog, data.report)
        const title = entryPart(list, "entryTitle")
        compare(title.text, data.title)
        compare(title.textFormat, Text.PlainText)
        compare(entryPart(list, "statusText").text, data.status)
        compare(entryPart(list, "statusText").color, data.statusColour)
        compare(entryPart(list, "replyBox").visible, data.reply)
        if (data.literal) {
            compare(entryPart(list, "entryDescription").text, data.literal)
            compare(entryPart(list, "entryDescription").textFormat, Text.PlainText)
            compare(entryPart(list, "replyText").text, data.literal)
            compare(entryPart(list, "replyText").textFormat, Text.PlainText)
        }
    }

    function test_listDates_data() {
        return [
            { tag: "service form", value: "2026-03-01T10:20:00Z", raw: false },
            { tag: "refused by the parser", value: "ontem à tarde", raw: true },
            { tag: "a number", value: 12345, raw: true },
            { tag: "missing", value: undefined, empty: true },
        ]
    }

    // A date the parser refuses shows as the service sent it, never as "Invalid Date".
    function test_listDates(data) {
        const dialog = openedDialog()
        const report = { id: 1, category: "crash", status: "open" }
        if (data.value !== undefined)
            report.created_at = data.value
        const list = listEntry(dialog, report)
        const text = entryPart(list, "entryDate").text
        verify(text.indexOf("Invalid") < 0, text)
        if (data.empty)
            compare(text, "")
        else if (data.raw)
            compare(text, String(data.value))
        else
            verify(text !== "" && text !== String(data.value), text)
    }

    function test_emptyList_data() {
        return [
            { tag: "loading", loading: true, line: "Carregando..." },
            { tag: "none sent", loading: false, line: "Você ainda não mandou nenhum relato." },
        ]
    }

    function test_emptyList(data) {
        const dialog = openedDialog()
        Reporter.loadingMine = data.loading
        dialog.tab = 1
        const list = part(dialog, "reportList")
        const line = findChild(list, "emptyLine")
        verify(line.visible)
        compare(line.text, data.line)
    }

    function test_badge_data() {
        return [
            { tag: "empty list", reports: [], shown: false },
            { tag: "two reports", reports: [{ id: 1 }, { id: 2 }], shown: true },
            { tag: "not a list", reports: "broken", shown: false },
        ]
    }

    function test_badge(data) {
        const dialog = openedDialog()
        Reporter.myReports = data.reports
        const badge = findChild(part(dialog, "mineTab"), "badge")
        compare(badge.visible, data.shown)
    }

    function test_tabsKeepTheForm() {
        const dialog = openedDialog()
        dialog.pick("suggestion")
        typeDescription(dialog, "more dark themes please")
        mouseClick(part(dialog, "mineTab"))
        compare(dialog.tab, 1)
        verify(!part(dialog, "footer").visible)
        mouseClick(part(dialog, "newTab"))
        compare(dialog.tab, 0)
        compare(dialog.category, "suggestion")
        compare(part(dialog, "description").text, "more dark themes please")
    }
}
