.pragma library

// The brand blue that marks the current game, the lit box and the chosen
// route, at the given alpha.
function highlight(alpha) {
    return Qt.rgba(0.23, 0.47, 1, alpha)
}
