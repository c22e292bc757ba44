import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "SettingsPagePictures"
    width: 1274
    height: 818

    Component { id: pageComponent; SettingsPage {} }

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

    // Each section in turn; the diagnostics show a refused program, no
    // administrator prompt and the tunnel's last error.
    function test_sections() {
        Auth.authenticated = true
        Updater.state = "available"
        Updater.latestVersion = "0.5.0"
        Updater.notes = "Rotas mais rápidas para a América do Sul."
        Crashes.count = 2
        Crashes.lastCrash = "16/12/2026 20:15"
        Tunnel.driverAvailable = false
        Tunnel.helperRefusal = "O sluicer instalado não é confiável: /usr/libexec/quorvel pode ser trocado por outro usuário além do administrador (root). Reinstale o Quorvel."
        Tunnel.adminPrompt = "noAgent"
        Tunnel.lastError = "Permissão de administrador recusada. O túnel não foi ligado."
        Auth.user = { email: "ana@example.com" }
        Conn.connected = true
        const backdrop = createTemporaryObject(backdropComponent, pictures, { width: pictures.width, height: pictures.height })
        const page = createTemporaryObject(pageComponent, backdrop, { width: pictures.width, height: pictures.height })
        for (let section = 0; section < 5; ++section) {
            page.pickSection(section)
            shoot(backdrop, "page-settings-" + section)
        }
    }
}
