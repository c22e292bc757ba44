import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "GameCover"
    when: windowShown
    visible: true
    width: 500
    height: 600

    Component {
        id: coverComponent
        GameCover { gameName: "Counter-Strike 2" }
    }

    function makeCover(props) {
        return createTemporaryObject(coverComponent, testCase, Object.assign({ width: 160, height: 240 }, props))
    }

    function test_frostHeight_data() {
        return [
            { tag: "200 high", height: 200, frost: 44 },
            { tag: "220 high", height: 220, frost: 44 },
            { tag: "250 high", height: 250, frost: 50 },
            { tag: "310 high", height: 310, frost: 62 },
            { tag: "400 high", height: 400, frost: 62 },
            { tag: "no name band", height: 400, showName: false, frost: 0 },
        ]
    }

    function test_frostHeight(data) {
        const cover = makeCover({ height: data.height, showName: data.showName !== false })
        compare(cover.frostHeight, data.frost)
        compare(Items.byName(cover, "nameBlock").visible, data.showName !== false)
        compare(Items.byName(cover, "art").bandHeight, data.frost)
    }

    function test_marks_data() {
        return [
            { tag: "plain", props: {}, pill: false, disc: false, border: 1, highlight: true },
            { tag: "running", props: { running: true }, pill: true, disc: false, border: 1, highlight: true },
            { tag: "chosen", props: { chosen: true }, pill: false, disc: true, border: 2, highlight: false },
            { tag: "both", props: { running: true, chosen: true }, pill: true, disc: true, border: 2, highlight: false },
        ]
    }

    function test_marks(data) {
        const cover = makeCover(data.props)
        const pill = Items.byName(cover, "runningPill")
        const disc = Items.byName(cover, "chosenDisc")
        compare(pill.visible, data.pill)
        compare(disc.visible, data.disc)
        const border = Items.byName(cover, "glassBorder")
        compare(border.border.width, data.border)
        if (data.props.chosen)
            verify(Qt.colorEqual(border.border.color, Theme.accent))
        compare(Items.byName(cover, "topHighlight").visible, data.highlight)
        if (data.pill && data.disc) {
            compare(pill.x, 9)
            compare(disc.x + disc.width, cover.width - 9)
        }
    }

    // A running game's pill pulses only while its tile is shown: a tile on a
    // hidden page would still have the window drawn for every step.
    function test_pulseOnlyWhileShown() {
        const cover = makeCover({ running: true })
        const pulse = findChild(cover, "pulse")
        verify(pulse)
        verify(pulse.running)
        cover.visible = false
        verify(!pulse.running)
        cover.visible = true
        verify(pulse.running)
        cover.running = false
        verify(!pulse.running)
    }

    function test_nameSize_data() {
        return [
            { tag: "narrow", width: 149, size: 12 },
            { tag: "wide", width: 150, size: 13 },
        ]
    }

    function test_nameSize(data) {
        const cover = makeCover({ width: data.width })
        compare(Items.byName(cover, "name").font.pixelSize, data.size)
    }

    function test_badge_data() {
        return [
            { tag: "lower case", badge: "Rota otimizada", shown: true, text: "ROTA OTIMIZADA" },
            { tag: "none", badge: "", shown: false, text: "" },
        ]
    }

    function test_badge(data) {
        const cover = makeCover({ badge: data.badge })
        const badge = Items.byName(cover, "badge")
        compare(badge.visible, data.shown)
        compare(badge.text, data.text)
    }

    function test_longNameElided() {
        const cover = makeCover({ gameName: "Um nome de jogo comprido demais para a faixa da capa" })
        verify(Items.byName(cover, "name").truncated)
    }

    function test_placeholder_data() {
        return [
            { tag: "no cover", cover: "", ready: false },
            { tag: "missing file", cover: "qrc:/qt/qml/Quorvel/assets/covers/no-such-game.jpg", ready: false,
              warns: true },
            { tag: "featured cover", cover: "qrc:/qt/qml/Quorvel/assets/covers/apex-legends.jpg", ready: true },
        ]
    }

    function test_placeholder(data) {
        if (data.warns)
            Warnings.expect(/no-such-game\.jpg/)
        const cover = makeCover({ cover: data.cover })
        const placeholder = Items.byName(cover, "placeholder")
        if (data.ready)
            tryVerify(() => cover.coverReady)
        else
            wait(100)
        compare(cover.coverReady, data.ready)
        compare(cover.placeholderShown, !data.ready)
        compare(placeholder.name, "games")
        compare(Items.byName(cover, "name").text, "Counter-Strike 2")
    }

    function test_hoverAndPress() {
        const cover = makeCover()
        const art = Items.byName(cover, "art")
        const border = Items.byName(cover, "glassBorder")
        mouseMove(cover, 80, 120)
        tryVerify(() => cover.hovered)
        tryCompare(art, "sheenX", 160 * -0.25)
        tryCompare(art, "sheenOpacity", 0.85)
        tryCompare(art, "zoom", 1.05)
        verify(Qt.colorEqual(border.border.color, Qt.rgba(1, 1, 1, 0.32)))
        mousePress(cover, 80, 120)
        compare(art.shade, 0.2)
        mouseRelease(cover, 80, 120)
        compare(art.shade, 0)
        mouseMove(testCase, 490, 590)
        tryCompare(art, "sheenX", 160 * -0.55)
        tryCompare(art, "zoom", 1.0)
    }

    function test_clickAndName() {
        const cover = makeCover()
        let clicks = 0
        cover.clicked.connect(() => ++clicks)
        mouseClick(cover)
        compare(clicks, 1)
        compare(cover.Accessible.name, "Counter-Strike 2")
        compare(cover.text, "Counter-Strike 2")
    }

    // A game's name and badge from outside are shown as they stand: markup is
    // not interpreted and an image in it is never fetched.
    function test_outsideTextStaysLiteral() {
        verify(Bench.listenerPort() > 0)
        const text = "<img src=\"http://127.0.0.1:" + Bench.listenerPort() + "/x.png\"><b>Jogo</b>"
        const cover = makeCover({ gameName: text, badge: text })
        let literal = 0
        const walk = item => {
            if (typeof item.text === "string" && item.text.indexOf("<img") >= 0 && item.textFormat !== undefined) {
                compare(item.textFormat, Text.PlainText, "text " + item + " is not plain")
                ++literal
            }
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(cover)
        verify(literal >= 1)
        wait(200)
        compare(Bench.listenerConnections, 0)
    }
}
