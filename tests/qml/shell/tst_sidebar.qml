import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "Sidebar"
    when: windowShown
    visible: true
    width: 120
    height: 760

    Component {
        id: railComponent
        Sidebar { height: 760 }
    }

    SignalSpy { id: selectedSpy; signalName: "selected" }
    SignalSpy { id: reportSpy; signalName: "reportRequested" }

    // Rail order, not page order: games stands above routes, settings above account.
    readonly property var items: [
        { object: "navHome", destination: 0, caption: "INÍCIO" },
        { object: "navGames", destination: 2, caption: "JOGOS" },
        { object: "navRoutes", destination: 1, caption: "ROTAS" },
        { object: "navBoost", destination: 8, caption: "BOOST" },
        { object: "navSessions", destination: 3, caption: "SESSÕES" },
        { object: "navHistory", destination: 4, caption: "HISTÓRICO" },
        { object: "navNetwork", destination: 5, caption: "REDE" },
        { object: "navReport", destination: -1, caption: "REPORTAR" },
        { object: "navSettings", destination: 7, caption: "AJUSTES" },
        { object: "navAccount", destination: 6, caption: "CONTA" },
    ]

    function init() {
        Fakes.resetAll()
    }

    function makeRail(index) {
        const rail = createTemporaryObject(railComponent, testCase, { currentIndex: index })
        selectedSpy.clear()
        reportSpy.clear()
        selectedSpy.target = rail
        reportSpy.target = rail
        return rail
    }

    function navItem(rail, objectName) {
        const item = findChild(rail, objectName)
        verify(item, objectName)
        return item
    }

    function activeItems(rail) {
        return items.filter(entry => navItem(rail, entry.object).active).map(entry => entry.object)
    }

    function test_marking_data() {
        const rows = items.filter(entry => entry.destination >= 0)
                          .map(entry => ({ tag: "page " + entry.destination, index: entry.destination, active: [entry.object] }))
        return rows.concat([
            { tag: "below range", index: -1, active: [] },
            { tag: "above range", index: 9, active: [] },
            { tag: "far out", index: 42, active: [] },
        ])
    }

    function test_marking(data) {
        const rail = makeRail(data.index)
        compare(activeItems(rail), data.active)
        for (const entry of items) {
            const item = navItem(rail, entry.object)
            const bar = findChild(item, "accentBar")
            tryCompare(bar, "height", item.active ? 26 : 0)
            compare(findChild(item, "itemGlyph").ink, item.active ? Theme.accent : Theme.fg4)
            compare(findChild(item, "itemCaption").color, item.active ? Theme.fg : Theme.fg4)
        }
    }

    function test_markingFollowsCurrentIndex() {
        const rail = makeRail(0)
        rail.currentIndex = 5
        compare(activeItems(rail), ["navNetwork"])
        rail.currentIndex = 12
        compare(activeItems(rail), [])
    }

    function test_captionsInCapitals() {
        const rail = makeRail(0)
        for (const entry of items)
            compare(findChild(navItem(rail, entry.object), "itemCaption").text, entry.caption)
    }

    function test_clickReportsTheDestination_data() {
        return items.map(entry => ({ tag: entry.object, object: entry.object, destination: entry.destination }))
    }

    // A click only reports; the owner moves currentIndex. The active item reports again.
    function test_clickReportsTheDestination(data) {
        const rail = makeRail(data.destination >= 0 ? data.destination : 3)
        mouseClick(navItem(rail, data.object))
        if (data.destination >= 0) {
            compare(selectedSpy.count, 1)
            compare(selectedSpy.signalArguments[0][0], data.destination)
            compare(reportSpy.count, 0)
        } else {
            compare(reportSpy.count, 1)
            compare(selectedSpy.count, 0)
        }
        compare(rail.currentIndex, data.destination >= 0 ? data.destination : 3)
        compare(activeItems(rail).length, 1)
    }

    function test_keyboardActivation_data() {
        return [
            { tag: "space on games", object: "navGames", key: Qt.Key_Space, destination: 2 },
            { tag: "return on account", object: "navAccount", key: Qt.Key_Return, destination: 6 },
            { tag: "enter on network", object: "navNetwork", key: Qt.Key_Enter, destination: 5 },
            { tag: "return on report", object: "navReport", key: Qt.Key_Return, destination: -1 },
        ]
    }

    function test_keyboardActivation(data) {
        const rail = makeRail(0)
        const item = navItem(rail, data.object)
        item.forceActiveFocus(Qt.TabFocusReason)
        verify(item.visualFocus)
        // The focused item shows the hover tint.
        compare(findChild(item, "itemBackground").color, Qt.rgba(1, 1, 1, 0.03))
        keyClick(data.key)
        if (data.destination >= 0) {
            compare(selectedSpy.count, 1)
            compare(selectedSpy.signalArguments[0][0], data.destination)
        } else {
            compare(reportSpy.count, 1)
        }
    }

    function test_tabWalksTheItems() {
        const rail = makeRail(0)
        const first = navItem(rail, "navHome")
        first.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(navItem(rail, "navGames").activeFocus)
    }

    function test_hoverOnActiveKeepsItsLook() {
        const rail = makeRail(1)
        const item = navItem(rail, "navRoutes")
        mouseMove(item, item.width / 2, item.height / 2)
        tryVerify(() => item.hovered)
        compare(findChild(item, "itemGlyph").ink, Theme.accent)
        compare(findChild(item, "itemCaption").color, Theme.fg)
        compare(findChild(item, "itemBackground").color, Qt.rgba(1, 1, 1, 0.05))
        const other = navItem(rail, "navHome")
        mouseMove(other, other.width / 2, other.height / 2)
        tryVerify(() => other.hovered)
        compare(findChild(other, "itemGlyph").ink, Theme.fg2)
        compare(findChild(other, "itemBackground").color, Qt.rgba(1, 1, 1, 0.03))
    }
}
