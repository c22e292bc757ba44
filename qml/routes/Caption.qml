import QtQuick
import Quorvel.Core

// The routes page's small upper-case section captions.
Text {
    color: Theme.fg4
    font.family: Theme.fontSans
    font.pixelSize: 10
    font.letterSpacing: 1.1
}
