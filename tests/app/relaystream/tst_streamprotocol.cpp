// The relay stream's handshake and frames against known answers computed with
// python3-cryptography (stream_vectors/make_vectors.py), and against every
// tampering a hostile relay or path can do to the reply or a frame.
#include "common/HexText.h"
#include "relaystream/StreamCrypto.h"
#include "relaystream/StreamFrames.h"
#include "relaystream/StreamHandshake.h"
#include "relaystream/StreamKey.h"
#include "relaystream/StreamProtocol.h"

#include <QFile>
#include <QMap>
#include <QtTest>

#include <array>
#include <thread>
#include <vector>

namespace {

using Frame = std::array<unsigned char, StreamProtocol::MaxFrameSize>;
using Plaintext = std::array<unsigned char, StreamProtocol::MaxFramePlaintext>;

QMap<QString, QByteArray> loadVectors()
{
    // Each line of the file is a name, one space and hex digits. Blank lines and comments are
    // skipped, as is a line that does not split into exactly two parts. A file that cannot be
    // opened gives an empty map, which initTestCase() turns into a failure.
    QMap<QString, QByteArray> vectors;
    QFile file(QStringLiteral(STREAM_VECTORS_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return vectors;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            vectors.insert(QString::fromLatin1(parts[0]), QByteArray::fromHex(parts[1]));
    }
    return vectors;
}

const unsigned char* bytesOf(const QByteArray& bytes)
{
    // Unsigned bytes, so that a value of 0x80 or more is not sign-extended when it is shifted. The
    // pointer is good only as long as the array lives unchanged.
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

QByteArray toArray(const void* data, std::size_t length)
{
    // Copies the bytes, so the buffer can be written again afterwards while the result stays as it
    // was.
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
}

// A reply with a tag that verifies over whatever the first 36 bytes hold, as
// a relay that holds the session key would build it.
QByteArray replyWithTag(StreamKey& sessionKey, QByteArray reply, const QByteArray& clientNonce)
{
    // The nonce is the reply prefix and the first 8 bytes of the reply's own server nonce, so
    // changing one of those bytes changes the nonce as well as the data under the tag.
    unsigned char nonce[StreamProtocol::NonceSize];
    putBE32(nonce, StreamProtocol::ReplyNoncePrefix);
    std::memcpy(nonce + 4, reply.constData() + StreamProtocol::ReplyServerNonceOffset, 8);
    // 36 bytes of reply and 16 of client nonce, 52 in all. The client nonce is authenticated
    // without being part of the reply.
    const QByteArray aad = reply.left(StreamProtocol::ReplyTagOffset) + clientNonce;
    unsigned char tag[StreamProtocol::TagSize];
    // The empty result marks a failed seal; callers check for it before they use the reply.
    if (!gcmSeal(sessionKey, nonce, aad.constData(), static_cast<std::size_t>(aad.size()), nullptr, 0, tag))
        return {};
    // Replaces 16 bytes with 16, so the reply keeps its length of 52.
    reply.replace(StreamProtocol::ReplyTagOffset, StreamProtocol::TagSize, toArray(tag, sizeof tag));
    return reply;
}

} // namespace

// The vectors are loaded once by initTestCase(), which Qt Test runs before the test functions and
// their _data functions, so all of them can look values up by name.
class StreamProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void helloMatchesKnownAnswer();
    void helloSealsTheDestination();
    void replyAndStreamKeysMatchKnownAnswers();
    void hmacSkipsEmptyPieces();
    void framesMatchKnownAnswers_data();
    void framesMatchKnownAnswers();
    void everyBitOfTheReplyMatters();
    void replyRules_data();
    void replyRules();
    void frameHeaders_data();
    void frameHeaders();
    void malformedFramesAreRefused_data();
    void malformedFramesAreRefused();
    void counterMustMatch();
    void everyBitOfAFrameMatters();
    void failedOpenLeavesNoPlaintext();
    void sealRefusesLengthsOutsideTheFrame();
    void keyHolderLifecycle();
    void oneHolderServesTwoThreads();
    void byteOrderHelpers();

private:
    // An unknown name gives an empty array and no error, so a misspelt name shows only in the
    // comparison that uses it.
    QByteArray v(const char* name) const { return m_vectors.value(QString::fromLatin1(name)); }
    // QVERIFY returns from this helper only: a failed import is recorded as a failure, but the
    // calling test runs on with the key as it was.
    void loadKey(StreamKey& key, const char* name) { QVERIFY(key.setKey(v(name).constData())); }

    QMap<QString, QByteArray> m_vectors;
};

void StreamProtocolTest::initTestCase()
{
    m_vectors = loadVectors();
    // The path is the failure message, so a file that is missing or in the wrong place is named at
    // once. When this function fails, Qt Test runs none of the tests.
    QVERIFY2(m_vectors.size() > 10, STREAM_VECTORS_FILE);
    // The functions under test take bare pointers and read fixed sizes, so the vectors' lengths
    // are pinned before any of them is passed on. The hello is 92 bytes in the clear and 22
    // sealed; the reply is 36 and a tag of 16.
    QCOMPARE(v("session_key").size(), 32);
    QCOMPARE(v("hello").size(), 114);
    QCOMPARE(v("reply").size(), 52);
}

void StreamProtocolTest::helloMatchesKnownAnswer()
{
    StreamKey sessionKey;
    loadKey(sessionKey, "session_key");
    const QByteArray destination = v("destination");
    // The vector holds the address in 4 bytes and then the port, high byte first, while
    // sealHello() takes the port as a number. Bytes 01 BB, for instance, give 256 + 187 = 443.
    const auto port = static_cast<std::uint16_t>((bytesOf(destination)[4] << 8) | bytesOf(destination)[5]);
    std::array<unsigned char, StreamProtocol::HelloSize> hello{};
    QCOMPARE(sealHello(sessionKey, v("ticket").constData(), v("client_nonce").constData(), destination.constData(),
                 port, hello.data()),
        StreamProtocol::HelloSize);
    // Compared as hex so that a mismatch prints as readable text.
    QCOMPARE(toHexLower(toArray(hello.data(), hello.size())), toHexLower(v("hello")));
}

// The example of the protocol's description: 203.0.113.7 port 443 opens, with
// the session key, nonce 00 00 00 03 and the client nonce's first 8 bytes and
// the hello's first 92 bytes as additional data, to CB 00 71 07 01 BB.
void StreamProtocolTest::helloSealsTheDestination()
{
    StreamKey sessionKey;
    loadKey(sessionKey, "session_key");
    const unsigned char address[4] = {203, 0, 113, 7};
    const QByteArray clientNonce = v("client_nonce");
    std::array<unsigned char, StreamProtocol::HelloSize> hello{};
    QCOMPARE(sealHello(sessionKey, v("ticket").constData(), clientNonce.constData(), address, 443, hello.data()),
        StreamProtocol::HelloSize);

    // The clear part is checked field by field: 4 header bytes, session id at 4, sequence at 12,
    // ticket at 20, client nonce at 76. The last ends at 92, where the sealed part begins.
    QCOMPARE(toHexLower(toArray(hello.data(), 4)), QStringLiteral("cafe0410"));
    // sealHello() is given no session id, so it has to obtain these eight bytes from the arguments
    // it does get.
    QCOMPARE(toArray(hello.data() + 4, 8), v("session_id"));
    QCOMPARE(toHexLower(toArray(hello.data() + 12, 8)), QStringLiteral("0000000000000000"));
    QCOMPARE(toArray(hello.data() + 20, 56), v("ticket"));
    QCOMPARE(toArray(hello.data() + 76, 16), clientNonce);

    unsigned char nonce[12] = {0, 0, 0, 3};
    std::memcpy(nonce + 4, clientNonce.constData(), 8);
    unsigned char destination[6] = {};
    // The 22 sealed bytes are the destination's 6 and a tag of 16. Opening them with gcmOpen()
    // directly checks the layout without relying on a reader of hellos.
    QVERIFY(gcmOpen(sessionKey, nonce, hello.data(), 92, hello.data() + 92, 22, destination));
    QCOMPARE(toHexLower(toArray(destination, 6)), QStringLiteral("cb00710701bb"));
}

void StreamProtocolTest::replyAndStreamKeysMatchKnownAnswers()
{
    StreamKey sessionKey;
    loadKey(sessionKey, "session_key");
    unsigned char serverNonce[16] = {};
    // The reply is checked first because it delivers the server nonce, which the key derivation
    // below takes as input.
    QVERIFY(checkStreamReply(sessionKey, v("session_id").constData(), v("reply").constData(),
        v("client_nonce").constData(), serverNonce));
    QCOMPARE(toArray(serverNonce, 16), v("server_nonce"));

    unsigned char c2s[32] = {};
    unsigned char s2c[32] = {};
    // Each direction gets a key of its own. Comparing both also catches the two outputs being
    // swapped, which a test that only sealed and opened with the same pair would not see.
    QVERIFY(deriveStreamKeys(v("session_key").constData(), v("client_nonce").constData(), serverNonce, c2s, s2c));
    QCOMPARE(toHexLower(toArray(c2s, 32)), toHexLower(v("c2s_key")));
    QCOMPARE(toHexLower(toArray(s2c, 32)), toHexLower(v("s2c_key")));
}

void StreamProtocolTest::hmacSkipsEmptyPieces()
{
    const QByteArray key = v("session_key");
    const QByteArray client = v("client_nonce");
    const QByteArray server = v("server_nonce");
    unsigned char mac[32] = {};
    // The same message cut differently, with empty pieces between.
    QVERIFY(hmacSha256(key.constData(), 32,
        {{"zq-tcp", 6}, {nullptr, 0}, {"-v1c", 4}, {"2s", 2}, {client.constData(), 16}, {"", 0},
            {server.constData(), 16}},
        mac));
    // The pieces join to "zq-tcp-v1c2s", 6 + 4 + 2 = 12 bytes, and the two nonces of 16, so 44
    // bytes go in. Getting the client-to-server key shows that the cuts leave no trace and that an
    // empty piece may have a null pointer.
    QCOMPARE(toArray(mac, 32), v("c2s_key"));
}

void StreamProtocolTest::framesMatchKnownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QByteArray>("plaintext");
    QTest::addColumn<QByteArray>("frame");

