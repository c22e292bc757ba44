#include "QmlTestSetup.h"

#include "shell/CoverPicture.h"

#include <QQmlEngine>
#include <QUrl>

namespace {

constexpr char coreModule[] = "Quorvel.Core";
constexpr char testingModule[] = "Quorvel.Testing";

// Every back-end singleton the components and the window read, by the name
// Quorvel.Core gives it. Another test adds its fake here and in Fakes.qml.
constexpr const char* fakeSingletons[] = {
    "Auth", "AppConfig", "Conn", "GameNet", "Auto", "Updater", "Reporter", "Routes",
    "Games", "Library", "Detector", "Lang", "Shell", "Api", "Tunnel", "Choice", "Target",
    "Boost", "Net", "Crashes", "Scanner", "History", "Suggestions", "RoutesView",
};

QUrl fakeUrl(const QString& file)
{
    return QUrl(QStringLiteral("qrc:/quorvel-testing/fakes/") + file);
}

QUrl helperUrl(const QString& file)
{
    return QUrl(QStringLiteral("qrc:/quorvel-testing/testing/") + file);
}

} // namespace

QmlTestSetup::QmlTestSetup(QmlWarningGuard& guard, const QString& screenshotDir, QObject* parent)
    : QObject(parent)
    , m_guard(guard)
    , m_bench(screenshotDir)
{
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    m_guard.watch(*engine);
    m_bench.setEngine(engine);
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));

    qmlRegisterSingletonInstance(coreModule, 1, 0, "Theme", &m_theme);
    // The covers' picture is the real one: a plain item with no back end.
    qmlRegisterType<CoverPicture>(coreModule, 1, 0, "CoverPicture");
    for (const char* name : fakeSingletons) {
        const QString file = QStringLiteral("Fake%1.qml").arg(QLatin1String(name));
        qmlRegisterSingletonType(fakeUrl(file), coreModule, 1, 0, name);
    }
    qmlRegisterSingletonType(fakeUrl(QStringLiteral("Fakes.qml")), testingModule, 1, 0, "Fakes");
    qmlRegisterSingletonType(helperUrl(QStringLiteral("Items.qml")), testingModule, 1, 0, "Items");
    qmlRegisterSingletonInstance(testingModule, 1, 0, "Warnings", &m_guard);
    qmlRegisterSingletonInstance(testingModule, 1, 0, "Bench", &m_bench);
}
