// A chip-family interface that streams over bulk endpoints at high speed: bulk OUT audio and the
// keep-alive endpoint 4 on interface 0, bulk IN on interface 1, the input-select byte of vendor
// request 73 and the sampling-frequency control of its endpoints. A digital input can be connected
// at a rate: the device then reports it locked (bit 2 of the input-select byte) and runs at that
// rate. The output units are taken as the clock plays them (a short FIFO, then NAK); the MIDI byte
// of each unit (480, 0xFD for none) goes to the MIDI the instrument received, as do the bytes of a
// bulk endpoint 4.
#pragma once

#include "sim_usb/AudioCheck.h"
#include "sim_usb/Instrument.h"

namespace TlSim::Usb
{

constexpr uint8_t kKvbBulkOutInterface = 0, kKvbBulkInInterface = 1;
constexpr uint8_t kKvbKeepAliveEndpoint = 0x04;
constexpr uint8_t kVendorRequestInputSelect = 73;

class KvbBulkInstrument : public Instrument
{
public:
    // Variants of the endpoints: an isochronous keep-alive endpoint 4 (else a bulk one), and each
    // direction of the audio in bulk units, on an isochronous endpoint of 24-bit little-endian frames
    // (one direction at most) or on an interrupt endpoint of lane-format pieces (input: 512-byte units
    // in packets of up to 1024 bytes; output: 964-byte pieces of 20 frames with MIDI at 432 and 914).
    enum class Transport
    {
        bulk,
        iso,
        interrupt
    };
    struct Options
    {
        bool isoKeepAlive = false;
        Transport in = Transport::bulk;
        Transport out = Transport::bulk;
    };
    KvbBulkInstrument (const InstrumentKind& kind, uint64_t uid);
    KvbBulkInstrument (const InstrumentKind& kind, uint64_t uid, const Options& options);
    const Options& options() const { return variant; }

    bool highSpeed() const override { return true; }
    std::vector<uint8_t> deviceDescriptor() const override;
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override;
    std::vector<uint8_t> stringDescriptor (uint8_t index, uint16_t languageId) const override;
    std::optional<size_t> controlRequest (const usb::SetupPacket& setup, uint8_t* data) override;
    std::optional<size_t> in (uint8_t endpoint, uint64_t frame, uint8_t* data, size_t maxLength) override;
    bool out (uint8_t endpoint, uint64_t frame, const uint8_t* data, size_t length) override;

    // A digital signal at `rate` on the input (0: none).
    void setDigitalInput (uint32_t rate);
    // The input-select byte as the device reports it, and the rate it runs at.
    uint8_t inputSelect() const;
    uint32_t rate() const;
    // Input-select bytes the host wrote.
    std::vector<uint8_t> inputSelectWrites() const;
    // Sampling-frequency requests in order: set (with the rate written) or read, and the endpoint.
    struct RateRequest
    {
        bool set;
        uint8_t endpoint;
        uint32_t rate;
    };
    std::vector<RateRequest> rateRequests() const;
    // Audio on the bulk endpoints: input units sent and the output units' samples held against the
    // pattern (24-bit values).
    uint64_t bulkUnitsIn() const;
    uint64_t bulkUnitsOut() const;
    AudioCheck bulkOutputCheck() const;
    // The output check of the audio endpoint, whichever way it runs.
    AudioCheck audioCheck() const override;
    void resetOutputCheck() override;
    // Transfers received on endpoint 4 (keep-alive packets, or the MIDI packets of a bulk endpoint 4).
    uint64_t keepAlivePackets() const;

    static constexpr uint32_t kOutFifoUnits = 16;
    static constexpr uint32_t kOutFifoPieces = 2;

private:
    static constexpr uint32_t kOutFramesPerUnit = 10;
    size_t isoInPacket (uint64_t frame, uint8_t* data, size_t maxLength);
    bool outUnit (uint64_t frame, const uint8_t* unit, std::vector<uint8_t>& midi);
    bool outPiece (uint64_t frame, const uint8_t* piece, size_t length, std::vector<uint8_t>& midi);
    // Whether the clock leaves room for `frames` more, counting `fifo` frames held.
    bool outRoom (uint64_t frame, uint32_t frames, uint32_t fifo);
    static void encodeInputUnit (uint8_t* unit, bool wide, int channels, uint64_t firstFrame);
    static void decodeOutputUnit (const uint8_t* unit, int channels, int32_t (*samples)[PatternCheck::kMaxChannels],
                                  uint32_t frames = kOutFramesPerUnit);

    mutable std::mutex kvbMutex;
    uint8_t select = 0x02; // internal clock
    uint32_t digitalRate = 0;
    uint32_t clockRate = 48000;
    std::vector<uint8_t> selectWrites;
    std::vector<RateRequest> rateLog;
    // Input pacing: the microframe the stream started at and the units sent since.
    uint64_t inStart = 0, inLast = 0, inUnits = 0, inFrames = 0;
    bool inRunning = false;
    uint64_t outUnits = 0;
    // Output pacing: the microframe the output stream started at, the last one seen, the units taken.
    uint64_t outStart = 0, outLast = 0, outStreamUnits = 0, outStreamFrames = 0;
    bool outRunning = false;
    uint64_t inFraction = 0; // isochronous input: rate remainder of the frames per microframe
    uint64_t keepAlive = 0;
    const Options variant;
    PatternCheck bulkOutPattern;
};

} // namespace TlSim::Usb
