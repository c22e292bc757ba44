// The ping engine's choice between echo and connect over scripted probe
// results: each row lists what the echo and the connect answer, in the order
// they are asked, and the samples that must come out. Every scripted answer
// must be used, and no probe may be asked beyond its script, so a row also
// pins which probes each cycle runs.
#include "latency/PingModeRule.h"

#include <QTest>

namespace {

using Mode = PingModeRule::Mode;

QList<int> repeated(int value, int times)
{
    return QList<int>(times, value);
}

// Answers from its script, front first; an answer asked for beyond it is a fault.
class ScriptedProbe {
public:
    explicit ScriptedProbe(QList<int> script)
        : m_script(std::move(script))
    {
    }
    int operator()()
    {
        if (m_script.isEmpty()) {
            m_overrun = true;
            return -1;
        }
        return m_script.takeFirst();
    }
    bool isUsedUp() const { return m_script.isEmpty() && !m_overrun; }

private:
    QList<int> m_script;
    bool m_overrun = false;
};

} // namespace

class PingModeRuleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void samples_data()
    {
        QTest::addColumn<QList<int>>("echoes");
        QTest::addColumn<QList<int>>("connects");
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<int>("mode");

        const QList<int> threeConnects{10, 11, 12};
        const QList<int> threeEchoesLost = repeated(-1, 3);

        QTest::newRow("an answered echo decides for echoes")
            << QList<int>{5, 6} << QList<int>{} << QList<int>{5, 6} << int(Mode::Icmp);
        QTest::newRow("a lost echo while undecided takes the connect's time")
            << QList<int>{-1} << QList<int>{9} << QList<int>{9} << int(Mode::Undecided);
        QTest::newRow("two connects and a failed third stay undecided")
            << threeEchoesLost << QList<int>{10, 11, -1} << QList<int>{10, 11, -1} << int(Mode::Undecided);
        // The fifth cycle asks no echo: the rule is in connect mode.
        QTest::newRow("the third connect, not necessarily in a row, decides for connects")
            << repeated(-1, 4) << QList<int>{10, -1, 11, 12, 15} << QList<int>{10, -1, 11, 12, 15}
            << int(Mode::Tcp);
        QTest::newRow("in connect mode an echo is tried every 30th cycle")
            << threeEchoesLost + QList<int>{-1, -1}
            << threeConnects + repeated(13, 29) + QList<int>{14} + repeated(13, 29) + QList<int>{14}
            << threeConnects + repeated(13, 29) + QList<int>{14} + repeated(13, 29) + QList<int>{14} << int(Mode::Tcp);
        QTest::newRow("an echo answered in the 30th cycle brings echoes back")
            << threeEchoesLost + QList<int>{4, 5} << threeConnects + repeated(13, 29)
            << threeConnects + repeated(13, 29) + QList<int>{4, 5} << int(Mode::Icmp);
        QTest::newRow("four lost echoes give -1, the fifth takes the connect and switches")
            << QList<int>{5} + repeated(-1, 5) << QList<int>{20} << QList<int>{5, -1, -1, -1, -1, 20}
            << int(Mode::Tcp);
        QTest::newRow("an answered echo starts the count of lost ones again")
            << QList<int>{5} + repeated(-1, 4) + QList<int>{6} + repeated(-1, 4) << QList<int>{}
            << QList<int>{5} + repeated(-1, 4) + QList<int>{6} + repeated(-1, 4) << int(Mode::Icmp);
        QTest::newRow("a failed connect after the fifth lost echo stays with echoes")
            << QList<int>{5} + repeated(-1, 6) << QList<int>{-1, 21} << QList<int>{5, -1, -1, -1, -1, -1, 21}
            << int(Mode::Tcp);
        QTest::newRow("after switching from echoes, the 30th connect cycle tries an echo")
            << QList<int>{5} + repeated(-1, 5) + QList<int>{-1} << QList<int>{20} + repeated(21, 29) + QList<int>{22}
            << QList<int>{5, -1, -1, -1, -1, 20} + repeated(21, 29) + QList<int>{22} << int(Mode::Tcp);
    }
    void samples()
    {
        QFETCH(QList<int>, echoes);
        QFETCH(QList<int>, connects);
        QFETCH(QList<int>, samples);
        QFETCH(int, mode);
        ScriptedProbe icmp(echoes);
        ScriptedProbe tcp(connects);
        PingModeRule rule;
        QList<int> taken;
        for (qsizetype cycle = 0; cycle < samples.size(); ++cycle)
            taken.append(rule.measure(std::ref(icmp), std::ref(tcp)));
        QCOMPARE(taken, samples);
        QCOMPARE(int(rule.mode()), mode);
        QVERIFY2(icmp.isUsedUp(), "the echoes asked for differ from the script");
        QVERIFY2(tcp.isUsedUp(), "the connects asked for differ from the script");
    }
};

QTEST_GUILESS_MAIN(PingModeRuleTest)
#include "tst_pingmoderule.moc"
