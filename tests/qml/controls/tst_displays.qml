import QtQuick
import QtQuick.Layouts
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// StatTile, StatusPill, PageHeading and EmptyPanel.
TestCase {
    id: testCase
    name: "Displays"
    when: windowShown
    visible: true
    width: 500
    height: 300

    Component {
        id: tileComponent
        StatTile { width: 160 }
    }

    Component {
        id: pillComponent
        StatusPill {}
    }

    Component {
        id: headingComponent
        PageHeading { width: 240 }
    }

    Component {
        id: emptyComponent
        EmptyPanel { width: 200 }
    }

    Component {
        id: tileRowComponent
        RowLayout {
            property alias first: first
            property alias second: second
            width: 400
            spacing: 10
            StatTile { id: first; label: "a" }
            StatTile { id: second; label: "b" }
        }
    }

    function test_tileSuffix_data() {
        return [
            { tag: "unit beside dashes", props: { suffix: "ms" }, value: "--", suffixShown: true },
            { tag: "no unit", props: { value: "42" }, value: "42", suffixShown: false },
            { tag: "number assigned", props: { value: 42, suffix: "%" }, value: "42", suffixShown: true },
        ]
    }

    function test_tileSuffix(data) {
        const tile = createTemporaryObject(tileComponent, testCase, data.props)
        compare(tile.value, data.value)
        const suffix = Items.byName(tile, "suffix")
        compare(suffix.visible, data.suffixShown)
        if (!data.suffixShown)
            compare(suffix.parent.implicitWidth, suffix.parent.children[0].implicitWidth)
    }

    // Tiles in a row split it evenly, however wide their texts.
    function test_tilesShareTheRow_data() {
        return [
            { tag: "like texts", second: {} },
            { tag: "a longer caption and figure", second: { label: "Relay → jogo", value: "100:00", suffix: "ms" } },
        ]
    }

    function test_tilesShareTheRow(data) {
        const row = createTemporaryObject(tileRowComponent, testCase)
        Object.assign(row.second, data.second)
        waitForItemPolished(row)
        compare(row.first.width, 195)
        compare(row.second.width, 195)
        compare(row.first.height, 70)
    }

    function test_pillTones_data() {
        return [
            { tag: "ok is the brand blue", tone: "ok", fg: "#3b78ff", bg: Qt.rgba(0.23, 0.47, 1, 0.10),
              line: Qt.rgba(0.23, 0.47, 1, 0.32) },
            { tag: "warn", tone: "warn", fg: Theme.warn, bg: Qt.rgba(1, 0.76, 0.29, 0.10),
              line: Qt.rgba(1, 0.76, 0.29, 0.30) },
            { tag: "danger", tone: "danger", fg: Theme.danger, bg: Qt.rgba(1, 0.33, 0.41, 0.10),
              line: Qt.rgba(1, 0.33, 0.41, 0.34) },
            { tag: "cyan", tone: "cyan", fg: Theme.accent, bg: Qt.rgba(0.23, 0.47, 1, 0.10),
              line: Qt.rgba(0.23, 0.47, 1, 0.34) },
            { tag: "muted", tone: "muted", fg: Theme.fg3, bg: Qt.rgba(1, 1, 1, 0.045), line: Qt.rgba(1, 1, 1, 0.10) },
            { tag: "unknown is muted", tone: "purple", fg: Theme.fg3, bg: Qt.rgba(1, 1, 1, 0.045),
              line: Qt.rgba(1, 1, 1, 0.10) },
            { tag: "empty is muted", tone: "", fg: Theme.fg3, bg: Qt.rgba(1, 1, 1, 0.045),
              line: Qt.rgba(1, 1, 1, 0.10) },
            { tag: "object member is muted", tone: "toString", fg: Theme.fg3, bg: Qt.rgba(1, 1, 1, 0.045),
              line: Qt.rgba(1, 1, 1, 0.10) },
        ]
    }

    function test_pillTones(data) {
        const pill = createTemporaryObject(pillComponent, testCase, { text: "ativo", tone: data.tone })
        verify(Qt.colorEqual(pill.children[0].color, data.fg))
        verify(Qt.colorEqual(pill.color, data.bg))
        verify(Qt.colorEqual(pill.border.color, data.line))
    }

    function test_pillUpperCaseWidth() {
        const lower = createTemporaryObject(pillComponent, testCase, { text: "conectado" })
        const upper = createTemporaryObject(pillComponent, testCase, { text: "CONECTADO" })
        compare(lower.children[0].font.capitalization, Font.AllUppercase)
        compare(lower.implicitWidth, upper.implicitWidth)
        compare(lower.implicitWidth, lower.children[0].implicitWidth + 24)
        compare(lower.implicitHeight, 25)
    }

    function test_headingWithoutDescription() {
        const heading = createTemporaryObject(headingComponent, testCase, { title: "Conexões" })
        const title = Items.byName(heading, "title")
        verify(!Items.byName(heading, "description").visible)
        compare(heading.implicitHeight, title.implicitHeight)
    }

    function test_headingWrapsDescriptionNotTitle() {
        const longText = "Uma descrição comprida que não cabe numa linha só e precisa quebrar entre as palavras."
        const heading = createTemporaryObject(headingComponent, testCase, { title: longText, description: longText })
        const description = Items.byName(heading, "description")
        verify(description.visible)
        tryVerify(() => description.lineCount > 1, 5000, "lines " + description.lineCount + " width " + description.width + " of " + heading.width)
        verify(description.width <= 240, "description " + description.width)
        compare(Items.byName(heading, "title").lineCount, 1)
        compare(description.y, Items.byName(heading, "title").height + 4)
    }

    function test_emptyPanelGlyph_data() {
        return [
            { tag: "default symbol", props: {}, name: "history", path: "history" },
            { tag: "given symbol", props: { symbol: "bug" }, name: "bug", path: "bug" },
            { tag: "unknown symbol falls back", props: { symbol: "nope" }, name: "nope", path: "home" },
        ]
    }

    function test_emptyPanelGlyph(data) {
        const panel = createTemporaryObject(emptyComponent, testCase, data.props)
        const icon = Items.byName(panel, "icon")
        compare(icon.name, data.name)
        compare(icon.pathData, icon.symbols[data.path])
        compare(icon.width, 25)
        verify(Qt.colorEqual(icon.ink, "#80abff"))
    }

    function test_emptyPanelDetailStaysOnOneLine() {
        const panel = createTemporaryObject(emptyComponent, testCase, {
            title: "Nada ainda", detail: "Um detalhe muito comprido que passaria da largura do painel se quebrasse" })
        const detail = Items.byName(panel, "detail")
        compare(detail.lineCount, 1)
        compare(detail.wrapMode, Text.NoWrap)
    }
}
