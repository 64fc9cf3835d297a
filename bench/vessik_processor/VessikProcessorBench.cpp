// Host MIDI on the synthesizers' processor: processBlock of a 256-frame block carrying 256 MIDI
// events (every channel, notes, pressure, controllers, pitch bend and clock mixed) beside pushing the
// events it forwards straight into the IO processor's queues. The counter "ratio" is the peer's time
// over ours: 1 is as fast as the peer. The processor runs on a temporary HOME with no engine (its
// device link dials a port nobody serves).
#include "plugin_base/HostMidi.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"

#include "zandorix/GlobalPreferences.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
// Compares the cost of a processor's whole block callback with the bare cost of queueing the
// events that block forwards. mixedEvents builds the block's MIDI once, and Rig sets up a
// processor that is ready to play. The benchmark translates the same events into actions
// beforehand, times processBlock over the library's iterations, then times the peer in a separate
// loop of peerRuns batches. Both sides push into the same IO processor, so the peer loop runs only
// after the measured one has ended.
constexpr int frames = 256;
constexpr int events = 256;
constexpr int peerRuns = 2000;

juce::MidiBuffer mixedEvents()
{
    juce::MidiBuffer midi;
    // Channels repeat every 16 events and kinds every 7. As 7 and 16 share no factor, each kind
    // that has a channel meets all 16 within 112 events.
    for (int i = 0; i < events; ++i)
    {
        const int channel = 1 + i % 16;
        const auto value = (juce::uint8) ((i * 7) % 128);
        juce::MidiMessage m;
        switch (i % 7)
        {
            // Keeps the velocity in 1..127, because a note on with velocity 0 means note off. A
            // value of 127 wraps to 0 and becomes 1.
            case 0: m = juce::MidiMessage::noteOn (channel, (i * 3) % 128, (juce::uint8) (1 + value % 127)); break;
            case 1: m = juce::MidiMessage::channelPressureChange (channel, value); break;
            case 2: m = juce::MidiMessage::controllerEvent (channel, 1, value); break;
            case 3: m = juce::MidiMessage::controllerEvent (channel, 2, value); break;
            case 4: m = juce::MidiMessage::controllerEvent (channel, 7, value); break;
            // Pitch bend takes a 14-bit position, 0..16383; i = 5 gives 320.
            case 5: m = juce::MidiMessage::pitchWheel (channel, (i * 64) % 16384); break;
            default: m = juce::MidiMessage::midiClock(); break;
        }
        // Gives each frame of the block one event, in rising time order.
        midi.addEvent (m, i % frames);
    }
    return midi;
}

// Owns a processor together with the environment it runs in. Construction order matters: the
// folder exists and the environment variables point to it before the preferences and the processor
// are created, so whatever reads them from then on sees the temporary home.
struct Rig
{
    Rig()
    {
        // createTempFile only picks an unused name; the folder itself is made by the next call.
        home = juce::File::createTempFile ("vessik_bench");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        auto preferences = std::make_shared<GlobalPreferences> (true);
        RemoteIpcMessageConnection::Timing timing;
        timing.port = 1;
        auto messages = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
        auto client = std::make_unique<RemoteDeviceClient> (
            Vessik::VessikAudioProcessor::productIds(), preferences,
            std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
            std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
            std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messages);
        processor =
            std::make_unique<Vessik::VessikAudioProcessor> (std::make_shared<SynthPluginState>(), preferences, std::move (client),
                                                            HostContext { HostType::Reaper, false, juce::AudioProcessor::wrapperType_VST });
        processor->prepareToPlay (48000.0, frames);
    }

    ~Rig()
    {
        // Teardown reverses the setup: playback resources first, then the processor, and the
        // folder only once the processor that might use it is gone.
        processor->releaseResources();
        processor.reset();
        home.deleteRecursively();
    }

    // Declared first, so JUCE is initialised before the other members and shut down after they are
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home;
    std::unique_ptr<Vessik::VessikAudioProcessor> processor;
};

void BM_ProcessBlockWithMidi (benchmark::State& state)
{
    Rig rig;
    auto& p = *rig.processor;
    // JUCE passes input and output in one buffer, so it needs the larger of the two channel
    // counts.
    juce::AudioBuffer<float> buffer (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), frames);
    const auto source = mixedEvents();
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) source.data.size() * 2);

    // The peer: the forwarded events, translated beforehand, pushed as they are.
    std::vector<HostMidiAction> actions;
    // Events that translate to nothing are left out, so the peer queues only what
    // translateHostMidi yields for this block. Their number is reported as "forwarded".
    for (const auto metadata : source)
        if (auto a = translateHostMidi (metadata.getMessage(), Vessik::VessikAudioProcessor::numTracks))
            actions.push_back (*a);
    auto* io = p.getAsyncReceiver();
    // Without a receiver the peer has nowhere to push, so the run is marked as failed before any
    // timing.
    if (io == nullptr)
    {
        state.SkipWithError ("no IO processor");
        return;
    }
    auto push = [&]
    {
        for (const auto& a : actions)
        {
            // Notes and controllers go to different queues. The four flags test one controllerType
            // and so tell the receiver which kind of controller the value belongs to.
            if (a.type == HostMidiAction::trigNote)
                io->queueTrigNote (a.noteOrTrack);
            else
                io->queueMidiControllers (a.noteOrTrack, (uint16_t) a.value, a.controllerType == HostMidiAction::aftertouch,
                                          a.controllerType == HostMidiAction::modulationWheel,
                                          a.controllerType == HostMidiAction::pitchBend, a.controllerType == HostMidiAction::breath);
        }
    };

    // Sums the processBlock calls alone. The library's own time for the loop also covers copying
    // the MIDI, so ours_ns is the figure to compare with peer_ns.
    double oursNs = 0.0;
    for (auto _ : state)
    {
        midi = source; // the block's events, copied outside the timed part
        const auto t0 = std::chrono::steady_clock::now();
        p.processBlock (buffer, midi);
        oursNs += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count();
        benchmark::ClobberMemory();
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < peerRuns; ++i)
    {
        push();
        benchmark::ClobberMemory();
    }
    // Average time of one batch, the counterpart of one processBlock call. With 500 ns here and
    // 1000 ns for ours, the ratio is 0.5.
    const double peerNs = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count() / peerRuns;
    const double ours = oursNs / (double) state.iterations();
    state.counters["ours_ns"] = benchmark::Counter (ours);
    state.counters["peer_ns"] = benchmark::Counter (peerNs);
    state.counters["forwarded"] = benchmark::Counter ((double) actions.size());
    state.counters["ratio"] = benchmark::Counter (peerNs / ours);
}
} // namespace

BENCHMARK (BM_ProcessBlockWithMidi)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
