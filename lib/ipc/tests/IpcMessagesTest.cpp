/*
 * Pins the byte layout of the IPC messages. A table pairs hand-written fixtures with an encoder
 * and a decoder check, and one loop runs both directions over it. The other tests feed short or
 * inconsistent payloads to the decoders and check the texts made for stream ids, connection data
 * and status values. Two layouts occur side by side: some messages have four zero bytes between
 * the type and an 8-byte uid, others are packed with the uid at offset 4.
 */
#include "ipc/IpcMessages.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZandorixIpcMessages;

namespace
{
// Golden messages, written by hand from the message tables (all little-endian).
const Bytes kHello = { 0x01, 0, 0, 0, 0x02, 0, 0, 0 };
// Bytes 4 to 7 are zero and the uid starts at offset 8, lowest byte first. Its eight bytes all
// differ, so a swapped or dropped byte would show.
const Bytes kAttached = { 0x02, 0, 0, 0, 0, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11 };
const Bytes kDetached = { 0x03, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0 };
// The type is the whole message, so peekType() is the only decoding there is to check.
const Bytes kListRequest = { 0x04, 0, 0, 0 };
// A packed message: the 12-byte head is followed by records of 22 bytes plus the name. Here that
// makes 12 + 28 + 22 = 62 bytes.
const Bytes kDeviceList = {
    0x05, 0,    0,    0,                                 // type
    0x02, 0,    0,    0, 0,    0,   0,   0,              // u64 count, no padding before it
    0xcd, 0x12, 0xab, 0, 0,    0,   0,   0,              // uid 0xab12cd
    0x08, 0,    0,    0,                                 // productId 8
    0x06, 0,    0,    0, 'K',  'o', 'r', 'r',  'i', 'm', // name
    0x70, 0,                                             // protocol version 112
    0x01, 0,                                             // async clients
    0x00, 0,                                             // audio clients
    0x01, 0,    0,    0, 0,    0,   0,   0x80,           // uid 0x8000000000000001
    0x0c, 0,    0,    0,                                 // productId 12
    0x00, 0,    0,    0,                                 // empty name
    0x6e, 0,    0x00, 0, 0x02, 0,                        // 110, 0, 2
};
const Bytes kDescription = { 0x06, 0, 0, 0, 0, 0, 0, 0, 0xff, 0, 0, 0, 0, 0, 0, 0 };
const Bytes kConnectRequest = { 0x07, 0, 0, 0, 0, 0, 0, 0, 0xcd, 0x12, 0xab, 0, 0, 0, 0, 0 };
// The ports are 32 bits wide, lowest byte first: 46010 is 0xb3ba, hence ba b3 00 00. The rpc port
// comes before the audio port, although its number is higher. The id follows its length, 10,
// without a terminator.
const Bytes kConnectResponse = {
    0x08, 0,    0, 0, 0xba, 0xb3, 0,   0, // pluginAsyncPort 46010
    0xbc, 0xb3, 0, 0,                     // rpcAsyncPort 46012
    0xbb, 0xb3, 0, 0,                     // audioPort 46011
    0x0a, 0,    0, 0, 'T',  'L',  '0', 'x', 'a', 'b', '1', '2', 'c', 'd',
};
// A refusal has the same layout, with all bits set in the three ports and an id of length 0.
const Bytes kRefused = { 0x08, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0 };
const Bytes kBufferSize = { 0x0a, 0, 0, 0, 0x00, 0x01, 0, 0 };
// The two counts are 16 bits each, async at offset 16 and audio at 18. Four zero bytes then fill
// the message up to 24.
const Bytes kNumberOfClients = { 0x09, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x02, 0, 0x01, 0, 0, 0, 0, 0 };
// The version, 112 or 0x70, sits at offset 16, and zeros fill the rest up to 24 bytes.
const Bytes kProtocolReport = { 0x0b, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x70, 0, 0, 0, 0, 0, 0, 0 };
// Packed: uid at offset 4, number 42 (0x2a) at 12, text length at 16 and the text itself at 20, so
// 23 bytes in all.
const Bytes kOsVersion = { 0x0c, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x2a, 0, 0, 0, 0x03, 0, 0, 0, '1', '.', '5' };
// Packed as well, but without a number, so the length is at offset 12 and the text at 16.
const Bytes kDeviceName = { 0x0d, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 'K', '1' };
const Bytes kHeartbeat = { 0x0e, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0 };
// The status value is at offset 16 after the aligned uid, and the message is filled up to 24
// bytes.
const Bytes kStatus = { 0x0f, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0, 0, 0, 0, 0 };

// The same two devices as in kDeviceList, in the same order. The second covers a uid with its top
// bit set, which needs all 64 bits, and an empty name.
std::vector<DeviceDescription> listValue()
{
    return { { 0xab12cd, 8, "Korrim", 112, 1, 0 }, { 0x8000000000000001ull, 12, "", 110, 0, 2 } };
}

struct GoldenCase
{
    const char* name;
    // Only a reference, so a fixture must outlive the table; the constants above do.
    const Bytes& fixture;
    std::function<Bytes()> encode;
    // Gets the fixture, not the encoder's output, so an error made alike in encoder and decoder
    // cannot cancel out.
    std::function<void (const Bytes&)> checkDecoded;
};
} // namespace

