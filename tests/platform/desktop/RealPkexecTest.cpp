// The real pkexec in each way it refuses, against the real polkitd: what it
// writes reads as the refusal it is, and the stand-ins' words are its own.
// pkexec_scenarios runs it in a mount namespace of its own (root).
#include "desktop/ElevationRefusal.h"

#include "PkexecWords.h"
#include "SpawnedProgram.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using Kind = platform::ElevationRefusal::Kind;

std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(RealPkexec, EachRefusalReadsAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "pkexec's scenarios need root: a mount namespace, polkitd, another account";
    TemporaryFolder out;
    ASSERT_TRUE(out.isValid());
    ::chmod(out.path().c_str(), 0777);
    std::vector<std::string> arguments{
        "/usr/bin/unshare", "--mount", "--propagation", "private", PKEXEC_SCENARIOS, out.path().string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, argv.front(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the scenarios could not be set up: " << status;

    struct Expected {
        const char* scenario;
        Kind kind;
        std::string reason;
        // The stand-in's words, when pkexec writes nothing else.
        std::string exactly;
    };
    const std::vector<Expected> table{
        {"no-agent", Kind::NoAgent, "", PkexecWords::NoAgentNoTerminal},
        {"no-agent-found", Kind::NoAgent, "", PkexecWords::NoAgentFound},
        {"wrong-password", Kind::NotAuthorised, "", ""},
        {"no-authority", Kind::Failed, PkexecWords::NoAuthorityReason, ""},
        {"no-bus", Kind::Failed, PkexecWords::NoBusReason, PkexecWords::NoBus},
    };
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.scenario);
        const std::string words = contents(out.path() / (std::string(expected.scenario) + ".err"));
        EXPECT_EQ(contents(out.path() / (std::string(expected.scenario) + ".code")), "127\n") << words;
        const auto refusal = platform::ElevationRefusal::of(127, words);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->kind, expected.kind) << words;
        EXPECT_EQ(refusal->reason, expected.reason) << words;
        if (!expected.exactly.empty()) {
            EXPECT_EQ(words, expected.exactly);
        }
    }
    // The password helper's complaint comes first; pkexec's own words end it.
    const std::string failed = contents(out.path() / "wrong-password.err");
    const std::string ownWords = PkexecWords::NotAuthorised;
    ASSERT_GE(failed.size(), ownWords.size());
    EXPECT_EQ(failed.substr(failed.size() - ownWords.size()), ownWords);
}

} // namespace
