// The instrument's answers to the synthesizers' fifteen update jobs, and its notifications, taken by
// the device interface on an in-process rig: the first byte picks the reply (0..14) or a notification
// (15), the rest is its payload. Nothing may crash, leave a value outside its registered range, or log
// more than one refusal for one reply.

#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

#include "ipc/IpcAsyncOutputStream.h"
#include "ipc/JobExecutor.h"
#include "sim_dataport/DataPortInstrument.h"
#include "support/TestUtil.h"
#include "zandorix/LogCapture.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace Vessik;

class Rig : public IpcAsyncOutputStream::AsyncInterface
{
public:
    Rig()
    {
        worker = std::make_unique<TlAsyncDataWorker> (this);
        instrument.setSender ([this] (const std::vector<uint8_t>& block)
                              { worker->getIoProcessor().handlePartialAsyncData (block.data(), static_cast<int> (block.size())); });
        executor = std::make_unique<JobExecutor> (1);
        vessik = std::make_unique<VessikInterface> (worker.get(), executor.get());
        worker->getIoProcessor().startThread (juce::Thread::Priority::high);
        tltest::waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); });
        worker->startThread();
    }

    ~Rig() override
    {
        executor->shutdownJobs (5000);
        vessik.reset();
        worker->stopThread (5000);
        worker->getIoProcessor().stopThread (5000);
        executor.reset();
        worker.reset();
    }

    bool sendAsyncData (const uint8_t* bytes, int count) override
    {
        instrument.receive (bytes, static_cast<size_t> (count));
        return true;
    }

    /** Waits for the jobs; a read the instrument cannot answer usefully is dropped after a while. */
    void settle()
    {
        const auto idle = [this] { return executor->getNumJobs() == 0 && worker->getNumPendingReadRequests() == 0; };
        if (!tltest::waitUntil (idle, 200))
        {
            worker->clearPendingReadRequests();
            tltest::waitUntil (idle, 5000);
        }
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    TlSim::DataPortInstrument instrument;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<VessikInterface> vessik;
};

Rig& rig()
{
    static Rig r;
    return r;
}

void notify (uint8_t code, uint16_t track, uint16_t parameter, uint16_t value)
{
    auto words = std::make_shared<TlAsyncParamData>();
    words->index = track;
    words->parameter = parameter;
    words->value = value;
    rig().vessik->onTlAsyncNotification (code, 0, words);
}

void checkRanges (const MachineDataObject& o)
{
    for (const auto& id : o.getIds())
    {
        float f = 0.0f;
        if (o.getNormalisedValue (id, f) && (f < 0.0f || f > 1.0f))
        {
            std::fprintf (stderr, "%s outside its range\n", id.toString().toRawUTF8());
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto& r = rig();
    auto& v = *r.vessik;
    const int kind = data[0] % 16;
    // The replies of a track, macro or bank take the second byte for it.
    const bool selects = kind == 5 || kind == 7 || kind == 8 || kind == 14;
    const uint8_t second = size > 1 ? data[1] : 0;
    const size_t skip = std::min (size, size_t (selects ? 2 : 1));
    const std::vector<uint8_t> payload (data + skip, data + size);
    Zandorix::LogCapture log;

    // Reply kinds: data type, read argument, and the notification (or job) that asks for it.
    struct Reply
    {
        uint8_t dataType;
        uint16_t argument;
        uint8_t code;
        uint16_t track, value;
    };
    const int track = second % 4, macro = second % 10, bank = second % 16;
    const Reply replies[15] = {
        { 40, 0, 40, 0, 0 },
        { 27, 0, 0, 0, 0 }, // the project image job
        { 41, 0, 41, 0, 0 },
        { 13, 0, 13, 0, 0 },
        { 42, 0, 0, 0, 0 }, // the active-kit job
        { 4, uint16_t (track), 4, uint16_t (track), 0 },
        { 15, 0, 15, 0, 0 },
        { 16, uint16_t (macro), 16, 0, uint16_t (macro) },
        { 6, uint16_t (track), 6, uint16_t (track), 0 },
        { 9, 4, 9, 0, 0 },
        { 12, 5, 12, 0, 0 },
        { 24, 0, 24, 0, 0 },
        { 21, 0, 21, 0, 0 },
        { 36, 0, 36, 0, 0 },
        { 38, uint16_t (bank), 38, 0, uint16_t (bank * 256) },
    };
    if (kind < 15)
    {
        const auto& reply = replies[kind];
        r.instrument.setObject (reply.dataType, reply.argument, payload);
        if (kind == 1)
            v.updateProjectFromMachineAsync (std::make_shared<juce::WaitableEvent>());
        else if (kind == 4)
            UpdateActiveKitIndexAsync::updateActiveKitIndexAsync (v.entry<UpdateActiveKitIndexAsync>());
        else
            notify (reply.code, reply.track, 0, reply.value);
    }
    else
    {
        uint8_t w[7] = { 0, 0, 0, 0, 0, 0, 0 };
        for (size_t i = 0; i < 7 && i < payload.size(); ++i)
            w[i] = payload[i];
        notify (w[0], uint16_t ((w[1] << 8) | w[2]), uint16_t ((w[3] << 8) | w[4]), uint16_t ((w[5] << 8) | w[6]));
    }
    r.settle();

    if (log.count ("Refused ") > 1)
    {
        std::fprintf (stderr, "more than one refusal logged for one reply\n");
        std::abort();
    }
    auto& kit = v.getKit();
    checkRanges (kit);
    for (int t = 0; t < numSoundTracks; ++t)
        checkRanges (kit.getSound (t));
    checkRanges (kit.getFx());
    checkRanges (kit.getCv());
    checkRanges (v.getSettings());
    checkRanges (v.getGlobals());
    if (v.getKitNames().size() != 0 && v.getKitNames().size() != VessikInterface::numKitSlots)
        std::abort();
    return 0;
}
