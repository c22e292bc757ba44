import QtQuick
import Quorvel.Core

// A line icon from a fixed table of paths in a 24 x 24 box, stroked with round
// caps and joins and never filled. Qt 6.4 has no curve renderer, so the path
// is rasterised as an SVG at the glyph's pixel size: smooth at every scale,
// one small cached texture per size and colour, no multisampled layer.
Item {
    id: glyph

    property string name: "home"
    property color ink: Theme.fg3
    property real stroke: 1.7
    readonly property var symbols: ({
        home: "M3 10 L12 3 L21 10 V21 H15 V14 H9 V21 H3 Z",
        games: "M8 7 H16 Q20 7 21 12 L22 17 Q22 21 19 20 L15 17 H9 L5 20 Q2 21 2 17 L3 12 Q4 7 8 7 Z M6 12 H12 M9 9 V15 M16 11 H17 M18 14 H19",
        routes: "M5 3 A2 2 0 1 1 4.99 3 M19 17 A2 2 0 1 1 18.99 17 M5 7 V11 Q5 14 8 14 H15 Q19 14 19 17 M11 5 H20 M17 2 L20 5 L17 8",
        connections: "M3 7 H19 M15 3 L19 7 L15 11 M21 17 H5 M9 13 L5 17 L9 21",
        history: "M3 11 A9 9 0 1 1 5 18 M2 6 V11 H7 M12 7 V12 L16 15",
        network: "M3 9 Q12 1 21 9 M6 13 Q12 7 18 13 M9 17 Q12 14 15 17 M12 20 H12.1",
        account: "M12 3 A4 4 0 1 1 11.99 3 M4 21 Q4 14 12 14 Q20 14 20 21",
        settings: "M3 6 H8 M13 6 H21 M3 12 H14 M19 12 H21 M3 18 H6 M11 18 H21 M10 4 A2 2 0 1 1 9.99 4 M16 10 A2 2 0 1 1 15.99 10 M8 16 A2 2 0 1 1 7.99 16",
        search: "M10 3 A7 7 0 1 1 9.99 3 M15 15 L21 21",
        waveform: "M2 13 H6 L9 5 L13 20 L16 10 L18 13 H22",
        arrow: "M4 12 H19 M13 6 L19 12 L13 18",
        bolt: "M13 2 L4 14 H11 L10 22 L20 9 H13 Z",
        globe: "M12 2 A10 10 0 1 1 11.99 2 M2 12 H22 M12 2 Q16 7 16 12 Q16 17 12 22 Q8 17 8 12 Q8 7 12 2",
        shield: "M12 2 L20 5 V12 Q20 19 12 22 Q4 19 4 12 V5 Z",
        check: "M4 12 L9 17 L20 6",
        chevronDown: "M6 9 L12 15 L18 9",
        chevronRight: "M9 6 L15 12 L9 18",
        plus: "M12 5 V19 M5 12 H19",
        close: "M6 6 L18 18 M18 6 L6 18",
        minimize: "M5 12 H19",
        maximize: "M5 5 H19 V19 H5 Z",
        power: "M12 3 V11 M6.8 6.8 A8 8 0 1 0 17.2 6.8",
        star: "M12 3 L14.8 9.2 L21.5 10 L16.5 14.7 L17.8 21.3 L12 18 L6.2 21.3 L7.5 14.7 L2.5 10 L9.2 9.2 Z",
        clock: "M12 3 A9 9 0 1 1 11.99 3 M12 7 V12 L15.5 14",
        play: "M7 4 L20 12 L7 20 Z",
        flame: "M12 2 C12 6 8 7 8 11 A4 4 0 0 0 16 11 C16 8 14 7 14 5 C16 6 18 8 18 12 A6 6 0 0 1 6 12 C6 8 9 6 12 2 Z",
        users: "M9 11 A3.5 3.5 0 1 1 8.99 11 M3 21 Q3 15 9 15 Q15 15 15 21 M16 4 A3 3 0 0 1 16 10 M17 15 Q21 15 21 21",
        download: "M12 3 V15 M7 11 L12 16 L17 11 M4 20 H20",
        bug: "M9 7 A3 3 0 0 1 15 7 M8 9 H16 Q18 9 18 12 V15 A6 6 0 0 1 6 15 V12 Q6 9 8 9 Z M12 9 V21 M6 13 H2 M22 13 H18 M6 17 L3 19 M18 17 L21 19 M7 10 L4 7 M17 10 L20 7",
        target: "M12 2 A10 10 0 1 1 11.99 2 M12 7 A5 5 0 1 1 11.99 7"
    })

    // The path drawn: a name outside the table, the empty one included, draws the house.
    readonly property string pathData: Object.prototype.hasOwnProperty.call(symbols, name)
                                       ? symbols[name] : symbols.home
    // The square the 24-unit box is scaled into, at the top-left corner.
    readonly property real side: Math.max(0, Math.min(width, height))
    // The line's width on screen.
    readonly property real lineWidth: stroke * side / 24
    // The drawing has been rasterised (a fraction of a frame after a change).
    readonly property bool drawn: image.status === Image.Ready

    function svgText() {
        const hex = c => ("0" + Math.round(c * 255).toString(16)).slice(-2)
        const colour = "#" + hex(ink.r) + hex(ink.g) + hex(ink.b)
        return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' width='24' height='24'>"
                + "<path d='" + pathData + "' fill='none' stroke='" + colour
                + "' stroke-opacity='" + ink.a + "' stroke-width='" + stroke
                + "' stroke-linecap='round' stroke-linejoin='round'/></svg>"
    }

    implicitWidth: 21
    implicitHeight: 21

    Image {
        id: image
        width: glyph.side
        height: glyph.side
        visible: glyph.side > 0
        sourceSize.width: Math.ceil(glyph.side)
        sourceSize.height: Math.ceil(glyph.side)
        source: glyph.side > 0 ? "data:image/svg+xml;utf8," + encodeURIComponent(glyph.svgText()) : ""
        smooth: true
        cache: true
    }
}
