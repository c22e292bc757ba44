import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The library: the catalogue as a grid of covers to search, narrow to apps
// and page through, and a way to ask the team for a game that is missing.
// Matching, ranking and paging all happen in Library; the page only writes
// the search and the filter and shows the rows it is given.
Item {
    id: page

    signal goDashboard()
    signal goRoutes()

    readonly property int gap: 12
    // The last 12 px stay free for the scroll bar.
    readonly property int usable: Math.floor(grid.width) - 12
    readonly property int cols: Math.max(3, Math.floor((usable + gap) / (150 + gap)))
    readonly property int cell: Math.floor((usable - gap * (cols - 1)) / cols)
    readonly property int coverHeight: Math.round(cell * 1.5)

    // Picking a game from the popup or the grid.
    function choose(name) {
        Conn.selectGame(name)
        page.goRoutes()
    }

    // The suggest button of the empty panel: the trimmed search is both the
    // name and the search sent.
    function suggest() {
        const name = empty.term
        if (name.length < 2 || empty.state === "sending")
            return
        empty.state = "sending"
        empty.pending[Suggestions.suggest(name, name, "")] = name
    }

    // Every reply counts, however late: one that comes after the search moved
    // on still records its name, and the next change of the search to another
    // term clears the state again.
    function takeSuggestionReply(name, ok) {
        empty.sentFor = name
        empty.state = ok ? "sent" : "error"
    }

    // The suggestion in the empty panel.
    QtObject {
        id: empty

        // "" (idle), "sending", "sent" or "error".
        property string state: ""
        // The name of the last suggestion whose reply arrived.
        property string sentFor: ""
        // The suggestions on their way: request number → name sent.
        property var pending: ({})
        readonly property string term: Library.search.trim()
    }

    Timer {
        id: searchDelay
        interval: 120
        repeat: false
        onTriggered: Library.search = searchField.text
    }

    Connections {
        target: Suggestions

        function onAnswered(request, ok, error) {
            if (request in empty.pending) {
                const name = empty.pending[request]
                delete empty.pending[request]
                page.takeSuggestionReply(name, ok)
            } else if (request in requestDialog.pending) {
                delete requestDialog.pending[request]
                requestDialog.takeReply(ok, error)
            }
        }
    }

    Connections {
        target: Library

        function onSearchChanged() {
            grid.positionViewAtBeginning()
            if (empty.sentFor !== Library.search.trim())
                empty.state = ""
        }

        function onAppsOnlyChanged() {
            grid.positionViewAtBeginning()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        // The rows give way before the grid does on a narrow page.
        RowLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                Text {
                    Layout.fillWidth: true
                    text: qsTr("Biblioteca")
                    textFormat: Text.PlainText
                    color: Theme.fg
                    font.family: Theme.fontDisplay
                    font.pixelSize: 32
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }

                Text {
                    Layout.fillWidth: true
                    text: qsTr("Escolha o jogo para otimizar a rota da partida.")
                    textFormat: Text.PlainText
                    color: Theme.fg3
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }

            Rectangle {
                id: searchBox
                objectName: "searchBox"
                Layout.preferredWidth: 268
                Layout.preferredHeight: 40
                radius: 9
                color: Theme.surface
                border.width: 1
                border.color: searchField.activeFocus ? Qt.rgba(0.23, 0.47, 1, 0.55) : Theme.line2

                Glyph {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 15
                    height: 15
                    name: "search"
                    ink: Theme.fg4
                }

                TextField {
                    id: searchField
                    objectName: "searchField"
                    anchors.fill: parent
                    leftPadding: 36
                    rightPadding: 12
                    verticalAlignment: TextInput.AlignVCenter
                    background: null
                    color: Theme.fg
                    placeholderText: qsTr("Buscar jogo")
                    placeholderTextColor: Theme.fg4
                    selectionColor: Theme.cyan
                    selectedTextColor: "#ffffff"
                    selectByMouse: true
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                    Accessible.name: placeholderText

                    Component.onCompleted: text = Library.search

                    onActiveFocusChanged: {
                        if (activeFocus && text === "")
                            popularPopup.open()
                    }

                    onTextChanged: {
                        searchDelay.restart()
                        if (text !== "")
                            popularPopup.close()
                        else if (activeFocus)
                            popularPopup.open()
                    }

                    Keys.onEscapePressed: event => {
                        event.accepted = popularPopup.visible
                        popularPopup.close()
                    }
                }

                Popup {
                    id: popularPopup
                    objectName: "popularPopup"

                    property var games: []

                    x: 0
                    y: searchBox.height + 6
                    width: searchBox.width
                    padding: 6
                    modal: false
                    focus: false
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

                    onAboutToShow: {
                        const found = Library.popular(8)
                        games = Array.isArray(found) ? found : []
                    }

                    background: Rectangle {
                        radius: 10
                        color: Theme.surface2
                        border.width: 1
                        border.color: Theme.line2
                    }

                    contentItem: Column {
                        spacing: 2

                        Text {
                            leftPadding: 8
                            topPadding: 4
                            bottomPadding: 6
                            text: qsTr("MAIS POPULARES")
                            textFormat: Text.PlainText
                            color: Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1
                        }

                        Repeater {
                            model: popularPopup.games

                            AbstractButton {
                                id: popularRow

                                required property var modelData
                                readonly property string gameName: String(modelData?.name ?? "")

                                objectName: "popular_" + gameName
                                width: popularPopup.availableWidth
                                height: 40
                                leftPadding: 8
                                rightPadding: 8
                                hoverEnabled: true
                                focusPolicy: Qt.NoFocus
                                text: gameName
                                Accessible.role: Accessible.Button
                                Accessible.name: gameName

                                onClicked: {
                                    popularPopup.close()
                                    page.choose(gameName)
                                }

                                background: Rectangle {
                                    radius: 7
                                    color: popularRow.hovered ? Theme.surface3 : "transparent"
                                }

                                contentItem: Row {
                                    spacing: 10

                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 22
                                        height: 30
                                        radius: 4
                                        color: Theme.surface3
                                        clip: true

                                        Image {
                                            anchors.fill: parent
                                            source: String(popularRow.modelData?.cover ?? "")
                                            fillMode: Image.PreserveAspectCrop
                                            asynchronous: true
                                            sourceSize.width: 44
                                            // A cover that cannot load leaves the box.
                                            visible: status === Image.Ready
                                        }
                                    }

                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: popularRow.availableWidth - 32
                                        text: popularRow.gameName
                                        textFormat: Text.PlainText
                                        color: Theme.fg
                                        font.family: Theme.fontSans
                                        font.pixelSize: 13
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 8

            Repeater {
                model: [
                    { label: qsTr("Todos"), apps: false },
                    { label: qsTr("Apps e navegadores"), apps: true },
                ]

                AbstractButton {
                    id: chip

                    required property var modelData
                    readonly property bool selected: modelData.apps === Library.appsOnly

                    objectName: modelData.apps ? "chipApps" : "chipAll"
                    Layout.preferredHeight: 32
                    Layout.preferredWidth: chipLabel.implicitWidth + 32
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    text: modelData.label
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: selected

                    onClicked: {
                        Library.profilesOnly = false
                        Library.appsOnly = modelData.apps
                    }

                    background: Rectangle {
                        radius: 8
                        border.width: 1
                        color: chip.selected ? Qt.rgba(0.23, 0.47, 1, 0.12)
                                             : chip.hovered || chip.visualFocus ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
                        border.color: chip.selected ? Qt.rgba(0.23, 0.47, 1, 0.45) : Theme.line2
                    }

                    contentItem: Text {
                        id: chipLabel
                        text: chip.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: chip.selected ? Theme.accent : Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 12
                        font.weight: chip.selected ? Font.DemiBold : Font.Normal
                    }
                }
            }

            Item { Layout.fillWidth: true }

            AppButton {
                objectName: "requestButton"
                ghost: true
                Layout.preferredWidth: 160
                Layout.preferredHeight: 32
                text: qsTr("Solicitar jogo")
                onClicked: requestDialog.openFor(Library.search.trim())
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid
                objectName: "grid"
                anchors.fill: parent
                model: Library
                cellWidth: page.cell + page.gap
                cellHeight: page.coverHeight + page.gap
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: -1
                cacheBuffer: 900
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}

                delegate: GameCover {
                    required property var model

                    width: page.cell
                    height: page.coverHeight
                    gameName: model.name
                    cover: model.cover
                    badge: model.isApp ? qsTr("Aplicativo") : model.hasProfile ? qsTr("Rota otimizada") : ""
                    running: model.name === Detector.runningGame
                    chosen: model.name === Conn.gameName
                    onClicked: page.choose(model.name)
                }

                footer: Item {
                    objectName: "gridFooter"
                    width: grid.width
                    height: Library.hasMore ? 76 : 12

                    AppButton {
                        objectName: "loadMore"
                        anchors.centerIn: parent
                        visible: Library.hasMore
                        ghost: true
                        implicitWidth: 200
                        implicitHeight: 40
                        text: qsTr("Carregar mais")
                        onClicked: Library.loadMore()
                    }
                }
            }

            ColumnLayout {
                id: emptyPanel
                objectName: "emptyPanel"
                anchors.centerIn: parent
                width: Math.min(grid.width - 40, 420)
                visible: grid.count === 0
                spacing: 14

                Text {
                    objectName: "emptyTitle"
                    Layout.fillWidth: true
                    text: empty.term !== "" ? qsTr("Nenhum resultado para \"%1\"").arg(empty.term)
                                            : qsTr("Nenhum jogo encontrado")
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.fg2
                    font.family: Theme.fontSans
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }

                Text {
                    objectName: "emptyMessage"
                    Layout.fillWidth: true
                    visible: empty.term !== ""
                    text: empty.state === "sent" ? qsTr("Obrigado! Recebemos a sua sugestão.")
                          : empty.state === "error" ? qsTr("Não foi possível enviar agora. Tente de novo em instantes.")
                          : qsTr("Não encontrou o que procurava? Envie para nós a sugestão.")
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: empty.state === "sent" ? Theme.accent : Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                }

                AbstractButton {
                    id: suggestButton
                    objectName: "suggestButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredHeight: 36
                    Layout.preferredWidth: suggestLabel.implicitWidth + 36
                    Layout.maximumWidth: emptyPanel.width
                    visible: empty.term.length >= 2 && empty.state !== "sent"
                    enabled: empty.state !== "sending"
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    text: empty.state === "sending" ? qsTr("Enviando…") : qsTr("Sugerir \"%1\"").arg(empty.term)
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: page.suggest()

                    background: Rectangle {
                        radius: 8
                        color: suggestButton.hovered || suggestButton.visualFocus ? Qt.lighter(Theme.accent, 1.08)
                                                                                  : Theme.accent
                        opacity: suggestButton.enabled ? 1 : 0.6
                    }

                    contentItem: Text {
                        id: suggestLabel
                        leftPadding: 18
                        rightPadding: 18
                        text: suggestButton.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        color: Theme.accentInk
                        font.family: Theme.fontSans
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }

    Popup {
        id: requestDialog
        objectName: "requestDialog"

        // "" (editing), "sending", "sent" or "error".
        property string state: ""
        property string errorText: ""
        // The requests on their way. Each reply sets the dialog's state,
        // even when it was closed meanwhile; the next opening starts afresh.
        property var pending: ({})
        readonly property bool canSend: nameField.text.trim().length >= 2 && state !== "sending"

        function openFor(name) {
            nameField.text = String(name ?? "").slice(0, nameField.field.maximumLength)
            noteField.text = ""
            state = ""
            errorText = ""
            open()
            nameField.field.forceActiveFocus()
        }

        function send() {
            const name = nameField.text.trim()
            if (name.length < 2 || state === "sending")
                return
            state = "sending"
            pending[Suggestions.suggest(name, Library.search, noteField.text)] = true
        }

        function takeReply(ok, error) {
            if (ok) {
                state = "sent"
                return
            }
            errorText = error !== "" ? error : qsTr("Não foi possível enviar agora. Tente de novo em instantes.")
            state = "error"
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 440
        padding: 24
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.55)
        }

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
                text: qsTr("Solicitar jogo")
                textFormat: Text.PlainText
                color: Theme.fg
                font.family: Theme.fontDisplay
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "requestIntro"
                Layout.fillWidth: true
                text: requestDialog.state === "sent"
                      ? qsTr("Pedido enviado! A equipe analisa os jogos mais pedidos primeiro.")
                      : qsTr("Não achou o seu jogo? Diga qual é e a equipe avalia incluir no catálogo.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: requestDialog.state === "sent" ? Theme.accent : Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 12
            }

            AppTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                visible: requestDialog.state !== "sent"
                label: qsTr("Nome do jogo")
                placeholder: qsTr("Ex.: Marvel Rivals")
                field.maximumLength: 80
                field.Accessible.name: label
                onSubmitted: requestDialog.send()
            }

            AppTextField {
                id: noteField
                objectName: "noteField"
                Layout.fillWidth: true
                visible: requestDialog.state !== "sent"
                label: qsTr("Observação (opcional)")
                placeholder: qsTr("Loja, plataforma ou link do jogo")
                field.maximumLength: 300
                field.Accessible.name: label
                onSubmitted: requestDialog.send()
            }

            Text {
                objectName: "requestError"
                Layout.fillWidth: true
                visible: requestDialog.state === "error"
                text: requestDialog.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.danger
                font.family: Theme.fontSans
                font.pixelSize: 12
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 10

                Item { Layout.fillWidth: true }

                AppButton {
                    objectName: "requestClose"
                    ghost: true
                    Layout.preferredWidth: 110
                    Layout.preferredHeight: 38
                    text: requestDialog.state === "sent" ? qsTr("Fechar") : qsTr("Cancelar")
                    onClicked: requestDialog.close()
                }

                AppButton {
                    objectName: "requestSend"
                    Layout.preferredWidth: 130
                    Layout.preferredHeight: 38
                    visible: requestDialog.state !== "sent"
                    enabled: requestDialog.canSend
                    text: requestDialog.state === "sending" ? qsTr("Enviando…") : qsTr("Enviar pedido")
                    onClicked: requestDialog.send()
                }
            }
        }
    }
}
