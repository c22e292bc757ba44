import QtQuick
import QtQuick.Controls
import Quorvel.Core

// The push button in three looks: primary (blue gradient), ghost (outline)
// and danger (red). The label and the background follow separate rule
// orders, so ghost and danger together take the ghost label over the danger
// fill, and a disabled danger button keeps its red border.
Button {
    id: control

    property bool danger: false
    property bool ghost: false
    property bool compact: false

    readonly property color labelColor: !enabled ? Theme.fg4
                                        : ghost ? (hovered ? Theme.fg : Theme.fg3)
                                        : danger ? "#ffffff"
                                        : Theme.accentInk
    readonly property color borderColor: danger ? (hovered ? Qt.rgba(1, 0.33, 0.41, 0.9) : Qt.rgba(1, 0.33, 0.41, 0.55))
                                         : ghost ? (hovered || visualFocus ? Qt.rgba(0.23, 0.47, 1, 0.55) : Theme.line2)
                                         : "transparent"
    readonly property color fillColor: !enabled ? Theme.surface2
                                       : danger ? (down ? "#e03a4f" : hovered ? "#ff6175" : "#e94a5e")
                                       : ghost ? (hovered ? Qt.rgba(1, 1, 1, 0.04) : "transparent")
                                       : "transparent"
    readonly property bool gradientShown: enabled && !ghost && !danger
    readonly property color gradientTop: down ? "#2f66e8" : hovered ? "#5b8dff" : Theme.accent
    readonly property color gradientBottom: down ? "#1f52cc" : hovered ? "#3b78ff" : "#2a5fe0"

    implicitWidth: compact ? 104 : 172
    implicitHeight: compact ? 32 : 44
    hoverEnabled: true
    Accessible.name: text
    font.family: Theme.fontSans
    font.weight: Font.DemiBold
    font.pixelSize: compact ? 12 : 13
    font.letterSpacing: 0.2

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    // One gradient for every look: the plain fills are a gradient of one colour.
    background: Rectangle {
        radius: control.compact ? 7 : 10
        border.width: 1
        border.color: control.borderColor
        gradient: Gradient {
            GradientStop { position: 0.0; color: control.gradientShown ? control.gradientTop : control.fillColor }
            GradientStop { position: 1.0; color: control.gradientShown ? control.gradientBottom : control.fillColor }
        }
    }
}
