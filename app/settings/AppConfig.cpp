#include "settings/AppConfig.h"

#include "base/WholeFile.h"
#include "common/LoopbackHost.h"
#include "desktop/AutostartStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QUrl>

#include <cstddef>
#include <cstdio>
#include <memory>

namespace {

const QString CloseActionKey = QStringLiteral("ui/closeAction");
const QString LegacyCloseToTrayKey = QStringLiteral("ui/closeToTray");
const QString AutoUpdateCheckKey = QStringLiteral("update/autoCheck");
const QString MultipathKey = QStringLiteral("tunnel/multipath");
const QString ReconnectGameKey = QStringLiteral("tunnel/reconnectGame");
const QString AutoRouteKey = QStringLiteral("routes/auto");
const QString ManualRouteIdKey = QStringLiteral("routes/manualId");

const char ApiUrlOverrideVariable[] = "QUORVEL_API_URL";
// Settings take kilobytes; a file far larger is no settings file of ours.
constexpr std::size_t MaxSettingsFileSize = 16 * 1024 * 1024;

QString builtInApiEndpoint()
{
    return QStringLiteral(QUORVEL_API_ENDPOINT);
}

std::unique_ptr<QSettings> openStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       AppConfig::productName(), AppConfig::productName());
}

bool isCloseAction(const QString& text)
{
    return text == QLatin1String("ask") || text == QLatin1String("tray") || text == QLatin1String("quit");
}

// Older versions only knew "close to tray"; their flag decides while no valid action is stored.
QString normalisedCloseAction(const QString& text, bool closeToTray)
{
    if (isCloseAction(text))
        return text;
    return closeToTray ? QStringLiteral("tray") : QStringLiteral("ask");
}

} // namespace

AppConfig::AppConfig(QObject* parent)
    : AppConfig(QFile::decodeName(QByteArray::fromStdString(platform::AutostartStore::defaultFolder())), parent)
{
}

AppConfig::AppConfig(const QString& autostartFolder, QObject* parent)
    : QObject(parent)
    , m_autostartFolder(autostartFolder)
    , m_apiBaseUrl(builtInApiEndpoint())
{
    load();
    applyApiUrlOverride();
}

QString AppConfig::autostartCommand()
{
    return QLatin1Char('"') + QDir::toNativeSeparators(QCoreApplication::applicationFilePath())
        + QLatin1String("\" --minimized");
}

bool AppConfig::startsHidden(const QStringList& qtArguments)
{
    return qtArguments.contains(QStringLiteral("--minimized"), Qt::CaseSensitive);
}

QString AppConfig::productName()
{
    return QStringLiteral("Quorvel");
}

