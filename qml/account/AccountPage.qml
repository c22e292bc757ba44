import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The signed-in user's profile, a summary of the route sessions, the account's
// security actions and shortcuts to the website. Every figure comes from the
// back end; the page keeps nothing.
Item {
    id: page

    // The service's user object as sent: any key may be missing or of another type.
    readonly property var user: Auth.user && typeof Auth.user === "object" ? Auth.user : ({})
    readonly property string email: textOf(user.email) || "—"
    readonly property string displayName: textOf(user.name) || email.split("@")[0]
    readonly property var stats: History.summary && typeof History.summary === "object" ? History.summary : ({})
    readonly property string site: AppConfig.websiteUrl

    // A text or a number as sent; anything else (null, an object, a list) counts as missing.
    function textOf(value) {
        if (typeof value === "string")
            return value
        if (typeof value === "number" && isFinite(value))
            return String(value)
        return ""
    }

    function countOf(value) {
        return typeof value === "number" && isFinite(value) && value > 0 ? Math.floor(value) : 0
    }

    function memberSince() {
        const created = user.created_at
        if (typeof created !== "string" || created === "")
            return "—"
        const date = new Date(created)
        if (isNaN(date.getTime()))
            return "—"
        // The default locale follows the language choice; reading the choice
        // here brings the date into the new locale as soon as it changes.
        void Lang.current
        return date.toLocaleDateString(Qt.locale(), Locale.ShortFormat)
    }

    function hours(minutes) {
        const total = countOf(minutes)
        if (total === 0)
            return "0 min"
        const h = Math.floor(total / 60)
        const m = total % 60
        if (h > 0 && m > 0)
            return h + " h " + m + " min"
        return m === 0 ? h + " h" : m + " min"
    }

    // The text's code points, each whole: the script engine's own string
    // iteration walks UTF-16 units and would split a pair.
    function codePoints(text) {
        const points = []
        for (let i = 0; i < text.length; ++i) {
            const unit = text.charCodeAt(i)
            const next = i + 1 < text.length ? text.charCodeAt(i + 1) : 0
            if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                points.push(text.substr(i, 2))
                ++i
            } else {
                points.push(text.charAt(i))
            }
        }
        return points
    }

    function codeOf(point) {
        if (point.length === 2)
            return (point.charCodeAt(0) - 0xD800) * 0x400 + (point.charCodeAt(1) - 0xDC00) + 0x10000
        return point.charCodeAt(0)
    }

    // The first whole character a reader sees: a code point beyond 16 bits is
    // one character, and so is a letter with its combining marks, an emoji with
    // its modifiers and joined parts, or a flag's two regional indicators.
    function firstCharacter(text) {
        const points = codePoints(text)
        if (points.length === 0)
            return ""
        const code = i => codeOf(points[i])
        const isRegional = c => c >= 0x1F1E6 && c <= 0x1F1FF
        const extendsCharacter = c => (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF)
                                      || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF)
                                      || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F)
                                      || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)
                                      || (c >= 0xE0100 && c <= 0xE01EF)
        let end = isRegional(code(0)) && points.length > 1 && isRegional(code(1)) ? 2 : 1
        while (end < points.length) {
            if (extendsCharacter(code(end)))
                end += 1
            else if (code(end) === 0x200D && end + 1 < points.length)
                end += 2
            else
                break
        }
        return points.slice(0, end).join("")
    }

    function avatarLetter(name) {
        const first = firstCharacter(name)
        const upper = first.toUpperCase()
        // A letter whose capital is two letters ("ß") stays as it is: the avatar holds one.
        return codePoints(upper).length === codePoints(first).length ? upper : first
    }

    // A link that reached no browser leaves its address with the user.
    function openSite(path) {
        const address = site + path
        if (!Shell.openUrl(address))
            siteDialog.show(address)
    }

    onVisibleChanged: {
        if (visible)
            History.reload()
    }

    // A button of the stated width that grows rather than cut its label short,
    // as a longer translation or a wider fallback font would.
    component PageButton: AppButton {
        property int minimumWidth: 0
        implicitWidth: Math.max(minimumWidth, contentItem.implicitWidth + 32)
    }

    component Card: Rectangle {
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
    }

    component Caption: Text {
        color: Theme.fg4
        font.family: Theme.fontSans
        font.pixelSize: 11
        font.letterSpacing: 1.4
        font.weight: Font.DemiBold
    }

    component InfoRow: RowLayout {
        id: infoRow

        property string label
        property string value
        property color valueColor: Theme.fg2

        Layout.fillWidth: true
        spacing: 10

        Text {
            text: infoRow.label
            color: Theme.fg3
            font.family: Theme.fontSans
            font.pixelSize: 13
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            implicitHeight: 1
            color: Theme.line
        }
        Text {
            objectName: "value"
            text: infoRow.value
            textFormat: Text.PlainText
            color: infoRow.valueColor
            font.family: Theme.fontSans
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    component StatTile: Card {
        id: tile

        property string icon
        property string label
        property string value
        property string hint

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        implicitHeight: tileRow.implicitHeight + 36

        RowLayout {
            id: tileRow
            anchors.fill: parent
            anchors.margins: 18
            spacing: 14

            Rectangle {
                implicitWidth: 42
                implicitHeight: 42
                radius: 11
                color: Qt.rgba(0.23, 0.47, 1, 0.08)
                border.width: 1
                border.color: Qt.rgba(0.23, 0.47, 1, 0.22)

                Glyph {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    name: tile.icon
                    ink: Theme.accent
                }
            }

            // A positioner, not a layout: the wrapped hint's height follows
            // the width the row gives. As a layout's item it fed that height
            // back into the row's own pass, which, on the first show of a page
            // retranslated while hidden (laid out at no width yet), never
            // settled.
            Column {
                Layout.fillWidth: true
                spacing: 2

                Caption {
                    width: parent.width
                    text: tile.label
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "value"
                    width: parent.width
                    text: tile.value
                    textFormat: Text.PlainText
                    color: Theme.fg
                    font.family: Theme.fontDisplay
                    font.pixelSize: 21
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    // A long game's name elides in a narrow tile; hovering shows it whole.
                    WholeTextTip { source: parent }
                }
                Text {
                    objectName: "hint"
                    width: parent.width
                    visible: tile.hint !== ""
                    text: tile.hint
                    textFormat: Text.PlainText
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    component LinkRow: Rectangle {
        id: link

        property string icon
        property string title
        property string subtitle

        signal clicked()

        Layout.fillWidth: true
        Layout.preferredHeight: 54
        radius: 10
        color: area.containsMouse ? Theme.surface2 : "transparent"
        border.width: 1
        border.color: area.containsMouse || activeFocus ? Theme.line2 : Theme.line
        activeFocusOnTab: true

        Accessible.role: Accessible.Link
        Accessible.name: title
        Accessible.description: subtitle
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onSpacePressed: clicked()

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12

            Glyph {
                implicitWidth: 18
                implicitHeight: 18
                name: link.icon
                ink: area.containsMouse ? Theme.accent : Theme.fg3
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1

                Text {
                    text: link.title
                    color: Theme.fg
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    text: link.subtitle
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
            }
            Glyph {
                implicitWidth: 14
                implicitHeight: 14
                name: "chevronRight"
                ink: Theme.fg4
            }
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: link.clicked()
        }
    }

    // A setting of the security card: its title and description, and its button.
    component SecurityRow: RowLayout {
        id: securityRow

        property string title
        property string description
        property color descriptionColor: Theme.fg4
        default property alias actions: actionSlot.data

        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: securityRow.title
                color: Theme.fg
                font.family: Theme.fontSans
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                objectName: "description"
                Layout.fillWidth: true
                text: securityRow.description
                color: securityRow.descriptionColor
                font.family: Theme.fontSans
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                // Longer in English and Spanish than the room beside the
                // button at the smallest window: a second line, not an ellipsis.
                Layout.preferredWidth: implicitWidth
            }
        }
        Item {
            id: actionSlot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.line
    }

    // At the smallest window the cards need more than the page's height:
    // the page scrolls instead of cutting them.
    Flickable {
        id: scroll
        objectName: "accountScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: pageColumn.height + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {
            width: 8
            policy: scroll.contentHeight > scroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: pageColumn
            x: 24
            y: 24
            width: parent.width - 48
            height: Math.max(page.height - 48, implicitHeight)
            spacing: 16

            PageHeading {
                Layout.fillWidth: true
                title: qsTr("Minha conta")
            }

            Card {
                objectName: "profileCard"
                Layout.fillWidth: true
                Layout.preferredHeight: 236

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 22
                    spacing: 14

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16

                        Rectangle {
                            implicitWidth: 64
                            implicitHeight: 64
                            radius: 18
                            gradient: Gradient {
                                GradientStop { position: 0.0; color: "#3b78ff" }
                                GradientStop { position: 1.0; color: "#1f52cc" }
                            }

                            Text {
                                objectName: "avatarLetter"
                                anchors.centerIn: parent
                                text: page.avatarLetter(page.displayName)
                                textFormat: Text.PlainText
                                color: Theme.accentInk
                                font.family: Theme.fontDisplay
                                font.pixelSize: 28
                                font.weight: Font.Bold
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3

                            Text {
                                objectName: "displayName"
                                Layout.fillWidth: true
                                text: page.displayName
                                textFormat: Text.PlainText
                                color: Theme.fg
                                font.family: Theme.fontDisplay
                                font.pixelSize: 22
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "email"
                                Layout.fillWidth: true
                                text: page.email
                                textFormat: Text.PlainText
                                color: Theme.fg3
                                font.family: Theme.fontSans
                                font.pixelSize: 13
                                elide: Text.ElideRight
                            }
                        }
                    }

                    Flow {
                        Layout.fillWidth: true
                        spacing: 8

                        StatusPill {
                            objectName: "verifiedPill"
                            readonly property bool unverified: page.user.email_verified === false
                            text: unverified ? qsTr("E-mail não verificado") : qsTr("E-mail verificado")
                            tone: unverified ? "warn" : "ok"
                        }
                        StatusPill {
                            objectName: "twoFactorPill"
                            readonly property bool on: page.user.two_factor_enabled === true
                            text: on ? qsTr("Duas etapas ativa") : qsTr("Duas etapas desligada")
                            tone: on ? "ok" : "muted"
                        }
                    }

                    Item { Layout.fillHeight: true }

                    InfoRow {
                        objectName: "memberSince"
                        label: qsTr("Membro desde")
                        value: page.memberSince()
                    }
                    InfoRow {
                        objectName: "accountId"
                        readonly property string publicId: page.textOf(page.user.public_id)
                        label: qsTr("ID da conta")
                        value: publicId !== "" ? "#" + publicId : "—"
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                // The tiles fill this row, not the page; a hint on two lines
                // makes it taller.
                Layout.fillHeight: false
                Layout.preferredHeight: Math.max(96, implicitHeight)
                spacing: 16

                StatTile {
                    objectName: "sessionsTile"
                    icon: "history"
                    label: qsTr("SESSÕES")
                    value: String(page.countOf(page.stats.sessions))
                    hint: qsTr("conexões pelo Quorvel")
                }
                StatTile {
                    objectName: "timeTile"
                    icon: "clock"
                    label: qsTr("TEMPO COM ROTA")
                    value: page.hours(page.stats.minutes)
                    hint: qsTr("somando todas as sessões")
                }
                StatTile {
                    objectName: "pingTile"
                    readonly property var avg: page.stats.avgPing
                    icon: "waveform"
                    label: qsTr("PING MÉDIO")
                    value: typeof avg === "number" && avg >= 0 && isFinite(avg) ? Math.round(avg) + " ms" : "—"
                    hint: qsTr("média das sessões")
                }
                StatTile {
                    objectName: "topGameTile"
                    readonly property string game: page.textOf(page.stats.topGame)
                    readonly property int sessions: page.countOf(page.stats.topGameSessions)
                    icon: "games"
                    label: qsTr("JOGO MAIS USADO")
                    value: game !== "" ? game : "—"
                    hint: game === "" ? qsTr("nenhuma sessão ainda")
                          : sessions === 1 ? qsTr("1 sessão") : qsTr("%1 sessões").arg(sessions)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 16

                Card {
                    objectName: "securityCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.minimumHeight: securityColumn.implicitHeight + 44

                    ColumnLayout {
                        id: securityColumn
                        anchors.fill: parent
                        anchors.margins: 22
                        spacing: 12

                        Caption { text: qsTr("SEGURANÇA") }

                        SecurityRow {
                            title: qsTr("Senha")
                            description: qsTr("Ao trocar, os outros aparelhos saem da conta.")

                            PageButton {
                                objectName: "changePassword"
                                ghost: true
                                minimumWidth: 150
                                implicitHeight: 34
                                text: qsTr("Trocar senha")
                                onClicked: passwordDialog.openClean()
                            }
                        }

                        Divider {}

                        SecurityRow {
                            objectName: "twoStepRow"
                            title: qsTr("Verificação em duas etapas")
                            description: page.user.two_factor_enabled === true
                                         ? qsTr("Ativa: o login pede o código do autenticador.")
                                         : qsTr("Proteja a conta com um código do autenticador.")

                            PageButton {
                                objectName: "twoStepSetup"
                                ghost: true
                                minimumWidth: 150
                                implicitHeight: 34
                                text: qsTr("Configurar no site")
                                onClicked: page.openSite("/dashboard/configuracoes")
                            }
                        }

                        Divider {}

                        SecurityRow {
                            objectName: "logoutAllRow"
                            title: qsTr("Sessões abertas")
                            description: logoutAll.armed ? qsTr("Clique de novo para confirmar.")
                                                         : qsTr("Sai da conta neste e em todos os outros aparelhos.")
                            descriptionColor: logoutAll.armed ? Theme.warn : Theme.fg4

                            PageButton {
                                id: logoutAll
                                objectName: "logoutAll"

                                property bool armed: false

                                danger: true
                                minimumWidth: 150
                                implicitHeight: 34
                                text: armed ? qsTr("Confirmar") : qsTr("Sair de tudo")
                                onClicked: {
                                    if (!armed) {
                                        armed = true
                                        disarm.restart()
                                        return
                                    }
                                    // Spent once it has asked: a further click arms it again.
                                    armed = false
                                    disarm.stop()
                                    Auth.logoutEverywhere()
                                }

                                Timer {
                                    id: disarm
                                    interval: 4000
                                    onTriggered: logoutAll.armed = false
                                }
                            }
                        }

                        Item { Layout.fillHeight: true }

                        PageButton {
                            objectName: "logout"
                            ghost: true
                            minimumWidth: 150
                            implicitHeight: 34
                            text: qsTr("Sair da conta")
                            onClicked: Auth.logout()
                        }
                    }
                }

                Card {
                    objectName: "websiteCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.minimumHeight: websiteColumn.implicitHeight + 44

                    ColumnLayout {
                        id: websiteColumn
                        anchors.fill: parent
                        anchors.margins: 22
                        spacing: 10

                        Caption { text: qsTr("NO SITE DO QUORVEL") }

                        LinkRow {
                            objectName: "referralLink"
                            icon: "users"
                            title: qsTr("Indique e ganhe")
                            subtitle: qsTr("Seu link de indicação e as comissões")
                            onClicked: page.openSite("/dashboard/indicacoes")
                        }
                        LinkRow {
                            objectName: "settingsLink"
                            icon: "settings"
                            title: qsTr("Configurações da conta")
                            subtitle: qsTr("Nome, e-mail e recuperação de senha")
                            onClicked: page.openSite("/dashboard/configuracoes")
                        }

                        Item { Layout.fillHeight: true }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10

                            Text {
                                objectName: "versionText"
                                Layout.fillWidth: true
                                text: Updater.available
                                      ? qsTr("Versão %1 · nova versão %2 disponível").arg(Updater.currentVersion).arg(Updater.latestVersion)
                                      : qsTr("Quorvel versão %1").arg(Updater.currentVersion)
                                textFormat: Text.PlainText
                                color: Updater.available ? Theme.accent : Theme.fg4
                                font.family: Theme.fontSans
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                            PageButton {
                                objectName: "updateButton"
                                ghost: true
                                minimumWidth: 170
                                implicitHeight: 34
                                text: Updater.available ? qsTr("Atualizar agora") : qsTr("Procurar atualização")
                                onClicked: {
                                    if (Updater.available)
                                        Updater.downloadAndInstall()
                                    else
                                        Updater.check()
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Popup {
        id: siteDialog
        objectName: "siteDialog"

        property string address: ""

        function show(link) {
            address = link
            open()
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 540
        padding: 24
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }

        background: Rectangle {
            radius: 14
            color: Theme.surface
            border.width: 1
            border.color: Theme.line2
        }

        contentItem: ColumnLayout {
            spacing: 14

            Text {
                Layout.fillWidth: true
                text: qsTr("Não foi possível abrir um navegador")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.fg
                font.family: Theme.fontDisplay
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "siteNote"
                Layout.fillWidth: true
                text: qsTr("Abra este endereço em um navegador para continuar no site do Quorvel.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 12
            }

            AddressCopy {
                objectName: "siteAddress"
                Layout.fillWidth: true
                address: siteDialog.address
            }

            PageButton {
                objectName: "siteClose"
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 4
                ghost: true
                minimumWidth: 110
                implicitHeight: 38
                text: qsTr("Fechar")
                onClicked: siteDialog.close()
            }
        }
    }

    Popup {
        id: passwordDialog
        objectName: "passwordDialog"

        property bool busy: false
        property string message: ""
        property bool done: false
        readonly property bool mismatch: confirmField.text !== "" && confirmField.text !== newField.text
        readonly property bool canSend: currentField.text !== "" && newField.text.length >= 8
                                        && confirmField.text !== "" && !mismatch

        function openClean() {
            currentField.text = ""
            newField.text = ""
            confirmField.text = ""
            busy = false
            message = ""
            done = false
            open()
            currentField.field.forceActiveFocus()
        }

        function send() {
            if (busy || !canSend)
                return
            busy = true
            message = ""
            Auth.changePassword(currentField.text, newField.text)
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        padding: 24
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }

        background: Rectangle {
            radius: 14
            color: Theme.surface
            border.width: 1
            border.color: Theme.line2
        }

        Connections {
            target: Auth
            // The result counts whenever it arrives, even after the dialog was
            // closed or opened afresh: the password has changed (or not) all the
            // same, and the next opening starts clean again.
            function onPasswordChangeFinished(ok, message) {
                passwordDialog.busy = false
                passwordDialog.done = ok
                passwordDialog.message = message
            }
        }

        contentItem: ColumnLayout {
            spacing: 14

            Text {
                text: qsTr("Trocar senha")
                color: Theme.fg
                font.family: Theme.fontDisplay
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "dialogNote"
                Layout.fillWidth: true
                text: passwordDialog.done ? passwordDialog.message
                                          : qsTr("Use pelo menos 8 caracteres. Os outros aparelhos vão sair da conta.")
                textFormat: Text.PlainText
                color: passwordDialog.done ? Theme.accent : Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            AppTextField {
                id: currentField
                objectName: "currentField"
                Layout.fillWidth: true
                visible: !passwordDialog.done
                label: qsTr("Senha atual")
                echoMode: TextInput.Password
                field.Accessible.name: label
                onSubmitted: newField.field.forceActiveFocus()
            }
            AppTextField {
                id: newField
                objectName: "newField"
                Layout.fillWidth: true
                visible: !passwordDialog.done
                label: qsTr("Nova senha")
                echoMode: TextInput.Password
                field.Accessible.name: label
                onSubmitted: confirmField.field.forceActiveFocus()
            }
            AppTextField {
                id: confirmField
                objectName: "confirmField"
                Layout.fillWidth: true
                visible: !passwordDialog.done
                label: qsTr("Repita a nova senha")
                echoMode: TextInput.Password
                field.Accessible.name: label
                onSubmitted: passwordDialog.send()
            }

            Text {
                objectName: "dialogError"
                Layout.fillWidth: true
                visible: !passwordDialog.done && (passwordDialog.mismatch || passwordDialog.message !== "")
                text: passwordDialog.mismatch ? qsTr("As senhas novas não são iguais.") : passwordDialog.message
                textFormat: Text.PlainText
                color: Theme.danger
                font.family: Theme.fontSans
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 4
                spacing: 10

                PageButton {
                    objectName: "dialogClose"
                    ghost: true
                    minimumWidth: 110
                    implicitHeight: 38
                    text: passwordDialog.done ? qsTr("Fechar") : qsTr("Cancelar")
                    onClicked: passwordDialog.close()
                }
                PageButton {
                    objectName: "dialogSave"
                    visible: !passwordDialog.done
                    minimumWidth: 140
                    implicitHeight: 38
                    enabled: passwordDialog.canSend && !passwordDialog.busy
                    text: passwordDialog.busy ? qsTr("Salvando…") : qsTr("Salvar senha")
                    onClicked: passwordDialog.send()
                }
            }
        }
    }
}