TEST (IpcMessages, EveryTypeEncodesToAndDecodesFromItsFixture)
{
    const GoldenCase cases[] = {
        { "hello", kHello, [] { return encodeProtocolVersion(); }, [] (const Bytes& b) { EXPECT_EQ (decodeProtocolVersion (b), 2u); } },
        { "attached", kAttached, [] { return encodeUidNotice (IpcMessageType::DeviceAttachedMessage, 0x1122334455667788ull); },
          [] (const Bytes& b) { EXPECT_EQ (decodeUidNotice (b), 0x1122334455667788ull); } },
        { "detached", kDetached, [] { return encodeUidNotice (IpcMessageType::DeviceDetachedMessage, 0x1234); },
          [] (const Bytes& b) { EXPECT_EQ (decodeUidNotice (b), 0x1234u); } },
        { "list request", kListRequest, [] { return encodeDeviceListRequest(); }, [] (const Bytes& b) { EXPECT_EQ (peekType (b), 4u); } },
        { "device list", kDeviceList, [] { return encodeDeviceList (listValue()); },
          [] (const Bytes& b)
          {
              auto l = decodeDeviceList (b);
              // Leaves the lambda when there is no list, so the next line never dereferences an
              // empty optional.
              ASSERT_TRUE (l.has_value());
              EXPECT_EQ (*l, listValue());
          } },
        { "description", kDescription, [] { return encodeUidNotice (IpcMessageType::DeviceDescriptionUpdatedMessage, 0xff); },
          [] (const Bytes& b) { EXPECT_EQ (decodeUidNotice (b), 0xffu); } },
        { "connect request", kConnectRequest, [] { return encodeUidNotice (IpcMessageType::DeviceConnectionRequestMessage, 0xab12cd); },
          [] (const Bytes& b) { EXPECT_EQ (decodeUidNotice (b), 0xab12cdu); } },
        { "connect response", kConnectResponse,
          [] {
              // The values follow the order on the wire: plugin, rpc, then audio.
              return encodeDeviceConnectionResponse ({ 46010, 46012, 46011, makeAudioStreamId (0xab12cd) });
          },
          [] (const Bytes& b) {
              EXPECT_EQ (decodeDeviceConnectionResponse (b), (DeviceConnectionData { 46010, 46012, 46011, "TL0xab12cd" }));
          } },
        { "refusal", kRefused, [] { return encodeDeviceConnectionResponse (DeviceConnectionData::refused()); },
          [] (const Bytes& b) { EXPECT_EQ (decodeDeviceConnectionResponse (b), DeviceConnectionData::refused()); } },
        { "buffer size", kBufferSize, [] { return encodeBufferSize (256); },
          [] (const Bytes& b) { EXPECT_EQ (decodeBufferSize (b), 256u); } },
        { "number of clients", kNumberOfClients, [] { return encodeNumberOfClients (0x1234, 2, 1); },
          [] (const Bytes& b)
          {
              auto r = decodeNumberOfClients (b);
              EXPECT_EQ (r.uid, 0x1234u);
              EXPECT_EQ (r.asyncClients, 2);
              EXPECT_EQ (r.audioClients, 1);
          } },
        { "protocol report", kProtocolReport, [] { return encodeTandemlinkProtocolVersion (0x1234, 112); },
          [] (const Bytes& b)
          {
              auto r = decodeTandemlinkProtocolVersion (b);
              EXPECT_EQ (r.uid, 0x1234u);
              EXPECT_EQ (r.version, 112);
          } },
        { "os version", kOsVersion, [] { return encodeDeviceOsVersion (0x1234, 42, "1.5"); },
          [] (const Bytes& b)
          {
              auto r = decodeDeviceOsVersion (b);
              EXPECT_EQ (r.uid, 0x1234u); // packed: the uid sits at offset 4
              EXPECT_EQ (r.number, 42);
              EXPECT_EQ (r.text, "1.5");
          } },
        { "device name", kDeviceName, [] { return encodeDeviceName (0x1234, "K1"); },
          [] (const Bytes& b)
          {
              auto r = decodeDeviceName (b);
              EXPECT_EQ (r.uid, 0x1234u);
              EXPECT_EQ (r.name, "K1");
          } },
        { "heartbeat", kHeartbeat, [] { return encodeUidNotice (IpcMessageType::HeartbeatMessage, 0x1234); },
          [] (const Bytes& b) { EXPECT_EQ (decodeUidNotice (b), 0x1234u); } },
        { "status", kStatus, [] { return encodeSlaveProcessStatus (0x1234, 5); },
          [] (const Bytes& b)
          {
              auto r = decodeSlaveProcessStatus (b);
              EXPECT_EQ (r.uid, 0x1234u);
              EXPECT_EQ (r.status, 5u);
          } },
    };
    for (const auto& c : cases)
    {
        // Adds the case name to a failure, as all cases share the two checks below.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.encode(), c.fixture);
        c.checkDecoded (c.fixture);
    }
}

