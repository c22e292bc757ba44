import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// The boost page over the fake Boost: the gauge, the clean-up sizes, the
// history's source labels, the boost card, the buttons' busy states and every
// switch writing through to the back end and showing what it then holds.
TestCase {
    id: testCase
    name: "BoostPage"
    when: windowShown
    visible: true
    width: 1180
    height: 760

    Component { id: pageComponent; BoostPage {} }

    property var page: null

    function cleanup() {
        Bench.translateTo("pt")
    }

    function init() {
        Fakes.resetAll()
        page = createTemporaryObject(pageComponent, testCase, { width: testCase.width, height: testCase.height })
        verify(page !== null)
    }

    function byName(name, root) {
        const found = Items.byName(root || page, name)
        verify(found !== null, "no item named " + name)
        return found
    }

    // Every item under root named name, in tree order.
    function allByName(root, name) {
        let found = root.objectName === name ? [root] : []
        for (let i = 0; i < root.children.length; ++i)
            found = found.concat(allByName(root.children[i], name))
        return found
    }

    function historyRows() {
        const list = byName("history")
        const rows = []
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const row = list.contentItem.children[i]
            if (Items.byName(row, "source"))
                rows.push(row)
        }
        return rows.sort((a, b) => a.y - b.y)
    }

    function near(actual, expected) {
        return Math.abs(actual.r - expected.r) < 0.04 && Math.abs(actual.g - expected.g) < 0.04
               && Math.abs(actual.b - expected.b) < 0.04
    }

    // Scrolls the page, taller than this bench's window, to show item.
    function reveal(item) {
        const scroller = byName("scroller")
        const top = item.mapToItem(scroller.contentItem, 0, 0).y
        scroller.contentY = Math.max(0, Math.min(top - 24, scroller.contentHeight - scroller.height))
        waitForRendering(page)
    }

    // Lets the layouts place what a change of the back end added.
    function settle() {
        waitForRendering(page)
    }

    function cleanItem(key, mb, checked) {
        return { key: key, label: "Rótulo " + key, detail: "Detalhe " + key, mb: mb, checked: checked }
    }

    function test_gaugeColour_data() {
        return [
            { tag: "0", load: 0, ink: Theme.cyan },
            { tag: "69", load: 69, ink: Theme.cyan },
            { tag: "70", load: 70, ink: Theme.warn },
            { tag: "84", load: 84, ink: Theme.warn },
            { tag: "85", load: 85, ink: Theme.danger },
            { tag: "100", load: 100, ink: Theme.danger },
        ]
    }

    function test_gaugeColour(data) {
        Boost.memoryLoad = data.load
        const gauge = byName("gauge")
        verify(Qt.colorEqual(gauge.ink, data.ink), "ink " + gauge.ink)
        tryCompare(gauge, "value", data.load / 100)
        compare(byName("loadText").text, data.load + "%")
    }

    // On a page not shown a new sample sets the needle at once: an animation
    // there would have the whole window drawn for each of its steps.
    function test_gaugeStillWhileHidden() {
        Boost.memoryLoad = 20
        const gauge = byName("gauge")
        tryCompare(gauge, "value", 0.2)
        page.visible = false
        Boost.memoryLoad = 80
        compare(gauge.value, 0.8)
        page.visible = true
        Boost.memoryLoad = 40
        verify(gauge.value > 0.4, "the shown page's needle moves over time")
        tryCompare(gauge, "value", 0.4)
    }

    // Points on the arc's centre line: the track's start at the lower left,
    // its top and its end at the lower right.
    function arcPoint(angle) {
        return { x: Math.round(75 + 66 * Math.cos(angle)), y: Math.round(75 + 66 * Math.sin(angle)) }
    }

    function test_gaugeArc_data() {
        return [
            { tag: "0 shows only the start cap", load: 0, start: "ink", top: "track", end: "track" },
            { tag: "50 reaches the top", load: 50, start: "ink", top: "ink", end: "track" },
            { tag: "100 fills the track", load: 100, start: "ink", top: "ink", end: "ink" },
        ]
    }

    function test_gaugeArc(data) {
        Boost.memoryLoad = data.load
        const gauge = byName("gauge")
        tryCompare(gauge, "value", data.load / 100)
        // At 50 the arc ends exactly at the top; look just short of it.
        const points = { start: arcPoint(0.78 * Math.PI), top: arcPoint(1.45 * Math.PI), end: arcPoint(2.2 * Math.PI) }
        const colours = { ink: gauge.ink, track: Theme.surface3 }
        wait(50)
        // The page's picture, since a grab of the canvas alone is cut at the wrong place.
        const image = grabImage(page)
        const at = (x, y) => gauge.mapToItem(page, x, y)
        for (const name of ["start", "top", "end"]) {
            const point = at(points[name].x, points[name].y)
            const pixel = image.pixel(point.x, point.y)
            verify(near(pixel, colours[data[name]]), name + " drawn as " + pixel)
        }
        // The open bottom stays clear.
        const bottom = at(75, 141)
        verify(near(image.pixel(bottom.x, bottom.y), Theme.surface))
    }

    function test_memoryFigures_data() {
        return [
            { tag: "one decimal", used: 12.34, total: 31.9, load: 39, text: "12.3 de 31.9 GB" },
            { tag: "rounds up", used: 7.96, total: 16, load: 50, text: "8.0 de 16.0 GB" },
            { tag: "nothing sampled", used: 0, total: 0, load: 0, text: "0.0 de 0.0 GB" },
        ]
    }

    function test_memoryFigures(data) {
        Boost.memoryUsedGb = data.used
        Boost.memoryTotalGb = data.total
        Boost.memoryLoad = data.load
        compare(byName("memoryText").text, data.text)
        compare(byName("loadText").text, data.load + "%")
    }

    function test_cleanSize_data() {
        return [
            { tag: "not measured", mb: -1, text: "\u2014", lit: false },
            { tag: "nothing found", mb: 0, text: "0 MB", lit: false },
            { tag: "rounds down", mb: 312.4, text: "312 MB", lit: true },
            { tag: "under a megabyte", mb: 0.4, text: "0 MB", lit: true },
            { tag: "rounds to 1024 MB", mb: 1023.6, text: "1024 MB", lit: true },
            { tag: "one gigabyte", mb: 1024, text: "1.0 GB", lit: true },
            { tag: "one and a half", mb: 1536, text: "1.5 GB", lit: true },
            { tag: "null", mb: null, text: "\u2014", lit: false },
            { tag: "text", mb: "312", text: "\u2014", lit: false },
            { tag: "missing", mb: undefined, text: "\u2014", lit: false },
        ]
    }

    function test_cleanSize(data) {
        Boost.cleanItems = [cleanItem("temp", data.mb, true)]
        const rows = allByName(page, "cleanItem")
        compare(rows.length, 1)
        const size = byName("size", rows[0])
        compare(size.text, data.text)
        verify(Qt.colorEqual(size.color, data.lit ? Theme.fg : Theme.fg4), "colour " + size.color)
    }

    function test_cleanRows() {
        Boost.cleanItems = [cleanItem("temp", 10, true), cleanItem("browsers", 20, false),
                            cleanItem("<b>html</b>", 30, true)]
        settle()
        const rows = allByName(page, "cleanItem")
        compare(rows.map(row => byName("label", row).text), ["Rótulo temp", "Rótulo browsers", "Rótulo <b>html</b>"])
        compare(byName("detail", rows[1]).text, "Detalhe browsers")
        compare(byName("label", rows[2]).textFormat, Text.PlainText)
        const ticks = rows.map(row => byName("tick", row))
        verify(Qt.colorEqual(ticks[0].color, Theme.cyan))
        verify(Qt.colorEqual(ticks[1].border.color, Theme.line3))
        compare(ticks[1].color.a, 0)
        compare(ticks[1].Accessible.name, "Rótulo browsers")
        compare(ticks[1].Accessible.role, Accessible.CheckBox)

        // The click asks for the other state and leaves the showing to the back end.
        mouseClick(ticks[0])
        mouseClick(ticks[1], -2, -2)
        compare(Boost.callsTo("setCleanChecked"), [["temp", false], ["browsers", true]])
        verify(Qt.colorEqual(ticks[0].color, Theme.cyan))

        // Only the box answers, not the texts beside it.
        mouseClick(byName("label", rows[0]))
        compare(Boost.callsTo("setCleanChecked").length, 2)
    }

    function test_cleanItemsEmptyOrWrong_data() {
        return [
            { tag: "empty", items: [], rows: 0 },
            { tag: "null", items: null, rows: 0 },
            { tag: "not a list", items: "temp", rows: 0 },
            { tag: "a map", items: { key: "temp" }, rows: 0 },
            { tag: "null entry", items: [null], rows: 1 },
            { tag: "entry without keys", items: [{}], rows: 1 },
        ]
    }

    function test_cleanItemsEmptyOrWrong(data) {
        Boost.cleanItems = data.items
        const rows = allByName(page, "cleanItem")
        compare(rows.length, data.rows)
        for (const row of rows) {
            compare(byName("label", row).text, "")
            compare(byName("size", row).text, "\u2014")
            mouseClick(byName("tick", row))
            compare(Boost.callsTo("setCleanChecked"), [["", true]])
        }
        verify(byName("scanButton").enabled)
        verify(!byName("cleanResult").visible)
        waitForRendering(page)
    }

    function test_sourceLabel_data() {
        return [
            { tag: "auto", source: "auto", shown: "Automática" },
            { tag: "manual", source: "manual", shown: "Manual" },
            { tag: "deep", source: "deep", shown: "Profunda" },
            { tag: "older automatic", source: "Automática", shown: "Automática" },
            { tag: "older deep", source: "Profunda", shown: "Profunda" },
            { tag: "unknown", source: "Semanal", shown: "Semanal" },
            { tag: "html", source: "<i>auto</i>", shown: "<i>auto</i>" },
            { tag: "empty", source: "", shown: "" },
            { tag: "null", source: null, shown: "" },
            { tag: "number", source: 3, shown: "3" },
        ]
    }

    function test_sourceLabel(data) {
        Boost.freeHistory = [{ when: "16/12 21:04", source: data.source, freed: "312 MB" }]
        tryVerify(() => historyRows().length === 1)
        const row = historyRows()[0]
        compare(byName("source", row).text, data.shown)
        compare(byName("when", row).text, "16/12 21:04")
        compare(byName("freed", row).text, "312 MB")
        verify(!byName("historyEmpty").visible)
    }

    function test_historyOrderAndEmpty_data() {
        return [
            { tag: "empty", history: [], rows: 0 },
            { tag: "null", history: null, rows: 0 },
            { tag: "not a list", history: 12, rows: 0 },
            { tag: "entry without keys", history: [{}], rows: 1 },
            { tag: "newest first kept", history: [{ when: "b", source: "deep", freed: "\u2014" },
                                                  { when: "a", source: "auto", freed: "1.5 GB" }], rows: 2 },
        ]
    }

    function test_historyOrderAndEmpty(data) {
        Boost.freeHistory = data.history
        tryVerify(() => historyRows().length === data.rows)
        compare(byName("historyEmpty").visible, data.rows === 0)
        if (data.rows === 2)
            compare(historyRows().map(row => byName("when", row).text), ["b", "a"])
        waitForRendering(page)
    }

    // The card is green, and says "active", only while a step of the
    // applied boost is in effect; it counts those steps.
    function test_boostCard_data() {
        const taken = [{ label: "Prioridade alta", state: "Ativo", ok: true },
                       { label: "Sem economia de energia", state: "Indisponível neste sistema", ok: false }]
        const failed = [{ label: "Prioridade alta", state: "Linux recusou", ok: false },
                        { label: "Sem economia de energia", state: "Indisponível neste sistema", ok: false },
                        { label: "Perfil de desempenho", state: "Indisponível neste sistema", ok: false }]
        return [
            { tag: "on, no game", active: false, enabled: true, running: "", game: "", steps: [],
              title: "Nenhum jogo aberto", status: "Abra um jogo do catálogo", green: false },
            { tag: "off, game running", active: false, enabled: false, running: "Valorant", game: "", steps: [],
              title: "Valorant", status: "Boost desligado", green: false },
            { tag: "off, no game", active: false, enabled: false, running: "", game: "", steps: [],
              title: "Nenhum jogo aberto", status: "Boost desligado", green: false },
            { tag: "active names the boosted game", active: true, enabled: true, running: "Outro", game: "CS2",
              steps: taken, title: "CS2", status: "Ativo: 1 de 2 ajustes em vigor", green: true },
            { tag: "html name", active: true, enabled: true, running: "", game: "<b>Jogo</b>", steps: taken,
              title: "<b>Jogo</b>", status: "Ativo: 1 de 2 ajustes em vigor", green: true },
            { tag: "every step failed", active: true, enabled: true, running: "", game: "CS2", steps: failed,
              title: "CS2", status: "Nenhum ajuste em vigor", green: false },
            { tag: "every step failed, game mode holds the game", active: true, enabled: true, running: "", game: "CS2",
              steps: failed.concat([{ label: "Modo de jogo (GameMode)", state: "Ativo", ok: true }]),
              title: "CS2", status: "Ativo: 1 de 4 ajustes em vigor", green: true },
            { tag: "steps not back yet", active: true, enabled: true, running: "", game: "CS2", steps: [],
              title: "CS2", status: "Aplicando o boost...", green: false },
        ]
    }

    function test_boostCard(data) {
        Boost.boostActive = data.active
        Boost.boostEnabled = data.enabled
        Boost.boostGame = data.game
        Boost.boostSteps = data.steps
        Detector.runningGame = data.running
        const title = byName("boostTitle")
        compare(title.text, data.title)
        compare(title.textFormat, Text.PlainText)
        const status = byName("boostStatus")
        compare(status.text, data.status)
        verify(Qt.colorEqual(status.color, data.green ? Theme.ok : Theme.fg4))
        verify(Qt.colorEqual(byName("boostGlyph").ink, data.green ? Theme.ok : Theme.fg4))
        verify(Qt.colorEqual(byName("statusCard").border.color,
                             data.green ? Qt.rgba(Theme.ok.r, Theme.ok.g, Theme.ok.b, 0.35) : Theme.line))
        compare(byName("boostSwitch").checked, data.enabled)
    }

    function test_steps() {
        compare(allByName(page, "step").length, 0)
        Boost.boostActive = true
        Boost.boostSteps = [{ label: "Prioridade alta", state: "Ativo", ok: true },
                            { label: "Apps em segundo plano", state: "12 acalmados", ok: true },
                            { label: "Núcleos de desempenho", state: "Indisponível neste sistema", ok: false },
                            null]
        const steps = allByName(page, "step")
        compare(steps.map(step => byName("label", step).text),
                ["Prioridade alta", "Apps em segundo plano", "Núcleos de desempenho", ""])
        compare(byName("state", steps[1]).text, "12 acalmados")
        verify(Qt.colorEqual(byName("dot", steps[0]).color, Theme.ok))
        verify(Qt.colorEqual(byName("state", steps[0]).color, Theme.fg3))
        verify(Qt.colorEqual(byName("dot", steps[2]).color, Theme.warn))
        verify(Qt.colorEqual(byName("state", steps[2]).color, Theme.warn))
        Boost.boostSteps = []
        compare(allByName(page, "step").length, 0)
    }

    function test_switchesWriteThrough_data() {
        return [
            { tag: "auto free", item: "autoFreeToggle", property: "autoFree" },
            { tag: "boost", item: "boostSwitch", property: "boostEnabled" },
            { tag: "priority", item: "highPriorityToggle", property: "highPriority" },
            { tag: "power", item: "noPowerThrottlingToggle", property: "noPowerThrottling" },
            { tag: "plan", item: "powerPlanToggle", property: "powerPlan" },
            { tag: "free on boost", item: "freeOnBoostToggle", property: "freeOnBoost" },
            { tag: "background", item: "calmBackgroundToggle", property: "calmBackground" },
            { tag: "cores", item: "performanceCoresToggle", property: "performanceCores" },
            { tag: "game mode", item: "gameModeOnToggle", property: "gameModeOn" },
        ]
    }

    function test_switchesWriteThrough(data) {
        Boost.gameModeAvailable = true
        const holder = byName(data.item)
        const control = holder.objectName === "boostSwitch" ? holder : byName("switch", holder)
        verify(control.Accessible.name !== "", "switch without a name")

        mouseClick(control)
        compare(Boost[data.property], true)
        compare(control.checked, true)
        mouseClick(control)
        compare(Boost[data.property], false)

        // A write the back end does not keep: the switch shows what it holds.
        Boost[data.property] = true
        compare(control.checked, true)
        Boost[data.property] = false
        compare(control.checked, false)
    }

    // Without the daemon the switch is off and cannot be turned on, whatever
    // the user chose before, and the note says why.
    function test_gameModeWithoutTheDaemon() {
        Boost.gameModeOn = true
        Boost.gameModeAvailable = false
        Boost.gameModeNote = "sem daemon"
        const holder = byName("gameModeOnToggle")
        const control = byName("switch", holder)
        compare(control.checked, false)
        verify(!holder.enabled)
        mouseClick(control)
        compare(Boost.gameModeOn, true)
        compare(control.checked, false)
        verify(Items.under(holder).some(item => item.text === "sem daemon" && item.visible), "the note is not shown")

        Boost.gameModeAvailable = true
        verify(holder.enabled)
        compare(control.checked, true)
    }

    // A setting this system does not have is said, not offered as a switch.
    function test_settingsThisSystemLacks_data() {
        return [
            { tag: "recording", item: "recordingToggle", offered: false, throttling: true },
            { tag: "power saving, throttled", item: "noPowerThrottlingToggle", offered: true, throttling: true },
            { tag: "power saving, never throttled", item: "noPowerThrottlingToggle", offered: false, throttling: false },
        ]
    }

    function test_settingsThisSystemLacks(data) {
        Boost.hasPowerThrottling = data.throttling
        const holder = byName(data.item)
        compare(byName("switch", holder).visible, data.offered)
        verify(Items.under(holder).some(item => item.text === holder.hint && item.visible && item.text !== ""),
               "the row does not say what it is")
    }

    function segmentOptions(control) {
        const items = []
        const children = control.children[0].children
        for (let i = 0; i < children.length; ++i) {
            if (children[i].selected !== undefined)
                items.push(children[i])
        }
        return items
    }

    function test_threshold_data() {
        return [
            { tag: "75 chosen", stored: 75, selected: [true, false, false] },
            { tag: "85 chosen", stored: 85, selected: [false, true, false] },
            { tag: "90 chosen", stored: 90, selected: [false, false, true] },
            { tag: "60 matches none", stored: 60, selected: [false, false, false] },
            { tag: "95 matches none", stored: 95, selected: [false, false, false] },
        ]
    }

    function test_threshold(data) {
        Boost.autoFree = true
        Boost.autoFreeThreshold = data.stored
        const choice = byName("threshold")
        const options = segmentOptions(choice)
        compare(options.map(option => option.selected), data.selected)
        compare(choice.opacity, 1)
        reveal(choice)
        mouseClick(options[2])
        compare(Boost.autoFreeThreshold, 90)
        mouseClick(options[0])
        compare(Boost.autoFreeThreshold, 75)
    }

    function test_thresholdOffWithAutoFree() {
        Boost.autoFree = false
        const choice = byName("threshold")
        compare(choice.opacity, 0.45)
        verify(!choice.enabled)
        mouseClick(segmentOptions(choice)[2])
        compare(Boost.autoFreeThreshold, 85)
    }

    function test_freeButtons() {
        const free = byName("freeButton")
        const deep = byName("deepCleanButton")
        compare(free.text, "Liberar memória")
        compare(deep.text, "Limpeza profunda")
        mouseClick(free)
        compare(Boost.callsTo("freeMemory").length, 1)

        // The back end answers the click by freeing; further clicks reach nothing.
        Boost.freeing = true
        compare(free.text, "Liberando...")
        compare(deep.text, "Limpeza profunda")
        verify(!free.enabled)
        verify(!deep.enabled)
        mouseClick(free)
        mouseClick(free)
        mouseClick(deep)
        compare(Boost.callsTo("freeMemory").length, 1)
        compare(Boost.callsTo("deepClean").length, 0)

        Boost.freeing = false
        Boost.lastFreeText = "1.2 GB liberados · 40 de 52 programas"
        const result = byName("freeResult")
        verify(result.visible)
        compare(result.text, "1.2 GB liberados · 40 de 52 programas")
        mouseClick(deep)
        compare(Boost.callsTo("deepClean").length, 1)
    }

    // An account that may not page other programs out is told so before it
    // presses the button, which it cannot; the deep clean, which asks for
    // the password, stays.
    function test_freeWithoutTheRight() {
        Boost.canFreeMemory = false
        const free = byName("freeButton")
        verify(!free.enabled)
        compare(free.text, "Sem permissão para liberar")
        mouseClick(free)
        compare(Boost.callsTo("freeMemory").length, 0)
        verify(byName("deepCleanButton").enabled)
        Boost.canFreeMemory = true
        verify(free.enabled)
        compare(free.text, "Liberar memória")
    }

    // Switches of what this system cannot do show off and cannot be turned
    // on, and say why, whatever the user stored; the stored choice shows
    // again once the system can. The automatic free needs the right to free
    // other programs' memory, as the button does.
    function test_switchesOfWhatCannotBeDone_data() {
        const why = {
            autoFree: "Sem permissão para liberar a memória de outros programas: só a limpeza profunda, que pede a senha de administrador",
            plan: "Indisponível neste sistema: não há perfis de energia (power-profiles-daemon) nem governador de CPU para trocar",
            cores: "Indisponível neste sistema: todos os núcleos do processador são do mesmo tipo",
        }
        return [
            { tag: "automatic free without the right", item: "autoFreeToggle", property: "autoFree",
              lacking: () => { Boost.canFreeMemory = false }, back: () => { Boost.canFreeMemory = true },
              why: why.autoFree },
            { tag: "performance profile without profiles", item: "powerPlanToggle", property: "powerPlan",
              lacking: () => { Boost.unavailableSteps = ["cores", "plan"] }, back: () => { Boost.unavailableSteps = ["cores"] },
              why: why.plan },
            { tag: "performance cores on cores of one kind", item: "performanceCoresToggle", property: "performanceCores",
              lacking: () => { Boost.unavailableSteps = ["cores"] }, back: () => { Boost.unavailableSteps = [] },
              why: why.cores },
        ]
    }

    function test_switchesOfWhatCannotBeDone(data) {
        Boost[data.property] = true
        Boost.autoFreeThreshold = 85
        const holder = byName(data.item)
        const control = byName("switch", holder)
        const says = text => Items.under(holder).some(item => item.text === text && item.visible)
        data.lacking()
        compare(control.checked, false)
        verify(!control.enabled)
        verify(says(data.why), "the row does not say why")
        verify(!says(holder.hint))
        mouseClick(control)
        compare(Boost[data.property], true)
        compare(control.checked, false)
        if (data.property === "autoFree")
            verify(!byName("threshold").enabled)

        data.back()
        verify(control.enabled)
        compare(control.checked, true)
        verify(says(holder.hint), "the row lost its hint")
        verify(!says(data.why))
        if (data.property === "autoFree")
            verify(byName("threshold").enabled)
    }

    function test_freeResultHiddenWhileEmpty() {
        verify(!byName("freeResult").visible)
    }

    function test_cleanButtons_data() {
        return [
            { tag: "idle", scanning: false, cleaning: false, scanText: "Analisar", cleanText: "Limpar", enabled: true },
            { tag: "scanning", scanning: true, cleaning: false, scanText: "Analisando...", cleanText: "Limpar", enabled: false },
            { tag: "cleaning", scanning: false, cleaning: true, scanText: "Analisar", cleanText: "Limpando...", enabled: false },
        ]
    }

    function test_cleanButtons(data) {
        Boost.cleanItems = [cleanItem("temp", -1, true)]
        Boost.scanning = data.scanning
        Boost.cleaning = data.cleaning
        const scan = byName("scanButton")
        const clean = byName("cleanButton")
        compare(scan.text, data.scanText)
        compare(clean.text, data.cleanText)
        compare(scan.enabled, data.enabled)
        compare(clean.enabled, data.enabled)
        mouseClick(scan)
        mouseClick(scan)
        mouseClick(clean)
        compare(Boost.callsTo("scanFiles").length, data.enabled ? 2 : 0)
        compare(Boost.callsTo("cleanFiles").length, data.enabled ? 1 : 0)
        // The tick boxes answer at any time.
        mouseClick(byName("tick"))
        compare(Boost.callsTo("setCleanChecked"), [["temp", false]])
    }

    function test_tabFollowsReadingOrder() {
        Boost.cleanItems = [cleanItem("temp", 1, true)]
        const order = ["freeButton", "deepCleanButton", "scanButton", "cleanButton"].map(name => byName(name))
        order[0].forceActiveFocus()
        for (let i = 1; i < order.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(order[i].activeFocus, order[i].objectName + " not reached by Tab")
        }
        keyClick(Qt.Key_Space)
        compare(Boost.callsTo("cleanFiles").length, 1)
    }

    function test_cleanResult() {
        const result = byName("cleanResult")
        verify(!result.visible)
        Boost.cleanText = "2.4 GB podem ser apagados"
        verify(result.visible)
        compare(result.text, "2.4 GB podem ser apagados")
    }

    // The page at the default window's size (1360 × 860) and at the
    // smallest (1180 × 720), less the sidebar and the title bar, filled with
    // the back end's longest texts in the language: no text is elided,
    // squeezed below its own width, or past the panel that holds it,
    // whatever game mode and the clean-up's notes say.
    function test_textsFit_data() {
        const rows = []
        for (const size of [{ name: "default", width: 1360, height: 860 }, { name: "minimum", width: 1180, height: 720 }])
            for (const code of ["pt", "en", "es"])
                rows.push({ tag: size.name + " " + code, code: code, width: size.width, height: size.height })
        return rows
    }

    function test_textsFit(data) {
        verify(Bench.translateTo(data.code))
        const back = text => qsTranslate("BoostController", text)
        const cleaner = text => qsTranslate("PcCleaner", text)
        Boost.memoryLoad = 100
        Boost.memoryUsedGb = 127.9
        Boost.memoryTotalGb = 128
        Boost.lastFreeText = back("Limpeza profunda cancelada (precisa da permissão de administrador).")
        Boost.canFreeMemory = false
        Boost.freeHistory = [{ when: "16/12 19:40", source: "deep", freed: "1,2 GB" },
                             { when: "16/12 18:02", source: "auto", freed: "312 MB" }]
        Boost.boostEnabled = true
        Boost.boostActive = true
        Boost.boostGame = "Counter-Strike 2"
        Boost.boostSteps = [
            { label: back("Prioridade alta"), state: back("Linux recusou"), ok: false },
            { label: back("Sem economia de energia"), state: back("Indisponível neste sistema"), ok: false },
            { label: back("Perfil de desempenho"), state: back("Indisponível neste sistema"), ok: false },
            { label: back("Apps em segundo plano"), state: back("%1 acalmados").arg(128), ok: true },
            { label: back("Núcleos de desempenho"), state: back("Já estava"), ok: true }]
        Boost.cleanItems = [
            { key: "temp", label: cleaner("Arquivos temporários"),
              detail: cleaner("Seus arquivos em %1 com mais de 24 h").arg("/tmp"), mb: 1023.6, checked: true },
            { key: "browsers", label: cleaner("Cache dos navegadores"),
              detail: cleaner("Chrome, Edge, Brave, Opera, Vivaldi e Firefox"), mb: 1536, checked: true },
            { key: "discord", label: cleaner("Cache do Discord"),
              detail: cleaner("Imagens e código guardados pelo Discord"), mb: 888, checked: false },
            { key: "shaders", label: cleaner("Cache de shaders da GPU"),
              detail: cleaner("Mesa e NVIDIA (o jogo refaz na próxima vez)"), mb: 1024, checked: true },
            { key: "crashes", label: cleaner("Relatórios de falha"),
              detail: cleaner("Despejos de memória de programas que travaram"), mb: -1, checked: true }]
        Boost.cleanText = back("%1 apagados").arg("1,2 GB") + back(" · %1 em uso ficaram").arg(128)
        Boost.gameModeAvailable = true
        Boost.gameModeOn = true
        page.width = data.width - 86
        page.height = data.height - 42
        const notes = [back("Indisponível: o gamemode não está instalado ou não responde"),
                       back("O gamemoded ajusta o sistema enquanto o jogo roda"),
                       back("Ativo: o gamemoded cuida do jogo aberto"),
                       back("O gamemoded recusou o jogo aberto")]
        // The temporary files' line, and the notes that replace it when its
        // folder is left out.
        const tempLines = [cleaner("Seus arquivos em %1 com mais de 24 h").arg("/tmp"),
                           cleaner("Fora: sua pasta pessoal está dentro da temporária"),
                           cleaner("Fora como root: não está na sua pasta pessoal")]
        for (let i = 0; i < notes.length; ++i) {
            Boost.gameModeNote = notes[i]
            const items = Boost.cleanItems
            items[0].detail = tempLines[i % tempLines.length]
            Boost.cleanItems = items
            settle()
            const texts = Items.under(page).filter(item => item.text !== undefined && item.elide !== undefined
                                                            && item.visible && item.text !== "")
            verify(texts.length > 0)
            for (const text of texts) {
                const where = data.code + ": \"" + text.text + "\""
                verify(text.implicitWidth <= text.width + 0.5 || text.wrapMode !== Text.NoWrap,
                       where + " is cut to " + text.width + " of " + text.implicitWidth)
                verify(text.lineCount === 1 || text.wrapMode !== Text.NoWrap, where + " runs over")
                let box = text.parent
                while (box !== page && !box.objectName.endsWith("Panel"))
                    box = box.parent
                const inside = box === page ? 0 : 18
                const corner = text.mapToItem(box, 0, 0)
                verify(corner.x >= inside - 0.5 && corner.x + text.width <= box.width - inside + 0.5,
                       where + " leaves " + box.objectName + " sideways")
                verify(corner.y >= inside - 0.5 && corner.y + text.height <= box.height - inside + 0.5,
                       where + " leaves " + (box.objectName || "the page") + " at the bottom")
            }
        }
    }
}