    for (const char* direction : {"c2s", "s2c"}) {
        // Two directions with counters 0, 1 and 2 make six rows. The row name, such as c2s_0,
        // tells which vector failed.
        for (int counter = 0; counter < 3; ++counter) {
            const QByteArray name = QByteArray(direction) + "_" + QByteArray::number(counter);
            QTest::newRow(name.constData())
                << v((QByteArray(direction) + "_key").constData()) << counter
                << v((QByteArray(direction) + "_plain_" + QByteArray::number(counter)).constData())
                << v((QByteArray(direction) + "_frame_" + QByteArray::number(counter)).constData());
        }
    }
}

// Sealing gives the known frame and opening the known frame gives the known
// plaintext: the type-byte-only frame and the largest one included.
void StreamProtocolTest::framesMatchKnownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(int, counter);
    QFETCH(QByteArray, plaintext);
    QFETCH(QByteArray, frame);
    StreamKey holder;
    QVERIFY(holder.setKey(key.constData()));

    Frame sealed{};
    const std::size_t length = static_cast<std::size_t>(plaintext.size());
    // The overhead is 18 bytes, 2 for the length header and 16 for the tag.
    QCOMPARE(sealFrame(holder, static_cast<std::uint64_t>(counter), plaintext.constData(), length, sealed.data()),
        length + 18);
    QCOMPARE(toArray(sealed.data(), length + 18), frame);
    QCOMPARE(frameLength(frame.constData()), static_cast<std::size_t>(frame.size()));

    // openFrame() is not told the size of this buffer, so it is as large as the largest plaintext.
    Plaintext opened{};
    std::size_t openedLength = 0;
    // The holder that has just sealed now opens, so the change of direction must not leave
    // anything behind that disturbs the next use.
    QVERIFY(openFrame(holder, static_cast<std::uint64_t>(counter), frame.constData(),
        static_cast<std::size_t>(frame.size()), opened.data(), openedLength));
    QCOMPARE(toArray(opened.data(), openedLength), plaintext);
}