bool AppConfig::isSettingsFileIntact(const QString& fileName)
{
    const platform::WholeFile::Read read = platform::WholeFile::read(
        QFile::encodeName(fileName).toStdString(), MaxSettingsFileSize, platform::WholeFile::LastLink::Follow);
    if (read.status == platform::WholeFile::ReadStatus::Missing)
        return true;
    if (!read.ok())
        return false;
    const QByteArray bytes(read.bytes.data(), static_cast<qsizetype>(read.bytes.size()));
    // A fresh name makes Qt parse the bytes again instead of answering from its cache.
    QTemporaryFile copy(QDir::tempPath() + QLatin1String("/quorvel-settings-XXXXXX.conf"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return false;
    QSettings probe(copy.fileName(), QSettings::IniFormat);
    // Sections are parsed on first use; their errors only show once every key was asked for.
    probe.allKeys();
    return probe.status() == QSettings::NoError;
}

void AppConfig::setApiBaseUrl(const QString& url)
{
    Q_UNUSED(url)
}

QString AppConfig::updateManifestUrl() const
{
    // Follows the deployment's endpoint, so a run against the stand-in asks
    // the stand-in; the pinned key still decides what is accepted.
    return m_apiBaseUrl + QLatin1String("/api/desktop/latest");
}

QString AppConfig::websiteUrl() const
{
    QString url = QStringLiteral(QUORVEL_WEBSITE);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

void AppConfig::setCloseAction(const QString& action)
{
    if (!isCloseAction(action) || action == m_closeAction)
        return;
    m_closeAction = action;
    writeSetting(CloseActionKey, action);
    emit closeActionChanged();
}

bool AppConfig::startWithWindows() const
{
    const platform::AutostartStore run(QFile::encodeName(m_autostartFolder).toStdString());
    const auto command = run.value(productName().toStdString());
    return command && QString::fromStdString(*command) == autostartCommand();
}

void AppConfig::setStartWithWindows(bool on)
{
    if (startWithWindows() == on)
        return;
    platform::AutostartStore run(QFile::encodeName(m_autostartFolder).toStdString());
    // A failed write is seen by the next read of startWithWindows, which stays false.
    if (on)
        run.setValue(productName().toStdString(), autostartCommand().toStdString());
    else
        run.remove(productName().toStdString());
    emit startWithWindowsChanged();
}

void AppConfig::setAutoUpdateCheck(bool on)
{
    setFlag(m_autoUpdateCheck, on, AutoUpdateCheckKey, &AppConfig::autoUpdateCheckChanged);
}

void AppConfig::setMultipath(bool on)
{
    setFlag(m_multipath, on, MultipathKey, &AppConfig::multipathChanged);
}

void AppConfig::setReconnectGame(bool on)
{
    setFlag(m_reconnectGame, on, ReconnectGameKey, &AppConfig::reconnectGameChanged);
}

void AppConfig::setAutoRoute(bool on)
{
    setFlag(m_autoRoute, on, AutoRouteKey, &AppConfig::autoRouteChanged);
}

void AppConfig::setManualRouteId(int id)
{
    if (id == m_manualRouteId)
        return;
    m_manualRouteId = id;
    writeSetting(ManualRouteIdKey, id);
    emit manualRouteIdChanged();
}

bool AppConfig::isValidApiUrl(const QString& url) const
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    if (!parsed.userName().isEmpty() || !parsed.password().isEmpty())
        return false;
    if (parsed.hasQuery() || parsed.hasFragment())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    return parsed.scheme() == QLatin1String("http") && isLoopbackHost(parsed.host(QUrl::FullyDecoded));
}

QString AppConfig::defaultApiBaseUrl() const
{
    return builtInApiEndpoint();
}

void AppConfig::load()
{
    const auto store = openStore();
    m_closeAction = normalisedCloseAction(store->value(CloseActionKey).toString(),
                                          store->value(LegacyCloseToTrayKey, false).toBool());
    m_autoUpdateCheck = store->value(AutoUpdateCheckKey, true).toBool();
    m_multipath = store->value(MultipathKey, true).toBool();
    m_reconnectGame = store->value(ReconnectGameKey, true).toBool();
    m_autoRoute = store->value(AutoRouteKey, true).toBool();
    m_manualRouteId = store->value(ManualRouteIdKey, -1).toInt();
}

// A deployment may point the program at another service (a local stand-in, a
// staging host); only addresses that the settings page would accept are taken.
void AppConfig::applyApiUrlOverride()
{
    if (!qEnvironmentVariableIsSet(ApiUrlOverrideVariable))
        return;
    const QString url = qEnvironmentVariable(ApiUrlOverrideVariable);
    if (isValidApiUrl(url)) {
        m_apiBaseUrl = url;
        return;
    }
    // The value itself is not echoed: it may carry credentials.
    std::fputs("Quorvel: QUORVEL_API_URL ignored: not an https URL (or http to a loopback host) "
               "without user, query or fragment\n",
               stderr);
}

// Qt rewrites the whole file on a write; a file it could not fully read would
// lose whatever it skipped, so such a file is left for the user to mend.
void AppConfig::writeSetting(const QString& key, const QVariant& value)
{
    const auto store = openStore();
    if (store->status() != QSettings::NoError || !isSettingsFileIntact(store->fileName()))
        return;
    store->setValue(key, value);
}

void AppConfig::setFlag(bool& member, bool value, const QString& key, void (AppConfig::*changed)())
{
    if (value == member)
        return;
    member = value;
    writeSetting(key, value);
    emit(this->*changed)();
}
