#pragma once

#include "QmlTestBench.h"
#include "QmlWarningGuard.h"
#include "settings/Theme.h"

#include <QObject>

class QQmlEngine;

// The setup object of a QML test run: registers the module Quorvel.Core as
// the tests see it (the real Theme and a fake of every other singleton) and
// the module Quorvel.Testing (Fakes, Items, Warnings, Bench).
class QmlTestSetup : public QObject {
    Q_OBJECT

public:
    QmlTestSetup(QmlWarningGuard& guard, const QString& screenshotDir, QObject* parent = nullptr);

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    QmlWarningGuard& m_guard;
    QmlTestBench m_bench;
    Theme m_theme;
};
