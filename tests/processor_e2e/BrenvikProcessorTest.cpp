// The sampler's processor on the fake engine and fake slave, with the simulated Brenvik behind the
// slave's data port: names and buses, host parameters both ways, host MIDI at the instrument, the
// private data decoded, and nothing left running after it goes.
#include "AllocationCounter.h"

#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "sim_brenvik/SimBrenvikImages.h"
#include "sim_brenvik_device/BrenvikDevice.h"
#include "support/BrenvikEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <dirent.h>

namespace tltest
{
namespace
{

struct BrenvikRig : BrenvikEditorRig
{
    MachineParameter* findParameter (MachineDataObject& object, const juce::Identifier& id)
    {
        for (auto* p : processor().getParameters())
            if (auto* mp = dynamic_cast<MachineParameter*> (p); mp != nullptr && mp->getDataObject() == &object && mp->getId() == id)
                return mp;
        return nullptr;
    }
};

/** The threads of this process. */
int numThreads()
{
    int n = 0;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* e = readdir (dir))
            n += e->d_name[0] != '.' ? 1 : 0;
        closedir (dir);
    }
    return n;
}

struct Controller
{
    int track;
    std::uint16_t flags, value;
    bool operator== (const Controller& o) const { return track == o.track && flags == o.flags && value == o.value; }
};

std::ostream& operator<< (std::ostream& os, const Controller& c)
{
    return os << "{track " << c.track << " flags " << c.flags << " value " << c.value << "}";
}

/** The tracks a controller record names, with their flags and the flagged value. */
std::vector<Controller> controllersIn (const std::vector<std::uint8_t>& payload)
{
    std::vector<Controller> out;
    auto word = [&] (std::size_t w) { return (std::uint16_t) (payload[2 * w] << 8 | payload[2 * w + 1]); };
    const auto mask = word (0);
    for (int t = 0; t < 16; ++t)
        if ((mask >> t) & 1)
        {
            const std::size_t base = 1 + 5 * (std::size_t) t;
            const auto flags = word (base);
            std::uint16_t value = 0;
            for (int f = 0; f < 4; ++f)
                if ((flags >> f) & 1)
                    value = word (base + 1 + (std::size_t) f);
            out.push_back ({ t, flags, value });
        }
    return out;
}
} // namespace

TEST (BrenvikProcessor, NamesBusesAndHostParameters)
{
    BrenvikRig rig;
    auto& p = rig.processor();
    EXPECT_EQ (p.getName(), "Brenvik");
    EXPECT_EQ (p.getDeviceName(), "Brenvik");
    EXPECT_EQ (Brenvik::BrenvikAudioProcessor::productIds(), (std::set<int32_t> { 12 }));
    EXPECT_EQ (p.getInputChannelNames(), (juce::StringArray { "Main L", "Main R" }));
    ASSERT_EQ (p.getBusCount (false), 10);
    const juce::StringArray names {
        "Main", "Track 1", "Track 2", "Track 3", "Track 4", "Track 5", "Track 6", "Track 7", "Track 8", "Input"
    };
    // "Main" and "Input" carry a pair of the instrument's channels, each track bus one.
    for (int b = 0; b < 10; ++b)
    {
        EXPECT_EQ (p.getBus (false, b)->getName(), names[b]) << b;
        EXPECT_EQ (p.getBusLayout().getDeviceChannel (b, 0).stereo, b == 0 || b == 9) << b;
    }
    EXPECT_EQ (p.getChannelCountOfBus (false, 0), 2);
    EXPECT_FALSE (p.hasEditor());
    for (int i = 0; i < CommonAudioProcessor::numRoutingEntries; ++i)
        EXPECT_EQ (p.getInputRouting (i), i) << i;

    // Every track's sound, the effects, the kit and the settings, the first track first.
    const auto& params = p.getParameters();
    ASSERT_GT (params.size(), 8);
    EXPECT_TRUE (params[0]->getName (100).startsWith ("T1 "));
    bool sawTrack8 = false, sawFx = false;
    for (auto* param : params)
    {
        sawTrack8 = sawTrack8 || param->getName (100).startsWith ("T8 ");
        sawFx = sawFx || param->getName (100).startsWith ("FX ");
    }
    EXPECT_TRUE (sawTrack8);
    EXPECT_TRUE (sawFx);
    EXPECT_EQ (p.getWorker().getIoProcessor().getMidiControllerRecordSize(), 162);
}

TEST (BrenvikProcessorE2E, HostParametersReachTheInstrumentAndTheInstrumentsKnobsReachTheHost)
{
    BrenvikRig rig;
    auto& p = rig.processor();
    ASSERT_TRUE (rig.waitUntilRead());
    auto& sound = p.getBrenvikInterface().getKit().getSound (0);
    auto* volume = rig.findParameter (sound, Brenvik::Sound_AmpVolume);
    ASSERT_NE (volume, nullptr);

    const auto from = rig.numRealtimeWrites();
    volume->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (
        rig.waitForRealtimeWrite (from, [] (const RealtimeWrite& w) { return w.dataType == 5 && w.index == 0 && w.parameter == 78; }));

    rig.device.turnKnob (5, 0, 78, 25600);
    EXPECT_TRUE (waitUntil (
        [&]
        {
            rig.tick();
            return std::abs (volume->getValue() - 100.0f / 127.0f) < 1.0e-4f;
        }));
}

