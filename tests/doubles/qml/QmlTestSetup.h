#pragma once

#include "FakeSingletons.h"
#include "QmlTestBench.h"
#include "QmlWarningGuard.h"

#include <QObject>

class QQmlEngine;

// The setup object of a QML test run: registers the module Quorvel.Core as
// the tests see it (FakeSingletons) and the module Quorvel.Testing (Fakes,
// Items, Warnings, Bench).
class QmlTestSetup : public QObject {
    Q_OBJECT

public:
    QmlTestSetup(QmlWarningGuard& guard, const QString& screenshotDir, QObject* parent = nullptr);

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    QmlWarningGuard& m_guard;
    QmlTestBench m_bench;
    FakeSingletons m_fakes;
};
