#pragma once

#include <QRect>
#include <QSize>

// Where the window opens: its own size where the screen has room for it,
// else the screen's free area, centred on that area. A screen smaller than the
// window's minimum still gets the minimum, since the window cannot go below it.
class WindowFit {
public:
    static QRect opening(QSize preferred, QSize minimum, const QRect &available);
};
