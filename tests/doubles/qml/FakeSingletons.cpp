/*
 * Registers the real theme object and a QML file for each other core name, then reaches the fakes
 * through the engine. registerCore has to run first: until then fake returns null and resetAll
 * changes nothing.
 */
#include "FakeSingletons.h"

#include "composition/CoreSingletons.h"

#include <QMetaObject>
#include <QQmlEngine>

#include <cstring>

namespace {

const char* const themeName = CoreSingletons::nameOf<Theme>();

} // namespace

std::vector<const char*> FakeSingletons::fakedNames()
{
    std::vector<const char*> names;
    for (const char* name : CoreSingletons::names) {
        if (std::strcmp(name, themeName) != 0)
            names.push_back(name);
    }
    return names;
}

QUrl FakeSingletons::fakeUrl(const char* name)
{
    // For example, the name Base gives qrc:/quorvel-testing/fakes/FakeBase.qml.
    return QUrl(QStringLiteral("qrc:/quorvel-testing/fakes/Fake%1.qml").arg(QLatin1String(name)));
}

QUrl FakeSingletons::fakeBaseUrl()
{
    return fakeUrl("Base");
}

FakeSingletons::FakeSingletons(QObject* parent)
    : QObject(parent)
{
}

void FakeSingletons::registerCore(QQmlEngine* engine)
{
    m_engine = engine;
    qmlRegisterSingletonInstance(coreModule, 1, 0, themeName, &m_theme);
    for (const char* name : fakedNames())
        qmlRegisterSingletonType(fakeUrl(name), coreModule, 1, 0, name);
}

QObject* FakeSingletons::fake(const char* name) const
{
    // The QPointer also turns null once the engine is destroyed.
    if (m_engine == nullptr)
        return nullptr;
    return m_engine->singletonInstance<QObject*>(qmlTypeId(coreModule, 1, 0, name));
}

void FakeSingletons::resetAll()
{
    // Looking a fake up creates it, so a reset also instantiates those not yet read.
    for (const char* name : fakedNames())
        QMetaObject::invokeMethod(fake(name), "reset");
}
