// The system's DNS servers from resolv.conf fixtures: which lines count, and
// when the local stub sends the reader to the upstream file.
#include "network/DnsServers.h"

#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace {

using Servers = std::vector<std::string>;

struct ParseCase {
    const char* name;
    const char* text;
    Servers expected;
};

const ParseCase parseCases[] = {
    {"order and duplicates kept", "nameserver 10.0.0.1\nnameserver 1.1.1.1\nnameserver 10.0.0.1\n",
     {"10.0.0.1", "1.1.1.1", "10.0.0.1"}},
    {"wildcard dropped", "nameserver 0.0.0.0\nnameserver 0.0.0.0\n", {}},
    {"IPv6 passed over", "nameserver ::1\nnameserver fe80::1%eth0\nnameserver 9.9.9.9\n", {"9.9.9.9"}},
    {"comments, options and search", "# nameserver 1.2.3.4\n; nameserver 5.6.7.8\nsearch lan\noptions edns0\n"
                                      "domain example\nnameserver 8.8.8.8 # upstream\n",
     {"8.8.8.8"}},
    {"spacing and tabs", "  nameserver\t192.0.2.7  \r\n", {"192.0.2.7"}},
    {"garbled", "nameserver\nnameserver 300.1.1.1\nnameserver 1.2.3\nnameserverx 1.1.1.1\nNAMESERVER 1.1.1.1\n"
                "nameserver 1.1.1.1.1\n\x01\x02\xff",
     {}},
    {"no final line break", "nameserver 203.0.113.9", {"203.0.113.9"}},
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, TakesTheIpv4Nameservers)
{
    EXPECT_EQ(platform::parseNameservers(GetParam().text), GetParam().expected);
}

// The row names hold spaces and commas, which GoogleTest does not allow in test names, so each
// such character becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Lines, ParseTest, testing::ValuesIn(parseCases),
    [](const testing::TestParamInfo<ParseCase>& param) {
        std::string name = param.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

class ResolverFilesTest : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = (m_folder.path() / name).string();
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path) << text;
        return path;
    }
    // Stays missing as long as no test writes a file of this name.
    std::string missing() const { return (m_folder.path() / "missing.conf").string(); }

    TemporaryFolder m_folder;
};

TEST_F(ResolverFilesTest, LocalStubLeadsToTheUpstreamServers)
{
    const std::string upstream = write("upstream.conf", "nameserver 192.0.2.1\nnameserver 192.0.2.2\n");
    const std::string stub = write("stub.conf", "# managed\nnameserver 127.0.0.53\noptions edns0 trust-ad\n");
    EXPECT_EQ(platform::readDnsServers({stub, upstream}), (Servers{"192.0.2.1", "192.0.2.2"}));
    // Through the link most systems have at /etc/resolv.conf.
    const std::string link = (m_folder.path() / "resolv.conf").string();
    ASSERT_EQ(::symlink(stub.c_str(), link.c_str()), 0);
    EXPECT_EQ(platform::readDnsServers({link, upstream}), (Servers{"192.0.2.1", "192.0.2.2"}));
    // Without the upstream file there is nothing to show but nothing breaks.
    EXPECT_EQ(platform::readDnsServers({stub, missing()}), Servers{});
}

TEST_F(ResolverFilesTest, StubBesideOtherServersIsKept)
{
    // Holds an address found in neither file below, so a wrong turn to the upstream file would
    // show in the result.
    const std::string upstream = write("upstream.conf", "nameserver 192.0.2.1\n");
    const std::string both = write("both.conf", "nameserver 127.0.0.53\nnameserver 198.51.100.1\n");
    EXPECT_EQ(platform::readDnsServers({both, upstream}), (Servers{"127.0.0.53", "198.51.100.1"}));
    // Two stub lines do not lead upstream either: the list comes back as it stands, duplicate
    // included.
    const std::string twice = write("twice.conf", "nameserver 127.0.0.53\nnameserver 127.0.0.53\n");
    EXPECT_EQ(platform::readDnsServers({twice, upstream}), (Servers{"127.0.0.53", "127.0.0.53"}));
}

TEST_F(ResolverFilesTest, MissingOrOddFilesGiveNone)
{
    EXPECT_EQ(platform::readDnsServers({missing(), missing()}), Servers{});
    // A folder in place of the file: on Linux it can be opened for reading, but the read fails,
    // and that has to end as an empty list too.
    EXPECT_EQ(platform::readDnsServers({m_folder.path().string(), missing()}), Servers{});
    const std::string huge = write("huge.conf", std::string(1024 * 1024, '#') + "\nnameserver 1.1.1.1\n");
    EXPECT_EQ(platform::readDnsServers({huge, missing()}), Servers{});
}

} // namespace
