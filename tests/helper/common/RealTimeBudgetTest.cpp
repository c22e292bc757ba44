#include "common/RealTimeBudget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sluicer::RealTimeBudget;

namespace {

// Only the steady clock matters here, to the microsecond.
class MicroClock : public sluicer::Clock {
public:
    std::int64_t steadyMicros() const override { return m_now; }
    std::uint64_t unixMicros() const override { return 0; }
    std::uint64_t tickMillis() const override { return 0; }
    void advanceUs(std::int64_t us) { m_now += us; }

private:
    std::int64_t m_now = 1'000'000;
};

class RecordingPolicy : public sluicer::RealTimePolicy {
public:
    bool enter() override
    {
        calls.push_back("enter");
        return allowed;
    }
    void leave() override { calls.push_back("leave"); }
    std::uint64_t sleeps() override { return sleepCount; }

    bool allowed = true;
    std::uint64_t sleepCount = 0;
    std::vector<std::string> calls;
};

// A loop's turn: wait waitedUs, then work workedUs before the next wait. A
// wait of RestMicros or more is a sleep unless heldUp says it was time the
// thread spent runnable behind others.
struct Turn {
    std::int64_t waitedUs;
    std::int64_t workedUs;
    bool heldUp = false;
};

class RealTimeBudgetTest : public ::testing::Test {
protected:
    void run(RealTimeBudget& budget, const std::vector<Turn>& turns) { run(budget, turns, m_policy); }
    void run(RealTimeBudget& budget, const std::vector<Turn>& turns, RecordingPolicy& policy)
    {
        for (const Turn& turn : turns) {
            const std::int64_t started = budget.beforeWait();
            advanceUs(turn.waitedUs);
            if (turn.waitedUs >= RealTimeBudget::RestMicros && !turn.heldUp)
                ++policy.sleepCount;
            budget.afterWait(started);
            advanceUs(turn.workedUs);
        }
    }
    void advanceUs(std::int64_t us) { m_clock.advanceUs(us); }

