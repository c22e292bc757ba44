import QtQuick
import Quorvel.Core

// The strip that offers a newer version and shows its download. Everything it
// shows comes from Updater; it only starts and cancels the download.
Rectangle {
    id: bar

    readonly property bool downloading: Updater.state === "downloading" || Updater.state === "ready"
    // A progress outside 0..1 never draws past the bar or reads beyond 100 %.
    readonly property real progress: Math.max(0, Math.min(1, Number(Updater.progress) || 0))

    function message() {
        if (Updater.state === "ready")
            return qsTr("Abrindo o instalador da versão %1...").arg(Updater.latestVersion)
        if (Updater.state === "downloading")
            return qsTr("Baixando a versão %1 — %2%").arg(Updater.latestVersion).arg(Math.round(progress * 100))
        return Updater.mandatory ? qsTr("Versão %1 disponível (obrigatória)").arg(Updater.latestVersion)
                                 : qsTr("Versão %1 disponível").arg(Updater.latestVersion)
    }

    visible: Updater.available
    implicitHeight: visible ? 40 : 0
    color: Theme.surface2

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
    }

    Rectangle {
        objectName: "progressLine"
        visible: bar.downloading
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        height: 2
        width: bar.width * bar.progress
        color: Theme.cyan
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 12
        spacing: 12

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: Theme.cyan
        }

        Text {
            objectName: "message"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 8 - parent.spacing
                   - (updateButton.visible ? updateButton.width + parent.spacing : 0)
                   - (cancelLink.visible ? cancelLink.width + parent.spacing : 0)
            text: bar.message()
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.fg2
            font.family: Theme.fontSans
            font.pixelSize: 12
        }

        Rectangle {
            id: updateButton
            objectName: "updateButton"
            visible: !bar.downloading
            anchors.verticalCenter: parent.verticalCenter
            height: 26
            width: updateLabel.implicitWidth + 28
            radius: 8
            color: updateArea.containsMouse ? Qt.lighter(Theme.cyan, 1.08) : Theme.cyan
            border.width: activeFocus ? 1 : 0
            border.color: Theme.fg
            activeFocusOnTab: true
            Keys.onSpacePressed: Updater.downloadAndInstall()
            Keys.onReturnPressed: Updater.downloadAndInstall()
            Keys.onEnterPressed: Updater.downloadAndInstall()
            Accessible.role: Accessible.Button
            Accessible.name: updateLabel.text
            Accessible.onPressAction: Updater.downloadAndInstall()

            Text {
                id: updateLabel
                anchors.centerIn: parent
                text: qsTr("Atualizar agora")
                color: Theme.accentInk
                font.family: Theme.fontSans
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            MouseArea {
                id: updateArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Updater.downloadAndInstall()
            }
        }

        Item {
            id: cancelLink
            objectName: "cancelLink"
            visible: Updater.state === "downloading"
            anchors.verticalCenter: parent.verticalCenter
            width: cancelLabel.implicitWidth
            height: cancelLabel.implicitHeight
            activeFocusOnTab: true
            Keys.onSpacePressed: Updater.cancel()
            Keys.onReturnPressed: Updater.cancel()
            Keys.onEnterPressed: Updater.cancel()
            Accessible.role: Accessible.Button
            Accessible.name: cancelLabel.text
            Accessible.onPressAction: Updater.cancel()

            Text {
                id: cancelLabel
                text: qsTr("Cancelar")
                font.underline: cancelLink.activeFocus
                color: Theme.fg3
                font.family: Theme.fontSans
                font.pixelSize: 12
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                cursorShape: Qt.PointingHandCursor
                onClicked: Updater.cancel()
            }
        }
    }
}
