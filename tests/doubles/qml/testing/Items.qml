pragma Singleton
import QtQml
import QtQuick

// Finding the parts of a component under test.
QtObject {
    // The first item under root, root included, whose objectName is name; null when none.
    function byName(root, name) {
        if (root.objectName === name)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = byName(root.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Every item under root, root first, the contents of its open popups
    // included (a popup hangs off its declaring item, not among its children).
    function under(root) {
        const found = []
        const walk = item => {
            found.push(item)
            const resources = item.resources || []
            for (let i = 0; i < resources.length; ++i) {
                const popup = resources[i]
                if (popup && popup.contentItem !== undefined && popup.opened !== undefined && popup.visible)
                    walk(popup.contentItem)
            }
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(root)
        return found
    }

    // Keys reach an item only while its window is active. A display without a
    // window manager hands activation to whichever window asked last, and the
    // suites running beside this one ask too: ask again until the item holds
    // the focus.
    function takeKeyboard(testCase, item) {
        testCase.tryVerify(() => {
            testCase.Window.window.requestActivate()
            return item.activeFocus
        }, 5000, "the window never got the keyboard")
    }

    // The window's frame around a page: the rail beside it and the title bar
    // above it, and the window's sizes (its default and its smallest).
    readonly property int railWidth: 86
    readonly property int titleBarHeight: 42
    readonly property var windowSizes: [{ name: "default", width: 1360, height: 860 },
                                        { name: "minimum", width: 1180, height: 720 }]

    // The area the window of that size leaves to a page (beside the rail
    // when signed in, the whole width for the sign-in page).
    function pageArea(size, besideRail) {
        return { width: size.width - (besideRail ? railWidth : 0), height: size.height - titleBarHeight }
    }

    // Why text (a Text) does not show whole in its own box; "" when it does:
    // a single line no wider than its box, a wrapping text within its lines,
    // never elided.
    function notWhole(text) {
        if (!text.visible)
            return "is not shown"
        if (text.truncated)
            return "is cut: \"" + text.text + "\""
        if ((text.maximumLineCount === undefined || text.wrapMode === Text.NoWrap) && text.implicitWidth > text.width + 0.5)
            return "is " + text.implicitWidth + " px wide in " + text.width
        return ""
    }

    function shownOnScreen(item, root) {
        for (let at = item; at !== null && at !== root.parent; at = at.parent)
            if (!at.visible || at.opacity === 0)
                return false
        return true
    }

    // The flickable whose content item at is, or null.
    function flickableOf(at) {
        const up = at.parent
        return up !== null && up.contentItem === at && up.contentY !== undefined ? up : null
    }

    // A rectangle that draws its border. An unset border reads as one
    // opaque black pixel wide, which no panel here uses.
    function hasBorder(item) {
        if (item.border === undefined || item.border.width <= 0 || item.border.color.a === 0)
            return false
        const color = item.border.color
        return !(item.border.width === 1 && color.r === 0 && color.g === 0 && color.b === 0 && color.a === 1)
    }

    function describe(item) {
        if (item.text !== undefined && typeof item.text === "string")
            return "\"" + item.text + "\""
        return item.objectName || String(item)
    }

    // Where item leaves what holds it, "" when it stays inside: each box
    // (an ancestor that clips, or draws a border) and root hold it whole; a
    // flickable holds it when it can scroll to it.
    function leaves(item, root) {
        const height = item.contentHeight !== undefined && item.text !== undefined
                       ? Math.max(item.height, item.contentHeight) : item.height
        for (let at = item.parent; at !== null; at = at.parent) {
            const flick = flickableOf(at)
            if (flick !== null) {
                const place = item.mapToItem(at, 0, 0)
                const across = flick.contentWidth > flick.width + 0.5
                if (!across && (place.x < -0.5 || place.x + item.width > flick.width + 0.5))
                    return "leaves its scrolling list sideways"
                if (place.y < flick.originY - 0.5 || place.y + height > flick.originY + Math.max(flick.contentHeight, flick.height) + 0.5)
                    return "lies where its scrolling list cannot reach (" + place.y + " to " + (place.y + height)
                           + " of " + flick.contentHeight + ")"
                return ""
            }
            const bordered = hasBorder(at)
            if (at === root || at.clip || bordered) {
                const place = item.mapToItem(at, 0, 0)
                if (place.x < -0.5 || place.y < -0.5 || place.x + item.width > at.width + 0.5
                        || place.y + height > at.height + 0.5)
                    return "leaves " + (at === root ? "the page" : describe(at)) + " (" + Math.round(place.x) + ", "
                           + Math.round(place.y) + ", " + Math.round(item.width) + " × " + Math.round(height) + " in "
                           + Math.round(at.width) + " × " + Math.round(at.height) + ")"
            }
            if (at === root)
                return ""
        }
        return ""
    }

    // What a reader cannot see whole on root as it is drawn now: each shown
    // text cut, squeezed or outside a box that holds it, and each panel
    // (bordered box) or scrolling list past the page's edge or outside its
    // own box. A text with a whole-text tip elides by design; what lies
    // under an item named in decoration (a backdrop cut by design) counts
    // for nothing.
    function cutParts(root, decoration) {
        const found = []
        const skipped = (decoration || []).map(name => byName(root, name)).filter(item => item !== null)
        const decorative = item => {
            for (let at = item; at !== null && at !== root; at = at.parent)
                if (skipped.indexOf(at) >= 0)
                    return true
            return false
        }
        for (const item of under(root)) {
            if (item === root || item.width <= 0 || item.height <= 0 || !shownOnScreen(item, root) || decorative(item))
                continue
            const isText = item.text !== undefined && typeof item.text === "string" && item.truncated !== undefined
            const isBox = hasBorder(item) || item.contentY !== undefined
            if (isText) {
                if (item.text === "")
                    continue
                if (byName(item, "wholeTextTip") === null) {
                    const why = notWhole(item)
                    if (why !== "")
                        found.push(describe(item) + " " + why)
                }
            } else if (!isBox) {
                continue
            }
            const why = leaves(item, root)
            if (why !== "")
                found.push(describe(item) + " " + why)
        }
        return found
    }
}
