/*
 * Drives the watching of a sluicer run through real status and stats files, with a clock and a
 * timer that move on command. The first tests poll a HelperWatch directly, passing the time in,
 * and settle what counts as news, as an end and as a stall. The later ones run a HelperRunWatch,
 * which waits for READY, then follows the stats and writes STOP to the status file when it ends.
 * Those tests write a file, call tickAt() and look at the signals, the phase and the armed
 * interval. No test sleeps, so limits can be checked to the millisecond.
 */
#include "ManualAppClock.h"
#include "RunFolderFixture.h"
#include "sluicer/HelperRunWatch.h"
#include "sluicer/HelperTexts.h"
#include "sluicer/HelperWatch.h"
#include "sluicer/WatchTimer.h"

#include <QSignalSpy>
#include <QtTest>

// Lets the poll kind be a column type in the statusWordDecides() table.
Q_DECLARE_METATYPE(HelperPoll::Kind)

using namespace std::chrono_literals;

namespace {

// sluicer's lines as its own tests assert them: the first after READY, and the
// same counters a second later.
const QByteArray FirstLine = "STAT packets=0 bytes=0 flows=0 tcp_pkts=0 tcp_nat=0 tcp_direct=0 tcp_reset=0 "
                             "tcp_reset_rc=0 proc=off paths=- rejected=0 qos=off server=- server_tcp=0 "
                             "engine=windivert rtt=-1 game_rtt=-1 game_rtt_echo=0 tick=1\n";
// Differs from FirstLine in the tick alone, which is enough to make it a new line.
const QByteArray SecondLine = "STAT packets=0 bytes=0 flows=0 tcp_pkts=0 tcp_nat=0 tcp_direct=0 tcp_reset=0 "
                              "tcp_reset_rc=0 proc=off paths=- rejected=0 qos=off server=- server_tcp=0 "
                              "engine=windivert rtt=-1 game_rtt=-1 game_rtt_echo=0 tick=2\n";

// A start time other than zero, so that a watch measuring from zero instead of from its reset
// would fail.
constexpr qint64 T = 1'000'000;
// 86,400,000 ms, far beyond both the 60-second wait for READY and the 6-second stall limit.
constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

// Fires only when the test says so; remembers what it was armed with.
class ManualTimer : public WatchTimer {
public:
    void arm(std::chrono::milliseconds interval) override { m_interval = interval; }
    // An armed interval of zero stands for a disarmed timer throughout these tests.
    void disarm() override { m_interval = 0ms; }
    std::chrono::milliseconds armedInterval() const override { return m_interval; }
    // Emits even when disarmed, so a test can show that an ended watch ignores a late tick.
    void fire() { emit fired(); }

private:
    std::chrono::milliseconds m_interval { 0 };
};

} // namespace

// init() and cleanup() run around every test and every data row, so each starts with new files and
// an idle watch. The clock is the exception within a fixture object: it keeps running forward,
// which is why offsets are taken from the last start.
class HelperWatchTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusWordDecides_data();
    void statusWordDecides();
    void stallIsCountedFromTheLastNewLine();
    void aLineCaughtHalfWrittenIsNoNews();
    void anIdenticalLineIsNoNews();
    void filesThatAreNotOursBringNothing();

    void waitsForReadyThenFollowsTheStats_data();
    void waitsForReadyThenFollowsTheStats();
    void readyLimit();
    void failureBeforeReadyStopsSluicer();
    void eachEndAfterReadyStopsSluicer_data();
    void eachEndAfterReadyStopsSluicer();
    void stop();
    void wallClockStepsAreNoTime();

private:
    void startRunWatch();
    // Lets time pass until offsetMs after the last start and fires the timer.
    void tickAt(qint64 offsetMs);

    std::unique_ptr<RunFolderFixture> m_folder;
    // Declared before m_run, which is built with it, so the clock is destroyed after the watch.
    ManualAppClock m_clock;
    qint64 m_startedAtMs = 0;
    // The timer given to m_run in init(), kept here to fire it and read its interval. Use it just
    // while m_run exists.
    ManualTimer* m_timer = nullptr;
    std::unique_ptr<HelperRunWatch> m_run;
};

void HelperWatchTest::init()
{
    m_folder = std::make_unique<RunFolderFixture>();
    // The state before sluicer has reported anything: a status that is neither ready nor failed,
    // and an empty stats file.
    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), "STARTING"));
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), {}));
    m_timer = new ManualTimer;
    m_run = std::make_unique<HelperRunWatch>(m_clock, m_timer);
}

