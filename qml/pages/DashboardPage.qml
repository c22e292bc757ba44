import QtQuick

// Empty until its content is built; the window already places it and handles its navigation.
Item {
    signal goRoutes()
    signal goGames()
}
