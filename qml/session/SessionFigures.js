.pragma library

// How the session lists read one recorded session. The rows come from the
// service through the history model; a value of the wrong type or a null
// must read as "not recorded", never as "NaN", "null" or "undefined".

// A figure as a number, or -1 when it is none.
function figure(value) {
    return typeof value === "number" && Number.isFinite(value) ? value : -1
}

// A text role as text; anything else is no text.
function text(value) {
    return typeof value === "string" ? value : ""
}

// The nearest whole number, halves up.
function rounded(value) {
    return Math.round(value)
}

// A figure rounded with its unit, or "--" when it was not recorded.
function figureText(value, unit) {
    const number = figure(value)
    return number < 0 ? "--" : rounded(number) + unit
}

// The game (when known) and the relay's country.
function routeText(game, country) {
    const name = text(game)
    return (name !== "" ? name + "  ·  " : "") + text(country)
}