void HelperWatchTest::cleanup()
{
    // The watch goes first, while the folder with its files still exists.
    m_run.reset();
    m_folder.reset();
}

void HelperWatchTest::statusWordDecides_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<HelperPoll::Kind>("kind");
    QTest::addColumn<QString>("error");

    // Taken from helperErrorText() rather than spelled out: these rows check that the surrounding
    // blanks are removed before the word is looked up, not its wording.
    const QString relay = helperErrorText(QStringLiteral("ERR_RELAY_UNREACHABLE")).text();
    QTest::newRow("READY reads on") << QByteArray("READY") << HelperPoll::Kind::NewLine << QString();
    QTest::newRow("READY_UDP_ONLY reads on") << QByteArray("READY_UDP_ONLY") << HelperPoll::Kind::NewLine << QString();
    // STOP is the word written from this side to end a run, so finding it is not taken as a report
    // that sluicer has ended.
    QTest::newRow("STOP of our own reads on") << QByteArray("STOP") << HelperPoll::Kind::NewLine << QString();
    QTest::newRow("empty reads on") << QByteArray() << HelperPoll::Kind::NewLine << QString();
    QTest::newRow("failure word with line feed") << QByteArray("ERR_RELAY_UNREACHABLE\n") << HelperPoll::Kind::Ended
                                                 << relay;
    QTest::newRow("failure word with blanks around")
        << QByteArray(" \t ERR_RELAY_UNREACHABLE \r\n") << HelperPoll::Kind::Ended << relay;
    QTest::newRow("unknown failure word") << QByteArray("ERR_ARGS") << HelperPoll::Kind::Ended
                                          << QStringLiteral("Falha ao iniciar o túnel (ERR_ARGS).");
    // Ending takes just the letters ERR at the start, while a text of its own takes ERR_. So this
    // status ends the watch and is shown as it stands.
    QTest::newRow("ERR without underscore stays as it is")
        << QByteArray("ERRATIC state") << HelperPoll::Kind::Ended << QStringLiteral("ERRATIC state");
    QTest::newRow("lower case is no failure") << QByteArray("err_crash") << HelperPoll::Kind::NewLine << QString();
    QTest::newRow("STOPPED over a new line") << QByteArray("STOPPED") << HelperPoll::Kind::Ended
                                             << QStringLiteral("O túnel foi encerrado.");
    // The literal is split because \xfe followed by E would be read as one longer hex escape. With
    // two stray bytes in front, the status no longer begins with ERR and is no failure.
    QTest::newRow("bytes that are not UTF-8 before a word")
        << QByteArray("\xff\xfe" "ERR_CRASH") << HelperPoll::Kind::NewLine << QString();
}

void HelperWatchTest::statusWordDecides()
{
    QFETCH(QByteArray, status);
    QFETCH(HelperPoll::Kind, kind);
    QFETCH(QString, error);

    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), status));
    // A new line is waiting in every row, so a result of Ended shows that the status outranks the
    // stats.
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), FirstLine));
    HelperWatch watch;
    watch.reset(m_folder->statusFile(), m_folder->statsFile(), T);

    const HelperPoll result = watch.poll(T + 1000);
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.error.text(), error);
    // The line comes without its line feed, and stays empty when the poll reports an end.
    QCOMPARE(result.line, kind == HelperPoll::Kind::NewLine ? QString::fromUtf8(FirstLine).trimmed() : QString());
}

void HelperWatchTest::stallIsCountedFromTheLastNewLine()
{
    HelperWatch watch;
    watch.reset(m_folder->statusFile(), m_folder->statsFile(), T);
    // Exactly 6000 ms after the reset is still in time, and an empty stats file is no news. The
    // limit is passed at 6001 ms.
    QCOMPARE(watch.poll(T + 6000).kind, HelperPoll::Kind::Nothing);

    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), FirstLine));
    // The new line restarts the count at T + 6000. So T + 12000 is exactly at the limit, and T +
    // 12001 is past it.
    QCOMPARE(watch.poll(T + 6000).kind, HelperPoll::Kind::NewLine);
    QCOMPARE(watch.poll(T + 12000).kind, HelperPoll::Kind::Nothing);

    const HelperPoll stalled = watch.poll(T + 12001);
    QCOMPARE(stalled.kind, HelperPoll::Kind::Ended);
    QCOMPARE(stalled.error.text(), QStringLiteral("O túnel parou de responder."));

    watch.reset(m_folder->statusFile(), m_folder->statsFile(), T + 20000);
    // A reset forgets the last line.
    QCOMPARE(watch.poll(T + 20000).kind, HelperPoll::Kind::NewLine);
    QCOMPARE(watch.poll(T + 26000).kind, HelperPoll::Kind::Nothing);
    // 6001 ms after the line read at T + 20000: the count starts afresh after a reset too.
    QCOMPARE(watch.poll(T + 26001).kind, HelperPoll::Kind::Ended);
}

