#include "shell/WindowFit.h"

#include <algorithm>

QRect WindowFit::opening(QSize preferred, QSize minimum, const QRect &available)
{
    if (!available.isValid())
        return QRect(QPoint(0, 0), preferred.expandedTo(minimum));
    const QSize size = preferred.boundedTo(available.size()).expandedTo(minimum);
    // Centred on the free area; a window wider than it keeps its left and top
    // edge on screen, where the title bar and its buttons are.
    const int x = available.x() + std::max(0, (available.width() - size.width()) / 2);
    const int y = available.y() + std::max(0, (available.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}
