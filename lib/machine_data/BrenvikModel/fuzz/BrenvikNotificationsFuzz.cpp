// Notifications of any type, index and value (or none) and answers of any bytes into the sampler's
// interface; the update jobs go to an executor without a worker, so a posted job reads nothing.
// Afterwards every value of the kit, its sounds, its effects and the settings lies inside its range.

#include "brenvik_model/BrenvikInterface.h"
#include "brenvik_storage/BrenvikParameterTable.h"

#include "ipc/JobExecutor.h"
#include "korrim_model/KorrimReadRequests.h"
#include "zandorix/ByteOrder.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Members are constructed in the order they stand, so the executor exists before the interface
// receives its address.
struct World
{
    World() { Brenvik::buildParameterMaps(); }
    juce::ScopedJuceInitialiser_GUI juce;
    JobExecutor executor { 1 };
    Brenvik::BrenvikInterface brenvik { nullptr, &executor };
};

// Uses the decoder that ReadRequestTraits names for T; the result can be null, for instance when
// the answer is too short.
template <typename T>
std::shared_ptr<T> decoded (const std::uint8_t* data, int length)
{
    return ReadRequestTraits<T>::decode (data, length);
}

// Delivers one answer to the interface. The selector is taken modulo 12, so 15 means case 3, the
// settings. Cases 0 to 3 pass through a completion first; the others hand over the decoded value
// directly. The track is a raw byte, 0 to 255, so handleResult must cope with numbers beyond the
// last track.
void answer (Brenvik::BrenvikInterface& b, std::uint8_t which, std::uint8_t track, const std::uint8_t* data, int length)
{
    using namespace Brenvik;
    switch (which % 12)
    {
        case 0:
            completeUpdateKit (decoded<kitStorageContainer_t> (data, length), [&] (std::shared_ptr<KitRecord> r) { b.handleResult (r); });
            break;
        case 1:
            completeUpdateSound (decoded<soundStorageContainer_t> (data, length), track,
                                 [&] (int t, std::shared_ptr<SoundRecord> r) { b.handleResult (r, t); });
            break;
        case 2:
            completeUpdateFxSetup (decoded<fxSetupStorageContainer_t> (data, length),
                                   [&] (std::shared_ptr<FxRecord> r) { b.handleResult (r); });
            break;
        case 3:
            completeUpdateSettings (decoded<projectSettingsStorage_v3_t> (data, length),
                                    [&] (std::shared_ptr<SettingsRecord> r) { b.handleResult (r); });
            break;
        case 4:
            // From here to case 10 no completion stands in between, so a null result has to be
            // stopped here.
            if (auto r = decoded<TlAsyncSoundSetupData> (data, length))
                b.handleResult (r, track);
            break;
        case 5:
            if (auto r = decoded<TlAsyncKitSetupData> (data, length))
                b.handleResult (r);
            break;
        case 6:
            if (auto r = decoded<TlAsyncPatternSettingsSetupData> (data, length))
                b.handleResult (r);
            break;
        case 7:
            if (auto r = decoded<TlAsyncSoundPoolListing> (data, length))
                b.handleResult (r);
            break;
        case 8:
            if (auto r = decoded<TlAsyncSoundBankListing> (data, length))
                b.handleResult (r);
            break;
        case 9:
            if (auto r = decoded<Korrim::TlAsyncSampleFsDirListing> (data, length))
                b.handleResult (r, 2u);
            break;
        case 10:
            // The two trailing numbers, file hash and file size, choose this overload over the one
            // that takes a single file id.
            if (auto r = decoded<Korrim::TlAsyncSampleFsFileInfo> (data, length))
                b.handleResult (r, 1u, 1u);
            break;
        // readBe32 is given no length and reads four bytes, which the caller guarantees by
        // padding.
        default: b.handleResult (Zandorix::readBe32 (data)); break;
    }
}

void checkRanges (const MachineDataObject& object)
{
    for (const auto& id : object.getIds())
    {
        float normalised = 0.0f;
        // The margin of 0.0001 lets float rounding pass; abort makes the fuzzer report the input.
        if (object.getNormalisedValue (id, normalised) && (normalised < -0.0001f || normalised > 1.0001f))
            std::abort();
    }
}
} // namespace

// The top bit of byte 0 chooses: clear sends a notification of type data[1], set sends an answer
// picked by the other seven bits, with data[1] as the track. The world outlives each input, so a
// failure can depend on values left by earlier ones.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once and left to the end of the process: no teardown races the fuzzer's exit.
    static World* world = new World();
    auto& brenvik = world->brenvik;
    if (size < 2)
        return 0;
    if ((data[0] & 0x80) == 0)
    {
        std::shared_ptr<TlAsyncParamData> payload;
        if (size > 2)
        {
            // Absent payload bytes count as zero: 01 02 03 gives index 0x0102 = 258, parameter
            // 0x0300 = 768 and value 0. With exactly two input bytes the payload stays null.
            std::uint8_t words[6] = {};
            std::memcpy (words, data + 2, std::min<std::size_t> (size - 2, sizeof words));
            payload = std::make_shared<TlAsyncParamData>();
            payload->index = Zandorix::readBe16 (words);
            payload->parameter = Zandorix::readBe16 (words + 2);
            payload->value = Zandorix::readBe16 (words + 4);
        }
        brenvik.onTlAsyncNotification (data[1], 0, payload);
    }
    else
    {
        // At least four bytes behind the pointer, for the session identifier.
        std::vector<std::uint8_t> bytes (data + 2, data + size);
        // Taken before the padding, so the decoder is told the true length: one byte gives length
        // 1 in a buffer of four.
        const int length = static_cast<int> (bytes.size());
        bytes.resize (std::max<std::size_t> (bytes.size(), 4), 0);
        answer (brenvik, data[0] & 0x7F, data[1], bytes.data(), length);
    }
    auto& kit = brenvik.getKit();
    checkRanges (kit);
    checkRanges (kit.getFx());
    checkRanges (brenvik.getSettings());
    for (int t = 0; t < Brenvik::numTracks; ++t)
        checkRanges (kit.getSound (t));
    return 0;
}
