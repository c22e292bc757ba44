import QtQuick
import QtQuick.Layouts
import Quorvel.Core

// One end of the connection path: the drawing declared inside it sits in the
// frame, with a label and a sublabel under it.
Column {
    id: node

    required property string label
    property string sublabel: ""
    default property alias art: frame.children

    Layout.alignment: Qt.AlignTop
    spacing: 6

    Rectangle {
        id: frame
        anchors.horizontalCenter: parent.horizontalCenter
        width: 50
        height: 50
        radius: 12
        color: Theme.bgSub
        border.width: 1
        border.color: Theme.line2
    }

    Text {
        objectName: "nodeLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 150)
        text: node.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.fg2
        font.family: Theme.fontSans
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }

    // Always one line tall, so the three nodes stand level.
    Text {
        objectName: "nodeSublabel"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 150)
        text: node.sublabel !== "" ? node.sublabel : " "
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.fg4
        font.family: Theme.fontMono
        font.pixelSize: 10
    }
}