    RecordingPolicy m_policy;
    MicroClock m_clock;
};

TEST_F(RealTimeBudgetTest, PacketsAtAGameRateKeepTheThreadInRealTime)
{
    RealTimeBudget budget(&m_policy, m_clock);
    budget.begin();
    // 128 datagrams a second: each wait lasts most of 7.8 ms.
    run(budget, std::vector<Turn>(500, Turn{7800, 20}));
    EXPECT_TRUE(budget.isRealTime());
    EXPECT_EQ(budget.demotions(), 0u);
    EXPECT_EQ(m_policy.calls, std::vector<std::string>{"enter"});
}

TEST_F(RealTimeBudgetTest, AFloodGivesThePolicyBackOnceAndTheFirstRestTakesItAgain)
{
    RealTimeBudget budget(&m_policy, m_clock);
    budget.begin();
    // Every wait ends at once: the burst runs past its limit after about 2 ms
    // of 10-microsecond packets, and stays in time sharing through the flood.
    run(budget, std::vector<Turn>(1000, Turn{1, 9}));
    EXPECT_FALSE(budget.isRealTime());
    EXPECT_EQ(budget.demotions(), 1u);
    EXPECT_EQ(m_policy.calls, (std::vector<std::string>{"enter", "leave"}));

    run(budget, {Turn{RealTimeBudget::RestMicros, 10}});
    EXPECT_TRUE(budget.isRealTime());
    EXPECT_EQ(m_policy.calls, (std::vector<std::string>{"enter", "leave", "enter"}));
}

// Only a sleep clears the kernel's count of real-time running: a thread held
// up behind others in time sharing for as long must stay there, or the flood
// would add burst to burst up to the process's ceiling.
TEST_F(RealTimeBudgetTest, ALongWaitWithoutASleepDoesNotTakeThePolicyBack)
{
    RealTimeBudget budget(&m_policy, m_clock);
    budget.begin();
    run(budget, std::vector<Turn>(300, Turn{1, 9}));
    ASSERT_FALSE(budget.isRealTime());
    run(budget, {Turn{5000, 10, true}, Turn{1, 9}, Turn{3000, 10, true}});
    EXPECT_FALSE(budget.isRealTime());
    run(budget, {Turn{RealTimeBudget::RestMicros, 10}});
    EXPECT_TRUE(budget.isRealTime());
    EXPECT_EQ(budget.demotions(), 1u);
}

// A flood read in batches slower than a rest: every wait looks like one, but
// the thread was only held up and never slept, so the kernel's count of
// real-time running grows towards the process's ceiling, where it would end
// sluicer. The policy goes back within two check periods; with real sleeps in
// the same waits it stays.
TEST_F(RealTimeBudgetTest, WaitsThatNeverSleepGiveThePolicyBackWithinTwoChecks)
{
    for (const bool sleeping : {false, true}) {
        RecordingPolicy policy;
        RealTimeBudget budget(&policy, m_clock);
        budget.begin();
        const Turn slowRead{RealTimeBudget::RestMicros + 50, 1000, !sleeping};
        std::int64_t inRealTimeUs = 0;
        for (int turn = 0; turn < 2000 && budget.isRealTime(); ++turn) {
            run(budget, {slowRead}, policy);
            inRealTimeUs += slowRead.waitedUs + slowRead.workedUs;
        }
        if (sleeping) {
            EXPECT_TRUE(budget.isRealTime());
            EXPECT_EQ(budget.demotions(), 0u);
            continue;
        }
        EXPECT_FALSE(budget.isRealTime());
        EXPECT_LE(inRealTimeUs, 2 * RealTimeBudget::SleepCheckMicros);
        // Held up again, it does not take the policy back; a sleep does.
        run(budget, {Turn{RealTimeBudget::RestMicros, 10, true}}, policy);
        EXPECT_FALSE(budget.isRealTime());
        run(budget, {Turn{RealTimeBudget::RestMicros, 10}}, policy);
        EXPECT_TRUE(budget.isRealTime());
    }
}

TEST_F(RealTimeBudgetTest, TheLimitCountsWorkSinceTheLastRestNotSinceTheStart)
{
    struct Case {
        const char* name;
        std::vector<Turn> turns;
        bool realTime;
    };
    const std::int64_t limit = RealTimeBudget::BurstLimitMicros;
    const std::int64_t rest = RealTimeBudget::RestMicros;
    const std::vector<Case> cases {
        {"work up to the limit exactly", {Turn{rest, limit}, Turn{0, 0}}, true},
        {"one microsecond over", {Turn{rest, limit + 1}, Turn{0, 0}}, false},
        {"short waits do not rest", {Turn{rest, limit / 2}, Turn{rest - 1, limit / 2 + 1}, Turn{0, 0}}, false},
        {"a rest between two halves", {Turn{rest, limit / 2 + 1}, Turn{rest, limit / 2 + 1}, Turn{0, 0}}, true},
        {"long bursts, each after a rest", {Turn{rest, limit}, Turn{rest, limit}, Turn{rest, limit}, Turn{0, 0}},
            true},
    };
    for (const Case& c : cases) {
        RecordingPolicy policy;
        RealTimeBudget budget(&policy, m_clock);
        budget.begin();
        run(budget, c.turns, policy);
        EXPECT_EQ(budget.isRealTime(), c.realTime) << c.name;
    }
}

// A backlog worked through without any wait in between still runs out.
TEST_F(RealTimeBudgetTest, WorkWithoutWaitsIsCheckedAsItGoes)
{
    RealTimeBudget budget(&m_policy, m_clock);
    budget.begin();
    run(budget, {Turn{RealTimeBudget::RestMicros, 0}});
    for (int batch = 0; batch < 100 && budget.isRealTime(); ++batch) {
        advanceUs(100);
        budget.working();
    }
    EXPECT_FALSE(budget.isRealTime());
    EXPECT_EQ(budget.demotions(), 1u);
}

TEST_F(RealTimeBudgetTest, ARefusedPolicyIsNeverAskedForAgain)
{
    m_policy.allowed = false;
    RealTimeBudget budget(&m_policy, m_clock);
    budget.begin();
    run(budget, {Turn{1, 5000}, Turn{10000, 10}, Turn{10000, 10}});
    EXPECT_FALSE(budget.isRealTime());
    EXPECT_EQ(budget.demotions(), 0u);
    EXPECT_EQ(m_policy.calls, std::vector<std::string>{"enter"});
}

TEST_F(RealTimeBudgetTest, EndingGivesThePolicyBackOnlyWhenHeld)
{
    RealTimeBudget held(&m_policy, m_clock);
    held.begin();
    held.end();
    EXPECT_EQ(m_policy.calls, (std::vector<std::string>{"enter", "leave"}));

    RecordingPolicy refused;
    refused.allowed = false;
    RealTimeBudget never(&refused, m_clock);
    never.begin();
    never.end();
    EXPECT_EQ(refused.calls, std::vector<std::string>{"enter"});

    RealTimeBudget none(nullptr, m_clock);
    none.begin();
    run(none, {Turn{1, 5000}, Turn{10000, 10}});
    none.end();
    EXPECT_FALSE(none.isRealTime());
}

} // namespace
