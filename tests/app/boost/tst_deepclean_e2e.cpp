// The deep clean end to end: the controller writes the token, a stand-in
// launcher (refusing, running the copy as the same user, or running nothing)
// starts the deep-clean harness, and the controller reads the result back.
#include "FakeBoostSystem.h"
#include "PkexecWords.h"
#include "SettingsSandbox.h"
#include "boost/BoostController.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

// Drives a controller through whole deep cleans, with a shell script in place of the elevation
// prompt. A typical case writes its script with launcher(), hands it to controller(), calls
// deepClean() and spins the event loop until freeing() is false. Then it compares the status text,
// the history, the harness's record file and what is left in folder(). The harness is steered
// through environment variables, so init() resets what one case could leave to the next. Two cases
// pass the controller by and run the program itself, expecting exit code 3.
class DeepCleanEndToEndTest : public QObject {
    Q_OBJECT

public:
    explicit DeepCleanEndToEndTest(SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private:
    QString folder() const { return m_sandbox.path("data") + "/Quorvel/deep-clean"; }
    QString record() const { return m_sandbox.path("records") + "/record"; }

    // Opening truncates, so cases can reuse a name such as "same-user" with another body. The body
    // exec "$@" replaces the shell with the command it was given, so that command's exit code
    // becomes the launcher's.
    QString launcher(const QString& name, const QString& body) const
    {
        const QString path = m_sandbox.path("launchers") + "/" + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        file.close();
        // A file created by QFile has no execute bit, and without one the script could not be
        // started as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // An empty deepFolder means folder(). The environment holds a plain pointer to m_system, so
    // the returned controller must not outlive this object; the cases keep it in a local variable.
    std::unique_ptr<BoostController> controller(const QString& launcherPath, const QString& deepFolder = {},
        int waitMs = 60000)
    {
        BoostEnvironment env;
        env.system = &m_system;
        env.deepCleanFolder = deepFolder.isEmpty() ? folder() : deepFolder;
        env.deepCleanProgram = QStringLiteral(QUORVEL_DEEP_CLEAN_HARNESS);
        env.elevation = {launcherPath.toStdString(), false};
        env.gamingSwitchesFile = m_sandbox.path("switches") + "/gaming-switches.ini";
        env.cleanRoots = {};
        env.deepCleanWaitMs = waitMs;
        return std::make_unique<BoostController>(env);
    }

    // The program itself without a display; its exit code, -1 when it did not end by itself.
    static int runProgram(const QStringList& arguments,
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess program;
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORVEL_PROGRAM), arguments);
        // A program that did not start, is still up after ten seconds or crashed gives -1, which
        // no case expects. The QProcess destructor kills one that is still running.
        if (!program.waitForFinished(10000) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    }

    // A missing file and an empty one both give an empty string, which the refusal cases take as a
    // copy that never ran.
    QString recorded() const
    {
        QFile file(record());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    SettingsSandbox& m_sandbox;
    FakeBoostSystem m_system;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Quorvel");
        QCoreApplication::setApplicationName("Quorvel");
        // The full records expected below list 600, 601 and 602 but not 603, so a copy that
        // trimmed this pid would fail the comparison.
        m_system.add(603, "vgc.exe"); // anti-cheat here: the skip list carries it over
        // Set once for the whole run. Child processes inherit it, also across the launcher's exec,
        // and it names the file that recorded() reads.
        qputenv("QUORVEL_HARNESS_RECORD", QFile::encodeName(record()));
    }

    // Qt Test calls this before every test function and again before every data row.
    void init()
    {
        // A record left by the case before would make a copy that never ran look as if it had.
        QFile::remove(record());
        SettingsSandbox::clear(m_sandbox.userSettingsFile());
        // The one case that sets this variable does not unset it, so it would otherwise reach the
        // copies of later cases.
        qunsetenv("QUORVEL_HARNESS_SWAP_TO");
    }

    void theCopyRunsAndItsResultIsRecorded()
    {
        auto boost = controller(launcher("same-user", "exec \"$@\""));
        boost->deepClean();
        // deepClean() returns before the clean is over. The QTRY macro that follows processes
        // events while it waits, so the controller can notice the end.
        QVERIFY(boost->freeing());
        QTRY_VERIFY(!boost->freeing());
        QCOMPARE(recorded(), QStringLiteral("code=0 trims=600,601,602 purge=1 flush=1"));
        // Three trimmed pids give "3 programas", and the purge and the flush give the other two
        // parts. Only the end is compared, which leaves the start of the text free.
        QVERIFY(boost->lastFreeText().endsWith(
            QString::fromUtf8("3 programas \u00B7 lista de espera \u00B7 cache de arquivos")));
        QCOMPARE(boost->freeHistory().constFirst().toMap().value("source").toString(), QStringLiteral("deep"));
        // Neither the token nor the result may stay behind once the controller has read the
        // answer.
        QVERIFY(QDir(folder()).isEmpty());
    }

    // A data home the user reaches through a link of their own: the copy,
    // which follows no link, is handed the path without it.
    void aLinkAboveTheProductFolderIsResolvedForTheCopy()
    {
        const QString linked = m_sandbox.path("links") + "/data";
        QVERIFY(QFile::link(m_sandbox.path("data"), linked));
        auto boost = controller(launcher("same-user", "exec \"$@\""), linked + "/Quorvel/deep-clean");
        boost->deepClean();
        QTRY_VERIFY(!boost->freeing());
        // The elevated copy answers 3 to a path that runs through a link, so code=0 shows that it
        // was handed the resolved one.
        QCOMPARE(recorded(), QStringLiteral("code=0 trims=600,601,602 purge=1 flush=1"));
        QVERIFY(QDir(folder()).isEmpty());
    }

    // The wait for the copy counts from its start, not from the prompt's: a
    // password typed slower than the wait, or slower than a token lives,
    // still gets its result. The launcher's arguments: the copy, then
    // "--deep-clean" and the token file.
    void theWaitCountsFromTheCopysStart_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::newRow("slower than the wait") << "sleep 2";
        // The touch sets the token's time back by 200 s, more than the 120 s the elevated copy
        // accepts, and the sleep alone uses up the 1000 ms wait. A full result is expected all the
        // same.
        QTest::newRow("older than a token lives") << "touch -d @$(( $(date +%s) - 200 )) \"$3\"; sleep 1";
    }
    void theWaitCountsFromTheCopysStart()
    {
        QFETCH(QString, prompt);
        // The prompt's commands run first and only then does the shell become the copy. With a
        // wait of 1000 ms, "sleep 2" outlasts it before the copy exists.
        auto boost = controller(launcher("slow-prompt", prompt + "\nexec \"$@\""), {}, 1000);
        boost->deepClean();
        QTRY_VERIFY_WITH_TIMEOUT(!boost->freeing(), 15000);
        QCOMPARE(recorded(), QStringLiteral("code=0 trims=600,601,602 purge=1 flush=1"));
        QVERIFY2(boost->lastFreeText().endsWith(
                     QString::fromUtf8("3 programas \u00B7 lista de espera \u00B7 cache de arquivos")),
            qPrintable(boost->lastFreeText()));
    }

