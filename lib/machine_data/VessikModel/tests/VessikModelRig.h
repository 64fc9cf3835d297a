#pragma once
// A data worker whose frames go to the simulated data port in this process. The IO processor's
// thread is not started: the test drains the controller ring with flush(), so what was queued and
// what was not is known exactly.

#include "machine_data/AsyncDataWorker.h"
#include "sim_dataport/DataPortInstrument.h"
#include "vessik_model/VessikInterface.h"

#include "ipc/IpcAsyncOutputStream.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vessiktest
{

/** One controller value as the instrument received it. */
struct ControllerItem
{
    std::uint8_t type;
    std::uint16_t argument;
    std::uint16_t track;
    std::uint16_t transmitNumber;
    std::int16_t value;

    bool operator== (const ControllerItem& o) const
    {
        return type == o.type && argument == o.argument && track == o.track && transmitNumber == o.transmitNumber && value == o.value;
    }
};

class Rig : public IpcAsyncOutputStream::AsyncInterface
{
public:
    Rig()
    {
        worker = std::make_unique<TlAsyncDataWorker> (this);
        link = std::make_unique<Vessik::VessikInterface> (worker.get());
    }

    bool sendAsyncData (const std::uint8_t* bytes, int count) override
    {
        instrument.receive (bytes, static_cast<size_t> (count));
        return true;
    }

    /** Sends whatever the controller ring holds. */
    void flush()
    {
        auto& io = worker->getIoProcessor();
        io.runCycle();
    }

    /** Every controller value received so far, in order. */
    std::vector<ControllerItem> controllers() const
    {
        std::vector<ControllerItem> out;
        for (const auto& t : instrument.receivedWithCommand (0x10))
            if (t.channelByte == 0xE0)
                for (size_t at = 0; at + 6 <= t.payload.size(); at += 6)
                {
                    const auto* p = t.payload.data() + at;
                    out.push_back ({ t.dataType, t.argument, static_cast<std::uint16_t> ((p[0] << 8) | p[1]),
                                     static_cast<std::uint16_t> ((p[2] << 8) | p[3]), static_cast<std::int16_t> ((p[4] << 8) | p[5]) });
                }
        return out;
    }

    /** Records written on the request channel (command 16), in order. */
    std::vector<TlSim::PortTransaction> records() const
    {
        std::vector<TlSim::PortTransaction> out;
        for (const auto& t : instrument.receivedWithCommand (0x10))
            if (t.channelByte != 0xE0)
                out.push_back (t);
        return out;
    }

    Vessik::VessikInterface* interface() { return link.get(); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    TlSim::DataPortInstrument instrument;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<Vessik::VessikInterface> link;
};

/** The bytes of a record, from hex text ("00 01 80 ..."; blanks and line breaks ignored), padded
    with zero bytes to `size`. */
inline std::vector<std::uint8_t> hexBytes (const char* text, size_t size)
{
    std::vector<std::uint8_t> out;
    int nibbles = 0, value = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        const int d = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*c));
        if (d < 0)
            continue;
        value = value * 16 + d;
        if (++nibbles == 2)
        {
            out.push_back (static_cast<std::uint8_t> (value));
            nibbles = value = 0;
        }
    }
    out.resize (size, 0);
    return out;
}

} // namespace vessiktest
