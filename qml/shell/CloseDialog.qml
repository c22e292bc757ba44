import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// Asks what closing the window means: the tray or quitting. It never hides the
// window or quits itself; its owner does that on the signals.
Popup {
    id: dialog

    property bool remember: false
    readonly property bool connected: Conn.connected
    // What the route on is doing: carrying the game, its tunnel still
    // starting, or on with no tunnel (the game goes direct).
    readonly property bool carrying: Conn.carrying
    readonly property bool starting: connected && Conn.tunnelStarting
    readonly property string routeLabel: connected ? Conn.routeLabel : ""
    // Without a tray the window is only minimised: the dialog offers that.
    readonly property bool trayHost: Shell.trayAvailable

    signal trayChosen()
    signal quitChosen()

    function ask() {
        remember = false
        open()
    }

    function choose(action) {
        if (remember)
            AppConfig.closeAction = action
        close()
        if (action === "tray")
            trayChosen()
        else
            quitChosen()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(500, (parent ? parent.width : 580) - 80)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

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

    component Choice: Button {
        id: choice

        property string glyph
        property string title
        property string hint
        property bool danger: false
        readonly property color tone: danger ? Qt.rgba(1, 0.33, 0.41, 1) : Qt.rgba(0.23, 0.47, 1, 1)

        Layout.fillWidth: true
        implicitHeight: Math.max(64, choiceRow.implicitHeight + 24)
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.name: title
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        background: Rectangle {
            radius: 12
            color: choice.hovered ? Qt.rgba(choice.tone.r, choice.tone.g, choice.tone.b, choice.danger ? 0.09 : 0.10)
                                  : Qt.rgba(1, 1, 1, 0.025)
            border.width: 1
            border.color: choice.hovered || choice.visualFocus ? Qt.rgba(choice.tone.r, choice.tone.g, choice.tone.b, 0.6)
                                                               : Theme.line2
            Behavior on color { ColorAnimation { duration: 100 } }
            Behavior on border.color { ColorAnimation { duration: 100 } }
        }

        contentItem: Item {
            implicitHeight: choiceRow.implicitHeight
            RowLayout {
                id: choiceRow
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 14

                Rectangle {
                    Layout.preferredWidth: 38
                    Layout.preferredHeight: 38
                    radius: 10
                    color: Qt.rgba(choice.tone.r, choice.tone.g, choice.tone.b, 0.10)
                    border.width: 1
                    border.color: Qt.rgba(choice.tone.r, choice.tone.g, choice.tone.b, choice.danger ? 0.28 : 0.25)
                    Glyph {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        name: choice.glyph
                        stroke: 1.8
                        ink: choice.danger ? "#ff6175" : Theme.cyan
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: choice.title
                        elide: Text.ElideRight
                        color: Theme.fg
                        font.family: Theme.fontSans
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Text {
                        Layout.fillWidth: true
                        text: choice.hint
                        wrapMode: Text.Wrap
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                    }
                }
                Glyph {
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14
                    name: "chevronRight"
                    ink: choice.hovered ? Theme.fg2 : Theme.fg4
                }
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 22
            Layout.bottomMargin: 16
            spacing: 14

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Fechar o Quorvel?")
                    color: Theme.fg
                    font.family: Theme.fontDisplay
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: dialog.trayHost
                          ? (dialog.carrying
                             ? qsTr("A rota está ligada (%1). Na bandeja ela continua ligada.").arg(dialog.routeLabel)
                             : dialog.starting
                             ? qsTr("O túnel da rota está ligando (%1). Na bandeja ele continua ligando.").arg(dialog.routeLabel)
                             : dialog.connected
                             ? qsTr("A rota está ligada sem túnel (%1): o jogo segue direto. Na bandeja o app continua aberto.").arg(dialog.routeLabel)
                             : qsTr("Na bandeja o app continua aberto, pronto para ligar a rota quando o jogo abrir."))
                          : (dialog.carrying
                             ? qsTr("A rota está ligada (%1). Com a janela minimizada ela continua ligada.").arg(dialog.routeLabel)
                             : dialog.starting
                             ? qsTr("O túnel da rota está ligando (%1). Com a janela minimizada ele continua ligando.").arg(dialog.routeLabel)
                             : dialog.connected
                             ? qsTr("A rota está ligada sem túnel (%1): o jogo segue direto. Com a janela minimizada o app continua aberto.").arg(dialog.routeLabel)
                             : qsTr("Com a janela minimizada o app continua aberto, pronto para ligar a rota quando o jogo abrir."))
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 12
                }
            }
            Button {
                id: closeButton
                objectName: "closeButton"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                padding: 0
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.name: qsTr("Cancelar")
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
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 22
            Layout.rightMargin: 22
            spacing: 10

            Choice {
                objectName: "trayChoice"
                glyph: "minimize"
                title: dialog.trayHost ? qsTr("Minimizar para a bandeja") : qsTr("Minimizar a janela")
                hint: dialog.trayHost
                      ? qsTr("Some a janela; o ícone fica na bandeja do sistema, na área de status do painel.")
                      : qsTr("Esta área de trabalho não mostra ícones na bandeja: a janela fica minimizada no painel e o app continua aberto.")
                onClicked: dialog.choose("tray")
            }
            Choice {
                objectName: "quitChoice"
                glyph: "power"
                danger: true
                title: qsTr("Fechar o app")
                hint: dialog.connected ? qsTr("Desliga a rota e encerra o Quorvel.")
                                       : qsTr("Encerra o Quorvel; nada conecta sozinho até abrir de novo.")
                onClicked: dialog.choose("quit")
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 18
            Layout.preferredHeight: 1
            color: Theme.line
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 22
            Layout.topMargin: 14
            Layout.bottomMargin: 16
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Lembrar minha escolha")
                    wrapMode: Text.Wrap
                    color: Theme.fg2
                    font.family: Theme.fontSans
                    font.pixelSize: 13
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Não pergunta de novo. Dá para mudar em Preferências › Inicialização.")
                    wrapMode: Text.Wrap
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 11
                }
            }
            AppSwitch {
                objectName: "rememberSwitch"
                Accessible.name: qsTr("Lembrar minha escolha")
                checked: dialog.remember
                onToggled: value => dialog.remember = value
            }
        }
    }
}