void StreamProtocolTest::everyBitOfTheReplyMatters()
{
    StreamKey sessionKey;
    loadKey(sessionKey, "session_key");
    const QByteArray reply = v("reply");
    // A recognisable filling, to show that a refused reply writes no part of the server nonce.
    const QByteArray untouched(16, '\x5a');
    // Bits are numbered through the whole reply, 52 * 8 = 416 of them. Bit 13, for example, is
    // byte 1 and mask 0x20.
    for (int bit = 0; bit < reply.size() * 8; ++bit) {
        QByteArray tampered = reply;
        tampered[bit / 8] = static_cast<char>(tampered[bit / 8] ^ (1 << (bit % 8)));
        // Taken anew in each round. data() detaches the copy first, so a write through it could
        // not reach the array it is compared with.
        QByteArray serverNonce = untouched;
        QVERIFY2(!checkStreamReply(sessionKey, v("session_id").constData(), tampered.constData(),
                     v("client_nonce").constData(), serverNonce.data()),
            qPrintable(QStringLiteral("bit %1").arg(bit)));
        QCOMPARE(serverNonce, untouched);
    }
}

void StreamProtocolTest::replyRules_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");

    // Each rule broken alone under a tag that verifies over the broken bytes,
    // so only the rule itself can refuse it. Offset -1 changes nothing.
    QTest::newRow("all fields right") << -1 << 0 << true;
    QTest::newRow("magic first byte") << 0 << 0xCB << false;
    QTest::newRow("magic second byte") << 1 << 0xFF << false;
    // This value and the next are bytes 2 and 3 of a hello, which begins with cafe0410. A hello's
    // header sent back must not pass as a reply's, even with a valid tag.
    QTest::newRow("hello's type") << 2 << 0x04 << false;
    QTest::newRow("hello's kind") << 3 << 0x10 << false;
    // First and last byte of the session id and of the sequence are each tried, so a comparison
    // that stops a byte early or starts a byte late is caught.
    QTest::newRow("session id first byte") << 4 << 0x12 << false;
    QTest::newRow("session id last byte") << 11 << 0x89 << false;
    QTest::newRow("sequence first byte") << 12 << 0x01 << false;
    QTest::newRow("sequence last byte") << 19 << 0x01 << false;
    // The tag is made again over the changed nonce, so nothing is left to object to and the reply
    // passes.
    QTest::newRow("server nonce is the relay's to choose") << 20 << 0x00 << true;
}

