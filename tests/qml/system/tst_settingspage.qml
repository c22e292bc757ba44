import QtQuick
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

TestCase {
    id: testCase
    name: "SettingsPage"
    when: windowShown
    visible: true
    width: 1274
    height: 818

    Component { id: pageComponent; SettingsPage {} }

    // The window's backdrop, so that a screenshot shows the page as the user does.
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

    readonly property var cardNames: ["updatesCard", "startupCard", "tunnelCard", "diagnosticsCard", "sessionCard"]

    function init() {
        Fakes.resetAll()
        Auth.authenticated = true
    }

    function cleanup() {
        Bench.translateTo("pt")
    }

    function makePage(section) {
        const backdrop = createTemporaryObject(backdropComponent, testCase, { width: testCase.width, height: testCase.height })
        const page = createTemporaryObject(pageComponent, backdrop, { width: testCase.width, height: testCase.height })
        verify(page)
        if (section !== undefined)
            mouseClick(option(part(page, "sectionChoice"), section))
        return page
    }

    function part(root, objectName) {
        const item = Items.byName(root, objectName)
        verify(item, objectName)
        return item
    }

    // The option of a segmented choice that stands for value.
    function option(choice, value) {
        const search = item => {
            if (item.optionValue === value)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = search(item.children[i])
                if (found)
                    return found
            }
            return null
        }
        const found = search(choice)
        verify(found, "option " + value)
        return found
    }

    function selectedValue(choice) {
        const search = item => {
            if (item.selected === true && item.optionValue !== undefined)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = search(item.children[i])
                if (found)
                    return found
            }
            return null
        }
        const found = search(choice)
        return found ? found.optionValue : undefined
    }

    function test_updateStatus_data() {
        return [
            { tag: "idle", state: "idle", text: "Ainda não verificado nesta sessão.", check: true, update: false },
            { tag: "unknown state", state: "sleeping", text: "Ainda não verificado nesta sessão.", check: true, update: false },
            { tag: "checking", state: "checking", text: "Verificando...", check: false, update: false },
            { tag: "up to date", state: "upToDate", lastChecked: "16/12/2026 21:04",
              text: "Você está na versão mais recente. Verificado em 16/12/2026 21:04.", check: true, update: false },
            { tag: "available without notes", state: "available", latest: "0.5.0",
              text: "Versão 0.5.0 disponível.", check: true, update: true },
            { tag: "available with notes", state: "available", latest: "0.5.0", notes: "Rotas mais rápidas.\n<b>Menos</b> perda.",
              text: "Versão 0.5.0 disponível.\nRotas mais rápidas.\n<b>Menos</b> perda.", check: true, update: true },
            { tag: "downloading, start", state: "downloading", latest: "0.5.0", progress: 0,
              text: "Baixando a versão 0.5.0 — 0%", check: false, update: false },
            { tag: "downloading, 0.994", state: "downloading", latest: "0.5.0", progress: 0.994,
              text: "Baixando a versão 0.5.0 — 99%", check: false, update: false },
            { tag: "downloading, 0.995", state: "downloading", latest: "0.5.0", progress: 0.995,
              text: "Baixando a versão 0.5.0 — 100%", check: false, update: false },
            { tag: "downloading, 0.125", state: "downloading", latest: "0.5.0", progress: 0.125,
              text: "Baixando a versão 0.5.0 — 13%", check: false, update: false },
            { tag: "ready", state: "ready", latest: "0.5.0", progress: 1, text: "Abrindo o instalador...", check: true, update: false },
            { tag: "error", state: "error", error: "Falha ao baixar a atualização (404).",
              text: "Falha ao baixar a atualização (404).", check: true, update: false },
        ]
    }

    function test_updateStatus(data) {
        Updater.state = data.state
        Updater.latestVersion = data.latest || ""
        Updater.notes = data.notes || ""
        Updater.progress = data.progress || 0
        Updater.error = data.error || ""
        Updater.lastChecked = data.lastChecked || ""
        const page = makePage()
        const status = part(page, "updateStatus")
        compare(status.text, data.text)
        compare(status.textFormat, Text.PlainText)
        compare(status.color, data.state === "error" ? Theme.warn : Theme.fg3)
        compare(part(page, "installedVersion").text, "Versão instalada: 0.4.13")
        const check = part(page, "checkNow")
        compare(check.enabled, data.check)
        compare(part(page, "updateNow").visible, data.update)
        if (data.check) {
            mouseClick(check)
            compare(Updater.callsTo("check").length, 1)
        }
        if (data.update) {
            mouseClick(part(page, "updateNow"))
            compare(Updater.callsTo("downloadAndInstall").length, 1)
        }
    }

    function test_updateStatusFollowsTheUpdater() {
        const page = makePage()
        const status = part(page, "updateStatus")
        Updater.state = "checking"
        compare(status.text, "Verificando...")
        Updater.latestVersion = "0.5.0"
        Updater.state = "downloading"
        Updater.progress = 0.5
        compare(status.text, "Baixando a versão 0.5.0 — 50%")
        Updater.error = "Não foi possível abrir o instalador baixado."
        Updater.state = "error"
        compare(status.text, "Não foi possível abrir o instalador baixado.")
        verify(part(page, "checkNow").enabled)
    }

    function test_closeActionText_data() {
        return [
            { tag: "ask", action: "ask", text: "O app pergunta se vai para a bandeja ou se encerra." },
            { tag: "tray", action: "tray", text: "A rota continua ligada. Para encerrar, use Sair no ícone da bandeja." },
            { tag: "quit", action: "quit", text: "Encerra o app e desliga a rota." },
            { tag: "anything else", action: "minimize", text: "O app pergunta se vai para a bandeja ou se encerra." },
            // Without a tray, putting the window away minimises it, and the row says so.
            { tag: "ask, no tray", action: "ask", noTray: true, text: "O app pergunta se minimiza a janela ou se encerra." },
            { tag: "tray, no tray", action: "tray", noTray: true,
              text: "Sem bandeja nesta área de trabalho: a janela é minimizada e a rota continua ligada." },
        ]
    }

    function test_closeActionText(data) {
        AppConfig.closeAction = data.action
        Shell.trayAvailable = data.noTray !== true
        const page = makePage(1)
        const row = part(page, "closeActionRow")
        compare(part(row, "hint").text, data.text)
        compare(option(part(row, "choice"), "tray").Accessible.name, data.noTray ? "Minimizar" : "Ir para a bandeja")
        compare(part(page, "startWithSystemRow").hint, data.noTray ? "Abre minimizado no painel."
                                                                   : "Abre minimizado, só com o ícone na bandeja.")
        const choice = part(row, "choice")
        compare(selectedValue(choice), ["ask", "tray", "quit"].indexOf(data.action) >= 0 ? data.action : undefined)
    }

    function test_closeActionPickWritesTheSetting() {
        const page = makePage(1)
        const row = part(page, "closeActionRow")
        mouseClick(option(part(row, "choice"), "tray"))
        compare(AppConfig.closeAction, "tray")
        compare(part(row, "hint").text, "A rota continua ligada. Para encerrar, use Sair no ícone da bandeja.")
        compare(selectedValue(part(row, "choice")), "tray")
        mouseClick(option(part(row, "choice"), "quit"))
        compare(AppConfig.closeAction, "quit")
    }

    function test_sections_data() {
        return [
            { tag: "updates", section: 0 },
            { tag: "startup", section: 1 },
            { tag: "tunnel", section: 2 },
            { tag: "diagnostics", section: 3 },
            { tag: "session", section: 4 },
        ]
    }

    function test_sections(data) {
        const page = makePage()
        compare(page.section, 0)
        const choice = part(page, "sectionChoice")
        mouseClick(option(choice, data.section))
        compare(page.section, data.section)
        compare(selectedValue(choice), data.section)
        for (let i = 0; i < cardNames.length; ++i)
            compare(part(page, cardNames[i]).visible, i === data.section, cardNames[i])
    }

    function test_pickingASectionScrollsToTheTop() {
        // A short view makes the diagnostics card taller than it.
        const page = makePage(3)
        page.height = 360
        Crashes.count = 3
        Crashes.status = "Relatórios enviados."
        const flick = part(page, "flick")
        tryVerify(() => flick.contentHeight > flick.height)
        flick.contentY = flick.contentHeight - flick.height
        verify(flick.contentY > 0)
        // Picking the section already shown scrolls back too.
        mouseClick(option(part(page, "sectionChoice"), 3))
        compare(flick.contentY, 0)
        compare(page.section, 3)
    }

    function test_toggles_data() {
        return [
            { tag: "update automatically", section: 0, row: "autoUpdateRow", key: "autoUpdateCheck" },
            { tag: "start with the system", section: 1, row: "startWithSystemRow", key: "startWithWindows" },
            { tag: "multipath", section: 2, row: "multipathRow", key: "multipath" },
            { tag: "reconnect the game", section: 2, row: "reconnectGameRow", key: "reconnectGame" },
        ]
    }

    function test_toggles(data) {
        const page = makePage(data.section)
        const toggle = part(part(page, data.row), "switch")
        const before = AppConfig[data.key]
        compare(toggle.checked, before)
        mouseClick(toggle)
        compare(AppConfig[data.key], !before)
        compare(toggle.checked, !before)
        mouseClick(toggle)
        compare(AppConfig[data.key], before)
        // The back end's own change shows without a click.
        AppConfig[data.key] = !before
        compare(toggle.checked, !before)
        verify(toggle.Accessible.name !== "", "switch without a name")
    }

    function test_refusedWriteLeavesTheSwitch() {
        const page = makePage(1)
        const row = part(page, "startWithSystemRow")
        const toggle = part(row, "switch")
        // The back end keeps its value, as when the autostart file cannot be written.
        const refuse = () => AppConfig.startWithWindows = false
        AppConfig.startWithWindowsChanged.connect(refuse)
        try {
            mouseClick(toggle)
        } finally {
            AppConfig.startWithWindowsChanged.disconnect(refuse)
        }
        compare(AppConfig.startWithWindows, false)
        compare(toggle.checked, false)
    }

    function test_language_data() {
        return [
            { tag: "english", pick: "en" },
            { tag: "spanish", pick: "es" },
            { tag: "portuguese", pick: "pt" },
            { tag: "automatic again", from: "en", pick: "auto" },
            { tag: "the one already chosen", pick: "auto" },
        ]
    }

    function test_language(data) {
        if (data.from)
            Lang.choice = data.from
        const page = makePage(1)
        const choice = part(part(page, "languageRow"), "choice")
        mouseClick(option(choice, data.pick))
        compare(Lang.choice, data.pick)
        compare(selectedValue(choice), data.pick)
    }

    function test_automaticStaysHighlighted() {
        Lang.choice = "auto"
        Lang.current = "en"
        const page = makePage(1)
        const choice = part(part(page, "languageRow"), "choice")
        compare(selectedValue(choice), "auto")
        // The fixed language names are not translated.
        compare(option(choice, "en").Accessible.name, "English")
        compare(option(choice, "es").Accessible.name, "Español")
        compare(option(choice, "pt").Accessible.name, "Português")
    }

    // Once the back end has put a language in force, the page shows it at once.
    function test_textsFollowTheLanguage_data() {
        return [
            { tag: "english", code: "en", signOut: "Sign out", section: "Diagnostics", startup: "Startup",
              language: "Automatic follows the system language", autostart: "Start with the system",
              close: "The route stays on. To quit, use Quit on the tray icon.", email: "no session",
              status: "Not checked yet this session." },
            // Not "Inicio": that is the rail's home.
            { tag: "spanish", code: "es", signOut: "Cerrar sesión", section: "Diagnóstico", startup: "Arranque",
              language: "Automático sigue el idioma del sistema", autostart: "Iniciar con el sistema",
              close: "La ruta sigue activa. Para cerrar, usa Salir en el ícono de la bandeja.", email: "sin sesión",
              status: "Todavía no verificado en esta sesión." },
        ]
    }

    function test_textsFollowTheLanguage(data) {
        AppConfig.closeAction = "tray"
        const page = makePage(1)
        verify(Bench.translateTo(data.code))
        compare(part(page, "signOut").text, data.signOut)
        compare(option(part(page, "sectionChoice"), 3).Accessible.name, data.section)
        compare(option(part(page, "sectionChoice"), 1).Accessible.name, data.startup)
        compare(part(part(page, "languageRow"), "hint").text, data.language)
        compare(part(page, "startWithSystemRow").label, data.autostart)
        compare(part(part(page, "closeActionRow"), "hint").text, data.close)
        compare(part(page, "signedInEmail").text, data.email)
        compare(part(page, "updateStatus").text, data.status)
        // The language names stay as they are.
        compare(option(part(part(page, "languageRow"), "choice"), "pt").Accessible.name, "Português")
        verify(Bench.translateTo("pt"))
        compare(part(page, "signOut").text, "Sair")
    }

    function test_nextConnectionNoteFollowsTheRoute() {
        const page = makePage(2)
        const note = part(page, "nextConnectionNote")
        verify(!note.visible)
        Conn.connected = true
        verify(note.visible)
        // Turned on while another section was shown, it is there on return.
        mouseClick(option(part(page, "sectionChoice"), 0))
        Conn.connected = false
        Conn.connected = true
        mouseClick(option(part(page, "sectionChoice"), 2))
        verify(note.visible)
        Conn.connected = false
        verify(!note.visible)
    }

    function test_recheckThenRefresh() {
        const page = makePage(3)
        mouseClick(part(page, "recheck"))
        compare(Tunnel.calls.map(c => c.name), ["recheck"])
        compare(Crashes.calls.map(c => c.name), ["refresh"])
        mouseClick(part(page, "recheck"))
        compare(Tunnel.callsTo("recheck").length, 2)
    }

    function test_diagnosticLines_data() {
        return [
            { tag: "all present", helper: true, driver: true,
              helperText: "Programa do túnel encontrado (/usr/libexec/quorvel/sluicer).", driverText: "Camada de captura (filas do netfilter e dispositivo TUN) encontrada." },
            { tag: "program missing", helper: false, driver: false,
              helperText: "Programa do túnel ausente (/usr/libexec/quorvel/sluicer).",
              driverText: "Camada de captura ausente. O túnel precisa do iptables e do dispositivo /dev/net/tun: instale o iptables e carregue o módulo tun." },
            { tag: "divert layer missing", helper: true, driver: false,
              helperText: "Programa do túnel encontrado (/usr/libexec/quorvel/sluicer).",
              driverText: "Camada de captura ausente. O túnel precisa do iptables e do dispositivo /dev/net/tun: instale o iptables e carregue o módulo tun." },
        ]
    }

    function test_diagnosticLines(data) {
        Tunnel.helperAvailable = data.helper
        Tunnel.driverAvailable = data.driver
        const page = makePage(3)
        const helper = part(page, "helperLine")
        const driver = part(page, "driverLine")
        compare(part(helper, "text").text, data.helperText)
        compare(part(helper, "dot").color, data.helper ? Theme.ok : Theme.warn)
        compare(part(driver, "text").text, data.driverText)
        compare(part(driver, "dot").color, data.driver ? Theme.ok : Theme.warn)
    }

    // A program the trust check refuses shows as refused, with the route's
    // reason, never as found; a found one names the path it was found at,
    // a missing one where it was looked for.
    function test_helperLine_data() {
        const refusal = "O sluicer instalado não é confiável: /usr/libexec/quorvel pode ser trocado por outro usuário além do administrador (root). Reinstale o Quorvel."
        return [
            { tag: "trusted where installed", available: true, refusal: "", good: true,
              path: "/usr/libexec/quorvel/sluicer",
              text: "Programa do túnel encontrado (/usr/libexec/quorvel/sluicer)." },
            { tag: "beside the build", available: true, refusal: "", good: true,
              path: "/home/a/quorvel/build/bin/sluicer",
              text: "Programa do túnel encontrado (/home/a/quorvel/build/bin/sluicer)." },
            { tag: "refused", available: true, refusal: refusal, good: false,
              text: "Programa do túnel recusado. " + refusal },
            { tag: "missing where installed", available: false, sought: "/usr/libexec/quorvel/sluicer", good: false,
              text: "Programa do túnel ausente (/usr/libexec/quorvel/sluicer)." },
            { tag: "missing beside the build", available: false, sought: "/home/a/quorvel/build/bin/sluicer", good: false,
              text: "Programa do túnel ausente (/home/a/quorvel/build/bin/sluicer)." },
        ]
    }

    function test_helperLine(data) {
        Tunnel.helperAvailable = data.available
        Tunnel.helperRefusal = data.refusal ?? ""
        if (data.sought)
            Tunnel.helperSought = data.sought
        if (data.path)
            Tunnel.helperPath = data.path
        const line = part(makePage(3), "helperLine")
        compare(part(line, "text").text, data.text)
        compare(part(line, "dot").color, data.good ? Theme.ok : Theme.warn)
    }

    function test_adminPromptLine_data() {
        return [
            { tag: "checking", state: "checking", good: false,
              text: "Conferindo se o aviso de administrador pode aparecer..." },
            // Nothing tells an agent apart before a start asks: the line
            // claims no more than the check saw.
            { tag: "available", state: "available", good: true,
              text: "Aviso de administrador: o pkexec e o polkit respondem nesta sessão de login. O agente de autenticação só se confirma ao ligar a rota." },
            { tag: "elevated", state: "elevated", good: true,
              text: "O Quorvel já roda como administrador: o túnel liga sem aviso." },
            { tag: "no pkexec", state: "noTool", good: false,
              text: "Sem aviso de administrador: o pkexec não foi encontrado. Instale o pacote pkexec." },
            // polkitd installed, but nothing to answer on: the bus is named, no package.
            { tag: "no system bus", state: "noBus", good: false,
              text: "Sem aviso de administrador: o barramento do sistema (D-Bus) não está rodando, e o polkit depende dele." },
            { tag: "no authority", state: "noAuthority", good: false,
              text: "Sem aviso de administrador: o polkit não responde no barramento do sistema. Confira se o serviço polkit (pacote polkitd) está rodando." },
            { tag: "no session", state: "noSession", good: false,
              text: "Sem aviso de administrador: o Quorvel não está numa sessão de login do systemd-logind, então nenhum agente do polkit pode pedir a senha por ele." },
            { tag: "no agent, as the last start said", state: "noAgent", good: false,
              text: "Sem aviso de administrador: ao ligar a rota, o pkexec não achou um agente de autenticação do polkit nesta sessão. Instale um (como mate-polkit ou lxpolkit) e entre de novo." },
        ]
    }

    function test_adminPromptLine(data) {
        Tunnel.adminPrompt = data.state
        const line = part(makePage(3), "adminPromptLine")
        compare(part(line, "text").text, data.text)
        compare(part(line, "dot").color, data.good ? Theme.ok : Theme.warn)
    }

    function test_tunnelErrorLine() {
        const line = part(makePage(3), "tunnelErrorLine")
        compare(part(line, "text").text, "O túnel não relatou erro.")
        compare(part(line, "dot").color, Theme.ok)
        Tunnel.lastError = "Permissão de administrador recusada. O túnel não foi ligado."
        compare(part(line, "text").text, "Último erro do túnel: Permissão de administrador recusada. O túnel não foi ligado.")
        compare(part(line, "dot").color, Theme.warn)
    }

    // The tunnel's last error, read after a switch: the line's words and
    // the reason, which the tunnel announces again, in the new language.
    function test_tunnelErrorAfterALanguageSwitch_data() {
        return [
            { tag: "english", code: "en", reason: "The administrator password was not accepted. Try again: the tunnel was not turned on.", text: "Last tunnel error: The administrator password was not accepted. Try again: the tunnel was not turned on." },
            { tag: "spanish", code: "es", reason: "La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó.", text: "Último error del túnel: La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó." },
        ]
    }

    function test_tunnelErrorAfterALanguageSwitch(data) {
        Tunnel.lastError = "A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado."
        const line = part(makePage(3), "tunnelErrorLine")
        compare(part(line, "text").text, "Último erro do túnel: A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.")
        verify(Bench.translateTo(data.code))
        Tunnel.lastError = data.reason
        compare(part(line, "text").text, data.text)
    }

    function test_crashDumps_data() {
        return [
            { tag: "none", count: 0, uploading: false, line: "Nenhum relatório de falha guardado.", buttons: false },
            { tag: "two", count: 2, last: "16/12/2026 20:15", uploading: false,
              line: "2 relatório(s) de falha guardado(s). Último: 16/12/2026 20:15.", buttons: true },
            { tag: "uploading", count: 2, last: "16/12/2026 20:15", uploading: true, status: "Enviando...",
              line: "2 relatório(s) de falha guardado(s). Último: 16/12/2026 20:15.", buttons: true },
            { tag: "all sent", count: 0, uploading: false, status: "2 relatório(s) enviado(s).",
              line: "Nenhum relatório de falha guardado.", buttons: false },
        ]
    }

    function test_crashDumps(data) {
        Crashes.count = data.count
        Crashes.lastCrash = data.last || ""
        Crashes.uploading = data.uploading
        Crashes.status = data.status || ""
        const page = makePage(3)
        const line = part(page, "crashLine")
        compare(part(line, "text").text, data.line)
        compare(part(line, "dot").color, data.count === 0 ? Theme.ok : Theme.warn)
        const status = part(page, "crashStatus")
        compare(status.visible, (data.status || "") !== "")
        if (data.status)
            compare(status.text, data.status)
        verify(part(page, "recheck").visible)
        for (const name of ["openFolder", "sendReports", "deleteReports"])
            compare(part(page, name).visible, data.buttons, name)
        if (!data.buttons)
            return
        const send = part(page, "sendReports")
        compare(send.text, data.uploading ? "Enviando..." : "Enviar relatórios")
        compare(send.enabled, !data.uploading)
        compare(part(page, "deleteReports").enabled, !data.uploading)
        verify(part(page, "openFolder").enabled)
        mouseClick(part(page, "openFolder"))
        mouseClick(send)
        mouseClick(part(page, "deleteReports"))
        compare(Crashes.calls.map(c => c.name), data.uploading ? ["openFolder"] : ["openFolder", "upload", "clear"])
    }

    function test_session_data() {
        return [
            { tag: "e-mail", user: { email: "ana@example.com" }, text: "ana@example.com" },
            { tag: "html-looking e-mail", user: { email: "<b>ana</b>@example.com" }, text: "<b>ana</b>@example.com" },
            { tag: "no e-mail key", user: { name: "Ana" }, text: "sem sessão" },
            { tag: "empty e-mail", user: { email: "" }, text: "sem sessão" },
            { tag: "e-mail not a text", user: { email: 42 }, text: "sem sessão" },
            { tag: "user not a map", user: null, text: "sem sessão" },
        ]
    }

    function test_session(data) {
        Auth.user = data.user
        const page = makePage(4)
        const email = part(page, "signedInEmail")
        compare(email.text, data.text)
        compare(email.textFormat, Text.PlainText)
        const signOut = part(page, "signOut")
        compare(signOut.text, "Sair")
        mouseClick(signOut)
        mouseClick(signOut)
        compare(Auth.callsTo("logout").length, 2)
        compare(Shell.callsTo("quit").length, 0)
    }

    function test_pressableControlsAreNamed() {
        Crashes.count = 1
        const page = makePage()
        const names = {
            checkNow: "Verificar agora", recheck: "Conferir de novo", openFolder: "Abrir pasta",
            sendReports: "Enviar relatórios", deleteReports: "Apagar", signOut: "Sair",
        }
        for (const objectName in names)
            compare(part(page, objectName).Accessible.name, names[objectName], objectName)
        compare(option(part(page, "sectionChoice"), 3).Accessible.name, "Diagnóstico")
    }
}