TEST (IpcMessages, ShortAndOversizedFieldsNeverReadPastThePayload)
{
    // A hello without its version word reads as version 0; a notice without a uid as uid 0.
    EXPECT_EQ (decodeProtocolVersion ({ 0x01, 0, 0, 0 }), 0u);
    EXPECT_EQ (decodeUidNotice ({ 0x02, 0, 0, 0 }), 0u);
    // A 12-byte clients report: uid from bytes 8..11 with zero high bytes, both counts 0.
    auto n = decodeNumberOfClients ({ 0x09, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12 });
    EXPECT_EQ (n.uid, 0x12345678u);
    EXPECT_EQ (n.asyncClients, 0);
    EXPECT_EQ (n.audioClients, 0);
    // A 6-byte buffer-size notice: bytes 4 and 5 with zero high bytes.
    EXPECT_EQ (decodeBufferSize ({ 0x0a, 0, 0, 0, 0x80, 0x01 }), 0x180u);
    // An OS report with an empty text is 20 bytes with a zero count.
    EXPECT_EQ (encodeDeviceOsVersion (1, 0, "").size(), 20u);

    // Strings: a negative count reads as empty, a count beyond the payload reads what remains.
    auto negative = decodeDeviceName ({ 0x0d, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 'x' });
    // The length ff ff ff ff is -1 as a signed number, so the 'x' behind it is not read.
    EXPECT_EQ (negative.name, "");
    auto overlong = decodeDeviceName ({ 0x0d, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0, 0, 'a', 'b' });
    // The length says 0x1000, or 4096, but only two bytes follow it.
    EXPECT_EQ (overlong.name, "ab");
    // Bytes 4 and 5 give the first port as 1; the fields beyond the end read as 0 and as an empty
    // id.
    EXPECT_EQ (decodeDeviceConnectionResponse ({ 0x08, 0, 0, 0, 1, 0 }), (DeviceConnectionData { 1, 0, 0, "" }));
}

TEST (IpcMessages, DeviceListCountIsBoundedByThePayload)
{
    auto empty = decodeDeviceList ({ 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    // A count of zero is a valid, empty list, unlike the missing value that marks a refused
    // message.
    ASSERT_TRUE (empty.has_value());
    EXPECT_TRUE (empty->empty());

    // A count of 2^64-1 with no records must be refused, not allocated.
    EXPECT_FALSE (decodeDeviceList ({ 0x05, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff }).has_value());
    // One record announced, a few bytes short of the smallest record: refused.
    Bytes truncated (kDeviceList.begin(), kDeviceList.begin() + 12 + 10);
    // Lowers the count from 2 to 1. The 10 bytes after the head are still fewer than the 22 that a
    // record with an empty name takes.
    truncated[4] = 1;
    EXPECT_FALSE (decodeDeviceList (truncated).has_value());
}

TEST (IpcMessages, AudioStreamIdIsLowerCaseHexWithoutLeadingZeros)
{
    // The upper 32 bits are zero and leave no digits behind, and the letters come out in lower
    // case.
    EXPECT_EQ (makeAudioStreamId (0x00000000ABCDEF01ull), "TL0xabcdef01");
    EXPECT_EQ (makeAudioStreamId (0x1ull), "TL0x1");
    // The three numbers differ and are out of sequence, so a text that mixed up the rpc and audio
    // ports would fail.
    EXPECT_EQ (toString (DeviceConnectionData { 1, 3, 2, "TL0x1" }),
               "pluginAsyncPort: 1, rpcAsyncPort: 3, audioPort: 2, audioStreamId: TL0x1");
    // A number without a name still gives a text, so a status received from the wire can be
    // printed.
    EXPECT_STREQ (toString ((SlaveProcessStatus) 9), "unknown");
}

TEST (IpcMessages, SlaveProcessStatusNumbersAndTexts)
{
    const std::pair<uint32_t, const char*> rows[] = {
        { 0, "Normal" },
        { 1, "MeasuringLatency" },
        { 2, "LatencyMeasurementTimeout" },
        { 3, "LatencyMeasurementInconsistentResults" },
        { 4, "LatencyMeasurementResultAboveLimit" },
        { 5, "IncompatibleFirmwareVersion" },
        { 6, "unknown" },
    };
    // 6 is the first number after the named ones and must already give the fallback. The number is
    // added to the failure output because the texts alone do not show it.
    for (const auto& [value, text] : rows)
        EXPECT_STREQ (toString ((SlaveProcessStatus) value), text) << value;
    // Ties the name to its number on the wire, the same 5 that kStatus carries.
    EXPECT_EQ (uint32_t (SlaveProcessStatus::IncompatibleFirmwareVersion), 5u);
}