void HelperWatchTest::aLineCaughtHalfWrittenIsNoNews()
{
    HelperWatch watch;
    watch.reset(m_folder->statusFile(), m_folder->statsFile(), T);
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), FirstLine));
    QCOMPARE(watch.poll(T + 1000).kind, HelperPoll::Kind::NewLine);

    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), SecondLine.left(40)));
    QCOMPARE(watch.poll(T + 2000).kind, HelperPoll::Kind::Nothing);
    // A half line does not move the stall clock.
    QCOMPARE(watch.poll(T + 7001).kind, HelperPoll::Kind::Ended);

    watch.reset(m_folder->statusFile(), m_folder->statsFile(), T);
    // The text is complete, but without its line feed the watch cannot know that, so it must wait.
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), SecondLine.chopped(1)));
    // All but the line feed.
    QCOMPARE(watch.poll(T + 1000).kind, HelperPoll::Kind::Nothing);
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), SecondLine));
    const HelperPoll whole = watch.poll(T + 2000);
    QCOMPARE(whole.kind, HelperPoll::Kind::NewLine);
    // The line is reported once, whole, after the earlier poll passed over its unfinished form.
    QCOMPARE(whole.line, QString::fromUtf8(SecondLine.chopped(1)));
}

void HelperWatchTest::anIdenticalLineIsNoNews()
{
    HelperWatch watch;
    watch.reset(m_folder->statusFile(), m_folder->statsFile(), T);
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), FirstLine));
    QCOMPARE(watch.poll(T + 1000).kind, HelperPoll::Kind::NewLine);
    // The file is written again with the same bytes: a fresh write alone is no sign of life.
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), FirstLine));
    QCOMPARE(watch.poll(T + 2000).kind, HelperPoll::Kind::Nothing);
    // A sluicer writing the same line is stuck.
    QCOMPARE(watch.poll(T + 7001).kind, HelperPoll::Kind::Ended);

    watch.reset(m_folder->statusFile(), m_folder->statsFile(), T);
    QCOMPARE(watch.poll(T).kind, HelperPoll::Kind::NewLine);
    // One added blank before the line feed changes the bytes but would vanish in trimming.
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), FirstLine.chopped(1) + " \n"));
    // Compared as bytes, not as trimmed text.
    QCOMPARE(watch.poll(T + 1000).kind, HelperPoll::Kind::NewLine);
}

void HelperWatchTest::filesThatAreNotOursBringNothing()
{
    const QString elsewhere = m_folder->path(QStringLiteral("elsewhere"));
    QVERIFY(RunFolderFixture::write(elsewhere, FirstLine));
    QVERIFY(QFile::remove(m_folder->statsFile()));
    // The link leads to a perfectly good line, so a watch that followed it would report NewLine
    // below.
    QVERIFY(RunFolderFixture::symlink(elsewhere, m_folder->statsFile()));
    QVERIFY(QFile::remove(m_folder->statusFile()));
    // A plain blocking open of a FIFO for reading waits for a writer, and there is none here.
    // poll() has to return all the same.
    QVERIFY(RunFolderFixture::makeFifo(m_folder->statusFile()));

    HelperWatch watch;
    watch.reset(m_folder->statusFile(), m_folder->statsFile(), T);
    QCOMPARE(watch.poll(T + 6000).kind, HelperPoll::Kind::Nothing);
    // Unusable files do not stop the stall clock, so the run still ends after 6001 ms.
    QCOMPARE(watch.poll(T + 6001).kind, HelperPoll::Kind::Ended);

    watch.reset(m_folder->path(QStringLiteral("missing.status")), m_folder->path(QStringLiteral("missing.stats")), T);
    // Files that do not exist bring no news and are not an error in themselves.
    QCOMPARE(watch.poll(T + 6000).kind, HelperPoll::Kind::Nothing);
}

void HelperWatchTest::startRunWatch()
{
    // The clock moves just when told to, so this is the same instant at which the watch starts
    // counting.
    m_startedAtMs = m_clock.elapsedMs();
    m_run->start(m_folder->statusFile(), m_folder->statsFile());
}

