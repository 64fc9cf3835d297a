/*
 * Turns the IPC messages into little-endian byte payloads and back. The encode functions chain an
 * IpcMessageWriter, beginning with the four-byte type; the decoders walk an IpcMemoryBlock in the
 * same field order, so a change to one side needs the same change to the other. Decoders skip the
 * type without checking it, so the caller must choose the right one, for which peekType() reads
 * the type. Reads past the end give zeros or shortened strings instead of an error; only a device
 * list with an impossible count is refused.
 */
#include "ipc/IpcMessages.h"

#include "zandorix/ZandorixLogger.h"

#include <cstring>
#include <fmt/format.h>

std::string toString (const DeviceConnectionData& d)
{
    return fmt::format ("pluginAsyncPort: {}, rpcAsyncPort: {}, audioPort: {}, audioStreamId: {}", d.pluginAsyncPort, d.rpcAsyncPort,
                        d.audioPort, d.audioStreamId);
}

// Lower-case hex without leading zeros, so the length varies: uid 0x1A2B gives "TL0x1a2b".
std::string makeAudioStreamId (uint64_t uid) { return fmt::format ("TL0x{:x}", uid); }

const char* toString (SlaveProcessStatus s)
{
    switch (s)
    {
        case SlaveProcessStatus::Normal: return "Normal";
        case SlaveProcessStatus::MeasuringLatency: return "MeasuringLatency";
        case SlaveProcessStatus::LatencyMeasurementTimeout: return "LatencyMeasurementTimeout";
        case SlaveProcessStatus::LatencyMeasurementInconsistentResults: return "LatencyMeasurementInconsistentResults";
        case SlaveProcessStatus::LatencyMeasurementResultAboveLimit: return "LatencyMeasurementResultAboveLimit";
        case SlaveProcessStatus::IncompatibleFirmwareVersion: return "IncompatibleFirmwareVersion";
    }
    // A status cast from a plain number may match no enumerator and ends up here.
    return "unknown";
}

namespace ZandorixIpcMessages
{
IpcMemoryBlock::IpcMemoryBlock (const void* data, size_t size)
    : data_ (static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + size)
{
}

// The first byte is the lowest: 34 12 read with width 2 gives 0x1234. When the data runs out, the
// missing high bytes stay zero and pos_ stays at the end, so a lone 34 gives 0x34.
uint64_t IpcMemoryBlock::readLE (size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width && pos_ < data_.size(); ++i)
        v |= (uint64_t) data_[pos_++] << (8 * i);
    return v;
}

uint32_t IpcMemoryBlock::readUInt32() { return (uint32_t) readLE (4); }
// Four FF bytes give 0xffffffff, which the outer cast turns into -1.
int32_t IpcMemoryBlock::readInt32() { return (int32_t) (uint32_t) readLE (4); }
uint16_t IpcMemoryBlock::readUInt16() { return (uint16_t) readLE (2); }
uint64_t IpcMemoryBlock::readUInt64() { return readLE (8); }

// Clamped so that pos_ never passes the end; readString() relies on this when it forms its
// pointer.
void IpcMemoryBlock::skip (size_t n) { pos_ += n < remaining() ? n : remaining(); }

std::string IpcMemoryBlock::readString()
{
    // The length is signed on the wire: zero or a negative value gives an empty string and uses up
    // just the four length bytes. A length of 10 with 3 bytes left gives those 3.
    const int32_t count = readInt32();
    if (count <= 0)
        return {};
    const size_t n = (size_t) count < remaining() ? (size_t) count : remaining();
    std::string s (reinterpret_cast<const char*> (data_.data() + pos_), n);
    pos_ += n;
    return s;
}

// Writes the low byte first and drops what lies above width: 0x12345 with width 2 becomes 45 23.
IpcMessageWriter& IpcMessageWriter::le (uint64_t v, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        bytes_.push_back ((uint8_t) (v >> (8 * i)));
    return *this;
}

IpcMessageWriter& IpcMessageWriter::string (const std::string& s)
{
    // The prefix counts bytes, and no terminator follows the text.
    i32 ((int32_t) s.size());
    bytes_.insert (bytes_.end(), s.begin(), s.end());
    return *this;
}

uint32_t peekType (const Bytes& payload) { return IpcMemoryBlock (payload).readUInt32(); }

Bytes encodeProtocolVersion (uint32_t version)
{
    return IpcMessageWriter().type (IpcMessageType::IpcProtocolVersionMessage).u32 (version).take();
}

// The padding after the type puts the uid at offset 8, which is why decodeUidNotice() skips 8
// bytes and not 4.
Bytes encodeUidNotice (IpcMessageType type, uint64_t uid) { return IpcMessageWriter().type (type).pad (4).u64 (uid).take(); }

Bytes encodeDeviceListRequest() { return IpcMessageWriter().type (IpcMessageType::DeviceListRequestMessage).take(); }

Bytes encodeDeviceList (const std::vector<DeviceDescription>& devices)
{
    IpcMessageWriter w;
    // No padding here: the count starts at offset 4 and the records follow without gaps, each
    // taking 22 bytes plus its name (8 + 4 + 4 + name + 2 + 2 + 2).
    w.type (IpcMessageType::DeviceListMessage).u64 (devices.size());
    for (const auto& d : devices)
        w.u64 (d.uid)
            .i32 (d.productId)
            .string (d.name)
            .u16 (d.tandemlinkProtocolVersion)
            .u16 (d.numberOfAsyncClients)
            .u16 (d.numberOfAudioClients);
    return w.take();
}

