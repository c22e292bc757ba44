import QtQuick
import QtQuick.Controls
import Quorvel.Core

ApplicationWindow {
    id: window

    width: 1180
    height: 760
    minimumWidth: 960
    minimumHeight: 640
    title: "Quorvel"
    color: Theme.bg
    visible: !AppConfig.startHidden

    function bringToFront() {
        if (window.visibility === Window.Minimized || !window.visible)
            window.showNormal()
        window.raise()
        window.requestActivate()
    }

    Connections {
        target: Shell
        function onShowRequested() { window.bringToFront() }
    }

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quorvel"
            color: Theme.fg
            font.family: Theme.fontDisplay
            font.pixelSize: 40
            font.bold: true
        }
        Text {
            objectName: "signInHint"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Entre na sua conta para continuar.")
            color: Theme.fg3
            font.family: Theme.fontSans
            font.pixelSize: 16
        }
    }
}
