// The relay's probe port on its own, spoken to with raw HTTP built here, so
// the application's probe tests can rely on what it checks and answers.
#include "RelayProbeServer.h"
#include "StandInProgram.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Answer {
    bool answered = false; // any byte came back
    bool closed = false;   // the relay ended the connection
    // Stays 0 when no HTTP/1.1 status line came.
    int status = 0;
    std::string head;
    std::string body;
};

// Sends the bytes and reads until the relay closes, or gives up after waitMs
// without a byte.
Answer talk(std::uint16_t port, const std::string& bytes, int waitMs = 2000)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    Answer answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return answer;
    }
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string received;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The wait starts anew after each read. Running out leaves closed false, which is how a
        // held connection is told from an ended one.
        if (::poll(&ready, 1, waitMs) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // A reset counts as closed too: the relay may end a connection while bytes of the request
        // are still unread, and recv then fails instead of returning 0.
        if (got <= 0) {
            answer.closed = true;
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    answer.answered = !received.empty();
    const std::size_t headEnd = received.find("\r\n\r\n");
    // Without a blank line headEnd is npos, and the head is all that was received.
    answer.head = received.substr(0, headEnd);
    answer.body = headEnd == std::string::npos ? std::string() : received.substr(headEnd + 4);
    // The number starts after the nine characters of "HTTP/1.1 ", and atoi stops at the space
    // behind it.
    if (received.starts_with("HTTP/1.1 "))
        answer.status = std::atoi(received.c_str() + 9);
    return answer;
}

// The query goes in as given, so the caller encodes it. nullopt leaves the ticket header out,
// whereas an empty string sends it with no value.
std::string probe(const std::string& query, const std::optional<std::string>& ticket)
{
    std::string request = "GET /probe?" + query + " HTTP/1.1\r\nHost: relay\r\n";
    if (ticket)
        request += "X-ZQ-Ticket: " + *ticket + "\r\n";
    return request + "\r\n";
}

// The target that SetUp puts in the table with 12.5 ms.
const std::string Target = "ip=10.0.0.1&port=27015";

class RelayProbeServerTest : public testing::Test {
protected:
    void SetUp() override { m_probe.setRtt("10.0.0.1", 27015, 12.5); }

    std::string ticket() const { return m_mint.issue(RelayId, 2, 60).ticketBase64(); }

    static constexpr std::uint32_t RelayId = 4001;
    // Declared before m_probe, which keeps a reference to it: members are destroyed in reverse
    // order, so the server's thread has ended before the mint goes.
    TicketMint m_mint;
    RelayProbeServer m_probe{m_mint, RelayId};
};

} // namespace

TEST_F(RelayProbeServerTest, AnswersOnlyTicketsMintedForThisRelay)
{
    std::string forged = ticket();
    // Another letter of the base64 alphabet, so the text still decodes and only the ticket's
    // content differs. Character 20 opens the sixth group of four and carries the top six bits of
    // byte 15.
    forged[20] = forged[20] == 'A' ? 'B' : 'A';
    const std::string valid = ticket();
    struct Case {
        const char* name;
        std::optional<std::string> header;
        int status;
    };
    // The bad tickets fail at different points: no header, text that does not decode, a ticket
    // from a separate mint, one for the next relay id, and one changed after it was issued. They
    // all get the same 401 and body.
    const Case cases[] = {
        {"no header", std::nullopt, 401},
        {"empty header", std::string(), 401},
        {"not base64", "!!" + valid.substr(2), 401},
        {"without padding", valid.substr(0, valid.size() - 1), 401},
        {"another service's", TicketMint().issue(RelayId, 2, 60).ticketBase64(), 401},
        {"another relay's", m_mint.issue(RelayId + 1, 2, 60).ticketBase64(), 401},
        {"altered", forged, 401},
        {"valid", valid, 200},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const Answer answer = talk(m_probe.port(), probe(Target, each.header));
        EXPECT_EQ(answer.status, each.status);
        EXPECT_TRUE(answer.closed);
        EXPECT_EQ(answer.body, each.status == 200 ? R"({"rttMs":12.5})" : R"({"error":"bad_ticket"})");
    }
}

