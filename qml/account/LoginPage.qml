import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The way in for a signed-out user: e-mail and password (with the
// authenticator step when the account asks for it), a new account, the
// browser sign-in with its wait panel, and the wait while a saved session is
// confirmed. Auth decides everything; the page only picks the panel that
// Auth's state calls for, over a wall of game covers.
Item {
    id: page

    property bool registerMode: false

    // Exactly one panel shows; a saved session under confirmation hides
    // everything else, even an error the form would show.
    readonly property string panel: Auth.reconnecting ? "reconnect"
                                    : Auth.browserPending ? "browser"
                                    : "form"
    readonly property bool codeShown: Auth.needsTwoFactor && !registerMode
    readonly property int panelMargin: Math.round(width * 0.085)

    function submit() {
        if (Auth.busy)
            return
        if (emailField.text.length < 3 || passField.text.length < 4)
            return
        if (registerMode) {
            Auth.registerUser(emailField.text, passField.text, userField.text)
            return
        }
        if (Auth.needsTwoFactor && codeField.text.replace(/\s/g, "").length !== 6)
            return
        Auth.login(emailField.text, passField.text, true, Auth.needsTwoFactor ? codeField.text : "")
    }

    // The panels' buttons keep their widths unless the label needs more, as
    // a fallback font or a longer translation may.
    function buttonWidth(button, width) {
        return Math.max(width, Math.ceil(button.contentItem.implicitWidth) + 28)
    }

    function toggleMode() {
        registerMode = !registerMode
        Auth.cancelTwoFactor()
    }

    // A fresh step asks for a fresh code: an old one is never sent again.
    onCodeShownChanged: {
        if (!codeShown)
            return
        codeField.text = ""
        codeField.field.forceActiveFocus()
    }

    Connections {
        target: Auth
        // Whoever signs out later finds no password or code left behind.
        function onAuthenticatedChanged() {
            if (!Auth.authenticated)
                return
            passField.text = ""
            codeField.text = ""
        }
    }

    component Heading: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.fg
        font.family: Theme.fontDisplay
        font.pixelSize: 28
    }

    component Explanation: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.fg3
        font.family: Theme.fontSans
        font.pixelSize: 13
    }

    component AppIcon: Image {
        Layout.preferredWidth: 52
        Layout.preferredHeight: 52
        Layout.bottomMargin: 6
        source: "qrc:/qt/qml/Quorvel/assets/icon.png"
        sourceSize.width: 104
        sourceSize.height: 104
        smooth: true
    }

    // A text that acts as a button: reachable with Tab, pressed with Space.
    component TextLink: Button {
        id: link

        property color ink: Theme.cyan
        property int size: 12

        Layout.alignment: Qt.AlignHCenter
        padding: 0
        Accessible.role: Accessible.Link
        Accessible.name: text
        background: null
        contentItem: Text {
            text: link.text
            textFormat: Text.PlainText
            color: link.ink
            font.family: Theme.fontSans
            font.pixelSize: link.size
            font.underline: link.visualFocus || link.hovered
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.bgDeeper
    }

    Item {
        id: wall
        objectName: "wall"

        // Made only while the page shows: signed in, the wall and its
        // pictures would hold memory for a page nobody sees.
        readonly property var games: {
            Games.count
            if (!page.visible)
                return []
            const list = Games.popular(36)
            return Array.isArray(list) ? list : []
        }
        readonly property int coverW: 168
        readonly property int coverH: 252
        readonly property int gap: 16

        anchors.fill: parent
        clip: true

        Grid {
            id: mosaic
            objectName: "mosaic"
            x: page.width * 0.4
            y: -page.height * 0.22
            columns: 6
            spacing: wall.gap
            rotation: -14

            Repeater {
                model: wall.games

                Rectangle {
                    id: tile

                    readonly property string cover: {
                        const game = modelData
                        const value = game !== null && typeof game === "object" ? game.cover : ""
                        return typeof value === "string" ? value : ""
                    }

                    width: wall.coverW
                    height: wall.coverH
                    radius: 12
                    color: Theme.surface2
                    // The shelf: every other column stands lower without
                    // moving the grid's own places.
                    transform: Translate { y: index % 2 === 1 ? wall.coverH * 0.35 : 0 }

                    // Painted once with its corners cut: the wall asks for no
                    // frame while nothing on the page moves.
                    CoverPicture {
                        objectName: "cover"
                        anchors.fill: parent
                        visible: tile.cover !== ""
                        source: tile.cover
                        radius: tile.radius
                    }
                }
            }
        }
    }

    // The panels stand on the left, where the shade is darkest.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#ff090d16" }
            GradientStop { position: 0.38; color: "#f5090d16" }
            GradientStop { position: 0.62; color: "#a6090d16" }
            GradientStop { position: 1.0; color: "#59090d16" }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#cc090d16" }
            GradientStop { position: 0.22; color: "#00090d16" }
            GradientStop { position: 0.78; color: "#00090d16" }
            GradientStop { position: 1.0; color: "#e6090d16" }
        }
    }

    // A hidden panel is also disabled, so no key reaches a field nobody sees.
    ColumnLayout {
        id: form
        objectName: "form"
        anchors.left: parent.left
        anchors.leftMargin: page.panelMargin
        anchors.verticalCenter: parent.verticalCenter
        width: 360
        spacing: 14
        visible: page.panel === "form"
        enabled: visible

        AppIcon {}

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Text {
                objectName: "heading"
                Layout.fillWidth: true
                text: page.registerMode ? qsTr("Criar conta") : qsTr("Entrar")
                textFormat: Text.PlainText
                color: Theme.fg
                font.family: Theme.fontDisplay
                font.pixelSize: 32
            }

            Text {
                objectName: "subheading"
                Layout.fillWidth: true
                text: page.registerMode ? qsTr("Novo usuário Quorvel") : qsTr("Acesse sua conta Quorvel")
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 12
            }
        }

        Item {
            Layout.preferredHeight: 4
        }

        BrowserLogin {
            objectName: "browserLogin"
            Layout.fillWidth: true
            visible: !Auth.needsTwoFactor
        }

        AppTextField {
            id: userField
            objectName: "userField"
            Layout.fillWidth: true
            visible: page.registerMode
            label: qsTr("Usuário")
            placeholder: qsTr("nome de usuário")
            field.Accessible.name: label
            onSubmitted: emailField.field.forceActiveFocus()
        }

        AppTextField {
            id: emailField
            objectName: "emailField"
            Layout.fillWidth: true
            label: qsTr("E-mail")
            placeholder: qsTr("voce@exemplo.com")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            field.Accessible.name: label
            onSubmitted: passField.field.forceActiveFocus()
        }

        AppTextField {
            id: passField
            objectName: "passField"
            Layout.fillWidth: true
            label: qsTr("Senha")
            placeholder: "••••••••"
            echoMode: TextInput.Password
            field.Accessible.name: label
            onSubmitted: page.submit()
        }

        AppTextField {
            id: codeField
            objectName: "codeField"
            Layout.fillWidth: true
            visible: page.codeShown
            label: qsTr("Código do autenticador")
            placeholder: "000000"
            inputMethodHints: Qt.ImhDigitsOnly
            field.Accessible.name: label
            onSubmitted: page.submit()
        }

        Text {
            objectName: "codeHint"
            Layout.fillWidth: true
            visible: page.codeShown
            text: qsTr("Sua conta tem verificação em duas etapas. Abra o aplicativo autenticador e digite o código de 6 dígitos.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 11
        }

        Text {
            objectName: "error"
            Layout.fillWidth: true
            visible: Auth.error !== ""
            text: Auth.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.danger
            font.family: Theme.fontSans
            font.pixelSize: 12
        }

        AppButton {
            objectName: "mainButton"
            Accessible.role: Accessible.Button
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            enabled: !Auth.busy
            text: Auth.busy ? qsTr("Aguarde...")
                  : page.registerMode ? qsTr("Criar conta")
                  : qsTr("Entrar")
            onClicked: page.submit()
        }

        TextLink {
            objectName: "modeLink"
            text: page.registerMode ? qsTr("Já tenho conta") : qsTr("Criar uma conta")
            onClicked: page.toggleMode()
        }

        // Our own words around the one link: the only styled text of the page.
        Text {
            id: siteLink
            objectName: "siteLink"
            Layout.fillWidth: true
            Layout.topMargin: 4
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Prefere entrar pelo site? <a href=\"site\">Abrir o login no navegador</a>")
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            color: Theme.fg4
            linkColor: Theme.cyan
            font.family: Theme.fontSans
            font.pixelSize: 11
            font.underline: activeFocus
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: qsTr("Abrir o login no navegador")
            Accessible.onPressAction: Auth.loginWithBrowser("")
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    event.accepted = true
                    Auth.loginWithBrowser("")
                }
            }
            onLinkActivated: Auth.loginWithBrowser("")

            HoverHandler {
                cursorShape: siteLink.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }

    ColumnLayout {
        objectName: "browserPanel"
        anchors.left: parent.left
        anchors.leftMargin: page.panelMargin
        anchors.verticalCenter: parent.verticalCenter
        width: 380
        spacing: 14
        visible: page.panel === "browser"
        enabled: visible

        AppIcon {}

        Heading {
            text: qsTr("Continue no navegador")
        }

        // Without a browser the address goes to the user, who opens it wherever they can.
        Explanation {
            objectName: "browserText"
            text: Auth.browserOpened
                  ? qsTr("Abrimos o site do Quorvel. Entre na sua conta e confirme que o código abaixo é o mesmo que aparece lá. O aplicativo entra sozinho em seguida.")
                  : qsTr("Não foi possível abrir um navegador. Abra o endereço abaixo em um navegador, entre na sua conta e confirme que o código é o mesmo que aparece lá. O aplicativo entra sozinho em seguida.")
            lineHeight: 1.2
        }

        AddressCopy {
            objectName: "browserAddress"
            Layout.fillWidth: true
            visible: !Auth.browserOpened
            address: Auth.browserUrl
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 74
            Layout.topMargin: 4
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.035)
            border.width: 1
            border.color: Theme.line2

            Text {
                objectName: "browserCode"
                anchors.centerIn: parent
                text: Auth.browserCode
                textFormat: Text.PlainText
                color: Theme.fg
                font.family: Theme.fontMono
                font.pixelSize: 30
                font.bold: true
                font.letterSpacing: 6
            }
        }

        RowLayout {
            spacing: 10

            BusyIndicator {
                objectName: "browserBusy"
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                running: Auth.browserPending
                padding: 0
                palette.dark: Theme.fg3
            }

            Text {
                text: qsTr("Esperando a confirmação no site...")
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 12
            }
        }

        RowLayout {
            spacing: 10

            AppButton {
                objectName: "reopenButton"
                Accessible.role: Accessible.Button
                Layout.preferredWidth: page.buttonWidth(this, 190)
                Layout.preferredHeight: 40
                text: qsTr("Abrir o navegador de novo")
                onClicked: Auth.reopenBrowser()
            }

            AppButton {
                objectName: "cancelBrowserButton"
                Accessible.role: Accessible.Button
                Layout.preferredWidth: page.buttonWidth(this, 120)
                Layout.preferredHeight: 40
                ghost: true
                text: qsTr("Cancelar")
                onClicked: Auth.cancelBrowserLogin()
            }
        }
    }

    ColumnLayout {
        objectName: "reconnectPanel"
        anchors.left: parent.left
        anchors.leftMargin: page.panelMargin
        anchors.verticalCenter: parent.verticalCenter
        width: 360
        spacing: 14
        visible: page.panel === "reconnect"
        enabled: visible

        AppIcon {}

        Heading {
            objectName: "reconnectHeading"
            text: Auth.serverUnreachable ? qsTr("Sem conexão com o servidor") : qsTr("Conectando...")
        }

        Explanation {
            objectName: "reconnectText"
            text: Auth.serverUnreachable
                  ? qsTr("O Quorvel precisa do servidor para confirmar a sua conta. Verifique a internet; estamos tentando de novo.")
                  : qsTr("Confirmando a sua sessão com o servidor.")
        }

        BusyIndicator {
            objectName: "reconnectBusy"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            running: Auth.reconnecting
            padding: 0
            palette.dark: Theme.fg3
        }

        RowLayout {
            spacing: 10

            AppButton {
                objectName: "retryButton"
                Accessible.role: Accessible.Button
                Layout.preferredWidth: page.buttonWidth(this, 150)
                Layout.preferredHeight: 40
                text: qsTr("Tentar agora")
                onClicked: Auth.retryRestore()
            }

            AppButton {
                objectName: "otherAccountButton"
                Accessible.role: Accessible.Button
                Layout.preferredWidth: page.buttonWidth(this, 180)
                Layout.preferredHeight: 40
                ghost: true
                text: qsTr("Entrar com outra conta")
                onClicked: Auth.cancelRestore()
            }
        }
    }
}
