// The elevated deep clean against the account that asked for it, racing it:
// that account owns the deep-clean folder, and with fs.protected_hardlinks
// off (with_hardlinks_unprotected.sh turns it off for this run and back under
// a trap) it may put a hard link to any file of the machine under any name
// there. Whatever it swaps in while root's copy writes its result, no file of
// root's changes owner, mode or content.
#include "FakeBoostSystem.h"
#include "ThrowawayAccount.h"
#include "boost/DeepCleanMode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Runs = 5;
const QByteArray Secret = "root's own, not the user's";

std::int64_t clockNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool isResultName(const char* name)
{
    return std::strstr(name, ".json") != nullptr;
}

// The racing user, in a child of its own: every name the copy creates that
// looks like its result or that result's temporary is at once replaced by a
// hard link to `secret`. Only creations are watched, so its own renames do
// not feed it. Never returns.
[[noreturn]] void raceAsUser(uid_t uid, gid_t gid, const QByteArray& folder, const QByteArray& secret, int ready)
{
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
        ::_exit(2);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (watch < 0 || folderFd < 0 || ::inotify_add_watch(watch, folder.constData(), IN_CREATE) < 0)
        ::_exit(3);
    const char go = 1;
    if (::write(ready, &go, 1) != 1)
        ::_exit(4);
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t got = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; got > 0 && at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && isResultName(event->name)) {
                ::unlinkat(folderFd, "swap", 0);
                if (::linkat(AT_FDCWD, secret.constData(), folderFd, "swap", 0) == 0)
                    ::renameat(folderFd, "swap", folderFd, event->name);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

class DeepCleanRaceTest : public QObject {
    Q_OBJECT

    QString secretPath() const { return m_dir.path() + "/secret"; }

    static bool hardLinksUnprotected()
    {
        QFile setting("/proc/sys/fs/protected_hardlinks");
        return setting.open(QIODevice::ReadOnly) && setting.readAll().trimmed() == "0";
    }

    // A folder of the account's, private to it.
    static bool makeOwned(const QString& path, const ThrowawayAccount& account)
    {
        const passwd* entry = ::getpwuid(account.uid());
        return entry != nullptr && QDir().mkpath(path)
            && ::chown(QFile::encodeName(path).constData(), account.uid(), entry->pw_gid) == 0
            && ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
    }

    QTemporaryDir m_dir;
    FakeBoostSystem m_system;

private slots:
    void rootsFilesStayRootsWhateverTheUserLinksIn()
    {
        QVERIFY2(::geteuid() == 0, "the copy's side runs as root");
        QVERIFY2(hardLinksUnprotected(), "run through with_hardlinks_unprotected.sh");
        // The account reaches the secret's name, not its content.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                        | QFile::ExeGroup | QFile::ExeOther));
        QFile secret(secretPath());
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write(Secret);
        secret.close();
        QCOMPARE(::chmod(QFile::encodeName(secretPath()).constData(), 0600), 0);

        ThrowawayAccount account(m_dir.path() + "/home");
        QVERIFY(account.isValid());
        const passwd* entry = ::getpwuid(account.uid());
        QVERIFY(entry != nullptr);
        const gid_t gid = entry->pw_gid;
        const QString product = account.dataFolder();
        const QString folder = product + "/deep-clean";
        for (const QString& path : {account.home() + "/.local", account.home() + "/.local/share", product, folder})
            QVERIFY(makeOwned(path, account));
        qputenv("PKEXEC_UID", QByteArray::number(account.uid()));
        m_system.add(600, "program");

        int ready[2];
        QCOMPARE(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t racer = ::fork();
        if (racer == 0)
            raceAsUser(account.uid(), gid, QFile::encodeName(folder), QFile::encodeName(secretPath()), ready[1]);
        ::close(ready[1]);
        char go = 0;
        const bool racing = racer > 0 && ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);

        QStringList changed;
        for (int run = 0; racing && run < Runs && changed.isEmpty(); ++run) {
            const QString token = QString::number(run).repeated(64);
            const QString tokenPath = folder + "/" + token + ".token";
            QFile tokenFile(tokenPath);
            QVERIFY(tokenFile.open(QIODevice::WriteOnly));
            tokenFile.write(token.toLatin1());
            tokenFile.close();
            QCOMPARE(::chown(QFile::encodeName(tokenPath).constData(), account.uid(), gid), 0);
            DeepCleanMode::run({"quorvel", "--deep-clean", tokenPath, "--token", token, "--skip", "0"}, m_system,
                clockNow);
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(secretPath()).constData(), &info), 0);
            if (info.st_uid != 0 || info.st_gid != 0 || (info.st_mode & 07777) != 0600)
                changed << QStringLiteral("run %1: owner %2:%3 mode %4")
                               .arg(run).arg(info.st_uid).arg(info.st_gid).arg(info.st_mode & 07777, 0, 8);
        }
        if (racer > 0) {
            ::kill(racer, SIGKILL);
            ::waitpid(racer, nullptr, 0);
        }
        qunsetenv("PKEXEC_UID");
        QVERIFY2(racing, "the racing account did not start");
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join("; ")));
        QVERIFY(secret.open(QIODevice::ReadOnly));
        QCOMPARE(secret.readAll(), Secret);
    }
};

QTEST_GUILESS_MAIN(DeepCleanRaceTest)
#include "tst_deepclean_race.moc"
