#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/** Sizes and limits of the instrument's data-port packets. */
namespace TlAsync
{
constexpr size_t kHeaderSize = 28;
constexpr size_t kMaxPacketSize = 1023;                        // one frame of the asynchronous data socket
constexpr size_t kMaxChunkSize = kMaxPacketSize - kHeaderSize; // 995
constexpr uint8_t kProtocolVersion = 2;
constexpr uint32_t kCompressedFlag = 0x80000000u;
constexpr uint32_t kLengthMask = 0x7FFFFFFFu;
constexpr uint32_t kNoSeqNr = 0xFFFFFFFFu;
constexpr int kCompressionThreshold = 400; // channel 1 payloads above this are LZ4 frames
constexpr uint8_t kChannelByteBase = 0xE0; // channel number - 0x20 (mod 256)

enum Command : uint8_t
{
    cmdNone = 0x00,
    cmdWrite = 0x10,
    cmdRead = 0x20,
    cmdResponse = 0x21,
    cmdAck = 0x22,
    cmdNak = 0x23,
    cmdNotification = 0x30,
    cmdMidiControllers = 0x32,
    cmdTrigNote = 0x33,
    cmdSamplePreview = 0x34,
    cmdReload = 0x40,
    cmdSave = 0x41,
    cmdClear = 0x42,
    cmdLoad = 0x43,
    cmdSaveTo = 0x44,
    cmdCopy = 0x45,
    cmdTotalRecallRequest = 0x50,
};

enum DataType : uint8_t
{
    dtNone = 0,
    dtMidiControllerRecord = 2,
    dtTrigNote = 3,
    dtTrackSound = 4,
    dtSoundParameter = 5,
    dtSoundSetup = 6,
    dtFxSetup = 7,
    dtFxParameter = 8,
    dtFxSetupRecord = 9,
    dtCvSetup = 10,
    dtCvParameter = 11,
    dtCvSetupRecord = 12,
    dtKit = 13,
    dtKitParameter = 14,
    dtKitSetup = 15,
    dtPerformanceSetup = 16,
    dtSceneSetup = 17,
    dtProjectGlobals = 21,
    dtProjectSettings = 24,
    dtSettingsParameter = 25,
    dtTotalRecallImage = 27,
    dtSampleFileInfo = 30,
    dtSampleWaveformOverview = 31,
    dtSampleFileInfo2 = 32,
    dtSampleDirectoryListing = 33,
    dtSampleSlot = 34,
    dtSoundPool = 35,
    dtSoundPoolListing = 36,
    dtSoundLibrary = 37,
    dtSoundLibraryBankListing = 38,
    dtTotalRecallState = 39,
    dtTotalRecallSessionId = 40,
    dtKitNameListing = 41,
    dtActiveKitIndex = 42,

    // The FM synthesizer's own meanings of numbers the drum machine uses otherwise.
    dtKitVoiceConfig = 16,
    dtFmSettingsRecord = 25,
    dtFmSettingsParameter = 26,
    dtFmKitPatternMute = 42,

    // The sampling drum machine's.
    dtSamplerKitPatternMute = 41,
    dtSamplerPatternSettings = 42,
};
} // namespace TlAsync

#pragma pack(push, 1)
/** The 28-byte header in front of every packet on the data port.
    Big-endian on the wire, host order in memory after toWireOrder(). */
struct TlAsyncDataHeader
{
    uint8_t channel = 0;
    uint8_t version = 0;
    uint32_t seqNr = 0;
    uint32_t answeredSeqNr = 0;
    uint32_t offset = 0;
    uint8_t command = 0;
    uint8_t dataType = 0;
    uint16_t argument = 0;
    uint32_t totalLength = 0;
    uint16_t chunkLength = 0;
    uint16_t checksum = 0;
    uint16_t chunkChecksum = 0;

    /** A copy with every multi-byte field byte-swapped; turns host order into wire order and back. */
    static TlAsyncDataHeader toWireOrder (const TlAsyncDataHeader& header);

    /** Reads 28 wire-order bytes into a host-order header. */
    static TlAsyncDataHeader fromWire (const uint8_t* bytes);
    /** Writes this host-order header as 28 wire-order bytes. */
    void toWire (uint8_t* bytes) const;

    uint32_t payloadLength() const { return totalLength & TlAsync::kLengthMask; }
    bool isCompressed() const { return (totalLength & TlAsync::kCompressedFlag) != 0; }
    /** The channel number this header's channel byte stands for. */
    uint8_t channelNumber() const { return static_cast<uint8_t> (channel + 0x20); }
};
#pragma pack(pop)

static_assert (sizeof (TlAsyncDataHeader) == TlAsync::kHeaderSize, "data-port header must be 28 bytes");

/** Sum of all bytes, each unsigned, modulo 65536. */
uint16_t asyncChecksum (const uint8_t* data, uint32_t length);

/** A host-order header for header-only commands and realtime changes: checksum 0, chunkChecksum
    the sum of the chunk's bytes. */
TlAsyncDataHeader makeAsyncHeader (uint8_t channelNumber, uint8_t command, uint8_t dataType, uint16_t argument, uint32_t seqNr,
                                   uint32_t totalLength, uint16_t chunkLength, const uint8_t* chunk);
