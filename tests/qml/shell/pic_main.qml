import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "MainPictures"
    // Room for a full-size picture of the window.
    width: 1400
    height: 900

    Component {
        id: mainComponent
        Main {}
    }

    function child(main, objectName) {
        const item = findChild(main.contentItem, objectName)
        verify(item, objectName)
        return item
    }

    // One picture per state of the shell.
    function test_shell() {
        Conn.connected = true
        Conn.routeLabel = "São Paulo, BR"
        Auth.user = { email: "ana@example.com" }
        const main = createTemporaryObject(mainComponent, pictures)
        verify(main)
        shoot(main.contentItem, "main-signed-out")

        Auth.authenticated = true
        tryVerify(() => findChild(main.contentItem, "sidebar") !== null)
        shoot(main.contentItem, "main-signed-in")

        Updater.latestVersion = "0.5.0"
        for (const state of ["available", "downloading", "ready"]) {
            Updater.state = state
            Updater.progress = state === "downloading" ? 0.42 : 1
            Updater.mandatory = state === "available"
            shoot(main.contentItem, "main-update-" + state)
        }
        Updater.state = "idle"

        main.close()
        const closeDialog = findChild(main, "closeDialog")
        tryVerify(() => closeDialog.opened)
        shoot(main.contentItem, "main-close-dialog")
        closeDialog.close()
        tryVerify(() => !closeDialog.visible)

        Reporter.myReports = [
            { id: 41, category: "high_ping", game_name: "Valorant", status: "working", description: "Ping sobe para 200 à noite.",
              created_at: "2026-03-01T10:20:00Z", reply: "Trocamos a rota padrão, veja se melhorou." },
            { id: 40, category: "bananas", status: "escalated", description: "<b>literal</b>", created_at: "ontem" },
        ]
        mouseClick(child(main, "navReport"))
        tryVerify(() => main.reportDialog.opened)
        const dialog = main.reportDialog
        dialog.pick("missing_game")
        shoot(main.contentItem, "main-report-form")
        dialog.tab = 1
        shoot(main.contentItem, "main-report-list")
        Reporter.sent(42)
        shoot(main.contentItem, "main-report-sent")
    }
}