void HelperWatchTest::tickAt(qint64 offsetMs)
{
    // The clock is set before the timer fires, so the watch sees the new time during its tick.
    // Offsets count from the start, not from the previous tick: tickAt(250) and then tickAt(500)
    // are 250 ms apart.
    m_clock.advanceToMs(m_startedAtMs + offsetMs);
    m_timer->fire();
}

void HelperWatchTest::waitsForReadyThenFollowsTheStats_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("READY") << QByteArray("READY");
    QTest::newRow("READY_UDP_ONLY") << QByteArray("READY_UDP_ONLY");
}

void HelperWatchTest::waitsForReadyThenFollowsTheStats()
{
    QFETCH(QByteArray, word);
    QSignalSpy ready(m_run.get(), &HelperRunWatch::ready);
    QSignalSpy lines(m_run.get(), &HelperRunWatch::statLine);
    QSignalSpy failed(m_run.get(), &HelperRunWatch::failed);

    startRunWatch();
    // While waiting for READY the status is looked at four times a second. Once running, the
    // interval grows to one second.
    QCOMPARE(m_timer->armedInterval(), 250ms);
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), FirstLine));
    tickAt(250);
    QCOMPARE(m_run->phase(), HelperRunWatch::Phase::WaitingReady);
    QVERIFY2(lines.isEmpty(), "the stats file is not read before READY");

    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), word + "\n"));
    tickAt(500);
    QCOMPARE(ready.count(), 1);
    // The signal carries the word itself without the line feed, so the listener can tell READY
    // from READY_UDP_ONLY.
    QCOMPARE(ready.at(0).at(0).toString(), QString::fromLatin1(word));
    QCOMPARE(m_timer->armedInterval(), 1000ms);

    tickAt(1500);
    QCOMPARE(lines.count(), 1);
    QCOMPARE(lines.at(0).at(0).toString(), QString::fromUtf8(FirstLine).trimmed());
    QVERIFY(RunFolderFixture::write(m_folder->statsFile(), SecondLine));
    tickAt(2500);
    QCOMPARE(lines.count(), 2);
    QVERIFY(failed.isEmpty());
    // The status file is untouched as long as the run goes well: STOP is written when a watch
    // ends, not before.
    QCOMPARE(RunFolderFixture::contents(m_folder->statusFile()), word + "\n");
}

void HelperWatchTest::readyLimit()
{
    QSignalSpy timedOut(m_run.get(), &HelperRunWatch::readyTimedOut);
    startRunWatch();
    tickAt(59999);
    QCOMPARE(timedOut.count(), 0);
    QCOMPARE(m_timer->armedInterval(), 250ms);
    // This limit includes its last millisecond: 59999 is still waiting and 60000 is over. The
    // stall limit differs, letting exactly 6000 pass.
    tickAt(60000);
    QCOMPARE(timedOut.count(), 1);
    QCOMPARE(m_run->phase(), HelperRunWatch::Phase::Idle);
    QCOMPARE(m_timer->armedInterval(), 0ms);
    QCOMPARE(RunFolderFixture::contents(m_folder->statusFile()), QByteArray("STOP"));

    // A READY that is there when the limit comes still counts.
    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), "READY"));
    QSignalSpy ready(m_run.get(), &HelperRunWatch::ready);
    // The same watch is started a second time. Its 60000 ms count from this start, although the
    // clock already stands at the end of the first run.
    startRunWatch();
    tickAt(60000);
    // The status is read before the limit is checked, so READY wins at the last moment and the
    // number of timeouts stays at one.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(timedOut.count(), 1);
}

void HelperWatchTest::failureBeforeReadyStopsSluicer()
{
    QSignalSpy failed(m_run.get(), &HelperRunWatch::failed);
    startRunWatch();
    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), "ERR_TICKET_EXPIRED"));
    tickAt(250);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<TranslatableText>().text(),
        QStringLiteral("O acesso à rota venceu e não foi renovado. Confira a internet e conecte de novo."));
    QCOMPARE(m_timer->armedInterval(), 0ms);
    // STOP replaces the failure word, so the reason survives just in the signal already sent.
    QCOMPARE(RunFolderFixture::contents(m_folder->statusFile()), QByteArray("STOP"));
    // A tick after the end must not report the failure again.
    tickAt(500);
    QCOMPARE(failed.count(), 1);
}

