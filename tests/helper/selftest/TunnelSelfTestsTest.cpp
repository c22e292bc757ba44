/*
 * Runs a program's tunnel self-tests by command line and compares what each run prints and its
 * exit code with the expected ones. The small builders turn readable inputs into argument lists,
 * and expectRuns takes a table of arguments, expected output and exit code. A refused run prints
 * nothing: code 2 stands for malformed input or a wrong number of arguments, while 3 and 8 stand
 * for a socket and a cipher that refuse well-formed input. Times are written into the event
 * strings, so the round-trip cases need no waiting.
 */
#include "RelayFixtures.h"
#include "ScopedEnvironment.h"
#include "SelfTestRuns.h"
#include "SpawnedProgram.h"
#include "TunnelVectors.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using selftest::Case;
using selftest::expectRuns;

// The expected bytes as lower-case hex need the newline because the comparison covers the whole
// printed output.
std::string hexLine(const TunnelVectors::Bytes& bytes)
{
    return RelayFixtures::hex(bytes) + "\n";
}


// 64 hex digits make 32 bytes; the refused variants are cut or lengthened from this one, such as
// substr(2) for 31 bytes.
const std::string Key = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const std::string SessionId = "0102030405060708";
// 76 base64 characters with one pad make 56 bytes. The two refused variants written out below
// decode to 55 and 57.
const std::string Ticket = "AQECAAAAAAcBAgMEBQYHCEBBQkNERUZHZQAAAGUADhCAgYKDhIWGh4iJiouMjY6PkJGSk5SVlpc=";

// The sequence stays text so that cases can pass what is no number, such as "one" or "-1".
std::vector<std::string> sealHello(const std::string& key, const std::string& sessionId, const std::string& sequence,
    const std::string& ticket)
{
    return {"--selftest-seal-hello", key, sessionId, sequence, ticket};
}

// Events are joined by commas, each a direction, a hex payload and a time in milliseconds; a
// leading "antigo" marks a flow that was already old.
std::vector<std::string> gameRtt(const std::string& events)
{
    return {"--selftest-game-rtt", events};
}

// Flows are joined by commas, each an endpoint, "=" and a count, with a trailing "!" as the voice
// flag.
std::vector<std::string> topServer(const std::string& flows)
{
    return {"--selftest-top-server", flows};
}

} // namespace

TEST(TunnelSelfTestsTest, SealHelloPrintsTheKnownHelloAndRefusesMaterialOfTheWrongSize)
{
    // The second case uses 2^64 - 1, the largest sequence that fits in 64 bits. Each refused case
    // spoils one argument and keeps the others good, so the exit code can be blamed on that
    // argument alone; the last one leaves the ticket out.
    expectRuns({
        {sealHello(Key, SessionId, "1", Ticket), hexLine(TunnelVectors::hello()), 0},
        {sealHello(Key, SessionId, "18446744073709551615", Ticket), hexLine(TunnelVectors::helloLastSequence()), 0},
        // Upper-case hex and an unpadded ticket read the same.
        {sealHello("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F", SessionId, "1",
             Ticket.substr(0, Ticket.size() - 1)),
            hexLine(TunnelVectors::hello()), 0},
        {sealHello(Key.substr(2), SessionId, "1", Ticket), "", 2},
        {sealHello(Key + "20", SessionId, "1", Ticket), "", 2},
        {sealHello(Key.substr(1), SessionId, "1", Ticket), "", 2},
        {sealHello("zz" + Key.substr(2), SessionId, "1", Ticket), "", 2},
        {sealHello(Key, "01020304050607", "1", Ticket), "", 2},
        {sealHello(Key, SessionId + "09", "1", Ticket), "", 2},
        {sealHello(Key, SessionId, "1", "AQECAAAAAAcBAgMEBQYHCEBBQkNERUZHZQAAAGUADhCAgYKDhIWGh4iJiouMjY6PkJGSk5SVlg=="),
            "", 2},
        {sealHello(Key, SessionId, "1", "AQECAAAAAAcBAgMEBQYHCEBBQkNERUZHZQAAAGUADhCAgYKDhIWGh4iJiouMjY6PkJGSk5SVlpcA"),
            "", 2},
        {sealHello(Key, SessionId, "1", " " + Ticket), "", 2},
        {sealHello(Key, SessionId, "-1", Ticket), "", 2},
        {sealHello(Key, SessionId, "one", Ticket), "", 2},
        {{"--selftest-seal-hello", Key, SessionId, "1"}, "", 2},
    });
}