void StreamProtocolTest::replyRules()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    StreamKey sessionKey;
    loadKey(sessionKey, "session_key");
    QByteArray reply = v("reply");
    if (offset >= 0)
        reply[offset] = static_cast<char>(value);
    // The tag is made after the change. The other way round, every changed row would be refused
    // for its tag and the rules would go untested.
    reply = replyWithTag(sessionKey, reply, v("client_nonce"));
    QVERIFY(!reply.isEmpty());

    unsigned char serverNonce[16] = {};
    QCOMPARE(checkStreamReply(sessionKey, v("session_id").constData(), reply.constData(),
                 v("client_nonce").constData(), serverNonce),
        accepted);
    // The client nonce is part of the tag: a reply made for another hello fails.
    const QByteArray otherNonce(16, '\x01');
    QVERIFY(!checkStreamReply(sessionKey, v("session_id").constData(), reply.constData(), otherNonce.constData(),
        serverNonce));
}

void StreamProtocolTest::frameHeaders_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("frameSize");

    // The second column is the whole frame, the announced length plus 18: 1 gives 19 and 0x4001,
    // which is 16385, gives 16403. A size of 0 means that the stream cannot go on.
    QTest::newRow("00 00: empty") << QByteArray::fromHex("0000") << 0;
    QTest::newRow("00 01: type byte only") << QByteArray::fromHex("0001") << 19;
    QTest::newRow("40 01: largest") << QByteArray::fromHex("4001") << 16403;
    QTest::newRow("40 02: one past") << QByteArray::fromHex("4002") << 0;
    QTest::newRow("ff ff") << QByteArray::fromHex("ffff") << 0;
}