void HelperWatchTest::eachEndAfterReadyStopsSluicer_data()
{
    QTest::addColumn<QByteArray>("status");
    // The moment by which the run must have ended. The row for the stall uses 6001, the first
    // millisecond past the limit.
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("text");

    QTest::newRow("failure word") << QByteArray("ERR_CRASH") << qint64(1000)
                                  << QStringLiteral("O túnel falhou e foi encerrado. Conecte de novo.");
    QTest::newRow("STOPPED") << QByteArray("STOPPED") << qint64(1000) << QStringLiteral("O túnel foi encerrado.");
    QTest::newRow("stall, counted from READY") << QByteArray("READY") << qint64(6001)
                                               << QStringLiteral("O túnel parou de responder.");
}

void HelperWatchTest::eachEndAfterReadyStopsSluicer()
{
    QFETCH(QByteArray, status);
    QFETCH(qint64, at);
    QFETCH(QString, text);

    QSignalSpy failed(m_run.get(), &HelperRunWatch::failed);
    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), "READY"));
    startRunWatch();
    // READY is already there, so the first tick at offset 0 begins the running phase, and the
    // stall is counted from here.
    tickAt(0);
    QCOMPARE(m_run->phase(), HelperRunWatch::Phase::Running);

    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), status));
    // One millisecond early: at 999 the failure words have already ended the run, while at 6000
    // the stall has not.
    tickAt(at - 1);
    QCOMPARE(failed.count(), status == "READY" ? 0 : 1);
    // The stall ends the run now. For the other two rows this is an extra tick after the end, and
    // the count must stay at one.
    tickAt(at);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<TranslatableText>().text(), text);
    QCOMPARE(m_run->phase(), HelperRunWatch::Phase::Idle);
    QCOMPARE(m_timer->armedInterval(), 0ms);
    QCOMPARE(RunFolderFixture::contents(m_folder->statusFile()), QByteArray("STOP"));
}

void HelperWatchTest::stop()
{
    QSignalSpy failed(m_run.get(), &HelperRunWatch::failed);
    // Without a started run the watch has no status file of its own to write to, so STARTING must
    // remain.
    m_run->stop();
    // Idle: nothing to stop.
    QCOMPARE(RunFolderFixture::contents(m_folder->statusFile()), QByteArray("STARTING"));

    startRunWatch();
    // Stopped while still waiting for READY: the word is written and the timer disarmed at once,
    // without needing a tick.
    m_run->stop();
    QCOMPARE(RunFolderFixture::contents(m_folder->statusFile()), QByteArray("STOP"));
    QCOMPARE(m_timer->armedInterval(), 0ms);

    // Replaces the STOP of the first run, so that the second one gets as far as running before it
    // is stopped.
    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), "READY"));
    startRunWatch();
    tickAt(0);
    m_run->stop();
    QCOMPARE(RunFolderFixture::contents(m_folder->statusFile()), QByteArray("STOP"));
    QCOMPARE(m_run->phase(), HelperRunWatch::Phase::Idle);
    // Ten seconds without a new line would be a stall if the watch were still running.
    tickAt(10000);
    QVERIFY2(failed.isEmpty(), "a stopped watch reports nothing");
}

// Both limits are durations: the system's time set a day forward neither ends
// the wait for READY nor makes a running sluicer look stalled.
void HelperWatchTest::wallClockStepsAreNoTime()
{
    QSignalSpy timedOut(m_run.get(), &HelperRunWatch::readyTimedOut);
    QSignalSpy failed(m_run.get(), &HelperRunWatch::failed);
    startRunWatch();
    // Moves the wall clock alone; tickAt() moves the elapsed time. Just 250 ms of the wait have
    // passed at the next tick.
    m_clock.stepWallMs(DayMs);
    tickAt(250);
    QCOMPARE(timedOut.count(), 0);
    QCOMPARE(m_run->phase(), HelperRunWatch::Phase::WaitingReady);

    QVERIFY(RunFolderFixture::write(m_folder->statusFile(), "READY"));
    tickAt(500);
    QCOMPARE(m_run->phase(), HelperRunWatch::Phase::Running);
    // Stepped again, since the stall limit applies in this phase. By elapsed time, the tick at
    // 1500 comes 1000 ms after READY.
    m_clock.stepWallMs(DayMs);
    tickAt(1500);
    QVERIFY(failed.isEmpty());
    QCOMPARE(m_run->phase(), HelperRunWatch::Phase::Running);
}

// Runs with an event loop but no GUI. The moc include below covers both Q_OBJECT classes defined
// here, the manual timer not having one of its own.
QTEST_GUILESS_MAIN(HelperWatchTest)
#include "tst_helperwatch.moc"