// With a cryptography configuration that offers no AES-GCM, the key cannot
// be made: exit code 8.
TEST(TunnelSelfTestsTest, SealHelloEndsWithEightWhenTheCipherRefusesTheKey)
{
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    const std::string config = (folder.path() / "no-ciphers.cnf").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it. Activating only the null provider keeps OpenSSL from loading
    // its default one, which would bring AES-GCM back.
    std::ofstream(config) << "openssl_conf = init\n[init]\nproviders = providers\n"
                             "[providers]\nnull = null_provider\n[null_provider]\nactivate = 1\n";
    ScopedEnvironment environment;
    environment.set("OPENSSL_CONF", config);
    // The arguments are those of the first good case above, so only the configuration can cause
    // the failure.
    expectRuns({{sealHello(Key, SessionId, "1", Ticket), "", 8}});
}

// Connecting a UDP socket sends nothing; the broadcast address cannot be
// connected to without asking for broadcast.
TEST(TunnelSelfTestsTest, QosMarksALoopbackSocketAndRefusesWhatIsNoAddress)
{
    // The broadcast address parses and fails only at the socket, hence 3 and not 2. Host names are
    // not resolved: "localhost" is malformed input here.
    expectRuns({
        {{"--selftest-qos", "127.0.0.1"}, "2\n", 0},
        {{"--selftest-qos", "255.255.255.255"}, "", 3},
        {{"--selftest-qos", "localhost"}, "", 2},
        {{"--selftest-qos", "127.0.0"}, "", 2},
        {{"--selftest-qos", "127.0.0.256"}, "", 2},
        {{"--selftest-qos", " 127.0.0.1"}, "", 2},
        {{"--selftest-qos", ""}, "", 2},
        {{"--selftest-qos"}, "", 2},
    });
}

TEST(TunnelSelfTestsTest, TopServerPicksTheBusiestEligibleEndpoint)
{
    // A count of 99 is not enough without the voice flag, and a flagged 20 beats an unflagged 99
    // because the latter is not eligible at all. Two entries of 60 make 120 and beat a single 110.
    // In a tie the smaller value wins whatever the order given: port 256 has low byte 0 and so
    // goes before port 1. One bad entry refuses the whole list, even after a good one.
    expectRuns({
        {topServer(""), "-\n", 0},
        {topServer("10.0.0.1:3000=99"), "-\n", 0},
        {topServer("10.0.0.1:3000=99!"), "10.0.0.1:3000\n", 0},
        {topServer("10.0.0.1:3000=20!,10.0.0.2:3000=99"), "10.0.0.1:3000\n", 0},
        {topServer("10.0.0.1:3000=150,10.0.0.2:3000=150"), "10.0.0.1:3000\n", 0},
        {topServer("10.0.0.2:3000=150,10.0.0.1:3000=150"), "10.0.0.1:3000\n", 0},
        // Counts add up per endpoint, voice flags combine.
        {topServer("10.0.0.5:4000=60,10.0.0.1:3000=110,10.0.0.5:4000=60"), "10.0.0.5:4000\n", 0},
        {topServer("10.0.0.5:4000=10!,10.0.0.5:4000=10"), "10.0.0.5:4000\n", 0},
        // Ties go by the last octet first, then the port's low byte.
        {topServer("10.0.0.2:3000=150,10.0.1.1:3000=150"), "10.0.1.1:3000\n", 0},
        {topServer("10.0.0.1:1=150,10.0.0.1:256=150"), "10.0.0.1:256\n", 0},
        {topServer("10.0.0.1:3000=150,junk"), "", 2},
        {topServer("10.0.0.1:3000"), "", 2},
        {topServer("10.0.0.1=150"), "", 2},
        {topServer("10.0.0.1=150:3000"), "", 2},
        {topServer("10.0.0.300:3000=150"), "", 2},
        {topServer("10.0.0.1:70000=150"), "", 2},
        {topServer("10.0.0.1:3000=many"), "", 2},
        {topServer("10.0.0.1:3000=150,"), "", 2},
    });
}