// The stream's fate is decided from the two header bytes alone.
void StreamProtocolTest::frameHeaders()
{
    QFETCH(QByteArray, header);
    QFETCH(int, frameSize);
    QCOMPARE(frameLength(header.constData()), static_cast<std::size_t>(frameSize));
}

void StreamProtocolTest::malformedFramesAreRefused_data()
{
    QTest::addColumn<QByteArray>("frame");

    // All but the last two rows are cut from or added to a frame that opens under this key and
    // counter 0, so their length is the only thing wrong with them.
    const QByteArray good = v("s2c_frame_0");
    QTest::newRow("one byte") << good.left(1);
    QTest::newRow("header only") << good.left(2);
    QTest::newRow("one byte short") << good.chopped(1);
    // A frame must fill the given length exactly; a byte left over is refused, not ignored.
    QTest::newRow("one byte long") << good + '\0';
    QTest::newRow("header 00 00 with a tag") << QByteArray::fromHex("0000") + good.right(16);
    // 2 + 16386 + 16 = 16404, so the header and the size agree with each other and exceed the
    // limit by one.
    QByteArray tooLong(16404, '\0');
    tooLong[0] = 0x40;
    tooLong[1] = 0x02;
    QTest::newRow("header 40 02 and 16386 bytes") << tooLong;
}

void StreamProtocolTest::malformedFramesAreRefused()
{
    QFETCH(QByteArray, frame);
    StreamKey key;
    loadKey(key, "s2c_key");
    Plaintext opened{};
    // An arbitrary value that must survive: the length is written only when a frame opens.
    std::size_t openedLength = 77;
    QVERIFY(!openFrame(key, 0, frame.constData(), static_cast<std::size_t>(frame.size()), opened.data(), openedLength));
    QCOMPARE(openedLength, std::size_t{77});
}

// A repeated, lost or reordered frame fails its tag under the expected counter.
void StreamProtocolTest::counterMustMatch()
{
    StreamKey key;
    loadKey(key, "s2c_key");
    const QByteArray first = v("s2c_frame_0");
    const QByteArray second = v("s2c_frame_1");
    Plaintext opened{};
    std::size_t length = 0;
    // The calls share one buffer and one length, so after a refusal both may still hold what an
    // earlier call left there.
    const auto open = [&](const QByteArray& frame, std::uint64_t counter) {
        return openFrame(key, counter, frame.constData(), static_cast<std::size_t>(frame.size()), opened.data(), length);
    };
    QVERIFY(open(first, 0));
    QVERIFY(!open(first, 1));  // repeated
    QVERIFY(!open(second, 0)); // reordered
    QVERIFY(!open(v("s2c_frame_2"), 1)); // one lost
    // The refused attempts before this have not spoiled the holder: the right frame under the
    // right counter still opens.
    QVERIFY(open(second, 1));
    // This frame carries a single byte, its type, and no data after it.
    QCOMPARE(length, std::size_t{1});
    QCOMPARE(opened[0], StreamProtocol::DataFrame);
    // The other direction's key never opens this direction's frames.
    StreamKey other;
    loadKey(other, "c2s_key");
    QVERIFY(!openFrame(other, 0, first.constData(), static_cast<std::size_t>(first.size()), opened.data(), length));
}