    // The launcher's refusals, told apart by its words as pkexec writes them.
    void aRefusalCancelsWithoutAnEntry_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        const QString cancelled = QString::fromUtf8("Limpeza profunda cancelada (precisa da permissão de administrador).");
        // pkexec exits with 126 for a dismissed dialog but with 127 for several causes, so the
        // three rows built here share a code and differ only in their words. A bare 127 falls back
        // to the text for 126.
        const auto refusing = [](int code, const char* words) {
            return QString::fromStdString(PkexecWords::refusingScript(code, words));
        };
        QTest::newRow("prompt dismissed") << "exit 126" << cancelled;
        QTest::newRow("wrong password")
            << refusing(127, PkexecWords::NotAuthorised)
            << QString::fromUtf8("Limpeza profunda cancelada: a senha de administrador não foi aceita. Tente de novo.");
        QTest::newRow("no agent")
            << refusing(127, PkexecWords::NoAgentNoTerminal)
            << QString::fromUtf8("Limpeza profunda cancelada: nenhum pedido de permissão de administrador pôde ser "
                                 "mostrado, pois falta um agente de autenticação do polkit nesta sessão.");
        // The reason taken from the launcher's words is filled in for %1, so the user sees the
        // cause itself.
        QTest::newRow("polkit does not answer")
            << refusing(127, PkexecWords::NoAuthority)
            << QString::fromUtf8("Limpeza profunda cancelada: o pedido de permissão de administrador falhou (%1).")
                   .arg(QString::fromLatin1(PkexecWords::NoAuthorityReason));
        QTest::newRow("the tool's 127 without a word") << "exit 127" << cancelled;
    }
    void aRefusalCancelsWithoutAnEntry()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        auto boost = controller(launcher("refuse", body));
        boost->deepClean();
        QTRY_VERIFY(!boost->freeing());
        QCOMPARE(boost->lastFreeText(), text);
        // A refusal leaves no history entry, unlike a launcher that succeeds without a result,
        // which is entered with the source "deep".
        QVERIFY(boost->freeHistory().isEmpty());
        QVERIFY(QDir(folder()).isEmpty());
        QVERIFY(recorded().isEmpty());
    }

    // Exit code 0 from the launcher is not taken as a result: without a result file the text ends
    // in "sem resposta", yet the run still enters the history.
    void aCopyThatWritesNothingHasNoAnswer()
    {
        auto boost = controller(launcher("nothing", "exit 0"));
        boost->deepClean();
        QTRY_VERIFY(!boost->freeing());
        QVERIFY(boost->lastFreeText().endsWith(QStringLiteral("sem resposta")));
        QCOMPARE(boost->freeHistory().constFirst().toMap().value("source").toString(), QStringLiteral("deep"));
    }

    void aFolderSwappedForALinkKeepsTheResultInTheOriginal()
    {
        const QString target = m_sandbox.path("link-target");
        // The harness reads from this variable where the link should lead; the checks below expect
        // the real folder under the name ".aside" and the link in its place.
        qputenv("QUORVEL_HARNESS_SWAP_TO", QFile::encodeName(target));
        auto boost = controller(launcher("same-user", "exec \"$@\""));
        boost->deepClean();
        QTRY_VERIFY(!boost->freeing());
        QVERIFY(recorded().startsWith("code=0"));
        QVERIFY(QDir(target).isEmpty());
        const QStringList results = QDir(folder() + ".aside").entryList({"*.json"});
        QCOMPARE(results.size(), 1);
        // The result lies in the folder moved aside, while the controller looks under the old
        // name, so it finds no answer even though the copy returned 0.
        QVERIFY(boost->lastFreeText().endsWith(QStringLiteral("sem resposta")));
        // QFile::remove() takes away the link and leaves its target alone. The link and the folder
        // moved aside both have to go, or later cases would start with them in place.
        QVERIFY(QFile::remove(folder()));
        QDir(folder() + ".aside").removeRecursively();
    }

    void aLinkInTheFoldersPlaceGoesAsALink()
    {
        const QString target = m_sandbox.path("kept");
        QFile kept(target + "/precious");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        QDir().mkpath(m_sandbox.path("data") + "/Quorvel");
        // QFile::link() fails when the name is already taken, so the folder an earlier case left
        // must go first.
        QDir(folder()).removeRecursively();
        QVERIFY(QFile::link(target, folder()));
        auto boost = controller(launcher("same-user", "exec \"$@\""));
        boost->deepClean();
        QTRY_VERIFY(!boost->freeing());
        // Clearing the folder through the link would have deleted this file; only the link itself
        // may disappear.
        QVERIFY(QFile::exists(target + "/precious"));
        QVERIFY(!QFileInfo(folder()).isSymLink());
    }

    void theProgramAnswersAMalformedRequestBeforeAnyWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no token") << QStringList{"--deep-clean", "/nonexistent/Quorvel/deep-clean/x.token"};
        QTest::newRow("short token") << QStringList{"--deep-clean", "/nonexistent/x.token", "--token", "abc"};
        // This request is well formed, with 64 characters that match the file name, so it fails
        // only when the file is looked for.
        QTest::newRow("no such token file")
            << QStringList{"--deep-clean", "/nonexistent/Quorvel/deep-clean/" + QString(64, 'a') + ".token", "--token",
                   QString(64, 'a')};
    }
    void theProgramAnswersAMalformedRequestBeforeAnyWindow()
    {
        QFETCH(QStringList, arguments);
        QCOMPARE(runProgram(arguments), 3);
    }

    // The copy runs elevated: the folders its caller's environment names are
    // the caller's to steer, a link among them included, so it makes none.
    void theCopyMakesNoFolderTheEnvironmentNames_data()
    {
        QTest::addColumn<bool>("dataHomeIsALink");
        QTest::newRow("data home below HOME") << false;
        QTest::newRow("data home a link elsewhere") << true;
    }
    void theCopyMakesNoFolderTheEnvironmentNames()
    {
        QFETCH(bool, dataHomeIsALink);
        const QString tag = QTest::currentDataTag();
        const QString home = m_sandbox.path("env-home/" + tag);
        const QString target = m_sandbox.path("env-target/" + tag);
        // The sandbox is asked for the parent only, since the link's own name must still be free
        // when QFile::link() creates it.
        const QString link = m_sandbox.path("env-links") + "/" + tag;
        QVERIFY(QFile::link(target, link));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        // Without these variables the usual fallbacks are .cache and .local/share below HOME, so
        // folders made there would land in the home inspected at the end.
        environment.remove("XDG_CACHE_HOME");
        if (dataHomeIsALink)
            environment.insert("XDG_DATA_HOME", link);
        else
            environment.remove("XDG_DATA_HOME");
        const QString token(64, 'b');
        QCOMPARE(runProgram({"--deep-clean", home + "/Quorvel/deep-clean/" + token + ".token", "--token", token},
                     environment),
            3);
        // Hidden is needed because .cache and .local begin with a dot and would otherwise go
        // unseen.
        const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(home).entryList(everything), QStringList());
        QCOMPARE(QDir(target).entryList(everything), QStringList());
    }

    void anUnpreparableFolderSaysSo()
    {
        // A plain file stands where a parent folder is needed, so creating the deep-clean folder
        // fails whatever the account's rights.
        const QString blocker = m_sandbox.path("blocked") + "/file";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto boost = controller(launcher("same-user", "exec \"$@\""), blocker + "/Quorvel/deep-clean");
        boost->deepClean();
        // The failure is known before deepClean() returns, so no event loop has to run here.
        QVERIFY(!boost->freeing());
        QCOMPARE(boost->lastFreeText(), QString::fromUtf8("Não foi possível preparar a limpeza profunda."));
    }
};

QUORVEL_SANDBOXED_TEST_MAIN(DeepCleanEndToEndTest, QCoreApplication)
#include "tst_deepclean_e2e.moc"
