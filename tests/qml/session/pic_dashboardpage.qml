import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "DashboardPagePictures"
    width: 1094
    height: 678

    Component {
        id: pageComponent
        DashboardPage { width: pictures.width; height: pictures.height }
    }

    Component {
        id: backdropComponent
        Rectangle { width: pictures.width; height: pictures.height; color: Theme.bg }
    }

    function coversReady(page) {
        const grid = part(page, "shelfGrid")
        for (let i = 0; i < grid.children.length; ++i) {
            if (grid.children[i].gameName !== undefined && !grid.children[i].coverReady)
                return false
        }
        return true
    }

    function test_dashboard() {
        const slugs = ["apex-legends", "valorant", "cs2", "fortnite", "dota-2", "league-of-legends", "overwatch-2",
                       "pubg", "rust", "roblox", "rocket-league", "warframe", "discord", "dayz", "rainbow-six-siege",
                       "world-of-warcraft", "gta-v-fivem", "cod-warzone"]
        Games.entries = slugs.map((slug, i) => ({ id: i + 1, name: "Game " + slug, hasProfile: i % 3 === 0, isApp: slug === "discord",
                                                  cover: "qrc:/qt/qml/Quorvel/assets/covers/" + slug + ".jpg" }))
        Games.entries[0].name = "Apex Legends"
        Conn.gameName = "Apex Legends"
        Routes.loaded = true
        Routes.rows = [{ id: 7, city: "São Paulo", country: "Brasil", flag: "br", pingMs: 18, totalMs: 31 }]
        Choice.selectedId = 7
        Detector.runningGame = "Game cs2"
        const backdrop = createTemporaryObject(backdropComponent, pictures)
        const page = pageComponent.createObject(backdrop)
        tryCompare(part(page, "heroImage"), "status", Image.Ready)
        tryVerify(() => coversReady(page))
        wait(600)
        shoot(backdrop, "page-dashboard")
    }
}
