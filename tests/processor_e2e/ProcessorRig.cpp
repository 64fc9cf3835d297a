/*
 * Builds a processor against a fake engine master and fake slave, then plays the host for it from
 * the calling thread. The constructor wires the fakes, the client and the processor, start()
 * brings the links up, and prepare() has to come before runHost(), which uses the rate, block size
 * and buffer set there. The play head is shared: runHost() moves its sample position and the
 * processor reads it back through getPosition().
 */
#include "ProcessorRig.h"

#include "ipc/IpcConnectionAsyncData.h"
#include "ipc/SharedMemoryConnection.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace tltest
{
juce::StringArray drumBusNames() { return { "Main", "BD", "SD", "RS/CP", "BT", "LT", "MT/HT", "CH/OH", "CY/CB", "Input" }; }

// Indices into drumBusNames(): 0 is Main, 3 RS/CP, 6 MT/HT, 7 CH/OH, 8 CY/CB and 9 Input, so the
// two lists must change together.
std::set<int> drumStereoBuses() { return { 0, 3, 6, 7, 8, 9 }; }

TestProcessor::TestProcessor (std::shared_ptr<PluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                              std::unique_ptr<RemoteDeviceClient> client, HostContext host)
    : CommonAudioProcessor ("Korrim", drumBusNames(), drumStereoBuses(), std::move (state), std::move (prefs), std::move (client), host)
{
}

// The engine link calls into this processor until it is shut down: before anything of it goes.
TestProcessor::~TestProcessor() { shutdownDeviceLink(); }

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setIsPlaying (playing);
    info.setTimeInSamples (samples);
    // Quarter notes since sample 0: at 133 bpm, 48000 samples give 1 s * 133 / 60, about 2.217.
    info.setPpqPosition ((double) samples / 48000.0 * bpm / 60.0);
    return info;
}

ProcessorRig::ProcessorRig (ProcessorRigSetup s) : setup (s), uid (uniqueUid())
{
    masterPort = findFreePortBlock (1);
    FakeSlave::Config cfg;
    cfg.uid = uid;
    cfg.basePort = findFreePortBlock (3);
    cfg.frames = s.frames;
    cfg.numInputs = cfg.numOutputs = 12;
    slave = std::make_unique<FakeSlave> (cfg);
    slave->setLatency (s.deviceLatency);
    master = std::make_unique<FakeEngineMaster> (masterPort);
    if (s.listDevice)
    {
        DeviceDescription d { uid, s.productId, "Korrim", 112, 0, s.audioClients };
        master->setDevices ({ d });
        master->setConnectionData (uid, slave->connectionData());
    }
    preferences = std::make_shared<RigPreferences>();
    state = std::make_shared<SynthPluginState>();
    // With a plain state the processor never sees `state`, so tests must then look at
    // processorState.
    processorState = s.plainPluginState ? std::make_shared<PluginState>() : std::shared_ptr<PluginState> (state);

    RemoteIpcMessageConnection::Timing timing;
    timing.port = masterPort;
    auto messageConnection = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
    auto client = std::make_unique<RemoteDeviceClient> (
        std::set<int32_t> { 8 }, preferences, std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
        std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
        std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messageConnection);
    processor = std::make_unique<TestProcessor> (processorState, preferences, std::move (client), s.host);
    processor->setPlayHead (&playHead);
    midi.ensureSize (4096);
}

ProcessorRig::~ProcessorRig()
{
    // The processor goes first, while the fakes its link talks to and the play head it points to
    // still exist; member order alone would destroy playHead before it.
    processor.reset();
    master.reset();
    slave.reset();
}

bool ProcessorRig::start()
{
    // A slave that fails to start leaves the master and the processor's link unstarted.
    if (!slave->start() || !master->start())
        return false;
    processor->start();
    return true;
}

void ProcessorRig::prepare (double rate, int block)
{
    sampleRate = rate;
    hostBlock = block;
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    // processBlock() works in place, so the buffer needs the larger of the two channel counts.
    buffer.setSize (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), block);
}

void ProcessorRig::runHost (int ms, const std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>& fill,
                            const std::function<void (const juce::AudioBuffer<float>&)>& check)
{
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double> ((double) hostBlock / sampleRate);
    const auto startTime = clock::now();
    auto next = startTime;
    while (clock::now() - startTime < std::chrono::milliseconds (ms))
    {
        // Otherwise the last block's output would come back as input.
        buffer.clear();
        midi.clear();
        if (fill)
            fill (buffer, midi);
        processor->processBlock (buffer, midi);
        // Moved on after the call, so the processor sees the block's first sample; `check` already
        // sees the next block's position.
        playHead.samples += hostBlock;
        if (check)
            check (buffer);
        // Counted from the schedule, not from now: 128 samples at 48 kHz are due every 2.67 ms,
        // and after a late block the next ones follow without sleeping until caught up.
        next += std::chrono::duration_cast<clock::duration> (period);
        std::this_thread::sleep_until (next);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
}

bool ProcessorRig::runUntilFullGain (int timeoutMs, const std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>& fill)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // The gain is read between slices of 50 ms, so the wait can overrun timeoutMs by about one
        // slice.
        runHost (50, fill);
        if (processor->getFadeGain() >= 1.0f)
            return true;
    }
    return false;
}
} // namespace tltest