TEST_F(RelayProbeServerTest, AnswersFromTheTableOfTargets)
{
    // A second port on the same address, so a lookup that ignored the port would give the wrong
    // time.
    m_probe.setRtt("10.0.0.1", 3478, 60000.4);
    struct Case {
        std::string query;
        int status;
        std::string body;
    };
    // The third case swaps the parameters and escapes a dot, which must decode to the same key. A
    // well-formed target that is not in the table gets 502, a malformed one 400; 70000 has five
    // digits like a real port but lies above 65535.
    const Case cases[] = {
        {Target, 200, R"({"rttMs":12.5})"},
        {Target + "&proto=dvoice", 200, R"({"rttMs":12.5})"},
        {"port=27015&ip=10%2E0.0.1", 200, R"({"rttMs":12.5})"},
        {"ip=10.0.0.1&port=3478&proto=dvoice", 200, R"({"rttMs":60000.4})"},
        {"ip=10.0.0.2&port=27015", 502, R"({"error":"unreachable"})"},
        {"ip=10.0.0.1", 400, R"({"error":"bad_target"})"},
        {"ip=10.0.0.1&port=70000", 400, R"({"error":"bad_target"})"},
        {"ip=10.0.0.1&port=27o15", 400, R"({"error":"bad_target"})"},
        {"ip=&port=27015", 400, R"({"error":"bad_target"})"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.query);
        const Answer answer = talk(m_probe.port(), probe(each.query, ticket()));
        EXPECT_EQ(answer.status, each.status);
        EXPECT_EQ(answer.body, each.body);
    }
    // No ticket is sent, so a 404 shows that the path is judged before the ticket.
    EXPECT_EQ(talk(m_probe.port(), "GET /status HTTP/1.1\r\n\r\n").status, 404);
}

TEST_F(RelayProbeServerTest, RefusesTheNextTicketsWhenTold)
{
    // The count goes from 2 to 1 to 0 over the two probes with good tickets, and the third such
    // probe gets the table's answer.
    m_probe.refuseNext(2);
    EXPECT_EQ(talk(m_probe.port(), probe(Target, std::nullopt)).status, 401); // counts no refusal
    EXPECT_EQ(talk(m_probe.port(), probe(Target, ticket())).status, 401);
    EXPECT_EQ(talk(m_probe.port(), probe(Target, ticket())).status, 401);
    EXPECT_EQ(talk(m_probe.port(), probe(Target, ticket())).status, 200);
}

TEST_F(RelayProbeServerTest, FailsWithTheTestsStatusOnlyAfterTheTicketCheck)
{
    m_probe.failWith(500);
    // 401 and not 500: the failure must not hide a missing ticket.
    EXPECT_EQ(talk(m_probe.port(), probe(Target, std::nullopt)).status, 401);
    const Answer failed = talk(m_probe.port(), probe(Target, ticket()));
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.head.substr(0, failed.head.find("\r\n")), "HTTP/1.1 500 Internal Server Error");
    // The error body must not carry a field that could pass for a measurement.
    EXPECT_EQ(failed.body.find("rttMs"), std::string::npos);
    m_probe.failWith(0);
    EXPECT_EQ(talk(m_probe.port(), probe(Target, ticket())).status, 200);
}

TEST_F(RelayProbeServerTest, RedirectsWithoutReachingTheTarget)
{
    // Shares the mint and the relay id, so it would accept the ticket if the probe came its way.
    // Its empty record shows that the first server just names the location.
    RelayProbeServer elsewhere(m_mint, RelayId);
    const std::string location = "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/probe?" + Target;
    m_probe.redirectTo(location);
    const Answer answer = talk(m_probe.port(), probe(Target, ticket()));
    EXPECT_EQ(answer.status, 302);
    // The leading line break pins the match to the start of a header line.
    EXPECT_NE(answer.head.find("\r\nLocation: " + location), std::string::npos);
    EXPECT_TRUE(elsewhere.probes().empty());
    m_probe.redirectTo({});
    EXPECT_EQ(talk(m_probe.port(), probe(Target, ticket())).status, 200);
}

TEST_F(RelayProbeServerTest, ABodyOfTheTestsOwnStillWantsTheTicket)
{
    // A string where a number belongs: the server sends the body as it stands, without checking
    // it.
    m_probe.setBody(R"({"rttMs":"12"})");
    EXPECT_EQ(talk(m_probe.port(), probe(Target, std::nullopt)).status, 401);
    const Answer answer = talk(m_probe.port(), probe(Target, ticket()));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"rttMs":"12"})");
    // {"rttMs":"12"} is 14 bytes long: seven for the quoted name, four for the quoted value, and
    // the two braces and the colon.
    EXPECT_NE(answer.head.find("Content-Length: 14"), std::string::npos);
}

TEST_F(RelayProbeServerTest, ASilentRelayHoldsTheConnectionAndStillRecords)
{
    m_probe.setSilent(true);
    // This wait runs out whenever the test passes, so it is kept well below the default two
    // seconds.
    const Answer held = talk(m_probe.port(), probe(Target, ticket()), 300);
    EXPECT_FALSE(held.answered);
    EXPECT_FALSE(held.closed);
    EXPECT_EQ(m_probe.probes().size(), 1U);
    m_probe.setSilent(false);
    // Served on a new connection; talk() has already closed its end of the held one.
    EXPECT_EQ(talk(m_probe.port(), probe(Target, ticket())).status, 200);
}

