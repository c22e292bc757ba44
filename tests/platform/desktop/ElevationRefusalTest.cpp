// What the elevation tool's exit and words say it refused, over pkexec's
// words as the stand-ins write them (RealPkexecTest checks those are the
// real pkexec's).
#include "desktop/ElevationRefusal.h"

#include "PkexecWords.h"

#include <gtest/gtest.h>

namespace {

using Kind = platform::ElevationRefusal::Kind;

// One row: what the tool exited with and wrote, then the kind and reason that must come of it. The
// name also becomes part of the test's name, so it keeps to letters, digits and underscores.
struct Said {
    const char* name;
    int code;
    std::string words;
    Kind kind;
    std::string reason;
};

// GoogleTest calls this to describe a row in its output, which keeps the long words out of it.
void PrintTo(const Said& said, std::ostream* out)
{
    *out << said.name;
}

class PkexecSaid : public testing::TestWithParam<Said> {};

TEST_P(PkexecSaid, TellsItsRefusalApart)
{
    const Said& said = GetParam();
    const auto refusal = platform::ElevationRefusal::of(said.code, said.words);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, said.kind);
    EXPECT_EQ(refusal->reason, said.reason);
}

// The reason stays empty where the kind says it all. Failed carries the text, trimmed: "
// something else  " becomes "something else". Silence with 127 is still a refusal, with nothing to
// quote.
INSTANTIATE_TEST_SUITE_P(Words, PkexecSaid,
    testing::Values(Said{"wrong_password", 127, PkexecWords::NotAuthorised, Kind::NotAuthorised, ""},
        Said{"no_agent_no_terminal", 127, PkexecWords::NoAgentNoTerminal, Kind::NoAgent, ""},
        Said{"no_agent_found", 127, PkexecWords::NoAgentFound, Kind::NoAgent, ""},
        Said{"no_terminal_agent_registered", 127,
            "Error registering local authentication agent: GDBus.Error:org.freedesktop.PolicyKit1.Error.Failed: "
            "Cannot determine user of subject\n",
            Kind::NoAgent, ""},
        Said{"no_authority", 127, PkexecWords::NoAuthority, Kind::Failed, PkexecWords::NoAuthorityReason},
        Said{"no_bus", 127, PkexecWords::NoBus, Kind::Failed, PkexecWords::NoBusReason},
        Said{"dismissed", 126, PkexecWords::Dismissed, Kind::Dismissed, ""},
        // Whatever came before pkexec's own last word (the program's, or
        // the password helper's) does not hide it.
        Said{"after_the_helper", 127,
            std::string("polkit-agent-helper-1: pam_authenticate failed: Authentication failure\n")
                + PkexecWords::NotAuthorised,
            Kind::NotAuthorised, ""},
        Said{"without_an_error_line", 127, "  something else  \n\n", Kind::Failed, "something else"},
        Said{"silent", 127, "", Kind::Failed, ""}),
    [](const testing::TestParamInfo<Said>& row) { return std::string(row.param.name); });

TEST(ElevationRefusal, AnExitOfTheProgramItselfIsNoRefusal)
{
    // The words are those of a real refusal, so the code must decide: even 125 and 128, the
    // neighbours of 126 and 127, yield nothing.
    for (const int code : {0, 1, 2, 125, 128, 255})
        EXPECT_FALSE(platform::ElevationRefusal::of(code, PkexecWords::NotAuthorised).has_value()) << code;
}

TEST(ElevationRefusal, ALongReasonIsCut)
{
    // The run of x alone is 5000 characters long; the reason keeps 400 in all.
    const auto refusal = platform::ElevationRefusal::of(127, "Error " + std::string(5000, 'x') + "\n");
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->reason.size(), 400U);
}

TEST(ElevationErrorOutput, KeepsTheLastWordsOfALongStream)
{
    platform::ElevationErrorOutput output;
    // These 100000 bytes come before the words, so the words survive only if the oldest bytes are
    // the ones dropped.
    for (int i = 0; i < 1000; ++i)
        output.append(std::string(100, 'p'));
    output.append(PkexecWords::NotAuthorised);
    EXPECT_EQ(output.text().size(), platform::ElevationErrorOutput::KeptBytes);
    EXPECT_EQ(platform::ElevationRefusal::of(127, output.text())->kind, Kind::NotAuthorised);
    // A single piece ten bytes over the limit must be cut itself, and must push out everything
    // kept before it.
    output.append(std::string(platform::ElevationErrorOutput::KeptBytes + 10, 'q'));
    EXPECT_EQ(output.text(), std::string(platform::ElevationErrorOutput::KeptBytes, 'q'));
}

} // namespace
