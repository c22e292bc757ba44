import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The problem report: a form that Reporter validates and posts, and the list of
// the user's earlier reports. It keeps no sending state of its own: busy, error
// and the accepted id all come from Reporter.
Popup {
    id: dialog

    property url shotUrl
    property string category: ""
    property int sentId: 0
    property int tab: 0
    property bool sendShot: true
    property bool sendProcesses: false

    readonly property var categories: [
        { key: "missing_game", icon: "games", title: qsTr("Jogo não aparece"), hint: qsTr("O app não acha o meu jogo"),
          placeholder: qsTr("Abri o jogo e ele não aparece no app. Ele fica em qual pasta? É de qual loja (Steam, Epic, Battle.net)?") },
        { key: "high_ping", icon: "waveform", title: qsTr("Ping alto"), hint: qsTr("Lag, ping alto ou instável"),
          placeholder: qsTr("Qual era o ping com e sem o Quorvel? Em qual servidor do jogo? Começou quando?") },
        { key: "cant_connect", icon: "power", title: qsTr("Não conecta"), hint: qsTr("A rota não liga ou cai"),
          placeholder: qsTr("O que aparece quando você tenta conectar? Acontece em todas as rotas?") },
        { key: "crash", icon: "bug", title: qsTr("Erro ou trava"), hint: qsTr("Mensagem de erro, fechou sozinho"),
          placeholder: qsTr("O que você estava fazendo? Apareceu alguma mensagem?") },
        { key: "account", icon: "account", title: qsTr("Conta ou pagamento"), hint: qsTr("Login, plano, cobrança"),
          placeholder: "" },
        { key: "suggestion", icon: "star", title: qsTr("Sugestão"), hint: qsTr("Uma ideia para melhorar"),
          placeholder: qsTr("Conte a sua ideia.") },
        { key: "other", icon: "plus", title: qsTr("Outro"), hint: qsTr("Qualquer outra coisa"), placeholder: "" }
    ]
    readonly property bool asksGame: category === "missing_game" || category === "high_ping" || category === "cant_connect"
    readonly property bool canSend: category !== "" && description.text.trim().length >= 10 && !Reporter.busy
    // The service's list as it came; anything that is not a list reads as none.
    readonly property var reports: typeof Reporter.myReports === "object" && Reporter.myReports !== null
                                   && typeof Reporter.myReports.length === "number" ? Reporter.myReports : []

    function openFresh(url) {
        shotUrl = url
        category = ""
        sentId = 0
        tab = 0
        sendShot = true
        sendProcesses = false
        description.text = ""
        // The running game first, else the game the route session has selected.
        gameField.text = Detector.runningGame !== "" ? Detector.runningGame : Conn.gameName
        Reporter.clearError()
        Reporter.loadMine()
        open()
    }

    function pick(key) {
        category = key
        sendProcesses = key === "missing_game"
        description.forceActiveFocus()
    }

    function send() {
        if (!canSend)
            return
        Reporter.send(category, description.text, asksGame ? gameField.text : "", sendProcesses,
                      sendShot && Reporter.hasScreenshot)
    }

    function categoryTitle(key) {
        for (const entry of categories) {
            if (entry.key === key)
                return entry.title
        }
        return key
    }

    function placeholderFor(key) {
        for (const entry of categories) {
            if (entry.key === key && entry.placeholder !== "")
                return entry.placeholder
        }
        return qsTr("Descreva o que aconteceu, com o máximo de detalhes.")
    }

    // The first that applies: the back end's error, no category, too short.
    function statusLine() {
        if (Reporter.error !== "")
            return { text: Reporter.error, color: Theme.danger }
        if (category === "")
            return { text: qsTr("Escolha o tipo do problema."), color: Theme.fg4 }
        if (description.text.trim().length < 10)
            return { text: qsTr("Escreva pelo menos 10 letras."), color: Theme.fg4 }
        return { text: "", color: Theme.fg4 }
    }

    function statusText(status) {
        switch (status) {
        case "open": return qsTr("Recebido")
        case "working": return qsTr("Em análise")
        case "resolved": return qsTr("Resolvido")
        case "closed": return qsTr("Arquivado")
        }
        return textOf(status)
    }

    function statusColor(status) {
        switch (status) {
        case "open": return Theme.info
        case "working": return Theme.warn
        case "resolved": return Theme.ok
        }
        return Theme.fg4
    }

    // A field of the service's map as text: missing or null reads as empty.
    function textOf(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    // A date the parser refuses is shown as the service sent it.
    function dateText(value) {
        const raw = textOf(value)
        if (raw === "")
            return ""
        const date = new Date(raw)
        return isNaN(date.getTime()) ? raw : Lang.moment(date)
    }

    Connections {
        target: Reporter
        function onSent(id) { dialog.sentId = id }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(640, (parent ? parent.width : 720) - 80)
    height: Math.min(590, (parent ? parent.height : 650) - 60)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    onClosed: Reporter.clearScreenshot()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140 }
            NumberAnimation { property: "scale"; from: 0.97; to: 1; duration: 160; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 100 }
    }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Theme.line2
    }

    component Caption: Text {
        color: Theme.fg3
        font.family: Theme.fontSans
        font.pixelSize: 12
        font.letterSpacing: 0.3
    }

    component Tab: Button {
        id: tabButton

        property string label
        property int page
        property int badge: 0
        readonly property bool active: dialog.tab === page

        implicitHeight: 32
        implicitWidth: tabRow.implicitWidth + 22
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.name: label
        onClicked: dialog.tab = page
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        background: Rectangle {
            radius: 8
            color: tabButton.active ? Qt.rgba(1, 1, 1, 0.07) : tabButton.hovered ? Qt.rgba(1, 1, 1, 0.035) : "transparent"
            border.width: tabButton.visualFocus ? 1 : 0
            border.color: Theme.line3
        }
        contentItem: Item {
            Row {
                id: tabRow
                anchors.centerIn: parent
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: tabButton.label
                    color: tabButton.active ? Theme.fg : Theme.fg3
                    font.family: Theme.fontSans
                    font.pixelSize: 12
                    font.weight: tabButton.active ? Font.DemiBold : Font.Normal
                }
                Rectangle {
                    objectName: "badge"
                    visible: tabButton.badge > 0
                    anchors.verticalCenter: parent.verticalCenter
                    height: 16
                    width: Math.max(18, badgeText.implicitWidth + 8)
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.08)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: tabButton.badge
                        color: Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 10
                    }
                }
            }
        }
    }

    component Attachment: Rectangle {
        id: card

        property string title
        property string hint
        property bool checked
        property bool available: true
        default property alias extra: extraSlot.data

        signal toggled(bool value)

        Layout.fillWidth: true
        implicitHeight: Math.max(58, attachmentRow.implicitHeight + 20)
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.025)
        border.width: 1
        border.color: checked && available ? Qt.rgba(0.23, 0.47, 1, 0.35) : Theme.line
        opacity: available ? 1 : 0.5

        RowLayout {
            id: attachmentRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 14
            spacing: 12

            Item {
                id: extraSlot
                visible: children.length > 0
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: card.title
                    color: Theme.fg
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    text: card.hint
                    wrapMode: Text.Wrap
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 11
                }
            }
            AppSwitch {
                objectName: "attachmentSwitch"
                Accessible.name: card.title
                enabled: card.available
                checked: card.checked && card.available
                onToggled: value => card.toggled(value)
            }
        }
    }

    component CloseButton: Button {
        id: closeButton
        implicitWidth: 30
        implicitHeight: 30
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.name: qsTr("Fechar")
        onClicked: dialog.close()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: 8
            color: closeButton.hovered ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
            border.width: closeButton.visualFocus ? 1 : 0
            border.color: Theme.line3
        }
        contentItem: Item {
            Glyph { anchors.centerIn: parent; width: 14; height: 14; name: "close"; ink: Theme.fg3 }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 22
            Layout.bottomMargin: 14
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 11
                color: Qt.rgba(0.23, 0.47, 1, 0.10)
                border.width: 1
                border.color: Qt.rgba(0.23, 0.47, 1, 0.25)
                Glyph { anchors.centerIn: parent; width: 20; height: 20; name: "bug"; stroke: 1.8; ink: Theme.cyan }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Reportar problema")
                    color: Theme.fg
                    font.family: Theme.fontDisplay
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Vai direto para a equipe, com o diagnóstico do seu PC.")
                    wrapMode: Text.Wrap
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 12
                }
            }
            CloseButton { objectName: "closeButton"; Layout.alignment: Qt.AlignTop }
        }

        Row {
            objectName: "tabRow"
            visible: dialog.sentId === 0
            Layout.leftMargin: 18
            spacing: 4
            Tab { objectName: "newTab"; label: qsTr("Novo relato"); page: 0 }
            Tab { objectName: "mineTab"; label: qsTr("Meus relatos"); page: 1; badge: dialog.reports.length }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.preferredHeight: 1
            color: Theme.line
        }

        StackLayout {
            objectName: "body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: dialog.sentId > 0 ? 2 : dialog.tab === 1 ? 1 : 0

            ScrollView {
                id: form
                objectName: "form"
                clip: true
                contentWidth: availableWidth
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                // The style's bar shows only while scrolling, so nothing would
                // tell that the attachments lie below the fold.
                ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

                ColumnLayout {
                    width: form.availableWidth
                    spacing: 12

                    Item { Layout.preferredHeight: 6 }
                    Caption { Layout.leftMargin: 22; text: qsTr("O que aconteceu?") }

                    GridLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 22
                        Layout.rightMargin: 22
                        columns: 4
                        rowSpacing: 8
                        columnSpacing: 8

                        Repeater {
                            model: dialog.categories

                            delegate: Button {
                                id: card

                                required property var modelData
                                readonly property bool chosen: dialog.category === modelData.key

                                objectName: "category_" + modelData.key
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                // Room for a title on two lines under its glyph: four
                                // cards to a row leave a narrow box, and the longer
                                // titles in some languages need the second line.
                                Layout.preferredHeight: 76
                                padding: 11
                                hoverEnabled: true
                                focusPolicy: Qt.TabFocus
                                Accessible.name: modelData.title
                                Accessible.description: modelData.hint
                                onClicked: dialog.pick(modelData.key)
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()

                                background: Rectangle {
                                    radius: 10
                                    color: card.chosen ? Qt.rgba(0.23, 0.47, 1, 0.12)
                                         : card.hovered ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(1, 1, 1, 0.025)
                                    border.width: 1
                                    border.color: card.chosen ? Qt.rgba(0.23, 0.47, 1, 0.7)
                                                : card.hovered || card.visualFocus ? Theme.line3 : Theme.line
                                    Behavior on color { ColorAnimation { duration: 100 } }
                                    Behavior on border.color { ColorAnimation { duration: 100 } }
                                }
                                contentItem: Item {
                                    Glyph {
                                        anchors.top: parent.top
                                        anchors.left: parent.left
                                        width: 18
                                        height: 18
                                        name: card.modelData.icon
                                        stroke: 1.7
                                        ink: card.chosen ? Theme.cyan : Theme.fg3
                                    }
                                    Text {
                                        objectName: "categoryText"
                                        anchors.bottom: parent.bottom
                                        anchors.left: parent.left
                                        anchors.right: parent.right
                                        text: card.modelData.title
                                        textFormat: Text.PlainText
                                        wrapMode: Text.WordWrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        color: Theme.fg
                                        font.family: Theme.fontSans
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                    }
                                    AppToolTip {
                                        objectName: "categoryTip"
                                        visible: card.hovered
                                        delay: 500
                                        text: card.modelData.hint
                                    }
                                }
                            }
                        }
                    }

                    AppTextField {
                        id: gameField
                        objectName: "gameField"
                        visible: dialog.asksGame
                        Layout.fillWidth: true
                        Layout.leftMargin: 22
                        Layout.rightMargin: 22
                        Layout.topMargin: 4
                        label: dialog.category === "missing_game" ? qsTr("Qual jogo?") : qsTr("Em qual jogo? (opcional)")
                        placeholder: qsTr("Ex.: Valorant, World of Warcraft...")
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 22
                        Layout.rightMargin: 22
                        Layout.topMargin: 4
                        Caption { Layout.fillWidth: true; text: qsTr("Conte o que aconteceu") }
                        Text {
                            objectName: "counter"
                            text: description.text.length + " / 4000"
                            color: description.text.length > 4000 ? Theme.danger : Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 10
                        }
                    }

                    ScrollView {
                        Layout.fillWidth: true
                        Layout.leftMargin: 22
                        Layout.rightMargin: 22
                        Layout.preferredHeight: 96

                        TextArea {
                            id: description
                            objectName: "description"
                            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                            textFormat: TextEdit.PlainText
                            padding: 12
                            color: Theme.fg
                            placeholderText: dialog.placeholderFor(dialog.category)
                            placeholderTextColor: Theme.fg4
                            selectionColor: Theme.cyan
                            selectedTextColor: "#ffffff"
                            font.family: Theme.fontSans
                            font.pixelSize: 13
                            background: Rectangle {
                                radius: 8
                                color: Theme.surface3
                                border.width: 1
                                border.color: description.activeFocus ? Theme.cyan : Theme.line2
                            }
                        }
                    }

                    Caption { Layout.leftMargin: 22; Layout.topMargin: 4; text: qsTr("Anexos") }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 22
                        Layout.rightMargin: 22
                        spacing: 12

                        Attachment {
                            objectName: "shotAttachment"
                            title: qsTr("Print do aplicativo")
                            hint: qsTr("Só a janela do Quorvel, como estava antes de abrir este relato.")
                            available: Reporter.hasScreenshot
                            checked: dialog.sendShot
                            onToggled: value => dialog.sendShot = value

                            Rectangle {
                                width: 74
                                height: 46
                                radius: 6
                                color: Theme.surface3
                                border.width: 1
                                border.color: Theme.line2
                                clip: true
                                Image {
                                    objectName: "thumbnail"
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    source: dialog.shotUrl
                                    fillMode: Image.PreserveAspectCrop
                                    smooth: true
                                    asynchronous: true
                                }
                            }
                        }
                        Attachment {
                            objectName: "processAttachment"
                            title: qsTr("Lista de programas abertos")
                            hint: dialog.category === "missing_game"
                                  ? qsTr("Recomendado: mostra para a equipe o nome e a pasta do jogo que o app não achou. Só programas, nada de arquivos pessoais.")
                                  : qsTr("Nomes e pastas dos programas abertos e quais usam a internet. Ajuda a achar conflitos.")
                            checked: dialog.sendProcesses
                            onToggled: value => dialog.sendProcesses = value
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 22
                        spacing: 8
                        Glyph { Layout.alignment: Qt.AlignTop; width: 14; height: 14; name: "shield"; ink: Theme.fg4 }
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("Sempre vai junto: versão do app, distribuição e kernel do sistema, rota, ping e o jogo aberto agora. Nunca senha ou dados de pagamento.")
                            wrapMode: Text.Wrap
                            color: Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 11
                        }
                    }
                    Item { Layout.preferredHeight: 8 }
                }
            }

            ListView {
                id: list
                objectName: "reportList"
                clip: true
                topMargin: 10
                bottomMargin: 12
                leftMargin: 22
                rightMargin: 22
                spacing: 8
                model: dialog.reports
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                delegate: Rectangle {
                    id: entry

                    required property var modelData
                    readonly property var report: modelData !== null && typeof modelData === "object" ? modelData : ({})
                    readonly property string gameName: dialog.textOf(report.game_name)
                    readonly property string reply: dialog.textOf(report.reply)
                    readonly property color statusColor: dialog.statusColor(report.status)

                    width: list.width - list.leftMargin - list.rightMargin
                    height: entryColumn.implicitHeight + 24
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.025)
                    border.width: 1
                    border.color: Theme.line

                    ColumnLayout {
                        id: entryColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 6

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                text: "#" + dialog.textOf(entry.report.id)
                                textFormat: Text.PlainText
                                color: Theme.fg4
                                font.family: Theme.fontMono
                                font.pixelSize: 11
                            }
                            Text {
                                objectName: "entryTitle"
                                Layout.fillWidth: true
                                text: dialog.categoryTitle(dialog.textOf(entry.report.category))
                                      + (entry.gameName !== "" ? " · " + entry.gameName : "")
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.fg
                                font.family: Theme.fontSans
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                            Rectangle {
                                objectName: "statusPill"
                                Layout.preferredHeight: 20
                                Layout.preferredWidth: statusText.implicitWidth + 16
                                radius: 10
                                color: Qt.rgba(entry.statusColor.r, entry.statusColor.g, entry.statusColor.b, 0.12)
                                border.width: 1
                                border.color: Qt.rgba(entry.statusColor.r, entry.statusColor.g, entry.statusColor.b, 0.35)
                                Text {
                                    id: statusText
                                    objectName: "statusText"
                                    anchors.centerIn: parent
                                    text: dialog.statusText(entry.report.status)
                                    textFormat: Text.PlainText
                                    color: entry.statusColor
                                    font.family: Theme.fontSans
                                    font.pixelSize: 10
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                        Text {
                            objectName: "entryDescription"
                            Layout.fillWidth: true
                            text: dialog.textOf(entry.report.description)
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: Theme.fg3
                            font.family: Theme.fontSans
                            font.pixelSize: 12
                        }
                        Text {
                            objectName: "entryDate"
                            Layout.fillWidth: true
                            text: dialog.dateText(entry.report.created_at)
                            textFormat: Text.PlainText
                            color: Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 10
                        }
                        Rectangle {
                            objectName: "replyBox"
                            visible: entry.reply !== ""
                            Layout.fillWidth: true
                            implicitHeight: replyColumn.implicitHeight + 20
                            radius: 8
                            color: Qt.rgba(0.23, 0.47, 1, 0.06)
                            border.width: 1
                            border.color: Qt.rgba(0.23, 0.47, 1, 0.2)
                            ColumnLayout {
                                id: replyColumn
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 3
                                Text {
                                    text: qsTr("Resposta da equipe")
                                    color: Theme.cyan
                                    font.family: Theme.fontSans
                                    font.pixelSize: 10
                                    font.weight: Font.DemiBold
                                    font.letterSpacing: 0.4
                                }
                                Text {
                                    objectName: "replyText"
                                    Layout.fillWidth: true
                                    text: entry.reply
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: Theme.fg2
                                    font.family: Theme.fontSans
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }

                Text {
                    objectName: "emptyLine"
                    anchors.centerIn: parent
                    visible: list.count === 0
                    text: Reporter.loadingMine ? qsTr("Carregando...") : qsTr("Você ainda não mandou nenhum relato.")
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                }
            }

            Item {
                objectName: "sentPage"
                ColumnLayout {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 60, 440)
                    spacing: 12

                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 64
                        radius: 32
                        color: Qt.rgba(0.23, 0.47, 1, 0.12)
                        border.width: 1
                        border.color: Qt.rgba(0.23, 0.47, 1, 0.4)
                        Glyph { anchors.centerIn: parent; width: 30; height: 30; name: "check"; stroke: 2.2; ink: Theme.cyan }
                    }
                    Text {
                        objectName: "sentTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Relato nº %1 enviado").arg(dialog.sentId)
                        color: Theme.fg
                        font.family: Theme.fontDisplay
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                    }
                    Text {
                        objectName: "sentThanks"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Obrigado! A equipe já recebeu. A resposta chega em %1 e aparece em Meus relatos.")
                              .arg(dialog.textOf(Auth.user ? Auth.user.email : ""))
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 13
                    }
                    Row {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 8
                        spacing: 10
                        AppButton {
                            objectName: "seeReportsButton"
                            ghost: true
                            width: 150
                            height: 38
                            text: qsTr("Ver meus relatos")
                            onClicked: {
                                dialog.sentId = 0
                                dialog.tab = 1
                            }
                        }
                        AppButton {
                            objectName: "sentCloseButton"
                            width: 110
                            height: 38
                            text: qsTr("Fechar")
                            onClicked: dialog.close()
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "footer"
            visible: dialog.sentId === 0 && dialog.tab === 0
            Layout.fillWidth: true
            spacing: 0

            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.line }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.leftMargin: 22
                Layout.rightMargin: 22
                spacing: 10

                Text {
                    objectName: "statusLine"
                    readonly property var line: dialog.statusLine()
                    Layout.fillWidth: true
                    text: line.text
                    color: line.color
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontSans
                    font.pixelSize: 12
                }
                AppButton {
                    objectName: "cancelButton"
                    ghost: true
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 40
                    text: qsTr("Cancelar")
                    onClicked: dialog.close()
                }
                AppButton {
                    objectName: "sendButton"
                    Layout.preferredWidth: 160
                    Layout.preferredHeight: 40
                    enabled: dialog.canSend
                    text: Reporter.busy ? qsTr("Enviando...") : qsTr("Enviar relato")
                    onClicked: dialog.send()
                }
            }
        }
    }
}
