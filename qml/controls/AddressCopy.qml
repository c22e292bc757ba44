import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core

// A web address the user has to take to a browser by hand, because none
// could be opened for them: shown whole and selectable, with a button that
// puts it on the clipboard and says so.
Rectangle {
    id: root

    required property string address
    property bool copied: false

    implicitWidth: 360
    // The address wraps rather than scrolls, so none of it is out of sight.
    implicitHeight: Math.max(40, Math.ceil(field.contentHeight) + 20)
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.035)
    border.width: 1
    border.color: Theme.line2

    onAddressChanged: copied = false

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8

        TextEdit {
            id: field
            objectName: "address"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.address
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            readOnly: true
            selectByMouse: true
            color: Theme.fg2
            selectionColor: Theme.accent
            selectedTextColor: Theme.accentInk
            font.family: Theme.fontMono
            font.pixelSize: 12
            Accessible.role: Accessible.EditableText
            Accessible.name: qsTr("Endereço do site")
            Accessible.description: root.address
        }

        AppButton {
            objectName: "copyButton"
            Layout.preferredWidth: Math.max(96, Math.ceil(contentItem.implicitWidth) + 24)
            Layout.preferredHeight: 32
            compact: true
            ghost: true
            text: root.copied ? qsTr("Copiado") : qsTr("Copiar")
            onClicked: {
                field.selectAll()
                field.copy()
                field.deselect()
                root.copied = true
            }
        }
    }
}