void StreamProtocolTest::everyBitOfAFrameMatters()
{
    StreamKey key;
    loadKey(key, "s2c_key");
    const QByteArray frame = v("s2c_frame_0");
    Plaintext opened{};
    std::size_t length = 0;
    // The flips cover the length header, the ciphertext and the tag. One in the header makes the
    // announced length disagree with the size passed in; the others have to be caught by the tag.
    for (int bit = 0; bit < frame.size() * 8; ++bit) {
        QByteArray tampered = frame;
        tampered[bit / 8] = static_cast<char>(tampered[bit / 8] ^ (1 << (bit % 8)));
        QVERIFY2(!openFrame(key, 0, tampered.constData(), static_cast<std::size_t>(tampered.size()), opened.data(),
                     length),
            qPrintable(QStringLiteral("bit %1").arg(bit)));
    }
}

// Nothing unauthenticated may reach the game, not even in a buffer the caller
// forgets to ignore.
void StreamProtocolTest::failedOpenLeavesNoPlaintext()
{
    StreamKey key;
    loadKey(key, "s2c_key");
    QByteArray frame = v("s2c_frame_2");
    // Only the tag is damaged. The ciphertext is whole and would decrypt to the right bytes, so
    // any plaintext left in the buffer would be the real one.
    frame[frame.size() - 1] = static_cast<char>(frame[frame.size() - 1] ^ 1);
    Plaintext opened{};
    std::size_t length = 0;
    QVERIFY(!openFrame(key, 2, frame.constData(), static_cast<std::size_t>(frame.size()), opened.data(), length));
    const QByteArray plaintext = v("s2c_plain_2");
    // Looks for 64 bytes after the type byte anywhere in the buffer, not just at its start. The
    // buffer began as zeros, so a match could only come from the failed open.
    QVERIFY(!toArray(opened.data(), opened.size()).contains(plaintext.mid(1, 64)));
}

void StreamProtocolTest::sealRefusesLengthsOutsideTheFrame()
{
    StreamKey key;
    loadKey(key, "c2s_key");
    // One byte more than the largest allowed, so the oversized call below still points at memory
    // that exists. The frame buffer has the matching room, 16386 + 18 = 16404. Being static keeps
    // both off the stack.
    static std::array<unsigned char, StreamProtocol::MaxFramePlaintext + 1> plaintext{};
    static std::array<unsigned char, StreamProtocol::MaxFrameSize + 1> frame{};
    // A frame has at least its type byte, so a length of 0 is refused like one that is too long.
    QCOMPARE(sealFrame(key, 0, plaintext.data(), 0, frame.data()), std::size_t{0});
    QCOMPARE(sealFrame(key, 0, plaintext.data(), 16386, frame.data()), std::size_t{0});
    // The largest length still goes through, which places the limit exactly: 16385 passes and
    // 16386 does not.
    QCOMPARE(sealFrame(key, 0, plaintext.data(), 16385, frame.data()), std::size_t{16403});
}

void StreamProtocolTest::keyHolderLifecycle()
{
    StreamKey key;
    const QByteArray plaintext = v("c2s_plain_0");
    const std::size_t length = static_cast<std::size_t>(plaintext.size());
    Frame frame{};
    std::array<unsigned char, StreamProtocol::HelloSize> hello{};
    const unsigned char address[4] = {127, 0, 0, 1};

    QVERIFY(key.isEmpty());
    // An empty holder makes each operation fail in its own way: the two sealing functions return 0
    // and the reader of replies returns false.
    QCOMPARE(sealFrame(key, 0, plaintext.constData(), length, frame.data()), std::size_t{0});
    QCOMPARE(sealHello(key, v("ticket").constData(), v("client_nonce").constData(), address, 80, hello.data()),
        std::size_t{0});
    unsigned char serverNonce[16] = {};
    QVERIFY(!checkStreamReply(key, v("session_id").constData(), v("reply").constData(), v("client_nonce").constData(),
        serverNonce));

    QVERIFY(!key.setKey(nullptr));
    QVERIFY(key.isEmpty());

    // Filling an already filled holder replaces its key; a failed import
    // keeps the key it had.
    loadKey(key, "s2c_key");
    loadKey(key, "c2s_key");
    QVERIFY(!key.setKey(nullptr));
    QCOMPARE(sealFrame(key, 0, plaintext.constData(), length, frame.data()), length + 18);
    // The known client-to-server frame proves two things at once: the second key replaced the
    // first, and the refused null import left it in place.
    QCOMPARE(toArray(frame.data(), length + 18), v("c2s_frame_0"));

    key.destroy();
    QVERIFY(key.isEmpty());
    Plaintext opened{};
    std::size_t openedLength = 0;
    // A frame that is valid under the key just destroyed, so only the missing key can be the
    // reason for refusing it.
    const QByteArray known = v("c2s_frame_0");
    QVERIFY(!openFrame(key, 0, known.constData(), static_cast<std::size_t>(known.size()), opened.data(), openedLength));
}