namespace {

// Eight-byte payloads of a numbered series, and the probe and its reply.
const std::string A = "0102030405060708";
const std::string B = "0102030405060709";
const std::string C = "010203040506070a";
const std::string D = "010203040506070b";

std::string out(const std::string& payload, int ms)
{
    return "o:" + payload + "@" + std::to_string(ms);
}

std::string in(const std::string& payload, int ms)
{
    return "i:" + payload + "@" + std::to_string(ms);
}

// A probe sent at ms and its reply 30 ms later. The sequence must be a single digit, or the
// payload would no longer be eight bytes.
std::string probe(int sequence, int ms)
{
    return out("1337cafe0000000" + std::to_string(sequence), ms) + ","
        + in("1337f00d0000000" + std::to_string(sequence), ms + 30);
}

} // namespace

TEST(TunnelSelfTestsTest, GameRttReportsTheTrackersEstimate)
{
    // A takes 40 - 0 = 40 ms and B 52 - 10 = 42 ms. The two agree, so 42 is reported, taken at 52;
    // it therefore expires at 30052, not at 30051.
    const std::string series = out(A, 0) + "," + out(B, 10) + "," + in(A, 40) + "," + in(B, 52);
    // A takes 60 ms and C 200 - 100 = 100 ms; B is never answered. The second sample disagrees
    // with the first but replaces it as the one that the next is compared with.
    const std::string drift = "antigo," + out(A, 0) + "," + out(B, 1) + "," + in(A, 60) + "," + out(C, 100) + ","
        + in(C, 200);
    // Cases starting with "antigo" rule out the first response as a fallback, so "-" there shows
    // that no echo was accepted. The last time given fits in 64 bits, but a thousand times that
    // value does not, and it is refused.
    expectRuns({
        {gameRtt(""), "-\n", 0},
        {gameRtt(series), "ECO 42\n", 0},
        // An echo counts for 30 s after it was taken; then the first response.
        {gameRtt(series + "," + out("01", 30051)), "ECO 42\n", 0},
        {gameRtt(series + "," + out("01", 30052)), "PRIMEIRA 40\n", 0},
        // A lone echo only sets the raw sample; an old flow has no first response.
        {gameRtt("antigo," + out(A, 0) + "," + in(A, 40)), "-\n", 0},
        {gameRtt(out(A, 0) + "," + in(A, 40)), "PRIMEIRA 40\n", 0},
        {gameRtt(out("00", 0) + "," + in("00", 3000)), "-\n", 0},
        // 100 after 60 is outside 60 +- 15; 95 after 100 is inside 100 +- 25.
        {gameRtt(drift), "-\n", 0},
        {gameRtt(drift + "," + out(D, 300) + "," + in(D, 395)), "ECO 95\n", 0},
        // A payload sent twice is not timed.
        {gameRtt("antigo," + out(A, 0) + "," + out(B, 0) + "," + in(B, 40) + "," + out(A, 10) + "," + in(A, 50)),
            "-\n", 0},
        // Payloads of 7 and 33 bytes are not looked at.
        {gameRtt("antigo,o:01020304050607@0,o:01020304050608@0,i:01020304050607@40,i:01020304050608@40"), "-\n", 0},
        {gameRtt("antigo," + out(std::string(66, 'a'), 0) + "," + out(std::string(64, 'a') + "ab", 0) + ","
             + in(std::string(66, 'a'), 40) + "," + in(std::string(64, 'a') + "ab", 40)),
            "-\n", 0},
        // The probe's echo is timed at once; a second one 5 s later makes a
        // voice flow, one 1 s later does not.
        {gameRtt("antigo," + probe(1, 0)), "ECO 30\n", 0},
        {gameRtt("antigo," + probe(1, 0) + "," + probe(2, 5000)), "ECO 30 VOZ\n", 0},
        {gameRtt("antigo," + probe(1, 0) + "," + probe(2, 1000)), "ECO 30\n", 0},
        {gameRtt(out(A, 0) + ",i:01@"), "", 2},
        {gameRtt("o-01@5"), "", 2},
        {gameRtt("o:0102"), "", 2},
        {gameRtt("o:@"), "", 2},
        {gameRtt(out(A, 0) + ",,"), "", 2},
        {gameRtt("o:0g@5"), "", 2},
        {gameRtt("o:012@5"), "", 2},
        {gameRtt("o:01@18446744073709552"), "", 2},
        {{"--selftest-game-rtt", "a", "b"}, "", 2},
    });
}
