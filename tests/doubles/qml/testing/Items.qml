pragma Singleton
import QtQml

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
}
