// Random notifications {code, argument, payload of 0 to 12 bytes} into the device interface; the
// update jobs go to an executor that only records their names. Only registered identifiers may
// change and every job name must be one the interface posts.

#include "faltrum_model/FaltrumInterface.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "ipc/JobExecutor.h"
#include "storage_common/StorageOutput.h"
#include "zandorix/ByteOrder.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace
{
class RecordingExecutor : public JobExecutor
{
public:
    RecordingExecutor() : JobExecutor (1) {}
    bool addJob (std::string name, std::function<void (juce::ThreadPoolJob*)>) override
    {
        static const std::set<std::string> known { "UpdateSound",     "UpdateSoundSetup",   "UpdateFxSetup",
                                                   "UpdateKit",       "UpdateKitSetup",     "UpdateSettings",
                                                   "UpdateSoundPool", "UpdateSoundLibrary", "UpdateTotalRecallSessionId" };
        if (known.count (name) == 0)
            std::abort();
        return true;
    }
};

struct World
{
    juce::ScopedJuceInitialiser_GUI juce;
    StorageOutputCapture quiet;
    RecordingExecutor executor;
    Faltrum::FaltrumInterface faltrum { nullptr, &executor };
};

/** Every identifier the objects hold must be one they registered. */
void checkObject (const MachineDataObject& object)
{
    for (const auto& id : object.getIds())
    {
        int v = 0;
        juce::String s;
        if (!object.getValue (id, v) && !object.getStringValue (id, s))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once and left to the end of the process: no teardown races the fuzzer's exit.
    static World* world = new World();
    static const size_t idCounts[] = { world->faltrum.getKit().getIds().size(), world->faltrum.getSettings().getIds().size(),
                                       world->faltrum.getKit().getFx().getIds().size(),
                                       world->faltrum.getKit().getSound (0).getIds().size() };
    auto& faltrum = world->faltrum;
    if (size < 3)
        return 0;
    const std::uint8_t code = data[0];
    const std::uint16_t argument = Zandorix::readBe16 (data + 1);
    const std::size_t payloadBytes = std::min<std::size_t> (size - 3, 12);
    std::shared_ptr<TlAsyncParamData> payload;
    if (payloadBytes > 0)
    {
        std::uint8_t words[6] = {};
        std::memcpy (words, data + 3, std::min<std::size_t> (payloadBytes, sizeof words));
        payload = std::make_shared<TlAsyncParamData>();
        payload->index = Zandorix::readBe16 (words);
        payload->parameter = Zandorix::readBe16 (words + 2);
        payload->value = Zandorix::readBe16 (words + 4);
    }
    faltrum.onTlAsyncNotification (code, argument, payload);

    const size_t now[] = { faltrum.getKit().getIds().size(), faltrum.getSettings().getIds().size(),
                           faltrum.getKit().getFx().getIds().size(), faltrum.getKit().getSound (0).getIds().size() };
    if (!std::equal (std::begin (now), std::end (now), std::begin (idCounts)))
        std::abort();
    checkObject (faltrum.getKit());
    checkObject (faltrum.getSettings());
    return 0;
}
