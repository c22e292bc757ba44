import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "GamesPage"
    when: windowShown
    visible: true
    width: 1180
    height: 760

    readonly property string coverDir: "qrc:/qt/qml/Quorvel/assets/covers/"

    Component { id: pageComponent; GamesPage {} }
    SignalSpy { id: routesSpy; signalName: "goRoutes" }
    SignalSpy { id: searchSpy; target: Library; signalName: "searchChanged" }

    function init() {
        Fakes.resetAll()
        searchSpy.clear()
    }

    function createPage(width) {
        const page = createTemporaryObject(pageComponent, testCase,
                                           { width: width ?? testCase.width, height: testCase.height })
        verify(page)
        routesSpy.target = page
        routesSpy.clear()
        waitForRendering(page)
        return page
    }

    // The popups are no items of the page, so a search by object name.
    function part(page, objectName) {
        const item = Items.byName(page, objectName) ?? findChild(page, objectName)
        verify(item, objectName)
        return item
    }

    function dialogPart(dialog, objectName) {
        const item = findChild(dialog.contentItem, objectName)
        verify(item, objectName)
        return item
    }

    function games(count, extra) {
        const rows = []
        for (let i = 0; i < count; ++i)
            rows.push(Object.assign({ name: "Game " + i, cover: "" }, extra ?? {}))
        return rows
    }

    // The suggestions asked for, each as [name, search, note].
    function posts() {
        return Suggestions.callsTo("suggest")
    }

    function typeInSearch(page, text) {
        const field = part(page, "searchField")
        field.forceActiveFocus()
        for (const key of text)
            keyClick(key)
    }

    // Searching

    function test_searchWrite_data() {
        return [
            { tag: "three quick letters", keys: "val", expected: "val" },
            { tag: "blanks stay as typed", keys: "  a b ", expected: "  a b " },
        ]
    }

    function test_searchWrite(data) {
        const page = createPage()
        let written = 0
        const onWrite = () => written = Date.now()
        Library.searchChanged.connect(onWrite)
        typeInSearch(page, data.keys)
        const lastKey = Date.now()
        compare(Library.search, "", "nothing is written while the keys come")
        tryVerify(() => searchSpy.count > 0)
        Library.searchChanged.disconnect(onWrite)
        wait(200)
        compare(searchSpy.count, 1)
        compare(Library.search, data.expected)
        // The timer never fires early, whatever the load: a lower bound only.
        verify(written - lastKey >= 100, "written " + (written - lastKey) + " ms after the last key")
    }

    function test_fieldStartsWithTheSearchAlreadyMade() {
        Library.search = "dota"
        const page = createPage()
        compare(part(page, "searchField").text, "dota")
        wait(200)
        compare(Library.search, "dota")
    }

    // The empty panel

    function test_emptyPanel_data() {
        const longTerm = "x".repeat(200)
        return [
            { tag: "no search", search: "", title: "Nenhum jogo encontrado", message: false, button: false },
            { tag: "blanks only", search: "    ", title: "Nenhum jogo encontrado", message: false, button: false },
            { tag: "one character", search: "q", title: "Nenhum resultado para \"q\"", message: true,
              button: false },
            { tag: "trimmed term", search: "  abc xyz  ", title: "Nenhum resultado para \"abc xyz\"",
              message: true, button: true, label: "Sugerir \"abc xyz\"" },
            { tag: "html-looking term", search: "<b>Bold</b> &amp;", title: "Nenhum resultado para \"<b>Bold</b> &amp;\"",
              message: true, button: true, label: "Sugerir \"<b>Bold</b> &amp;\"" },
            { tag: "200 characters", search: longTerm, title: "Nenhum resultado para \"" + longTerm + "\"", message: true,
              button: true, label: "Sugerir \"" + longTerm + "\"" },
        ]
    }

    function test_emptyPanel(data) {
        Library.search = data.search
        const page = createPage()
        const panel = part(page, "emptyPanel")
        verify(panel.visible)
        const title = part(page, "emptyTitle")
        compare(title.text, data.title)
        compare(title.textFormat, Text.PlainText)
        verify(title.width <= panel.width)
        const message = part(page, "emptyMessage")
        compare(message.visible, data.message)
        compare(message.text, "Não encontrou o que procurava? Envie para nós a sugestão.")
        const button = part(page, "suggestButton")
        compare(button.visible, data.button)
        if (data.button) {
            compare(button.text, data.label)
            verify(button.enabled)
            verify(button.width <= panel.width, "the label is cut, not the panel widened")
            compare(button.Accessible.name, data.label)
        }
    }

    function test_emptyPanelOnlyWhileTheGridIsEmpty() {
        Library.search = "abc"
        const page = createPage()
        verify(part(page, "emptyPanel").visible)
        Library.setRows(games(1))
        tryVerify(() => !part(page, "emptyPanel").visible)
        Library.setRows([])
        tryVerify(() => part(page, "emptyPanel").visible)
    }

    function test_suggestionRoundTrip() {
        Library.search = "  abc xyz  "
        const page = createPage()
        const button = part(page, "suggestButton")
        const message = part(page, "emptyMessage")
        mouseClick(button)
        compare(posts(), [["abc xyz", "abc xyz", ""]])
        compare(button.text, "Enviando…")
        verify(!button.enabled)
        mouseClick(button)
        compare(posts().length, 1, "no second request while one is on its way")

        Suggestions.answer(0, true)
        compare(message.text, "Obrigado! Recebemos a sua sugestão.")
        verify(Qt.colorEqual(message.color, Theme.accent))
        verify(!button.visible)

        Library.search = "abc xyz "
        compare(message.text, "Obrigado! Recebemos a sua sugestão.", "the trimmed term is the same")
        Library.search = "abc"
        compare(message.text, "Não encontrou o que procurava? Envie para nós a sugestão.")
        verify(button.visible && button.enabled)
        Library.search = "abc xyz"
        verify(button.visible, "coming back to the sent term offers it again")
    }

    function test_failedSuggestion_data() {
        return [
            { tag: "error text", error: "suggestions_closed" },
            { tag: "no error text", error: "" },
            { tag: "time-out", error: "Operation canceled" },
        ]
    }

    function test_failedSuggestion(data) {
        Library.search = "Foo"
        const page = createPage()
        const button = part(page, "suggestButton")
        mouseClick(button)
        Suggestions.answer(0, false, data.error)
        compare(part(page, "emptyMessage").text, "Não foi possível enviar agora. Tente de novo em instantes.")
        verify(Qt.colorEqual(part(page, "emptyMessage").color, Theme.fg4))
        verify(button.visible && button.enabled)
        compare(button.text, "Sugerir \"Foo\"")
        mouseClick(button)
        compare(posts().length, 2, "an error lets the user send again")
    }

    function test_answerToAnotherRequestIsNotTheSuggestions() {
        Library.search = "Foo"
        const page = createPage()
        const button = part(page, "suggestButton")
        mouseClick(button)
        Suggestions.answer(4, true)
        compare(button.text, "Enviando…")
        verify(!button.enabled)
    }

    // A reply held back until the search moved on still sets the panel's
    // state, under the name it was sent for; the next change of the search
    // to another term clears it.
    function test_suggestionReplyAfterTheSearchChanged_data() {
        return [
            { tag: "accepted", ok: true, message: "Obrigado! Recebemos a sua sugestão.", buttonShown: false },
            { tag: "failed", ok: false, message: "Não foi possível enviar agora. Tente de novo em instantes.", buttonShown: true },
        ]
    }

    function test_suggestionReplyAfterTheSearchChanged(data) {
        Library.search = "abc"
        const page = createPage()
        const button = part(page, "suggestButton")
        const message = part(page, "emptyMessage")
        mouseClick(button)
        Library.search = "xyz"
        verify(button.enabled, "the new term can be suggested at once")
        Suggestions.answer(0, data.ok)
        compare(message.text, data.message)
        compare(button.visible, data.buttonShown)

        Library.search = " abc"
        compare(message.text, data.message, "the late reply recorded the name it was sent for")
        Library.search = "qwe"
        compare(message.text, "Não encontrou o que procurava? Envie para nós a sugestão.")
        verify(button.visible && button.enabled)
        compare(button.text, "Sugerir \"qwe\"")
    }

    // Two suggestions on their way at once: each reply records its own name.
    function test_twoSuggestionsOnTheirWay() {
        Library.search = "abc"
        const page = createPage()
        const button = part(page, "suggestButton")
        const message = part(page, "emptyMessage")
        mouseClick(button)
        Library.search = "xyz"
        mouseClick(button)
        compare(posts(), [["abc", "abc", ""], ["xyz", "xyz", ""]])
        Suggestions.answer(1, true)
        compare(message.text, "Obrigado! Recebemos a sua sugestão.")
        Suggestions.answer(0, false)
        compare(message.text, "Não foi possível enviar agora. Tente de novo em instantes.",
                "the last reply to arrive sets the state")
        Library.search = "abc"
        compare(message.text, "Não foi possível enviar agora. Tente de novo em instantes.",
                "and it was the reply for abc")
    }

    // Replies that come after sign-out destroyed the page

    function test_replyAfterThePageIsGone_data() {
        return [
            { tag: "suggestion" },
            { tag: "request", dialog: true },
        ]
    }

    function test_replyAfterThePageIsGone(data) {
        Library.search = "abc"
        const page = createPage()
        if (data.dialog) {
            part(page, "requestDialog").openFor("Foo")
            part(page, "requestDialog").send()
        } else {
            mouseClick(part(page, "suggestButton"))
        }
        compare(posts().length, 1)
        let gone = false
        page.Component.destruction.connect(() => gone = true)
        page.destroy()
        tryVerify(() => gone, 5000, "the page is gone")
        wait(0)
        // Any warning, such as a reference to a destroyed item, fails the test.
        Suggestions.answer(0, true)
        Suggestions.answer(0, false, "late")
    }

    // The request dialog

    function openDialog(page, search) {
        Library.search = search ?? ""
        mouseClick(part(page, "requestButton"))
        const dialog = part(page, "requestDialog")
        tryVerify(() => dialog.opened)
        return dialog
    }

    // The dialog hands over the trimmed name, the search and the note as they
    // stand; the back end trims them and leaves out what is blank.
    function test_requestBody_data() {
        return [
            { tag: "name only", name: "Foo", note: "", search: "", sent: ["Foo", "", ""] },
            { tag: "search kept", name: "Foo", note: "", search: "abc", sent: ["Foo", "abc", ""] },
            { tag: "with a note", name: "Foo", note: "PC", search: "abc", sent: ["Foo", "abc", "PC"] },
            { tag: "name trimmed", name: "  Foo  ", note: "  PC ", search: "  abc ", sent: ["Foo", "  abc ", "  PC "] },
            { tag: "html as typed", name: "<img src=x>", note: "<b>n</b>", search: "",
              sent: ["<img src=x>", "", "<b>n</b>"] },
            { tag: "note cut at 300", name: "Foo", note: "n".repeat(400), search: "",
              sent: ["Foo", "", "n".repeat(300)] },
            { tag: "name cut at 80", name: "m".repeat(120), note: "", search: "", sent: ["m".repeat(80), "", ""] },
        ]
    }

    function test_requestBody(data) {
        const page = createPage()
        const dialog = openDialog(page, data.search)
        dialogPart(dialog, "nameField").text = data.name
        dialogPart(dialog, "noteField").text = data.note
        mouseClick(dialogPart(dialog, "requestSend"))
        compare(posts(), [data.sent])
    }

    function test_openForPrefills_data() {
        return [
            { tag: "empty search", search: "", name: "", canSend: false },
            { tag: "one character", search: "x", name: "x", canSend: false },
            { tag: "trimmed", search: "  Foo  ", name: "Foo", canSend: true },
            { tag: "100 characters", search: "a".repeat(100), name: "a".repeat(80), canSend: true },
        ]
    }

    function test_openForPrefills(data) {
        const page = createPage()
        const dialog = openDialog(page, data.search)
        compare(dialogPart(dialog, "nameField").text, data.name)
        compare(dialogPart(dialog, "noteField").text, "")
        compare(dialogPart(dialog, "requestSend").enabled, data.canSend)
        verify(dialogPart(dialog, "nameField").field.activeFocus, "the name field takes the focus")
        keyClick(Qt.Key_Return)
        compare(posts().length, data.canSend ? 1 : 0)
    }

    function test_requestStates() {
        const page = createPage()
        const dialog = openDialog(page, "Foo")
        const send = dialogPart(dialog, "requestSend")
        const close = dialogPart(dialog, "requestClose")
        const nameField = dialogPart(dialog, "nameField")
        keyClick(Qt.Key_Return)
        compare(dialog.state, "sending")
        compare(send.text, "Enviando…")
        verify(!send.enabled)
        keyClick(Qt.Key_Return)
        compare(posts().length, 1, "Enter while sending sends nothing more")

        Suggestions.answer(0, false, "suggestions_closed")
        compare(dialog.state, "error")
        compare(dialogPart(dialog, "requestError").text, "suggestions_closed")
        verify(dialogPart(dialog, "requestError").visible)
        verify(send.enabled)
        compare(nameField.text, "Foo", "the fields stay")

        mouseClick(send)
        Suggestions.answer(1, false, "")
        compare(dialogPart(dialog, "requestError").text, "Não foi possível enviar agora. Tente de novo em instantes.")

        mouseClick(send)
        Suggestions.answer(2, true)
        compare(dialog.state, "sent")
        compare(dialogPart(dialog, "requestIntro").text,
                "Pedido enviado! A equipe analisa os jogos mais pedidos primeiro.")
        verify(!nameField.visible && !dialogPart(dialog, "noteField").visible && !send.visible)
        compare(close.text, "Fechar")
        mouseClick(close)
        tryVerify(() => !dialog.visible)
    }

    function test_requestReplyAfterClosing() {
        const page = createPage()
        let dialog = openDialog(page, "Foo")
        dialog.send()
        dialog.close()
        Suggestions.answer(0, true)
        compare(dialog.state, "sent", "a closed dialog still learns how its request went")

        dialog = openDialog(page, "Bar")
        compare(dialog.state, "", "the next opening starts afresh")
        dialog.send()
        dialog.close()
        tryVerify(() => !dialog.visible)
        dialog = openDialog(page, "Baz")
        compare(dialog.state, "")
        Suggestions.answer(1, false, "late")
        compare(dialog.state, "error", "a reply held back past the next opening still sets the state")
        compare(dialogPart(dialog, "requestError").text, "late")
        verify(dialogPart(dialog, "requestError").visible)
        verify(dialogPart(dialog, "requestSend").enabled, "nothing keeps the user from sending again")

        dialog.close()
        tryVerify(() => !dialog.visible)
        dialog = openDialog(page, "Qux")
        compare(dialog.state, "", "the next opening resets it")
        compare(dialogPart(dialog, "requestError").visible, false)
    }

    function test_dialogCloses_data() {
        return [
            { tag: "Escape", escape: true },
            { tag: "press outside", escape: false },
        ]
    }

    function test_dialogCloses(data) {
        const page = createPage()
        const dialog = openDialog(page, "")
        if (data.escape) {
            Items.takeKeyboard(testCase, dialog)
            keyClick(Qt.Key_Escape)
        } else
            mouseClick(testCase, 10, 10)
        tryVerify(() => !dialog.visible)
        compare(posts().length, 0)
    }

    // The grid

    function test_gridArithmetic_data() {
        return [
            { tag: "1226 px", grid: 1226, cols: 7, cell: 163, height: 245 },
            { tag: "1046 px", grid: 1046, cols: 6, cell: 162, height: 243 },
            { tag: "400 px", grid: 400, cols: 3, cell: 121, height: 182 },
        ]
    }

    function test_gridArithmetic(data) {
        Library.setRows(games(10))
        const page = createPage(data.grid + 48)
        const grid = part(page, "grid")
        compare(grid.width, data.grid)
        compare(page.cols, data.cols)
        compare(grid.cellWidth, data.cell + 12)
        compare(grid.cellHeight, data.height + 12)
        const cover = grid.itemAtIndex(0)
        compare(cover.width, data.cell)
        compare(cover.height, data.height)
        compare(grid.itemAtIndex(data.cols).y, data.height + 12, "the next row starts on the pitch")
    }

    function test_coverStates_data() {
        return [
            { tag: "app with a profile", row: { name: "Discord", isApp: true, hasProfile: true }, badge: "Aplicativo" },
            { tag: "profile", row: { name: "Valorant", hasProfile: true }, badge: "Rota otimizada" },
            { tag: "plain", row: { name: "Other" }, badge: "" },
            { tag: "running and chosen", row: { name: "Valorant" }, badge: "", running: "Valorant", chosen: "Valorant" },
            { tag: "another game runs", row: { name: "Valorant" }, badge: "", running: "Dota 2", chosen: "Dota 2" },
            { tag: "html-looking name", row: { name: "<i>Bold</i>" }, badge: "" },
        ]
    }

    function test_coverStates(data) {
        Detector.runningGame = data.running ?? ""
        Conn.gameName = data.chosen ?? ""
        Library.setRows([data.row])
        const page = createPage()
        const cover = part(page, "grid").itemAtIndex(0)
        compare(cover.gameName, data.row.name)
        compare(cover.badge, data.badge)
        compare(cover.running, data.running === data.row.name)
        compare(cover.chosen, data.chosen === data.row.name)
        compare(findChild(cover, "name").textFormat, Text.PlainText)
        compare(cover.Accessible.name, data.row.name)
    }

    function test_choosingACover() {
        Library.setRows(games(3))
        const page = createPage()
        mouseClick(part(page, "grid").itemAtIndex(1))
        compare(Conn.callsTo("selectGame"), [["Game 1"]])
        compare(routesSpy.count, 1)
    }

    function test_repeatedClicksWhileBusy() {
        Library.setRows(games(3))
        Conn.gameName = "Game 0"
        Conn.busy = true
        const page = createPage()
        const grid = part(page, "grid")
        for (let i = 0; i < 3; ++i)
            mouseClick(grid.itemAtIndex(2))
        // The controller refuses while busy; the page keeps showing its choice.
        compare(Conn.callsTo("selectGame").length, 3)
        verify(grid.itemAtIndex(0).chosen)
        verify(!grid.itemAtIndex(2).chosen)
        compare(routesSpy.count, 3)
    }

    function test_footer_data() {
        return [
            { tag: "more to load", hasMore: true, height: 76 },
            { tag: "all shown", hasMore: false, height: 12 },
        ]
    }

    function test_footer(data) {
        Library.setRows(games(3))
        Library.hasMore = data.hasMore
        const page = createPage()
        const footer = part(page, "gridFooter")
        compare(footer.height, data.height)
        const button = part(page, "loadMore")
        compare(button.visible, data.hasMore)
        if (data.hasMore) {
            compare(button.text, "Carregar mais")
            mouseClick(button)
            compare(Library.callsTo("loadMore").length, 1)
        }
    }

    function scrolledGrid(page) {
        Library.setRows(games(60))
        const grid = part(page, "grid")
        grid.positionViewAtIndex(50, GridView.Beginning)
        verify(grid.contentY > grid.originY)
        return grid
    }

    function test_chips_data() {
        return [
            { tag: "the other chip", chip: "chipApps", appsOnly: true, toTop: true },
            { tag: "the chip already on", chip: "chipAll", appsOnly: false, toTop: false },
        ]
    }

    function test_chips(data) {
        Library.profilesOnly = true
        const page = createPage()
        const grid = scrolledGrid(page)
        const before = grid.contentY
        const chip = part(page, data.chip)
        mouseClick(chip)
        compare(Library.profilesOnly, false)
        compare(Library.appsOnly, data.appsOnly)
        compare(grid.contentY === grid.originY, data.toTop)
        if (!data.toTop)
            compare(grid.contentY, before)
        verify(chip.selected)
        compare(chip.Accessible.name, chip.text)
    }

    function test_newSearchScrollsToTop() {
        const page = createPage()
        const grid = scrolledGrid(page)
        Library.search = "g"
        compare(grid.contentY, grid.originY)
    }

    // The keyboard

    function test_tabFollowsReadingOrder() {
        Library.search = "zz"
        Library.setRows(games(2))
        const page = createPage()
        part(page, "searchField").forceActiveFocus()
        const grid = part(page, "grid")
        const order = [part(page, "chipAll"), part(page, "chipApps"), part(page, "requestButton"),
                       grid.itemAtIndex(0), grid.itemAtIndex(1)]
        for (const item of order) {
            keyClick(Qt.Key_Tab)
            verify(item.activeFocus, item.objectName || item.gameName)
        }
    }

    function test_tabInTheDialog() {
        const page = createPage()
        const dialog = openDialog(page, "Foo")
        const order = ["noteField", "requestClose", "requestSend"]
        for (const name of order) {
            keyClick(Qt.Key_Tab)
            const item = dialogPart(dialog, name)
            verify((item.field ?? item).activeFocus, name)
        }
    }

    // The popular popup

    function test_popularPopup() {
        Library.popularGames = [{ name: "Valorant", cover: coverDir + "valorant.jpg" },
                                { name: "<b>Dota</b>", cover: "" }]
        const page = createPage()
        const popup = part(page, "popularPopup")
        const field = part(page, "searchField")
        verify(!popup.visible)
        field.forceActiveFocus()
        tryVerify(() => popup.opened)
        compare(Library.callsTo("popular"), [[8]])
        verify(field.activeFocus, "the field keeps the focus")

        keyClick("v")
        tryVerify(() => !popup.visible)
        keyClick(Qt.Key_Backspace)
        tryVerify(() => popup.opened)
        compare(Library.callsTo("popular").length, 2, "the list is read again at each opening")

        keyClick(Qt.Key_Escape)
        tryVerify(() => !popup.visible)
        Library.popularGames = [{ name: "Rust", cover: "" }]
        field.focus = false
        field.forceActiveFocus()
        tryVerify(() => popup.opened)
        const row = findChild(popup.contentItem, "popular_Rust")
        verify(row, "a catalogue change shows at the next opening")
        mouseClick(row)
        tryVerify(() => !popup.visible)
        compare(Conn.callsTo("selectGame"), [["Rust"]])
        compare(routesSpy.count, 1)
    }

    function test_popularRowsShowNamesLiterally() {
        Library.popularGames = [{ name: "<b>Dota</b>" }, {}, null]
        const page = createPage()
        part(page, "searchField").forceActiveFocus()
        const popup = part(page, "popularPopup")
        tryVerify(() => popup.opened)
        const row = findChild(popup.contentItem, "popular_<b>Dota</b>")
        verify(row)
        compare(row.Accessible.name, "<b>Dota</b>")
        verify(findChild(popup.contentItem, "popular_"), "an entry without a name shows an empty row")
    }

    function test_htmlFetchesNothing() {
        const port = Bench.listenerPort()
        verify(port > 0)
        const img = "<img src=\"http://127.0.0.1:" + port + "/x.png\">"
        Library.search = img
        Library.popularGames = [{ name: img }]
        Library.setRows([{ name: img }])
        const page = createPage()
        part(page, "searchField").forceActiveFocus()
        Library.setRows([])
        waitForRendering(page)
        wait(200)
        compare(Bench.listenerConnections, 0)
    }
}
