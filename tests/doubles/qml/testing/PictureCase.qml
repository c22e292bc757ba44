import QtQuick
import QtTest
import Quorvel.Testing

// A run that leaves pictures of the window for people to review: each
// function sets a state up and saves what the window then shows. The picture
// run is no test (ctest never runs it) and checks nothing of the pages; the
// suites beside it do. scripts/pictures.sh runs it.
TestCase {
    id: pictureCase

    when: windowShown
    visible: true

    function init() {
        Fakes.resetAll()
    }

    function part(root, name) {
        const item = Items.byName(root, name)
        verify(item !== null, "no item " + name)
        return item
    }

    // The window's own frame at item's place: a grab of the item alone
    // leaves out its layers (popups, dimming).
    function shoot(item, name) {
        waitForRendering(item)
        grabImage(item).save(Bench.screenshotDir + "/" + name + ".png")
    }
}
