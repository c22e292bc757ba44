import QtQuick
import Quorvel.Core

// A rounded label in one of the pages' shared tones; "ok" is the brand blue.
Rectangle {
    id: pill

    property string text: ""
    property string tone: "muted"
    readonly property var tones: ({
        ok: { fg: "#3b78ff", bg: Qt.rgba(0.23, 0.47, 1, 0.10), line: Qt.rgba(0.23, 0.47, 1, 0.32) },
        warn: { fg: Theme.warn, bg: Qt.rgba(1, 0.76, 0.29, 0.10), line: Qt.rgba(1, 0.76, 0.29, 0.30) },
        danger: { fg: Theme.danger, bg: Qt.rgba(1, 0.33, 0.41, 0.10), line: Qt.rgba(1, 0.33, 0.41, 0.34) },
        cyan: { fg: Theme.accent, bg: Qt.rgba(0.23, 0.47, 1, 0.10), line: Qt.rgba(0.23, 0.47, 1, 0.34) },
        muted: { fg: Theme.fg3, bg: Qt.rgba(1, 1, 1, 0.045), line: Qt.rgba(1, 1, 1, 0.10) }
    })
    readonly property var current: Object.prototype.hasOwnProperty.call(tones, tone) ? tones[tone] : tones.muted

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 25
    radius: 6
    color: current.bg
    border.width: 1
    border.color: current.line

    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        color: pill.current.fg
        font.family: Theme.fontSans
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.1
        font.capitalization: Font.AllUppercase
    }
}
