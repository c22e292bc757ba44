import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "LoginPagePictures"
    width: 1360
    height: 818

    readonly property string cover: "qrc:/qt/qml/Quorvel/assets/covers/"

    Component {
        id: pageComponent
        LoginPage { width: pictures.width; height: pictures.height }
    }

    function test_states_data() {
        return [
            { tag: "form" },
            { tag: "two-factor", twoFactor: true, error: "Codigo incorreto." },
            { tag: "registration", register: true },
            { tag: "browser", browserPending: true },
            { tag: "browser-not-opened", browserPending: true, notOpened: true },
            { tag: "reconnect", reconnecting: true, unreachable: true },
        ]
    }

    function test_states(data) {
        const slugs = ["valorant", "cs2", "fortnite", "roblox", "apex-legends", "dota-2"]
        const games = []
        for (let i = 0; i < 36; ++i)
            games.push({ id: i + 1, name: "Game " + i, cover: cover + slugs[i % slugs.length] + ".jpg", isApp: false })
        Games.entries = games
        const page = createTemporaryObject(pageComponent, pictures)
        waitForRendering(page)
        if (data.register)
            page.toggleMode()
        Auth.needsTwoFactor = !!data.twoFactor
        Auth.error = data.error || ""
        Auth.browserPending = !!data.browserPending
        Auth.browserCode = data.browserPending ? "K7Q-4ZP" : ""
        Auth.browserUrl = data.browserPending ? "https://quorvel.example/auth/browser/k7q4zp" : ""
        Auth.browserOpened = !data.notOpened
        Auth.reconnecting = !!data.reconnecting
        Auth.serverUnreachable = !!data.unreachable
        part(page, "emailField").text = "jogador@exemplo.com"
        part(page, "passField").text = "hunter22"
        const mosaic = part(page, "mosaic")
        for (let i = 0; i < mosaic.children.length; ++i) {
            if (mosaic.children[i].cover !== undefined)
                tryCompare(mosaic.children[i].children[0], "status", Image.Ready)
        }
        for (const name of ["browserBusy", "reconnectBusy"])
            if (part(page, name).running)
                tryCompare(part(page, name).contentItem, "opacity", 1)
        // The window's own frame, so the busy indicators' running animations show.
        shoot(page, "loginpage-" + data.tag)
    }
}
