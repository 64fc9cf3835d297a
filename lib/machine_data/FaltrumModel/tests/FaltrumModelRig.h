/*
 * Sets up the model objects with a data worker whose output a sink records, so that a test can
 * look at the packets that were sent. Kit and settings run on their own threads, while the IO
 * processor's cycle is run by whichever thread calls sent(). waitFor() polls sent() until enough
 * packets of one data type have appeared. The members are declared so that what another one points
 * to is built first and destroyed last.
 */
#pragma once
// The FM data objects on a real data worker whose IO processor writes into a recording sink.

#include "TestStreams.h"

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_model/Kit.h"
#include "faltrum_model/Settings.h"
#include "faltrum_storage/FaltrumParameterTable.h"
#include "machine_data/AsyncDataWorker.h"
#include "storage_common/StorageOutput.h"
#include "support/TestUtil.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace faltrumtest
{

struct Sent
{
    uint8_t command, dataType;
    uint16_t argument;
    std::vector<uint8_t> payload;
};

class Rig
{
public:
    Rig()
    {
        {
            StorageOutputCapture quiet;
            Faltrum::ensureParameterMapsBuilt();
        }
        worker.getIoProcessor().setRetryPause ([] {});
        kit = std::make_unique<Faltrum::Kit> (&faltrum);
        settings = std::make_unique<Faltrum::Settings> (&faltrum);
        kit->startThread();
        settings->startThread();
    }

    // Both threads stop before either object goes, and both objects go before the interface they
    // point to.
    ~Rig()
    {
        kit->stopThread (5000);
        settings->stopThread (5000);
        kit.reset();
        settings.reset();
    }

    /** Everything sent so far, realtime queue drained. */
    std::vector<Sent> sent()
    {
        worker.getIoProcessor().runCycle();
        std::vector<Sent> out;
        for (const auto& p : splitPackets (sink.sentBytes()))
            out.push_back ({ p.header.command, p.header.dataType, p.header.argument, p.chunk });
        return out;
    }

    /** Waits until something of the data type was sent; its last such packet. */
    bool waitFor (uint8_t dataType, Sent& out, size_t count = 1)
    {
        return tltest::waitUntil (
            [&]
            {
                // sent() returns the whole recording on each poll, so the count restarts at zero;
                // with count 2, a single matching packet leaves out untouched.
                size_t n = 0;
                for (const auto& s : sent())
                    if (s.dataType == dataType && ++n >= count)
                        out = s;
                return n >= count;
            });
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    RecordingSink sink;
    TlAsyncDataWorker worker { &sink };
    Faltrum::FaltrumInterface faltrum { &worker };
    std::unique_ptr<Faltrum::Kit> kit;
    std::unique_ptr<Faltrum::Settings> settings;
};

// High byte first, sixteen bits kept: { 256, -1 } gives 01 00 FF FF.
inline std::vector<uint8_t> be16 (std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
    {
        out.push_back (static_cast<uint8_t> ((v >> 8) & 0xFF));
        out.push_back (static_cast<uint8_t> (v & 0xFF));
    }
    return out;
}

} // namespace faltrumtest
