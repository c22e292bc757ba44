#include "QmlTestSetup.h"

#include "composition/CoreSingletons.h"
#include "routesview/PingComparer.h"
#include "shell/CoverPicture.h"

#include <QQmlEngine>
#include <QUrl>

namespace {

constexpr char testingModule[] = "Quorvel.Testing";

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

    m_fakes.registerCore(engine);
    qmlRegisterSingletonInstance(testingModule, 1, 0, "Fakes", &m_fakes);
    // The covers' picture is the real one: a plain item with no back end.
    qmlRegisterType<CoverPicture>(coreModule, 1, 0, "CoverPicture");
    // So is the comparison's rule: it reads only what its component binds from the fakes.
    qmlRegisterType<PingComparer>(coreModule, 1, 0, "PingComparer");
    qmlRegisterSingletonType(helperUrl(QStringLiteral("Items.qml")), testingModule, 1, 0, "Items");
    qmlRegisterType(helperUrl(QStringLiteral("PictureCase.qml")), testingModule, 1, 0, "PictureCase");
    qmlRegisterSingletonInstance(testingModule, 1, 0, "Warnings", &m_guard);
    qmlRegisterSingletonInstance(testingModule, 1, 0, "Bench", &m_bench);
}
