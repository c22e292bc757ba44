import QtQuick
import Quorvel.Core

// A choice among a few values that shows `value` and only asks for another:
// `picked` carries the clicked option's value, even the selected one's, and
// the user writes it back. An option is selected only when its value is
// strictly equal to `value`.
Rectangle {
    id: control

    property var options: []
    property var value

    signal picked(var value)

    function pick(optionValue) {
        if (control.enabled)
            control.picked(optionValue)
    }

    implicitHeight: 34
    implicitWidth: row.implicitWidth + 6
    radius: 8
    color: Theme.bgDeeper
    border.width: 1
    border.color: Theme.line2
    opacity: enabled ? 1 : 0.5

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3

        Repeater {
            model: control.options

            Rectangle {
                id: option

                readonly property var optionValue: modelData.value
                readonly property bool selected: optionValue === control.value

                width: label.implicitWidth + 26
                height: control.height - 6
                radius: 6
                color: selected ? Qt.rgba(0.23, 0.47, 1, 0.13)
                       : area.containsMouse ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
                border.width: selected ? 1 : 0
                border.color: Qt.rgba(0.23, 0.47, 1, 0.42)

                Accessible.role: Accessible.RadioButton
                Accessible.name: label.text
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: control.pick(optionValue)

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: String(modelData.label === undefined ? "" : modelData.label)
                    textFormat: Text.PlainText
                    font.family: Theme.fontSans
                    font.pixelSize: 12
                    font.weight: option.selected ? Font.DemiBold : Font.Normal
                    color: option.selected ? Theme.accent : Theme.fg3
                }

                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: control.pick(option.optionValue)
                }
            }
        }
    }
}
