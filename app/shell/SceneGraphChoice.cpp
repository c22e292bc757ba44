/*
 * Gathers facts from the environment and the device folder, then decides from those facts alone,
 * so the decision can be tried without touching the machine.
 */
#include "shell/SceneGraphChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>

bool SceneGraphChoice::softwareWanted(const Facts& facts)
{
    if (facts.chosenByUser)
        return false;
    return facts.openGlForcedToSoftware || !facts.gpuDevice;
}

SceneGraphChoice::Facts SceneGraphChoice::readFacts(const QString& deviceRoot)
{
    Facts facts;
    // A variable that is set but empty counts as no choice.
    facts.chosenByUser = !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
        || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
    const QString forced = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE").toLower();
    static const QStringList softwareDrivers = {QStringLiteral("llvmpipe"), QStringLiteral("softpipe"),
                                                QStringLiteral("swr")};
    // LIBGL_ALWAYS_SOFTWARE=1 or =true forces software; unset, 0 or False does not, since the text
    // is lowered first. GALLIUM_DRIVER counts on its own, whatever the first variable says.
    facts.openGlForcedToSoftware = (!forced.isEmpty() && forced != QLatin1String("0")
                                    && forced != QLatin1String("false"))
        || softwareDrivers.contains(qEnvironmentVariable("GALLIUM_DRIVER").toLower());
    const QDir dri(deviceRoot + QStringLiteral("/dri"));
    // Device nodes are listed only with QDir::System; with Files alone a real card0 would be
    // missed.
    facts.gpuDevice = !dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files)
                           .isEmpty()
        || QFileInfo::exists(deviceRoot + QStringLiteral("/nvidiactl"));
    return facts;
}

void SceneGraphChoice::apply()
{
    if (softwareWanted(readFacts()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
