import QtQuick
import Quorvel.Core

// A card of the routes page's right-hand side.
Rectangle {
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.line
}
