import QtQuick
import QtQuick.Layouts
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// A picture of the components for people to look at, kept in the build's
// screenshots folder: every glyph, the cover states, flags with the
// placeholder and "np", switches, pills, the session chart, the live chart,
// the sparkline, the game's ping card, the combo box and the upcoming route
// rows. The charts are checked to have drawn their lines, whichever scene
// graph draws them.
TestCase {
    id: testCase
    name: "Gallery"
    when: windowShown
    visible: true
    width: 1200
    height: 1000

    Rectangle {
        id: gallery
        width: 1200
        height: 1000
        color: Theme.bg

        Column {
            x: 16
            y: 16
            spacing: 16

            Flow {
                width: 1160
                spacing: 10
                Repeater {
                    model: Object.keys(glyphTable.symbols)
                    Column {
                        spacing: 2
                        Glyph { width: 28; height: 28; name: modelData; ink: Theme.fg2 }
                        Text { text: modelData; color: Theme.fg4; font.pixelSize: 9 }
                    }
                }
            }

            Row {
                spacing: 12
                GameCover { width: 140; height: 210; gameName: "Sem capa" }
                GameCover {
                    width: 140; height: 210; gameName: "Apex Legends"; badge: "Rota otimizada"
                    cover: "qrc:/qt/qml/Quorvel/assets/covers/apex-legends.jpg"
                }
                GameCover {
                    width: 160; height: 240; gameName: "Apex Legends"; running: true; chosen: true
                    cover: "qrc:/qt/qml/Quorvel/assets/covers/apex-legends.jpg"
                }
                GameCover {
                    width: 140; height: 210; showName: false
                    cover: "qrc:/qt/qml/Quorvel/assets/covers/apex-legends.jpg"
                }

                Column {
                    spacing: 8
                    Row {
                        spacing: 8
                        Flag { width: 30; height: 22; code: "br" }
                        Flag { width: 30; height: 22; code: "np" }
                        Flag { width: 30; height: 22; code: "jp" }
                        Flag { width: 30; height: 22; code: "" }
                    }
                    Row {
                        spacing: 8
                        AppSwitch { checked: true }
                        AppSwitch { checked: false }
                        AppSwitch { width: 32; height: 18; checked: true }
                        AppSwitch { checked: true; enabled: false }
                    }
                    Segmented {
                        options: [{ value: "auto", label: "Automático" }, { value: "fixed", label: "Fixo" }]
                        value: "auto"
                    }
                    Flow {
                        width: 300
                        spacing: 6
                        StatusPill { text: "ativo"; tone: "ok" }
                        StatusPill { text: "atenção"; tone: "warn" }
                        StatusPill { text: "erro"; tone: "danger" }
                        StatusPill { text: "rota"; tone: "cyan" }
                        StatusPill { text: "parado"; tone: "muted" }
                    }
                    Row {
                        spacing: 8
                        AppButton { text: "Conectar"; compact: true }
                        AppButton { text: "Cancelar"; compact: true; ghost: true }
                        AppButton { text: "Sair"; compact: true; danger: true }
                    }
                }
            }

            Row {
                spacing: 12
                Rectangle {
                    width: 520; height: 200; color: Theme.bgSub; radius: 4
                    SessionChart {
                        anchors.fill: parent
                        anchors.margins: 10
                        values: [42, 44, 41, 48, 60, -1, 52, 47, 45, 44, 43, 49, 51, 46, 44]
                    }
                }
                Card {
                    width: 240; height: 200
                    StatTile { width: 200; label: "Jitter"; value: "3"; suffix: "ms" }
                    EmptyPanel { width: 200; title: "Nada ainda"; detail: "Sem sessões" }
                }
                Rectangle {
                    width: 240; height: 200; color: Theme.bgSub; radius: 4
                    Sparkline {
                        id: sparkline
                        anchors.fill: parent
                        anchors.margins: 8
                        values: [40, 42, 39, -1, 45, 44, 41]
                        values2: [55, 57, 56, 58, 60, 59, 57, 58]
                    }
                }
            }

            Row {
                spacing: 12
                GamePingCard { id: pingCard; width: 760; height: 380 }
                Column {
                    spacing: 8
                    Rectangle {
                        width: 388; height: 200; color: Theme.bgSub; radius: 4
                        LiveChart {
                            id: liveChart
                            anchors.fill: parent
                            anchors.margins: 10
                            values: [42, 44, 41, 48, 60, -1, 52, 47, 45, 44, 43, 49, 51, 46, 44]
                            values2: [58, 60, 57, 61, 66, 64, 63, 62, 60, 59, 61, 62, 63, 60, 61]
                            label: "pela rota"
                            label2: "sem túnel"
                            window: 20
                        }
                    }
                    AppCombo { id: combo; width: 240; flagCode: "pt"; model: ["Lisboa", "Madri", "Paris"] }
                    UpcomingRoute {
                        id: upcoming
                        width: 388
                        entry: ({ city: "Lisboa", country: "Portugal", flag: "pt", regionLabel: "Europa" })
                    }
                    UpcomingRoute {
                        width: 388; compact: true
                        entry: ({ country: "Chile", flag: "cl", regionLabel: "América do Sul" })
                    }
                }
            }
        }
    }

    Glyph { id: glyphTable; visible: false }

    // Pixels of the gallery's picture, within item's first `width` pixels
    // (a chart's plot, its scale strip and badge left out), close to colour. The
    // picture is the whole window's: a grab of the item alone would crop the
    // window at the item's place in its parent, not in the window.
    function pixelsNear(picture, item, colour, width) {
        const at = item.mapToItem(gallery, 0, 0)
        let found = 0
        for (let y = Math.round(at.y); y < at.y + item.height; ++y) {
            for (let x = Math.round(at.x); x < at.x + (width || item.width); ++x) {
                const p = picture.pixel(x, y)
                if (Math.abs(p.r - colour.r) + Math.abs(p.g - colour.g) + Math.abs(p.b - colour.b) < 0.3)
                    ++found
            }
        }
        return found
    }

    function test_saveGallery() {
        Object.assign(GameNet, {
            gameRunning: true, mainServer: "203.0.113.9:27015", viaRoute: true, gameMs: 42, directMs: 55,
            legMs: 30, gameHistory: [44, 43, 45, 41, 46, 42, 40, 43, 44, 42],
            directHistory: [56, 55, 57, 58, 54, 56, 55, 57, 56, 55] })
        Object.assign(Conn, { connected: true, routeLabel: "Lisboa, Portugal", pingMs: 12, jitterMs: 2,
                              lossPct: 0, elapsedSec: 754, history: [12, 13, 12, 12] })
        wait(1200)
        let saved = false
        const path = Bench.screenshotDir + "/components-gallery.png"
        gallery.grabToImage(result => saved = result.saveToFile(path))
        tryVerify(() => saved, 5000, "gallery not saved to " + path)
        // Each chart drew its lines in their colours.
        const picture = grabImage(gallery)
        verify(pixelsNear(picture, liveChart, Theme.cyan, liveChart.plotW - 6) > 40)
        verify(pixelsNear(picture, liveChart, Theme.violet, liveChart.plotW - 6) > 20)
        verify(pixelsNear(picture, sparkline, Theme.cyan) > 20)
        verify(pixelsNear(picture, sparkline, Theme.violet) > 20)
        const cardChart = Items.byName(pingCard, "chart")
        verify(pixelsNear(picture, cardChart, Theme.cyan, cardChart.plotW - 6) > 40)
        compare(Items.byName(pingCard, "gameFigure").text, "42")
        verify(Items.byName(combo, "flag").shown)
        compare(combo.displayText, "Lisboa")
        verify(Items.byName(upcoming, "flag").shown)
    }
}