// The holder's lock keeps one context from being re-nonced by one thread in
// the middle of another thread's frame.
void StreamProtocolTest::oneHolderServesTwoThreads()
{
    // Both holders have the same key. One is used by two threads, the other by one thread alone to
    // produce the expected frames.
    StreamKey shared;
    StreamKey alone;
    loadKey(shared, "c2s_key");
    loadKey(alone, "c2s_key");
    constexpr int Frames = 300;
    const QByteArray plaintext = v("c2s_plain_2");
    const std::size_t length = static_cast<std::size_t>(plaintext.size());
    // Sized before the threads start. Each writes its own half and the vector never grows, so the
    // elements need no lock of their own.
    std::vector<QByteArray> sealed(2 * Frames);
    const auto sealRange = [&](int first) {
        // The output buffer belongs to the call, so the key holder is the only thing the two
        // threads contend for.
        Frame frame{};
        for (int i = first; i < first + Frames; ++i) {
            const std::size_t n = sealFrame(shared, static_cast<std::uint64_t>(i), plaintext.constData(), length,
                frame.data());
            sealed[static_cast<std::size_t>(i)] = toArray(frame.data(), n);
        }
    };
    // One thread seals counters 300 to 599 while this one seals 0 to 299. The join has to come
    // before the results are read.
    std::thread other(sealRange, Frames);
    sealRange(0);
    other.join();

    Frame expected{};
    for (int i = 0; i < 2 * Frames; ++i) {
        // Sealing is deterministic: the same key, counter and plaintext give the same bytes. A
        // frame mixed up with the other thread's nonce would therefore differ here.
        const std::size_t n = sealFrame(alone, static_cast<std::uint64_t>(i), plaintext.constData(), length,
            expected.data());
        QVERIFY2(sealed[static_cast<std::size_t>(i)] == toArray(expected.data(), n), qPrintable(QString::number(i)));
    }
}

void StreamProtocolTest::byteOrderHelpers()
{
    unsigned char word[4] = {};
    putBE32(word, 0x01020304u);
    QCOMPARE(toHexLower(toArray(word, 4)), QStringLiteral("01020304"));
    unsigned char nonce[12] = {};
    // The prefix takes 4 bytes and the counter 8, both high byte first, which fills the 12 bytes
    // of the nonce.
    streamNonce(4, 0x0102030405060708ull, nonce);
    QCOMPARE(toHexLower(toArray(nonce, 12)), QStringLiteral("000000040102030405060708"));
    // Leading zeros must be kept and letters be lower case, or the hex comparisons in the other
    // tests would mislead.
    QCOMPARE(toHexLower(QByteArray::fromHex("009fff")), QStringLiteral("009fff"));
    // Both header bytes count even though the first is zero, so the argument must not be treated
    // as a C string. The length is 1 + 18 = 19.
    QCOMPARE(frameLength("\x00\x01"), std::size_t{19});
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(StreamProtocolTest)
#include "tst_streamprotocol.moc"
