import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "AccountPagePictures"
    width: 1274
    height: 818

    Component { id: pageComponent; AccountPage {} }

    // The window's backdrop, so that a picture shows the page as the user does.
    Component {
        id: backdropComponent
        Rectangle {
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#0a0d14" }
                GradientStop { position: 0.55; color: "#05060a" }
                GradientStop { position: 1.0; color: "#070910" }
            }
        }
    }

    function test_account() {
        Auth.authenticated = true
        Auth.user = { name: "Ana Souza", email: "ana@example.com", public_id: 1042, created_at: "2024-03-05T14:30:00Z",
                      email_verified: true, two_factor_enabled: false }
        History.summary = { sessions: 12, minutes: 150, avgPing: 23.5, topGame: "Valorant", topGameSessions: 7 }
        Updater.state = "available"
        Updater.latestVersion = "0.5.0"
        const backdrop = createTemporaryObject(backdropComponent, pictures, { width: pictures.width, height: pictures.height })
        const page = createTemporaryObject(pageComponent, backdrop, { width: pictures.width, height: pictures.height })
        const window = pictures.Window.window.contentItem
        mouseClick(part(page, "logoutAll"))
        shoot(backdrop, "page-account")

        mouseClick(part(page, "changePassword"))
        const dialog = findChild(page, "passwordDialog")
        tryVerify(() => dialog.opened)
        part(dialog.contentItem, "currentField").field.text = "old"
        part(dialog.contentItem, "newField").field.text = "abcdefgh"
        part(dialog.contentItem, "confirmField").field.text = "abcdefgX"
        shoot(window, "page-account-password")
        dialog.close()
        tryVerify(() => !dialog.visible)

        Shell.opensUrls = false
        mouseClick(part(page, "referralLink"))
        const site = findChild(page, "siteDialog")
        tryVerify(() => site.opened)
        shoot(window, "page-account-no-browser")
    }
}
