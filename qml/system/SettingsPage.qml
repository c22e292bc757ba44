import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The user's preferences, one section at a time. Every control shows a
// back-end property and writes the picked value straight back to it, so a
// refused value leaves the control where the back end keeps it.
Item {
    id: page

    property int section: 0

    function updateStatus() {
        switch (Updater.state) {
        case "checking":
            return qsTr("Verificando...")
        case "upToDate":
            return qsTr("Você está na versão mais recente. Verificado em %1.").arg(Updater.lastChecked)
        case "available": {
            const line = qsTr("Versão %1 disponível.").arg(Updater.latestVersion)
            return Updater.notes !== "" ? line + "\n" + Updater.notes : line
        }
        case "downloading":
            return qsTr("Baixando a versão %1 — %2%").arg(Updater.latestVersion).arg(percentOf(Updater.progress))
        case "ready":
            return qsTr("Abrindo o instalador...")
        case "error":
            return Updater.error
        default:
            return qsTr("Ainda não verificado nesta sessão.")
        }
    }

    // Halves go up, so 0.995 reads 100 and 0.994 reads 99.
    function percentOf(progress) {
        const value = Number(progress)
        return isFinite(value) ? Math.floor(Math.min(1, Math.max(0, value)) * 100 + 0.5) : 0
    }

    // Without a tray, putting the window away only minimises it: the
    // choices say so.
    function closeActionText(action) {
        if (action === "tray")
            return Shell.trayAvailable ? qsTr("A rota continua ligada. Para encerrar, use Sair no ícone da bandeja.")
                                       : qsTr("Sem bandeja nesta área de trabalho: a janela é minimizada e a rota continua ligada.")
        if (action === "quit")
            return qsTr("Encerra o app e desliga a rota.")
        return Shell.trayAvailable ? qsTr("O app pergunta se vai para a bandeja ou se encerra.")
                                   : qsTr("O app pergunta se minimiza a janela ou se encerra.")
    }

    // Whether a route's start can ask for administrator rights, and what to
    // do when it cannot. Whether an agent serves the session shows only when
    // a start asks the elevation tool ("noAgent").
    function adminPromptText(state) {
        switch (state) {
        case "elevated":
            return qsTr("O Quorvel já roda como administrador: o túnel liga sem aviso.")
        case "available":
            return qsTr("Aviso de administrador: o pkexec e o polkit respondem nesta sessão de login. O agente de autenticação só se confirma ao ligar a rota.")
        case "noTool":
            return qsTr("Sem aviso de administrador: o pkexec não foi encontrado. Instale o pacote pkexec.")
        case "noBus":
            return qsTr("Sem aviso de administrador: o barramento do sistema (D-Bus) não está rodando, e o polkit depende dele.")
        case "noAuthority":
            return qsTr("Sem aviso de administrador: o polkit não responde no barramento do sistema. Confira se o serviço polkit (pacote polkitd) está rodando.")
        case "noSession":
            return qsTr("Sem aviso de administrador: o Quorvel não está numa sessão de login do systemd-logind, então nenhum agente do polkit pode pedir a senha por ele.")
        case "noAgent":
            return qsTr("Sem aviso de administrador: ao ligar a rota, o pkexec não achou um agente de autenticação do polkit nesta sessão. Instale um (como mate-polkit ou lxpolkit) e entre de novo.")
        default:
            return qsTr("Conferindo se o aviso de administrador pode aparecer...")
        }
    }

    function signedInEmail() {
        const user = Auth.user
        const email = user && typeof user === "object" ? user.email : undefined
        return typeof email === "string" && email !== "" ? email : qsTr("sem sessão")
    }

    function pickSection(value) {
        section = value
        flick.contentY = 0
    }

    // A button of the stated width that grows rather than cut its label short,
    // as a longer translation or a wider fallback font would.
    component PageButton: AppButton {
        property int minimumWidth: 0
        implicitWidth: Math.max(minimumWidth, contentItem.implicitWidth + 32)
    }

    component SettingsCard: Rectangle {
        id: card

        property string title: ""
        default property alias content: inner.data

        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        implicitHeight: inner.implicitHeight + 40
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: Theme.line

        ColumnLayout {
            id: inner
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 20
            spacing: 10

            Text {
                text: card.title
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 10
                font.letterSpacing: 1.1
            }
        }
    }

    component ToggleRow: RowLayout {
        id: toggleRow

        property string label
        property string hint
        property alias checked: toggle.checked

        signal toggled(bool checked)

        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                Layout.fillWidth: true
                text: toggleRow.label
                color: Theme.fg2
                font.family: Theme.fontSans
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: toggleRow.hint !== ""
                text: toggleRow.hint
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }

        AppSwitch {
            id: toggle
            objectName: "switch"
            Accessible.name: toggleRow.label
            onToggled: value => toggleRow.toggled(value)
        }
    }

    component StatusLine: RowLayout {
        id: statusLine

        property bool good: true
        property string text

        Layout.fillWidth: true
        spacing: 8

        Rectangle {
            objectName: "dot"
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: statusLine.good ? Theme.ok : Theme.warn
        }
        Text {
            objectName: "text"
            Layout.fillWidth: true
            text: statusLine.text
            textFormat: Text.PlainText
            color: Theme.fg2
            font.family: Theme.fontSans
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    // A title with a line under it, beside a segmented choice.
    component ChoiceRow: RowLayout {
        id: choiceRow

        property string label
        property string hint
        property alias options: choice.options
        property alias value: choice.value

        signal picked(var value)

        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                Layout.fillWidth: true
                text: choiceRow.label
                color: Theme.fg2
                font.family: Theme.fontSans
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "hint"
                Layout.fillWidth: true
                text: choiceRow.hint
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }

        Segmented {
            id: choice
            objectName: "choice"
            onPicked: value => choiceRow.picked(value)
        }
    }

    ColumnLayout {
        x: 24
        y: 24
        width: page.width - 48
        spacing: 18

        PageHeading {
            Layout.fillWidth: true
            title: qsTr("Preferências")
            description: qsTr("Ajustes do aplicativo e do túnel.")
        }

        Segmented {
            objectName: "sectionChoice"
            options: [
                { value: 0, label: qsTr("Atualizações") },
                { value: 1, label: qsTr("Inicialização") },
                { value: 2, label: qsTr("Túnel") },
                { value: 3, label: qsTr("Diagnóstico") },
                { value: 4, label: qsTr("Sessão") }
            ]
            value: page.section
            onPicked: value => page.pickSection(value)
        }
    }

    Flickable {
        id: flick
        objectName: "flick"
        anchors.fill: parent
        anchors.topMargin: 138
        contentWidth: width
        contentHeight: body.implicitHeight + 56
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {
            width: 8
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: body
            x: 24
            y: 12
            width: flick.width - 48
            spacing: 16

            GridLayout {
                Layout.fillWidth: true
                columns: 1
                rowSpacing: 16

                SettingsCard {
                    objectName: "updatesCard"
                    visible: page.section === 0
                    title: qsTr("ATUALIZAÇÕES")

                    Text {
                        objectName: "installedVersion"
                        text: qsTr("Versão instalada: %1").arg(Updater.currentVersion)
                        textFormat: Text.PlainText
                        color: Theme.fg2
                        font.family: Theme.fontSans
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "updateStatus"
                        Layout.fillWidth: true
                        text: page.updateStatus()
                        textFormat: Text.PlainText
                        color: Updater.state === "error" ? Theme.warn : Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                    RowLayout {
                        spacing: 10

                        PageButton {
                            objectName: "checkNow"
                            ghost: true
                            minimumWidth: 150
                            implicitHeight: 36
                            text: qsTr("Verificar agora")
                            enabled: Updater.state !== "checking" && Updater.state !== "downloading"
                            onClicked: Updater.check()
                        }
                        PageButton {
                            objectName: "updateNow"
                            minimumWidth: 150
                            implicitHeight: 36
                            visible: Updater.state === "available"
                            text: qsTr("Atualizar agora")
                            onClicked: Updater.downloadAndInstall()
                        }
                    }
                    ToggleRow {
                        objectName: "autoUpdateRow"
                        label: qsTr("Atualizar automaticamente")
                        hint: qsTr("Ao abrir, instala a versão nova sozinho (com a rota ligada, espera ela desligar). A cada 6 horas, só avisa.")
                        checked: AppConfig.autoUpdateCheck
                        onToggled: value => AppConfig.autoUpdateCheck = value
                    }
                }

                SettingsCard {
                    objectName: "startupCard"
                    visible: page.section === 1
                    title: qsTr("INICIALIZAÇÃO")

                    ChoiceRow {
                        objectName: "languageRow"
                        label: qsTr("Idioma")
                        hint: qsTr("Automático segue o idioma do sistema")
                        options: [
                            { value: "auto", label: qsTr("Automático") },
                            { value: "pt", label: "Português" },
                            { value: "en", label: "English" },
                            { value: "es", label: "Español" }
                        ]
                        value: Lang.choice
                        onPicked: value => Lang.choice = value
                    }
                    ToggleRow {
                        objectName: "startWithSystemRow"
                        label: qsTr("Iniciar com o sistema")
                        hint: Shell.trayAvailable ? qsTr("Abre minimizado, só com o ícone na bandeja.")
                                                  : qsTr("Abre minimizado no painel.")
                        checked: AppConfig.startWithWindows
                        onToggled: value => AppConfig.startWithWindows = value
                    }
                    ChoiceRow {
                        objectName: "closeActionRow"
                        label: qsTr("Ao fechar a janela")
                        hint: page.closeActionText(AppConfig.closeAction)
                        options: [
                            { value: "ask", label: qsTr("Perguntar") },
                            { value: "tray", label: Shell.trayAvailable ? qsTr("Ir para a bandeja") : qsTr("Minimizar") },
                            { value: "quit", label: qsTr("Fechar o app") }
                        ]
                        value: AppConfig.closeAction
                        onPicked: value => AppConfig.closeAction = value
                    }
                }

                SettingsCard {
                    objectName: "tunnelCard"
                    visible: page.section === 2
                    title: qsTr("TÚNEL")

                    ToggleRow {
                        objectName: "multipathRow"
                        label: qsTr("Usar várias rotas ao mesmo tempo (multipath)")
                        hint: qsTr("Cada pacote do jogo sai por até %1 rotas e vale a que chegar primeiro. Reduz perda e picos; usa mais upload.").arg(3)
                        checked: AppConfig.multipath
                        onToggled: value => AppConfig.multipath = value
                    }
                    ToggleRow {
                        objectName: "reconnectGameRow"
                        label: qsTr("Reconectar o jogo ao ligar o túnel")
                        hint: qsTr("Jogo que já estava conectado (como o World of Warcraft) é desconectado na hora, para entrar de novo já pela rota. Desligado, a conexão atual continua direta até você sair e entrar no jogo.")
                        checked: AppConfig.reconnectGame
                        onToggled: value => AppConfig.reconnectGame = value
                    }
                    Text {
                        objectName: "nextConnectionNote"
                        Layout.fillWidth: true
                        visible: Conn.connected
                        text: qsTr("A mudança vale a partir da próxima conexão.")
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                }

                SettingsCard {
                    objectName: "diagnosticsCard"
                    visible: page.section === 3
                    title: qsTr("DIAGNÓSTICO")

                    StatusLine {
                        objectName: "helperLine"
                        // A program the trust check refuses is no better than none.
                        good: Tunnel.helperAvailable && Tunnel.helperRefusal === ""
                        text: !Tunnel.helperAvailable ? qsTr("Programa do túnel ausente (%1).").arg(Tunnel.helperSought)
                              : Tunnel.helperRefusal !== "" ? qsTr("Programa do túnel recusado. %1").arg(Tunnel.helperRefusal)
                              : qsTr("Programa do túnel encontrado (%1).").arg(Tunnel.helperPath)
                    }
                    StatusLine {
                        objectName: "adminPromptLine"
                        good: Tunnel.adminPrompt === "available" || Tunnel.adminPrompt === "elevated"
                        text: page.adminPromptText(Tunnel.adminPrompt)
                    }
                    StatusLine {
                        objectName: "driverLine"
                        good: Tunnel.driverAvailable
                        text: good ? qsTr("Camada de captura (filas do netfilter e dispositivo TUN) encontrada.")
                                   : qsTr("Camada de captura ausente. O túnel precisa do iptables e do dispositivo /dev/net/tun: instale o iptables e carregue o módulo tun.")
                    }
                    StatusLine {
                        objectName: "tunnelErrorLine"
                        good: Tunnel.lastError === ""
                        text: good ? qsTr("O túnel não relatou erro.")
                                   : qsTr("Último erro do túnel: %1").arg(Tunnel.lastError)
                    }
                    StatusLine {
                        objectName: "crashLine"
                        good: Crashes.count === 0
                        text: good ? qsTr("Nenhum relatório de falha guardado.")
                                   : qsTr("%1 relatório(s) de falha guardado(s). Último: %2.").arg(Crashes.count).arg(Crashes.lastCrash)
                    }
                    Text {
                        objectName: "crashStatus"
                        Layout.fillWidth: true
                        visible: Crashes.status !== ""
                        text: Crashes.status
                        textFormat: Text.PlainText
                        color: Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 10

                        PageButton {
                            objectName: "recheck"
                            ghost: true
                            minimumWidth: 130
                            implicitHeight: 36
                            text: qsTr("Conferir de novo")
                            onClicked: {
                                Tunnel.recheck()
                                Crashes.refresh()
                            }
                        }
                        PageButton {
                            objectName: "openFolder"
                            ghost: true
                            minimumWidth: 110
                            implicitHeight: 36
                            visible: Crashes.count > 0
                            text: qsTr("Abrir pasta")
                            onClicked: Crashes.openFolder()
                        }
                        PageButton {
                            objectName: "sendReports"
                            minimumWidth: 150
                            implicitHeight: 36
                            visible: Crashes.count > 0
                            enabled: !Crashes.uploading
                            text: Crashes.uploading ? qsTr("Enviando...") : qsTr("Enviar relatórios")
                            onClicked: Crashes.upload()
                        }
                        PageButton {
                            objectName: "deleteReports"
                            ghost: true
                            minimumWidth: 90
                            implicitHeight: 36
                            visible: Crashes.count > 0
                            enabled: !Crashes.uploading
                            text: qsTr("Apagar")
                            onClicked: Crashes.clear()
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Os relatórios ficam só neste computador até você clicar em Enviar. Eles não incluem senha nem token de sessão.")
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 10
                        wrapMode: Text.Wrap
                    }
                }

                SettingsCard {
                    objectName: "sessionCard"
                    visible: page.section === 4
                    title: qsTr("SESSÃO")

                    Text {
                        objectName: "signedInEmail"
                        Layout.fillWidth: true
                        text: page.signedInEmail()
                        textFormat: Text.PlainText
                        color: Theme.fg2
                        font.family: Theme.fontSans
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("A sessão fica guardada cifrada (AES-256-GCM) com uma chave que só este usuário pode ler.")
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                    PageButton {
                        objectName: "signOut"
                        ghost: true
                        minimumWidth: 120
                        implicitHeight: 36
                        text: qsTr("Sair")
                        onClicked: Auth.logout()
                    }
                }
            }
        }
    }
}
