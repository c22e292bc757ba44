import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The game server: the one in use now, the last one seen for the selected
// game with how long ago, and the chosen relay's address.
Panel {
    id: panel

    objectName: "serverPanel"

    // How long ago is right the moment the panel shows, and kept so while it does.
    Timer {
        interval: 30000
        running: panel.visible
        repeat: true
        triggeredOnStart: true
        onTriggered: RoutesView.refreshTimes()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8

        Caption { text: qsTr("SERVIDOR DO JOGO") }

        DetailRow {
            objectName: "inUseRow"
            label: qsTr("Em uso")
            value: RoutesView.inUseServer
            known: RoutesView.inUseKnown
        }

        DetailRow {
            objectName: "lastRow"
            label: qsTr("Última conexão")
            value: RoutesView.lastServer
            known: RoutesView.lastServerKnown
        }

        DetailRow {
            objectName: "relayRow"
            label: qsTr("Relay")
            value: RoutesView.relayAddress
            known: RoutesView.relayKnown
        }

        Item { Layout.fillHeight: true }
    }
}
