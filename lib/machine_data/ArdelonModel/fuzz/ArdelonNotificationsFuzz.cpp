// A data type byte and payload bytes of any length into the device interface's notification
// handler; the update jobs go to an executor that only records them.

#include "ardelon_model/ArdelonInterface.h"

#include "ipc/JobExecutor.h"
#include "zandorix/ByteOrder.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <memory>

namespace
{
struct World
{
    juce::ScopedJuceInitialiser_GUI juce;
    JobExecutor executor { 1 };
    Ardelon::ArdelonInterface ardelon { nullptr, &executor }; // no worker: a posted job reads nothing
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once and left to the end of the process: no teardown races the fuzzer's exit.
    static World* world = new World();
    auto& ardelon = world->ardelon;
    if (size == 0)
        return 0;
    std::shared_ptr<TlAsyncParamData> payload;
    if (size > 1)
    {
        std::uint8_t words[6] = {};
        std::memcpy (words, data + 1, std::min<std::size_t> (size - 1, sizeof words));
        payload = std::make_shared<TlAsyncParamData>();
        payload->index = Zandorix::readBe16 (words);
        payload->parameter = Zandorix::readBe16 (words + 2);
        payload->value = Zandorix::readBe16 (words + 4);
    }
    ardelon.onTlAsyncNotification (data[0], 0, payload);
    return 0;
}