// Host MIDI as one table: what each message leaves at the instrument, in order.
TEST (BrenvikProcessorE2E, HostMidiReachesTheInstrumentAsTrigsAndTheSixteenTrackControllerRecord)
{
    BrenvikRig rig;
    auto& p = rig.processor();
    ASSERT_TRUE (rig.waitUntilRead());
    auto& port = rig.device.port();

    const juce::uint8 clock[] = { 0xF8 };
    const juce::uint8 bendOnFive[] = { 0xE4, 0x00, 0x40 };
    const std::vector<juce::MidiMessage> messages {
        juce::MidiMessage::noteOn (16, 36, (juce::uint8) 100), // trig 36
        juce::MidiMessage::noteOn (16, 37, (juce::uint8) 0),   // velocity 0: nothing
        juce::MidiMessage (clock, 1),                          // system: nothing
        juce::MidiMessage::controllerEvent (9, 1, 64),         // channel index 8: nothing
        juce::MidiMessage::channelPressureChange (10, 50),     // channel index 9: nothing
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),  // a note on a track: nothing
        juce::MidiMessage::controllerEvent (1, 7, 100),        // another controller: nothing
        juce::MidiMessage::channelPressureChange (1, 10),      // track 0 aftertouch 2560
        juce::MidiMessage::controllerEvent (3, 1, 64),         // track 2 mod wheel 16384
        juce::MidiMessage (bendOnFive, 3),                     // track 4 pitch bend 16384
        juce::MidiMessage::controllerEvent (8, 2, 127),        // track 7 breath 32512
        juce::MidiMessage::noteOn (16, 120, (juce::uint8) 1),  // trig 120
    };
    const std::vector<Controller> expectedControllers { { 0, 1, 2560 }, { 2, 2, 16384 }, { 4, 4, 16384 }, { 7, 8, 32512 } };
    const std::vector<std::vector<std::uint8_t>> expectedTrigs { { 36 }, { 120 } };

    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    for (const auto& m : messages)
        p.handleMidiMessage (m);
    AllocationCounter::setCounting (false);
    EXPECT_EQ (AllocationCounter::count(), 0);

    ASSERT_TRUE (waitUntil (
        [&] { return port.receivedWithCommand (0x32).size() >= expectedControllers.size() && port.receivedWithCommand (0x33).size() >= 2; },
        5000));
    pumpMessages (100);
    std::vector<Controller> controllers;
    for (const auto& t : port.receivedWithCommand (0x32))
    {
        EXPECT_EQ (t.dataType, 2);
        ASSERT_EQ (t.payload.size(), 162u);
        const auto named = controllersIn (t.payload);
        controllers.insert (controllers.end(), named.begin(), named.end());
    }
    EXPECT_EQ (controllers, expectedControllers);
    std::vector<std::vector<std::uint8_t>> trigs;
    for (const auto& t : port.receivedWithCommand (0x33))
        trigs.push_back (t.payload);
    EXPECT_EQ (trigs, expectedTrigs);
}

// Private data from the device link: a record cut over two deliveries, after garbage, sets the trig
// level, which the timer's steps let decay.
TEST (BrenvikProcessorE2E, PrivateDataFromTheDeviceLinkReachesTheRealtimeState)
{
    BrenvikRig rig;
    auto& p = rig.processor();
    auto record = SimBrenvik::makeImage (SimBrenvik::Kind::privateData, 0, SimBrenvik::Order::device);
    for (std::size_t at = 21; at < 53; ++at)
        record[at] = 0; // no modulation
    SimBrenvik::put32 (record, 1, 4242, SimBrenvik::Order::device);
    SimBrenvik::put8 (record, 55, 0b00000100);
    std::vector<std::uint8_t> stream { 0x11, 0x22 };
    stream.insert (stream.end(), record.begin(), record.end());
    p.privateDataReceived (stream.data(), 30);
    p.privateDataReceived (stream.data() + 30, (int) stream.size() - 30);

    ASSERT_TRUE (waitUntil ([&] { return p.getNumDecodedRecords() == 1; }, 5000));
    auto& realtime = p.getRealtimeState();
    EXPECT_EQ (realtime.getLastRecordNumber(), 4242u);
    p.getRealtimeTimer().stopTimer(); // steps by hand from here
    EXPECT_EQ (realtime.getTrigLevel (2), 1.0f);
    EXPECT_EQ (realtime.getTrigLevel (1), 0.0f);
    for (int i = 0; i < 8; ++i)
        p.getRealtimeTimer().tick();
    EXPECT_EQ (realtime.getTrigLevel (2), 0.0f);
}

// Opened, read and gone: the decoder, the data objects' threads, the worker and the link end with it.
// (A first processor leaves what the process keeps for good, such as JUCE's timer thread.)
TEST (BrenvikProcessorE2E, NoThreadOutlivesTheProcessor)
{
    for (int round = 0; round < 2; ++round)
    {
        const int before = numThreads();
        {
            BrenvikRig rig;
            ASSERT_TRUE (rig.waitUntilRead());
            EXPECT_TRUE (rig.processor().getPrivateDataDecoder().isThreadRunning());
            EXPECT_GT (numThreads(), before);
        }
        if (round == 1)
        {
            EXPECT_TRUE (waitUntil ([&] { return numThreads() == before; }, 3000)) << numThreads() << " threads, " << before << " before";
        }
    }
}
} // namespace tltest
