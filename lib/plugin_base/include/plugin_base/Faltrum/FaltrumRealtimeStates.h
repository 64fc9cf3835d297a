#pragma once
// The FM synthesizer's private data records (80 bytes each, in the audio blocks), their dispatch by
// payload selector, and the realtime states the decoder writes and the editor reads: every field
// one atomic word.

#include "faltrum_storage/FaltrumStorageRecords.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace Faltrum
{
constexpr int device2hostRecordSize = 80;
constexpr std::uint8_t device2hostRecordMarker = 0xE0;
constexpr int numRealtimeVoices = 8;
/** Sound parameter numbers 0 to 79 carry modulation. */
constexpr int numModulationNumbers = 80;
/** The sound parameter number of the filter frequency, which the filter envelope modulates. */
constexpr int filterFrequencyNumber = 55;

/** Eight voice entries: LFO 1 and LFO 2, each {output, destination, amount}, signed bytes. */
struct device2host_lfo_modulation_t
{
    struct Lfo
    {
        std::int8_t output;
        std::int8_t destination; // sound parameter number, 0 none
        std::int8_t amount;      // -127..127 for -1.0..1.0
    };
    struct Voice
    {
        Lfo lfo[2];
    };
    Voice voice[numRealtimeVoices];
};

/** The performance controllers of the four synth tracks, then the velocity of each voice. */
struct device2host_input_modulation_t
{
    struct Track
    {
        std::uint8_t pitchBend; // centre 64
        std::uint8_t modWheel;
        std::uint8_t breath;
        std::uint8_t aftertouch;
    };
    Track track[numTracks];
    std::uint8_t velocity[numRealtimeVoices];
};

/** The filter envelope level of each voice, 127 for 1.0. */
struct device2host_filter_env_modulation_t
{
    std::int8_t level[numRealtimeVoices];
};

/** One record of the stream as it comes (only single bytes, so no byte order to convert). */
struct device2host_record_t
{
    std::uint8_t marker;     // 0xE0
    std::uint8_t counter[4]; // big-endian, not interpreted
    std::uint8_t selector;   // 0 LFO, 1 input, else no payload
    std::uint8_t payload[48];
    device2host_filter_env_modulation_t filterEnv;
    std::uint8_t activeVoices[numTracks]; // bit v: voice v plays on the track
    std::uint8_t reserved[14];
};

static_assert (sizeof (device2host_lfo_modulation_t) == 48, "LFO payload layout");
static_assert (sizeof (device2host_input_modulation_t) == 24, "input payload layout");
static_assert (offsetof (device2host_input_modulation_t, velocity) == 16, "input payload layout");
static_assert (sizeof (device2host_filter_env_modulation_t) == 8, "filter envelope layout");
static_assert (offsetof (device2host_record_t, selector) == 5, "record layout");
static_assert (offsetof (device2host_record_t, payload) == 6, "record layout");
static_assert (offsetof (device2host_record_t, filterEnv) == 54, "record layout");
static_assert (offsetof (device2host_record_t, activeVoices) == 62, "record layout");
static_assert (sizeof (device2host_record_t) == device2hostRecordSize, "record layout");

using LfoModulationCallback = std::function<void (const device2host_lfo_modulation_t&)>;
using InputModulationCallback = std::function<void (const device2host_input_modulation_t&)>;
using FilterEnvModulationCallback = std::function<void (const device2host_filter_env_modulation_t&)>;

/** By the selector, the LFO (0) or the input (1) callback with the payload; then always the filter
    envelope callback. An empty callback is skipped. */
void dispatchDevice2HostRecord (const device2host_record_t& record, const LfoModulationCallback& onLfo,
                                const InputModulationCallback& onInput, const FilterEnvModulationCallback& onFilterEnv);

/** The modulation of one track's sound parameters, by parameter number 0 to 79. */
class TrackModulationState
{
public:
    struct Range
    {
        float low = 0.0f, high = 0.0f;
    };

    TrackModulationState() noexcept { clear(); }

    /** value[number] += amount, clamped to -1.0..1.0; a number outside 0 to 79 is ignored (decoder). */
    void addModulation (int number, float amount) noexcept;

    /** The collected range of the parameter with this logical id (an id outside the table reads row
        0), {0, 0} for a row without a number 0 to 79. A range that is not {0, 0} is reset at the
        decoder's next fold (editor). */
    std::pair<float, float> getParameterModulation (int logicalParamId) noexcept;

    /** Folds the values of the record just decoded into the ranges and clears them; serves the reset
        requests (decoder). */
    void fold() noexcept;

    /** Every value, range and reset request 0. */
    void clear() noexcept;

    float getValue (int number) const noexcept;
    /** The range as it stands, without asking for a reset. */
    Range getRange (int number) const noexcept;
    bool isResetRequested (int number) const noexcept;

private:
    static bool valid (int number) noexcept { return number >= 0 && number < numModulationNumbers; }
    static std::uint64_t pack (Range r) noexcept;
    static Range unpack (std::uint64_t word) noexcept;

    std::array<std::atomic<float>, numModulationNumbers> value {};
    std::array<std::atomic<std::uint64_t>, numModulationNumbers> range {}; // low and high as one word
    std::array<std::atomic<std::uint8_t>, numModulationNumbers> resetRequested {};
};

/** What the editor shows live of the four synth tracks. The decoder writes the fields, the editor
    reads them; the timer (50 ms, message thread) lets the activity levels decay. */
class TlRealtimeStates : public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 50;
    static constexpr int numActivitySlots = 8;

    TlRealtimeStates() noexcept;
    ~TlRealtimeStates() override;

    /** Each activity level halves while above 0.01, else becomes 0. */
    void timerCallback() override;

    /** Clears the modulation state of the four tracks. */
    void clearTracks() noexcept;

    std::array<std::array<std::atomic<std::int8_t>, 2>, numTracks> lfoValue {}; // -127..127
    std::array<std::atomic<float>, numActivitySlots> trackActivity {};          // slots 4 to 7 stay 0
    std::array<std::atomic<std::uint8_t>, numTracks> activeVoices {};
    std::array<std::atomic<float>, numTracks> aftertouch {}; // 0..1
    std::array<std::atomic<float>, numTracks> velocity {};   // 0..1
    std::array<std::atomic<float>, numTracks> pitchBend {};  // -64/127..63/127
    std::array<std::atomic<float>, numTracks> modWheel {};   // 0..1
    std::array<std::atomic<float>, numTracks> breath {};     // 0..1
    std::array<TrackModulationState, numTracks> tracks;
};
} // namespace Faltrum
