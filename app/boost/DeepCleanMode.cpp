/*
 * Carries out a memory clean in a separate elevated process and answers with an exit code and a
 * JSON file. The arguments name a token file; its path is checked as text first, then the folder
 * is opened for the user who asked and the token is taken from it. Only after that are working
 * sets trimmed, the standby list purged and the file cache flushed. The outcome is written to the
 * same folder, under the token's name with .json.
 */
#include "boost/DeepCleanMode.h"

#include "boost/DeepCleanResult.h"
#include "boost/SystemBoost.h"

#include "boost/DeepCleanFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

constexpr int NormalStart = -1;
constexpr int Done = 0;
constexpr int NotWritten = 2;
constexpr int Refused = 3;
constexpr int TokenLength = 64;
constexpr char ModeOption[] = "--deep-clean";

// The user who asked: the elevation tool names them; else this process's real user.
std::optional<uid_t> invokingUser()
{
    // pkexec sets this variable to the uid of its caller, because getuid() no longer names that
    // user once the program runs elevated. A value that is present but not a number gives nullopt
    // instead of falling back to getuid(), so run() refuses rather than acting for the wrong
    // account.
    const char* text = std::getenv("PKEXEC_UID");
    if (text == nullptr)
        return ::getuid();
    bool ok = false;
    const uint uid = QString::fromLatin1(text).toUInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return static_cast<uid_t>(uid);
}

// "--skip 12,,40" gives {12, 40}. A part that is not a number goes in as 0, and a missing option
// or list leaves the set empty.
QSet<std::uint32_t> skipSetOf(const QStringList& arguments)
{
    QSet<std::uint32_t> skip;
    const qsizetype at = arguments.indexOf(QStringLiteral("--skip"));
    if (at < 0 || at + 1 >= arguments.size())
        return skip;
    for (const QString& part : arguments.at(at + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        skip.insert(part.toUInt());
    return skip;
}

std::int64_t clockNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool DeepCleanMode::isToken(const QString& text)
{
    // run() builds file names from the token, so admitting only 64 lowercase hex digits also keeps
    // slashes and dots out of those names.
    if (text.size() != TokenLength)
        return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

bool DeepCleanMode::isRequested(int argc, const char* const* argv)
{
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != nullptr && std::strcmp(argv[i], ModeOption) == 0)
            return true;
    }
    return false;
}

int DeepCleanMode::run(const QStringList& arguments)
{
    return run(arguments, SystemBoost::machine(), clockNow);
}

int DeepCleanMode::run(const QStringList& arguments, platform::BoostSystem& system,
    const std::function<std::int64_t()>& now)
{
    const qsizetype mode = arguments.indexOf(QString::fromLatin1(ModeOption));
    if (mode < 0)
        return NormalStart;
    const qsizetype tokenAt = arguments.indexOf(QStringLiteral("--token"));
    if (mode + 1 >= arguments.size() || tokenAt < 0 || tokenAt + 1 >= arguments.size())
        return Refused;
    const QString token = arguments.at(tokenAt + 1);
    if (!isToken(token))
        return Refused;
    // A relative path would be read against a working folder the caller chose.
    const QFileInfo tokenFile(arguments.at(mode + 1));
    if (!tokenFile.isAbsolute())
        return Refused;
    const QString folderPath = tokenFile.absolutePath();
    const QString folderName = QFileInfo(folderPath).fileName();
    const QString productPath = QFileInfo(folderPath).absolutePath();
    // /home/a/Quorvel/deep-clean/<token>.token passes. The file name must match the token exactly,
    // while the two folder names may differ in case.
    if (tokenFile.fileName() != token + QStringLiteral(".token")
        || folderName.compare(QLatin1String("deep-clean"), Qt::CaseInsensitive) != 0
        || QFileInfo(productPath).fileName().compare(QLatin1String("Quorvel"), Qt::CaseInsensitive) != 0)
        return Refused;
    const auto user = invokingUser();
    if (!user)
        return Refused;
    const auto folder = platform::DeepCleanFolder::open(productPath.toStdString(), folderName.toStdString(), *user);
    if (!folder || !folder->takeToken(tokenFile.fileName().toStdString(), token.toStdString(), now()))
        return Refused;
    const std::string resultName = (token + QStringLiteral(".json")).toStdString();
    // Comes after the token is taken, so a refused run deletes no earlier result.
    folder->removeFile(resultName);

    const SystemBoost::TrimStats stats = SystemBoost::trimWorkingSets(skipSetOf(arguments), &system);
    DeepCleanResult result;
    result.trimmed = stats.trimmed;
    result.processes = stats.processes;
    result.standby = SystemBoost::purgeStandbyList(&system);
    result.fileCache = SystemBoost::flushFileCache(&system);
    return folder->createFile(resultName, result.toJson().toStdString()) ? Done : NotWritten;
}

int deepCleanMain(const QStringList& arguments)
{
    return DeepCleanMode::run(arguments);
}
