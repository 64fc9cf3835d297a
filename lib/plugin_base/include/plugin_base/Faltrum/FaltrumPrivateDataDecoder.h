#pragma once
// The thread that drains the processor's private-data ring about 30 times a second, cuts the bytes
// into records and turns them into the realtime states.

#include "plugin_base/Faltrum/FaltrumRealtimeStates.h"
#include "plugin_base/PrivateDataFifo.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>

class SamplePublisher;

namespace Faltrum
{
class Kit;

/** What the decoder reaches of its processor. */
class PrivateDataDecoderLink
{
public:
    virtual ~PrivateDataDecoderLink() = default;

    virtual PrivateDataFifo& getPrivateDataRing() = 0;
    /** A current value of the sound of synth track 0 to 3, looked up under the sound's lock; false
        when there is none. */
    virtual bool getSoundValue (int track, const juce::Identifier& id, int& value) = 0;
    /** Null when there is none. */
    virtual SamplePublisher* getSamplePublisher() = 0;
};

/** The link of a processor: its ring, the sounds of its kit and its publisher. */
class KitDecoderLink : public PrivateDataDecoderLink
{
public:
    KitDecoderLink (PrivateDataFifo& ring, Kit& kit, SamplePublisher* publisher) : ring (ring), kit (kit), publisher (publisher) {}

    PrivateDataFifo& getPrivateDataRing() override { return ring; }
    bool getSoundValue (int track, const juce::Identifier& id, int& value) override;
    SamplePublisher* getSamplePublisher() override { return publisher; }

private:
    PrivateDataFifo& ring;
    Kit& kit;
    SamplePublisher* publisher;
};

class PrivateDataDecoder : public juce::Thread
{
public:
    static constexpr int pollIntervalMs = 33;
    static constexpr int stopTimeoutMs = 1000;

    using Clock = std::function<double()>; // milliseconds

    struct Pass
    {
        int bytes = 0;   // drained from the ring
        int records = 0; // decoded
        int waitMs = 0;  // before the next pass: what is left of the poll interval
    };

    /** Nothing runs until startThread(); a test calls runPass() itself. */
    PrivateDataDecoder (PrivateDataDecoderLink& link, TlRealtimeStates& states, Clock clock = {});
    ~PrivateDataDecoder() override;

    /** Drains the ring, decodes every record its bytes complete, then serves the publisher's pending
        flush of direction 2. */
    Pass runPass() noexcept;

    /** Bytes of the record in progress, kept for the next pass. */
    int getRecordFill() const noexcept { return fill; }
    std::uint64_t getNumRecordsDecoded() const noexcept { return decoded.load (std::memory_order_relaxed); }

    /** One record of 80 bytes: dispatch, apply by selector, the filter envelope, then the fold. */
    void decodeRecord (const std::uint8_t* bytes) noexcept;

private:
    void run() override;

    void applyLfoModulation (const device2host_record_t& record) noexcept;
    void applyInputModulation (const device2host_record_t& record) noexcept;
    void applyFilterEnvModulation (const device2host_record_t& record) noexcept;

    PrivateDataDecoderLink& link;
    TlRealtimeStates& states;
    Clock clock;

    std::array<std::uint8_t, PrivateDataFifo::capacity> batch {};
    std::array<std::uint8_t, device2hostRecordSize> record {};
    int fill = 0;
    std::atomic<std::uint64_t> decoded { 0 };

    // The payloads of the record being decoded, copied by the dispatch callbacks (made once, so a
    // record allocates nothing).
    device2host_lfo_modulation_t lfo {};
    device2host_input_modulation_t input {};
    device2host_filter_env_modulation_t filterEnv {};
    LfoModulationCallback takeLfo;
    InputModulationCallback takeInput;
    FilterEnvModulationCallback takeFilterEnv;
};
} // namespace Faltrum
