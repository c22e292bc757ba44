import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// The available routes, ranked by what was measured to each; they follow
// every measurement on their own. A click fixes the choice on a route, the
// link goes back to the automatic best route, and under the list the places
// that will get a relay.
Panel {
    id: panel

    // The height that shows three routes whole with the planned places
    // under them, however many lines those take.
    readonly property real wantedHeight: 2 * column.anchors.margins + headingRow.implicitHeight
        + 3 * 44 + 2 * routeList.spacing + column.spacing
        + (plannedLine.visible ? plannedLine.implicitHeight + column.spacing : 0)

    objectName: "routesPanel"

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 8

        RowLayout {
            id: headingRow
            Layout.fillWidth: true

            Caption { text: qsTr("ROTAS DISPONÍVEIS") }

            Item { Layout.fillWidth: true }

            Caption {
                objectName: "automaticNote"
                visible: Choice.automatic
                text: qsTr("Automático (melhor rota) · o app escolhe a melhor")
                font.letterSpacing: 0
            }

            Text {
                id: backToAutomatic
                objectName: "backToAutomatic"
                visible: !Choice.automatic
                text: qsTr("Voltar para automático")
                textFormat: Text.PlainText
                color: linkHover.hovered ? Theme.fg : Theme.accent
                font.family: Theme.fontSans
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.underline: linkHover.hovered
                activeFocusOnTab: true
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.onPressAction: Choice.automatic = true
                Keys.onReturnPressed: Choice.automatic = true
                Keys.onEnterPressed: Choice.automatic = true
                Keys.onSpacePressed: Choice.automatic = true

                HoverHandler {
                    id: linkHover
                    cursorShape: Qt.PointingHandCursor
                }

                TapHandler {
                    onTapped: Choice.automatic = true
                }
            }
        }

        Text {
            objectName: "routesEmpty"
            visible: Routes.count === 0
            text: Routes.loaded ? qsTr("Nenhum relay disponível no momento") : qsTr("Carregando rotas...")
            textFormat: Text.PlainText
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 12
        }

        ListView {
            id: routeList
            objectName: "routeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: RoutesView.routes
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: RouteRow {}
        }

        // Every planned place is named: the list above gives up the lines
        // this takes.
        Text {
            id: plannedLine
            objectName: "plannedLine"
            Layout.fillWidth: true
            visible: RoutesView.upcomingLine !== ""
            text: RoutesView.upcomingLine
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10

            WholeTextTip { source: parent }
        }
    }
}
