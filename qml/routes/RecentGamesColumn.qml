import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The games the user chose, most recent first, each with its own automatic
// connection; a click selects the game, even while the route is on for
// another one. Under them, the way to the library.
Rectangle {
    id: column

    signal libraryRequested()

    // Selecting or forgetting reorders the list and rebuilds its rows, the
    // clicked one included: the call waits until the click is handled.
    function selectLater(name) {
        Qt.callLater(() => Conn.selectGame(name))
    }

    function forgetLater(name) {
        Qt.callLater(() => Games.forget(name))
    }

    objectName: "recentColumn"
    color: Theme.bgDeeper

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.line
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        anchors.topMargin: 20
        spacing: 10

        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            implicitHeight: recentCaption.implicitHeight

            Caption {
                id: recentCaption
                text: qsTr("ÚLTIMOS JOGOS")
            }

            // Centred over the rows' switches: right of them sit the
            // forget button (22) and the row's margins and spacing.
            Caption {
                objectName: "autoCaption"
                anchors.right: parent.right
                anchors.rightMargin: 10 + 22 + 10 - 4 + (32 - width) / 2
                text: qsTr("AUTO")
                visible: recentList.count > 0
            }
        }

        Text {
            objectName: "recentEmpty"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            visible: recentList.count === 0
            text: qsTr("Os jogos que você escolher aparecem aqui.")
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }

        ListView {
            id: recentList
            objectName: "recentList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            model: RoutesView.recentGames

            delegate: RecentGameRow {
                onChosen: column.selectLater(name)
                onForgetRequested: column.forgetLater(name)
            }
        }

        AppButton {
            objectName: "libraryButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            ghost: true
            text: qsTr("Abrir biblioteca")
            Accessible.role: Accessible.Button
            onClicked: column.libraryRequested()
        }
    }
}
