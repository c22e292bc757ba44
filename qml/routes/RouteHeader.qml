import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core
import "Highlight.js" as Highlight

// The selected game with the route's status, its automatic connection, the
// choice between the best route and a fixed one, and the button that turns
// the route on or off.
RowLayout {
    id: header

    readonly property bool hasGame: Conn.gameName !== ""
    // Where the status line goes instead of under the title: a window too
    // narrow for it beside the controls gives it the page's width there.
    property Item statusSlot: null

    objectName: "header"
    spacing: 12

    CoverArt {
        objectName: "headerCover"
        Layout.preferredWidth: 40
        Layout.preferredHeight: 52
        radius: 7
        visible: header.hasGame
        source: RoutesView.gameCover
    }

    ColumnLayout {
        id: titleColumn
        Layout.fillWidth: true
        spacing: 1

        Caption {
            objectName: "headerCaption"
            visible: header.hasGame
            text: qsTr("ROTAS DO JOGO")
        }

        Text {
            objectName: "title"
            Layout.fillWidth: true
            text: header.hasGame ? Conn.gameName : qsTr("Rotas")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.fg
            font.family: Theme.fontDisplay
            font.pixelSize: 26
        }

        // The page's only instruction: it takes a second line rather than
        // lose its end, and shows whole on hover if even two are too few.
        Text {
            objectName: "statusLine"
            parent: header.statusSlot !== null ? header.statusSlot : titleColumn
            Layout.fillWidth: true
            text: RoutesView.statusText
            textFormat: Text.PlainText
            color: RoutesView.statusWarns ? Theme.warn : Theme.fg4
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Theme.fontSans
            font.pixelSize: 11

            WholeTextTip { source: parent }
        }
    }

    Rectangle {
        id: autoBox
        objectName: "autoBox"

        visible: header.hasGame
        Layout.preferredHeight: 38
        Layout.preferredWidth: autoBoxContent.implicitWidth + 24
        radius: 9
        color: RoutesView.gameAutoLit ? Highlight.highlight(0.07) : Theme.surface2
        border.width: 1
        border.color: RoutesView.gameAutoLit ? Highlight.highlight(0.4) : Theme.line2

        Row {
            id: autoBoxContent
            anchors.centerIn: parent
            spacing: 10

            Column {
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    text: qsTr("Conectar ao abrir o jogo")
                    color: Theme.fg2
                    font.family: Theme.fontSans
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }

                Text {
                    objectName: "autoState"
                    text: RoutesView.gameAutoNote
                    textFormat: Text.PlainText
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 10
                }
            }

            // The global switch is the title bar's; off, it overrides this one.
            AppSwitch {
                objectName: "autoSwitch"
                anchors.verticalCenter: parent.verticalCenter
                checked: RoutesView.gameAuto
                enabled: Auto.enabled
                Accessible.name: qsTr("Conectar ao abrir o jogo")
                onToggled: value => Auto.setGameEnabled(Conn.gameName, value)
            }
        }
    }

    Segmented {
        objectName: "modeChoice"
        options: [
            { value: true, label: qsTr("Melhor rota") },
            { value: false, label: qsTr("Escolher rota") }
        ]
        value: Choice.automatic
        onPicked: value => Choice.automatic = value
    }

    // The wrapper hears the pointer over a disabled button, which gets no
    // hover of its own, so what stands in the way can be named there too.
    Item {
        objectName: "connectArea"
        readonly property bool tipShown: connectHover.hovered && RoutesView.connectHint !== ""

        Layout.preferredWidth: 130
        Layout.preferredHeight: 38

        HoverHandler { id: connectHover }

        AppToolTip {
            objectName: "connectTip"
            visible: parent.tipShown
            text: RoutesView.connectHint
        }

        AppButton {
            objectName: "connectButton"
            anchors.fill: parent
            text: RoutesView.here ? qsTr("Desligar") : qsTr("Conectar")
            danger: RoutesView.here
            enabled: RoutesView.canConnect
            Accessible.role: Accessible.Button
            onClicked: RoutesView.toggleRoute()
        }
    }
}