Bytes encodeDeviceConnectionResponse (const DeviceConnectionData& d)
{
    return IpcMessageWriter()
        .type (IpcMessageType::DeviceConnectionResponseMessage)
        .i32 (d.pluginAsyncPort)
        .i32 (d.rpcAsyncPort)
        .i32 (d.audioPort)
        .string (d.audioStreamId)
        .take();
}

Bytes encodeBufferSize (uint32_t frames) { return IpcMessageWriter().type (IpcMessageType::BufferSizeMessage).u32 (frames).take(); }

Bytes encodeNumberOfClients (uint64_t uid, uint16_t asyncClients, uint16_t audioClients)
{
    // Comes to 24 bytes: type 4, padding 4, uid 8, two counts of 2 and 4 of padding at the end,
    // which the decoder leaves unread.
    return IpcMessageWriter()
        .type (IpcMessageType::NumberOfClientsMessage)
        .pad (4)
        .u64 (uid)
        .u16 (asyncClients)
        .u16 (audioClients)
        .pad (4)
        .take();
}

Bytes encodeTandemlinkProtocolVersion (uint64_t uid, uint16_t version)
{
    // Also 24 bytes; with a single u16 after the uid, the closing padding is 6.
    return IpcMessageWriter().type (IpcMessageType::TandemlinkProtocolVersionMessage).pad (4).u64 (uid).u16 (version).pad (6).take();
}

Bytes encodeDeviceOsVersion (uint64_t uid, int32_t number, const std::string& text)
{
    // Messages that end in a string carry no padding, so the uid is at offset 4 and the decoder
    // skips only the type.
    return IpcMessageWriter().type (IpcMessageType::DeviceOsVersionMessage).u64 (uid).i32 (number).string (text).take();
}

Bytes encodeDeviceName (uint64_t uid, const std::string& name)
{
    return IpcMessageWriter().type (IpcMessageType::DeviceNameMessage).u64 (uid).string (name).take();
}

Bytes encodeSlaveProcessStatus (uint64_t uid, uint32_t status)
{
    return IpcMessageWriter().type (IpcMessageType::SlaveProcessStatusMessage).pad (4).u64 (uid).u32 (status).pad (4).take();
}

uint32_t decodeProtocolVersion (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (4);
    return b.readUInt32();
}

uint64_t decodeUidNotice (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (8);
    return b.readUInt64();
}

// Both messages are a type followed by one u32, so the decoder is shared.
uint32_t decodeBufferSize (const Bytes& payload) { return decodeProtocolVersion (payload); }

DeviceConnectionData decodeDeviceConnectionResponse (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (4);
    DeviceConnectionData d;
    d.pluginAsyncPort = b.readInt32();
    d.rpcAsyncPort = b.readInt32();
    d.audioPort = b.readInt32();
    d.audioStreamId = b.readString();
    return d;
}

std::optional<std::vector<DeviceDescription>> decodeDeviceList (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (4);
    const uint64_t count = b.readUInt64();
    // Every record takes at least kMinDeviceRecordSize bytes; a larger count is not a list we can hold.
    if (count > b.remaining() / kMinDeviceRecordSize)
    {
        TL_LOG_ERROR ("Device list announces {} devices in {} bytes, refused", count, b.remaining());
        return std::nullopt;
    }
    std::vector<DeviceDescription> out;
    // The check above bounds count by the payload's size, so a corrupt count can't ask for a huge
    // allocation here.
    out.reserve ((size_t) count);
    for (uint64_t i = 0; i < count; ++i)
    {
        DeviceDescription d;
        d.uid = b.readUInt64();
        d.productId = b.readInt32();
        d.name = b.readString();
        d.tandemlinkProtocolVersion = b.readUInt16();
        d.numberOfAsyncClients = b.readUInt16();
        d.numberOfAudioClients = b.readUInt16();
        out.push_back (std::move (d));
    }
    return out;
}

NumberOfClients decodeNumberOfClients (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (8);
    NumberOfClients r;
    r.uid = b.readUInt64();
    r.asyncClients = b.readUInt16();
    r.audioClients = b.readUInt16();
    return r;
}

ProtocolVersionReport decodeTandemlinkProtocolVersion (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (8);
    ProtocolVersionReport r;
    r.uid = b.readUInt64();
    r.version = b.readUInt16();
    return r;
}

OsVersionReport decodeDeviceOsVersion (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (4);
    OsVersionReport r;
    r.uid = b.readUInt64();
    r.number = b.readInt32();
    r.text = b.readString();
    return r;
}

NameReport decodeDeviceName (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (4);
    NameReport r;
    r.uid = b.readUInt64();
    r.name = b.readString();
    return r;
}

StatusReport decodeSlaveProcessStatus (const Bytes& payload)
{
    IpcMemoryBlock b (payload);
    b.skip (8);
    StatusReport r;
    r.uid = b.readUInt64();
    r.status = b.readUInt32();
    return r;
}
} // namespace ZandorixIpcMessages
