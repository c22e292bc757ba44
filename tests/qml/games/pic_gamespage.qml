import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "GamesPagePictures"
    width: 1180
    height: 760

    readonly property string coverDir: "qrc:/qt/qml/Quorvel/assets/covers/"

    Component { id: pageComponent; GamesPage {} }
    // The window's gradient stands behind the page in the program.
    Component { id: backdropComponent; Rectangle { color: "#070910" } }

    function child(root, objectName) {
        const item = findChild(root, objectName)
        verify(item, objectName)
        return item
    }

    function page() {
        const backdrop = createTemporaryObject(backdropComponent, pictures,
                                               { width: pictures.width, height: pictures.height })
        return createTemporaryObject(pageComponent, backdrop, { width: pictures.width, height: pictures.height })
    }

    function catalogue() {
        const rows = ["valorant", "cs2", "dota-2", "apex-legends", "fortnite", "rust", "pubg", "discord"]
            .map((slug, i) => ({ name: slug, cover: coverDir + slug + ".jpg", hasProfile: i % 2 === 0,
                                 isApp: slug === "discord" }))
        Library.setRows(rows)
        Library.popularGames = rows.slice(0, 5)
        Library.hasMore = true
        Conn.gameName = "cs2"
        Detector.runningGame = "valorant"
    }

    function test_grid() {
        catalogue()
        page()
        wait(400)
        shoot(pictures.Window.contentItem, "games-page")
    }

    function test_popular() {
        catalogue()
        const shown = page()
        child(shown, "searchField").forceActiveFocus()
        tryVerify(() => child(shown, "popularPopup").opened)
        wait(300)
        shoot(pictures.Window.contentItem, "games-page-popular")
        child(shown, "popularPopup").close()
    }

    function test_suggestionSent() {
        Library.search = "Marvel Rivals"
        const shown = page()
        tryVerify(() => child(shown, "suggestButton").visible)
        mouseClick(child(shown, "suggestButton"))
        Suggestions.answer(0, true)
        shoot(pictures.Window.contentItem, "games-page-empty")
    }

    function test_requestRefused() {
        const dialog = child(page(), "requestDialog")
        dialog.openFor("Marvel Rivals")
        child(dialog.contentItem, "noteField").text = "Steam"
        dialog.send()
        Suggestions.answer(0, false, "suggestions_closed")
        wait(400)
        shoot(pictures.Window.contentItem, "games-page-request")
        dialog.close()
    }
}
