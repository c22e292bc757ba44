import QtQuick
import Quorvel.Core

// A country's flag by its lower-case two-letter code, or a neutral box of
// the same size when there is no code or no image for it, so a row of
// routes keeps its alignment. Only two lower-case letters name an image:
// anything else never reaches the resources.
Item {
    id: flag

    property string code: ""

    readonly property bool shown: image.status === Image.Ready

    implicitWidth: 28
    implicitHeight: 20

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        visible: !flag.shown
        radius: 3
        color: Theme.surface3
        border.width: 1
        border.color: Theme.line2

        Text {
            anchors.centerIn: parent
            text: "◎"
            color: Theme.fg4
            font.family: Theme.fontSans
            font.pixelSize: Math.round(flag.height * 0.6)
        }
    }

    Image {
        id: image
        anchors.fill: parent
        visible: flag.shown
        source: /^[a-z]{2}$/.test(flag.code) ? "qrc:/qt/qml/Quorvel/assets/flags/" + flag.code + ".png" : ""
        asynchronous: false
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    // Around the painted flag, not the whole item.
    Rectangle {
        objectName: "outline"
        visible: flag.shown
        anchors.centerIn: parent
        width: image.paintedWidth
        height: image.paintedHeight
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.16)
    }
}
