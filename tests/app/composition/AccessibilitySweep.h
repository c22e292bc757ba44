#pragma once

#include <QList>
#include <QString>

class QQuickItem;
class QQuickWindow;

// What a screen reader makes of the window's controls: every visible, enabled
// thing that takes a click (a button, a combo box, a mouse area or tap handler
// that accepts the left button), along the visual tree of each shown window
// and its open popups. Such a thing is named when it, or the nearest item
// around it that a reader announces as a control, has an accessible role and
// a non-empty accessible name. Items hidden from assistive technology with
// Accessible.ignored are left out with everything inside them.
namespace accessibilitysweep {

struct Finding {
    int checked = 0;
    // One line per unnamed control: its type, its objectName path and its text.
    QList<QString> missing;
};

// Makes accessibility active for the process (the controls set their roles
// only then) and sweeps every shown window.
Finding sweepAllWindows();

// The first shown, enabled control whose accessible name is exactly name,
// inside `within` when given, otherwise in any shown window.
QQuickItem* controlNamed(const QString& name, QQuickItem* within = nullptr);

} // namespace accessibilitysweep
