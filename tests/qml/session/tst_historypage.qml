import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The table of recorded sessions: rounding and colours per cell, the empty
// state, and rows the service filled badly.
TestCase {
    id: testCase
    name: "HistoryPage"
    when: windowShown
    visible: true
    width: 1180
    height: 760

    // The window's colour behind the page, for the screenshots.
    Rectangle {
        id: backdrop
        width: testCase.width
        height: testCase.height
        color: "#070910"
    }

    Component {
        id: pageComponent
        HistoryPage { width: testCase.width; height: testCase.height }
    }

    function init() {
        Fakes.resetAll()
    }

    function makePage(rows, bare) {
        History.setRows(rows || [], bare)
        const page = createTemporaryObject(pageComponent, backdrop)
        verify(page !== null)
        Items.byName(page, "sessionList").forceLayout()
        return page
    }

    function row(page, index) {
        const item = Items.byName(page, "sessionList").itemAtIndex(index)
        verify(item !== null, "no row " + index)
        return item
    }

    function cell(page, index, name) {
        return Items.byName(row(page, index), name)
    }

    function header(page) {
        return Items.byName(page, "columnHeader")
    }

    // The moments follow a switch of language: the model writes them again
    // in the new locale and says so, and the row reads the new text.
    function test_momentsReadAfterALanguageSwitch_data() {
        return [
            { tag: "english", code: "en", moment: "3/15/26 9:00 AM" },
            { tag: "spanish", code: "es", moment: "15/3/26 09:00" },
        ]
    }

    function test_momentsReadAfterALanguageSwitch(data) {
        const page = makePage([{ country: "Brasil", startedAt: "15/03/2026 09:00" }])
        const start = cell(page, 0, "start")
        compare(start.text, "15/03/2026 09:00")
        try {
            verify(Bench.translateTo(data.code))
            History.setProperty(0, "startedAt", data.moment)
            compare(start.text, data.moment)
        } finally {
            verify(Bench.translateTo("pt"))
        }
    }

    function test_cells_data() {
        return [
            { tag: "halves go up", row: { avgPing: 59.5, jitter: 2.5, loss: 0.5 },
              average: "60 ms", jitter: "3 ms", loss: "1 %", lossWarn: true },
            { tag: "below half goes down", row: { avgPing: 59.4, jitter: 0.4, loss: 1.49 },
              average: "59 ms", jitter: "0 ms", loss: "1 %", lossWarn: true },
            { tag: "a loss that rounds to zero is still a loss", row: { avgPing: 30, jitter: 1, loss: 0.3 },
              average: "30 ms", jitter: "1 ms", loss: "0 %", lossWarn: true },
            { tag: "no loss", row: { avgPing: 0, jitter: 0, loss: 0 },
              average: "0 ms", jitter: "0 ms", loss: "0 %", lossWarn: false },
            { tag: "nothing recorded", row: { avgPing: -1, jitter: -1, loss: -1 },
              average: "--", jitter: "--", loss: "--", lossWarn: false },
            { tag: "large figures", row: { avgPing: 1234.5, jitter: 99.5, loss: 100 },
              average: "1235 ms", jitter: "100 ms", loss: "100 %", lossWarn: true },
        ]
    }

    function test_cells(data) {
        const page = makePage([data.row])
        compare(cell(page, 0, "average").text, data.average)
        compare(cell(page, 0, "jitter").text, data.jitter)
        compare(cell(page, 0, "loss").text, data.loss)
        compare(Qt.colorEqual(cell(page, 0, "loss").color, data.lossWarn ? Theme.warn : Theme.fg3), true)
        compare(Qt.colorEqual(cell(page, 0, "average").color, Theme.fg3), true)
    }

    function test_routeText_data() {
        return [
            { tag: "game and country", game: "Valorant", country: "Brasil", text: "Valorant  ·  Brasil" },
            { tag: "game unknown", game: "", country: "Chile", text: "Chile" },
            { tag: "no country", game: "CS2", country: "", text: "CS2  ·  " },
            { tag: "route never carried the game", game: "CS2", country: "Brasil", failed: true,
              text: "CS2  ·  Brasil  ·  rota não ligou" },
        ]
    }

    function test_routeText(data) {
        const page = makePage([{ game: data.game, country: data.country, failed: data.failed === true }])
        const route = cell(page, 0, "route")
        compare(route.text, data.text)
        compare(Qt.colorEqual(route.color, Theme.warn), data.failed === true)
    }

    function test_startShownAsTheModelGivesIt_data() {
        return [
            { tag: "formatted", startedAt: "15/03/2026 09:00" },
            { tag: "not a date", startedAt: "ontem à noite" },
            { tag: "impossible date", startedAt: "2026-02-30T10:00:00Z" },
            { tag: "missing", startedAt: "" },
        ]
    }

    function test_startShownAsTheModelGivesIt(data) {
        const page = makePage([{ country: "Brasil", startedAt: data.startedAt }])
        compare(cell(page, 0, "start").text, data.startedAt)
    }

    function test_emptyHistoryShowsOnlyTheEmptyPanel() {
        const page = makePage([])
        const empty = Items.byName(page, "emptyHistory")
        verify(empty.visible)
        compare(empty.symbol, "history")
        compare(empty.title, "Seu histórico começa aqui")
        compare(empty.detail, "As partidas registradas aparecerão nesta lista.")
        verify(!header(page).visible)
        compare(header(page).height, 0)
    }

    function test_rowsReplaceTheEmptyStateAndBack() {
        const page = makePage([])
        History.setRows([{ country: "Brasil", avgPing: 20 }, { country: "Chile", avgPing: 40 }])
        Items.byName(page, "sessionList").forceLayout()
        verify(!Items.byName(page, "emptyHistory").visible)
        verify(header(page).visible)
        compare(header(page).height, 34)
        compare(cell(page, 1, "route").text, "Chile")
        History.setRows([])
        verify(Items.byName(page, "emptyHistory").visible)
        verify(!header(page).visible)
    }

    // Nulls, wrong types and missing roles read as not recorded, never as
    // the words of a failed conversion.
    function test_badRows_data() {
        return [
            { tag: "nulls", row: { game: null, country: null, startedAt: null, avgPing: null, jitter: null, loss: null },
              route: "", start: "" },
            { tag: "texts as figures", row: { game: "", country: "Brasil", startedAt: "x", avgPing: "30", jitter: "abc", loss: "1" },
              route: "Brasil", start: "x" },
            { tag: "figures as texts", row: { game: 7, country: 55, startedAt: 1700000000, avgPing: 30, jitter: 1, loss: 0 },
              route: "", start: "" },
            { tag: "not numbers", row: { game: "Dota 2", country: "Peru", startedAt: "", avgPing: NaN, jitter: Infinity, loss: -Infinity },
              route: "Dota 2  ·  Peru", start: "" },
            { tag: "objects", row: { game: { name: "x" }, country: [1], startedAt: true, avgPing: false, jitter: [], loss: {} },
              route: "", start: "" },
        ]
    }

    function test_badRows(data) {
        const page = makePage([data.row])
        compare(cell(page, 0, "route").text, data.route)
        compare(cell(page, 0, "start").text, data.start)
        for (const name of ["route", "start", "average", "jitter", "loss"]) {
            const text = cell(page, 0, name).text
            verify(!/undefined|null|NaN|Infinity|Invalid Date|object/.test(text), name + " reads " + text)
        }
        for (const name of ["average", "jitter", "loss"]) {
            const text = cell(page, 0, name).text
            verify(text === "--" || /^\d+ (ms|%)$/.test(text), name + " reads " + text)
        }
    }

    function test_rowWithoutRoles() {
        // A row that holds only some roles, the others never given.
        const page = makePage([{ country: "Brasil" }], true)
        compare(cell(page, 0, "route").text, "Brasil")
        compare(cell(page, 0, "average").text, "--")
    }

    function test_longRouteIsCutAndColumnsKeepTheirWidths() {
        const name = "Um jogo com um nome muito comprido ".repeat(12)
        const page = makePage([{ game: name, country: "Brasil", startedAt: "15/03/2026 09:00", avgPing: 20, jitter: 1, loss: 0 }])
        const route = cell(page, 0, "route")
        verify(route.truncated)
        compare(cell(page, 0, "start").width, 170)
        compare(cell(page, 0, "average").width, 90)
        compare(cell(page, 0, "jitter").width, 90)
        compare(cell(page, 0, "loss").width, 80)
        // The cells sit where the header's captions do.
        for (const name of ["route", "start", "average", "jitter", "loss"]) {
            const caption = Items.byName(header(page), name + "Caption")
            compare(cell(page, 0, name).x, caption.x, name)
            compare(cell(page, 0, name).width, caption.width, name)
        }
        compare(row(page, 0).width, Items.byName(page, "sessionList").width)
    }

    function test_outsideTextStaysLiteral() {
        verify(Bench.listenerPort() > 0)
        const markup = "<img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\"><b>Jogo</b>"
        const page = makePage([{ game: markup, country: markup, startedAt: markup, avgPing: 10 }])
        for (const name of ["route", "start"]) {
            const text = cell(page, 0, name)
            compare(text.textFormat, Text.PlainText)
            verify(text.text.indexOf(markup) >= 0)
        }
        waitForRendering(page)
        wait(100)
        compare(Bench.listenerConnections, 0)
    }
}
