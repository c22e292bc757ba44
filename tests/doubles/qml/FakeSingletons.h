#pragma once

#include "settings/Theme.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <vector>

class QQmlEngine;

// Quorvel.Core as the QML suites see it: the real Theme, which only draws,
// and in place of every other singleton a scripted QML fake,
// fakes/Fake<Name>.qml, built on fakes/FakeBase.qml.
// Registered for QML as the singleton Fakes of Quorvel.Testing.
class FakeSingletons : public QObject {
    Q_OBJECT

public:
    // The singletons' names that have a fake.
    static std::vector<const char*> fakedNames();
    static QUrl fakeUrl(const char* name);
    static QUrl fakeBaseUrl();

    explicit FakeSingletons(QObject* parent = nullptr);

    // Registers Quorvel.Core for engine, which creates each fake when it is
    // first read.
    void registerCore(QQmlEngine* engine);
    // The fake of name, created now if it was not yet.
    QObject* fake(const char* name) const;

    // One call puts every fake at its start values with no recorded calls; a
    // test calls it in init(), since the engine, and with it each fake, lives
    // for the whole run.
    Q_INVOKABLE void resetAll();

private:
    QPointer<QQmlEngine> m_engine;
    Theme m_theme;
};
