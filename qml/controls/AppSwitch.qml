import QtQuick
import Quorvel.Core

// An on/off switch that shows `checked` and only asks for the other state:
// the user writes the request to the back end, whose answer comes back
// through the binding, so a refused request leaves the switch as it was.
// Driven by the mouse (and by assistive tools), never by the focus chain.
Item {
    id: control

    property bool checked: false

    signal toggled(bool checked)

    readonly property real knobSize: Math.max(0, height - 6)
    readonly property real knobX: checked ? width - knobSize - 3 : 3

    function request() {
        if (control.enabled)
            control.toggled(!control.checked)
    }

    implicitWidth: 42
    implicitHeight: 24
    opacity: enabled ? 1 : 0.5
    activeFocusOnTab: false

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: request()
    Accessible.onToggleAction: request()

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? Theme.cyan : Theme.surface3
        border.width: 1
        border.color: control.checked ? Theme.cyan : Theme.line3
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    Rectangle {
        id: knob
        x: control.knobX
        y: 3
        width: control.knobSize
        height: control.knobSize
        radius: width / 2
        color: control.checked ? "#ffffff" : Theme.fg3
        Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: control.request()
    }
}
