import QtQuick
import Quorvel.Core

// A bordered panel whose children stack in a padded column.
Rectangle {
    id: card

    // Kept for callers; the card draws no title.
    property string title: ""
    default property alias content: column.data
    property int padding: 18

    implicitWidth: 200
    implicitHeight: 110
    radius: 4
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: card.padding
        spacing: 10
    }
}
