#pragma once
// The editor-to-engine message protocol: message types, records and their little-endian codec.
// Both ends (editor and engine processes) encode and decode with these functions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/** TCP port of the engine's master process. */
constexpr int kEngineMessagePort = 46000;
/** Message-protocol version spoken by editors and engine. */
constexpr uint32_t kIpcMessageProtocolVersion = 2;
/** Magic word of the message connection's frames. */
constexpr uint32_t kIpcMessageConnectionMagic = 0x3ade68b1;
/** Largest message payload accepted from a peer; a device list of a few hundred devices fits easily. */
constexpr uint32_t kMaxIpcMessageSize = 1u << 20;

enum class IpcMessageType : uint32_t
{
    IpcProtocolVersionMessage = 1,
    DeviceAttachedMessage = 2,
    DeviceDetachedMessage = 3,
    DeviceListRequestMessage = 4,
    DeviceListMessage = 5,
    DeviceDescriptionUpdatedMessage = 6,
    DeviceConnectionRequestMessage = 7,
    DeviceConnectionResponseMessage = 8,
    NumberOfClientsMessage = 9,
    BufferSizeMessage = 10,
    TandemlinkProtocolVersionMessage = 11,
    DeviceOsVersionMessage = 12,
    DeviceNameMessage = 13,
    HeartbeatMessage = 14,
    SlaveProcessStatusMessage = 15,
};

/** The engine's view of one attached instrument. */
struct DeviceDescription
{
    uint64_t uid = 0;
    int32_t productId = 0;
    std::string name;
    uint16_t tandemlinkProtocolVersion = 0;
    uint16_t numberOfAsyncClients = 0;
    uint16_t numberOfAudioClients = 0;

    bool operator== (const DeviceDescription& o) const
    {
        return uid == o.uid && productId == o.productId && name == o.name && tandemlinkProtocolVersion == o.tandemlinkProtocolVersion &&
               numberOfAsyncClients == o.numberOfAsyncClients && numberOfAudioClients == o.numberOfAudioClients;
    }
};

/** Where an editor reaches one instrument's slave process. All ports -1 and an empty id mean refused. */
struct DeviceConnectionData
{
    int32_t pluginAsyncPort = -1;
    int32_t rpcAsyncPort = -1;
    int32_t audioPort = -1;
    std::string audioStreamId;

    bool operator== (const DeviceConnectionData& o) const
    {
        return pluginAsyncPort == o.pluginAsyncPort && rpcAsyncPort == o.rpcAsyncPort && audioPort == o.audioPort &&
               audioStreamId == o.audioStreamId;
    }
    static DeviceConnectionData refused() { return {}; }
};

/** "pluginAsyncPort: 1, rpcAsyncPort: 3, audioPort: 2, audioStreamId: TL0x1" */
std::string toString (const DeviceConnectionData& d);

/** "TL0x" followed by the uid in lower-case hexadecimal without leading zeros. */
std::string makeAudioStreamId (uint64_t uid);

enum class SlaveProcessStatus : uint32_t
{
    Normal = 0,
    MeasuringLatency = 1,
    LatencyMeasurementTimeout = 2,
    LatencyMeasurementInconsistentResults = 3,
    LatencyMeasurementResultAboveLimit = 4,
    IncompatibleFirmwareVersion = 5,
};
const char* toString (SlaveProcessStatus s);

namespace ZandorixIpcMessages
{
using Bytes = std::vector<uint8_t>;

/** One received payload with a consuming read position. Reads never run past the end: missing bytes
    of a fixed-size field read as zero and the read consumes what was there. */
class IpcMemoryBlock
{
public:
    IpcMemoryBlock() = default;
    IpcMemoryBlock (const void* data, size_t size);
    explicit IpcMemoryBlock (Bytes bytes) : data_ (std::move (bytes)) {}

    const Bytes& getData() const { return data_; }
    size_t getSize() const { return data_.size(); }
    size_t getPosition() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    void setPosition (size_t p) { pos_ = p < data_.size() ? p : data_.size(); }

