import QtQuick
import Quorvel.Core

// A game's cover cut to rounded corners.
Rectangle {
    id: art

    property alias source: picture.source

    color: Theme.surface2

    CoverPicture {
        id: picture
        anchors.fill: parent
        radius: art.radius
    }
}
