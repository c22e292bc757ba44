import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core
import "Highlight.js" as Highlight

// One route of the list, as RoutesView ranks and words it. The chosen route
// is highlighted in both modes; "ESCOLHIDA" marks a fixed choice only and
// "MELHOR" the best route, so in fixed mode the two may sit on different rows.
// "EM USO" marks the route the session uses, whose figures are live. A
// click fixes the choice on this route.
Rectangle {
    id: row

    // {id, flag, name, detail, value, measured, inUse}
    required property var modelData

    readonly property var route: row.modelData
    readonly property bool isSelected: row.route.id === Choice.selectedId

    function choose() {
        Choice.choose(row.route.id)
    }

    objectName: "row"
    width: ListView.view.width
    height: 44
    radius: 9
    color: row.isSelected ? Highlight.highlight(0.07) : rowHover.hovered ? Theme.surface2 : "transparent"
    border.width: 1
    border.color: row.isSelected ? Highlight.highlight(0.45) : Theme.line
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: row.route.name + " " + row.route.value
    Accessible.onPressAction: row.choose()
    Keys.onReturnPressed: row.choose()
    Keys.onEnterPressed: row.choose()
    Keys.onSpacePressed: row.choose()

    HoverHandler {
        id: rowHover
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        onTapped: row.choose()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 10

        Flag {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 16
            code: row.route.flag
        }

        Text {
            objectName: "routeName"
            Layout.maximumWidth: 180
            text: row.route.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.isSelected ? Theme.accent : Theme.fg2
            font.family: Theme.fontSans
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }

        Text {
            objectName: "chosenTag"
            visible: !Choice.automatic && row.isSelected
            text: qsTr("ESCOLHIDA")
            textFormat: Text.PlainText
            color: Theme.accent
            font.family: Theme.fontSans
            font.pixelSize: 8
            font.weight: Font.Bold
            font.letterSpacing: 1
        }

        // Its figures are the session's, live, not the last scan's.
        Text {
            objectName: "inUseTag"
            visible: row.route.inUse === true
            text: qsTr("EM USO")
            textFormat: Text.PlainText
            color: Theme.accent
            font.family: Theme.fontSans
            font.pixelSize: 8
            font.weight: Font.Bold
            font.letterSpacing: 1
        }

        Text {
            objectName: "bestTag"
            visible: row.route.id === Routes.bestId
            text: qsTr("MELHOR")
            textFormat: Text.PlainText
            color: Theme.accent
            font.family: Theme.fontSans
            font.pixelSize: 8
            font.weight: Font.Bold
            font.letterSpacing: 1
        }

        Text {
            objectName: "routeDetail"
            Layout.fillWidth: true
            text: row.route.detail
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: 10
        }

        Text {
            objectName: "routeValue"
            text: row.route.value
            textFormat: Text.PlainText
            color: !row.route.measured ? Theme.fg4 : row.isSelected ? Theme.accent : Theme.fg2
            font.family: Theme.fontMono
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
}
