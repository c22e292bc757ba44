import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvel.Core

// A game's cover cut to rounded corners.
Rectangle {
    id: art

    property alias source: coverImage.source

    color: Theme.surface2
    clip: true
    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: coverImage.width
            height: coverImage.height
            radius: art.radius
        }
    }

    Image {
        id: coverImage
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
    }
}
