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
}
