import QtQuick
import QtQuick.Layouts
import QtTest
import Quorvel
import Quorvel.Core
import Quorvel.Testing

// A picture of the components for people to look at, kept in the build's
// screenshots folder: every glyph, the cover states, flags with the
// placeholder and "np", switches, pills and the session chart.
TestCase {
    id: testCase
    name: "Gallery"
    when: windowShown
    visible: true
    width: 1200
    height: 900

    Rectangle {
        id: gallery
        width: 1200
        height: 900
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
            }
        }
    }

    Glyph { id: glyphTable; visible: false }

    function test_saveGallery() {
        wait(600)
        let saved = false
        const path = Bench.screenshotDir + "/components-gallery.png"
        gallery.grabToImage(result => saved = result.saveToFile(path))
        tryVerify(() => saved, 5000, "gallery not saved to " + path)
    }
}