    uint32_t readUInt32();
    int32_t readInt32();
    uint16_t readUInt16();
    uint64_t readUInt64();
    /** i32 byte count then UTF-8. A negative count reads as empty; a count beyond the payload reads
        only what remains. */
    std::string readString();
    void skip (size_t n);

private:
    uint64_t readLE (size_t width);
    Bytes data_;
    size_t pos_ = 0;
};

/** Little-endian record builder. */
class IpcMessageWriter
{
public:
    IpcMessageWriter& u16 (uint16_t v) { return le (v, 2); }
    IpcMessageWriter& u32 (uint32_t v) { return le (v, 4); }
    IpcMessageWriter& i32 (int32_t v) { return le ((uint32_t) v, 4); }
    IpcMessageWriter& u64 (uint64_t v) { return le (v, 8); }
    IpcMessageWriter& type (IpcMessageType t) { return u32 ((uint32_t) t); }
    IpcMessageWriter& pad (size_t n)
    {
        bytes_.insert (bytes_.end(), n, 0);
        return *this;
    }
    IpcMessageWriter& string (const std::string& s);
    Bytes take() { return std::move (bytes_); }

private:
    IpcMessageWriter& le (uint64_t v, size_t width);
    Bytes bytes_;
};

/** The message type of a payload (0 when it has fewer than 4 bytes). */
uint32_t peekType (const Bytes& payload);

// Encoders, one per message type.
Bytes encodeProtocolVersion (uint32_t version = kIpcMessageProtocolVersion);
Bytes encodeUidNotice (IpcMessageType type, uint64_t uid); // types 2, 3, 6, 7 and 14
Bytes encodeDeviceListRequest();
Bytes encodeDeviceList (const std::vector<DeviceDescription>& devices);
Bytes encodeDeviceConnectionResponse (const DeviceConnectionData& data);
Bytes encodeBufferSize (uint32_t frames);
Bytes encodeNumberOfClients (uint64_t uid, uint16_t asyncClients, uint16_t audioClients);
Bytes encodeTandemlinkProtocolVersion (uint64_t uid, uint16_t version);
Bytes encodeDeviceOsVersion (uint64_t uid, int32_t number, const std::string& text);
Bytes encodeDeviceName (uint64_t uid, const std::string& name);
Bytes encodeSlaveProcessStatus (uint64_t uid, uint32_t status);

// Decoders. Fixed-size records read as zero-filled records of their size.
uint32_t decodeProtocolVersion (const Bytes& payload);
uint64_t decodeUidNotice (const Bytes& payload);  // uid at bytes 8..15
uint32_t decodeBufferSize (const Bytes& payload); // u32 at bytes 4..7
DeviceConnectionData decodeDeviceConnectionResponse (const Bytes& payload);
/** Refuses (nullopt, with a log line) a count that cannot fit in the payload. */
std::optional<std::vector<DeviceDescription>> decodeDeviceList (const Bytes& payload);

struct NumberOfClients
{
    uint64_t uid = 0;
    uint16_t asyncClients = 0;
    uint16_t audioClients = 0;
};
struct ProtocolVersionReport
{
    uint64_t uid = 0;
    uint16_t version = 0;
};
struct OsVersionReport
{
    uint64_t uid = 0;
    int32_t number = 0;
    std::string text;
};
struct NameReport
{
    uint64_t uid = 0;
    std::string name;
};
struct StatusReport
{
    uint64_t uid = 0;
    uint32_t status = 0;
};
NumberOfClients decodeNumberOfClients (const Bytes& payload);
ProtocolVersionReport decodeTandemlinkProtocolVersion (const Bytes& payload);
OsVersionReport decodeDeviceOsVersion (const Bytes& payload);
NameReport decodeDeviceName (const Bytes& payload);
StatusReport decodeSlaveProcessStatus (const Bytes& payload);

/** Smallest encoded device record: uid, productId, empty name, three u16. */
constexpr size_t kMinDeviceRecordSize = 8 + 4 + 4 + 2 + 2 + 2;
} // namespace ZandorixIpcMessages
