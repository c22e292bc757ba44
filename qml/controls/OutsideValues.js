.pragma library

// Values the back end hands the pages, read defensively: a missing key, a
// null or a value of the wrong type reads as the empty state, never as
// "undefined" or "NaN".

// A list as an array: a JS array or a sequence from C++ (a string list
// arrives as one, not as an Array); anything else is no rows.
function list(value) {
    return value !== null && typeof value === "object" && typeof value.length === "number"
            ? Array.prototype.slice.call(value) : []
}

// A text, or a number written out; anything else is no text.
function text(value) {
    return typeof value === "string" ? value : typeof value === "number" ? String(value) : ""
}

// A measured figure rounded to a whole number, or -1 when there is none.
function figure(value) {
    return typeof value === "number" && isFinite(value) && value >= 0 ? Math.round(value) : -1
}
