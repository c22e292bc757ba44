import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core
import "Highlight.js" as Highlight

// One game of the recent-games column: its cover, name and status, its own
// automatic-connection switch and a button that takes it off the list. The
// row asks for its selection and its removal; the column makes both, after
// the click, because either rebuilds the rows.
Rectangle {
    id: gameRow

    required property string name
    required property string cover
    required property bool current
    required property bool live
    required property bool gameAuto
    // "live", "open", "auto" or "manual".
    required property string status
    required property string statusText

    signal chosen()
    signal forgetRequested()

    objectName: "gameRow"
    width: ListView.view ? ListView.view.width : 0
    height: 58
    radius: 10
    color: gameRow.current ? Highlight.highlight(0.07) : rowHover.hovered ? Theme.surface2 : "transparent"
    border.width: 1
    border.color: gameRow.current ? Highlight.highlight(0.4) : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: gameRow.name
    Accessible.onPressAction: gameRow.chosen()

    HoverHandler { id: rowHover }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: gameRow.chosen()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 10
        spacing: 10

        CoverArt {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 42
            radius: 6
            source: gameRow.cover
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            // The switch and the button leave the name a narrow column: a
            // longer name takes a second line, and shows whole on hover if
            // even two are too few.
            Text {
                objectName: "gameName"
                Layout.fillWidth: true
                text: gameRow.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 0.95
                color: gameRow.current ? "#ffffff" : Theme.fg2
                font.family: Theme.fontSans
                font.pixelSize: 12
                font.weight: gameRow.current ? Font.DemiBold : Font.Normal

                WholeTextTip { source: parent }
            }

            Text {
                objectName: "gameStatus"
                Layout.fillWidth: true
                text: gameRow.statusText
                color: gameRow.status === "live" ? Theme.accent : gameRow.status === "open" ? Theme.ok : Theme.fg4
                elide: Text.ElideRight
                font.family: Theme.fontSans
                font.pixelSize: 10
            }
        }

        AppSwitch {
            objectName: "gameAutoSwitch"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 18
            checked: gameRow.gameAuto
            enabled: Auto.enabled
            Accessible.name: qsTr("Conectar ao abrir o jogo") + " " + gameRow.name
            onToggled: value => Auto.setGameEnabled(gameRow.name, value)
        }

        // The slot keeps its place when the button hides, so the switches
        // stay in one column under the caption.
        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22

            // Not on the live row: the session belongs to that game.
            Rectangle {
                id: forgetButton
                objectName: "forgetButton"
                anchors.fill: parent
                visible: !gameRow.live
                radius: 6
                opacity: rowHover.hovered || forgetHover.hovered ? 1 : 0.35
                color: forgetHover.hovered ? Qt.rgba(1, 0.3, 0.3, 0.16) : "transparent"

                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Tirar da lista")
                Accessible.onPressAction: gameRow.forgetRequested()

                HoverHandler { id: forgetHover }

                AppToolTip {
                    visible: forgetHover.hovered
                    text: qsTr("Tirar da lista")
                }

                Repeater {
                    model: [45, -45]

                    Rectangle {
                        required property int modelData

                        anchors.centerIn: parent
                        width: 10
                        height: 1.6
                        radius: 1
                        rotation: modelData
                        color: forgetHover.hovered ? Theme.danger : Theme.fg3
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: gameRow.forgetRequested()
                }
            }
        }
    }
}