TEST_F(RelayProbeServerTest, RecordsEveryProbeWithItsQueryAndTicket)
{
    const std::string valid = ticket();
    talk(m_probe.port(), probe(Target + "&proto=dvoice", valid));
    talk(m_probe.port(), probe("ip=10.0.0.9&port=1", std::nullopt));
    // Nothing needs to listen there, as talk() does not follow redirects.
    m_probe.redirectTo("http://127.0.0.1:1/");
    talk(m_probe.port(), probe(Target, valid));
    // No waiting is needed: each talk() returned with an answer, and a probe is recorded before
    // its answer is sent. The 401 and the redirect are in the list too.
    const std::vector<RelayProbeServer::Probe> seen = m_probe.probes();
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[0].path, "/probe");
    EXPECT_EQ(seen[0].query, Target + "&proto=dvoice");
    EXPECT_EQ(seen[0].ticket, valid);
    EXPECT_EQ(seen[1].query, "ip=10.0.0.9&port=1");
    EXPECT_EQ(seen[1].ticket, std::nullopt);
    EXPECT_EQ(seen[2].ticket, valid);
    m_probe.clearProbes();
    EXPECT_TRUE(m_probe.probes().empty());
}

TEST_F(RelayProbeServerTest, ClosesWithoutAnAnswerOnBadInput)
{
    // A complete head that is too long. The first input below has the same padding but never ends
    // its head, so it meets the other size check.
    const std::string oversized = "GET /probe?" + Target + " HTTP/1.1\r\nX-Pad: "
        + std::string(RelayProbeServer::MaxRequestBytes, 'a') + "\r\n\r\n";
    const std::string inputs[] = {
        oversized,
        "GET /probe?" + Target + " HTTP/1.1\r\nX-Pad: " + std::string(RelayProbeServer::MaxRequestBytes, 'a'),
        "HELLO\r\n\r\n",
        "GET /probe HTTP/2\r\n\r\n",
        "GET /probe HTTP/1.1\r\nno colon here\r\n\r\n",
    };
    for (const std::string& input : inputs) {
        // Cut short, or a failure would print 8 KB of padding.
        SCOPED_TRACE(input.substr(0, 40));
        const Answer answer = talk(m_probe.port(), input);
        EXPECT_FALSE(answer.answered);
        EXPECT_TRUE(answer.closed);
    }
    EXPECT_TRUE(m_probe.probes().empty());
    // The bad inputs cost only their own connections; the server goes on.
    EXPECT_EQ(talk(m_probe.port(), probe(Target, ticket())).status, 200);
}

// The program as scripts and process tests drive it: the probe port comes
// on standard output, the switches go in on standard input.
TEST(RelayStandInProgram, PrintsTheProbePortAndTakesSwitches)
{
    const TicketMint mint;
    std::string secret;
    // Two hex digits for each byte; the third character of the buffer is for the terminator.
    for (const unsigned char b : mint.secret()) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        secret += digits;
    }
    // With the same secret and relay id, tickets issued by the mint here verify in the other
    // process.
    StandInProgram program({"--secret", secret, "--relay-id", "9"});
    const auto say = [&](const std::string& line) { program.say(line); };
    const auto nextLine = [&] { return program.nextLine(); };

    EXPECT_TRUE(nextLine().starts_with("relay "));
    const std::string http = nextLine();
    ASSERT_TRUE(http.starts_with("http "));
    // The port follows the five characters of "http ", and stoi stops at the line's end.
    const auto port = static_cast<std::uint16_t>(std::stoi(http.substr(5)));
    const std::string ticket = mint.issue(9, 2, 60).ticketBase64();

    // The closing "probes" marks the point where the switches before it have been taken; without
    // waiting for its end line, the first probe could overtake them.
    say("probe-rtt 10.0.0.1 27015 20\nprobe-refuse 1\nprobes\n");
    while (nextLine() != "probes end\n") { } // the switches are in once this comes
    EXPECT_EQ(talk(port, probe(Target, ticket)).status, 401);
    EXPECT_EQ(talk(port, probe(Target, ticket)).body, R"({"rttMs":20})");
    // A ticket for relay 8 is refused by relay 9, but the probe is still recorded.
    EXPECT_EQ(talk(port, probe(Target, mint.issue(8, 2, 60).ticketBase64())).status, 401);
    say("probe-body {\"rttMs\": null}\nprobes\n");
    EXPECT_EQ(nextLine(), "probe " + Target + " " + ticket + "\n");
    EXPECT_EQ(nextLine(), "probe " + Target + " " + ticket + "\n");
    // The third probe, whose ticket for relay 8 was not kept in a variable.
    nextLine();
    EXPECT_EQ(nextLine(), "probes end\n");
    EXPECT_EQ(talk(port, probe(Target, ticket)).body, R"({"rttMs": null})");
    say("probe-status 500\nprobes\n");
    while (nextLine() != "probes end\n") { }
    // The body set before is still in place, so this also shows that the failure status goes
    // first.
    EXPECT_EQ(talk(port, probe(Target, ticket)).status, 500);

    EXPECT_TRUE(program.finish());
}
