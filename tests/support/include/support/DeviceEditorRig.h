#pragma once
// A device processor on the fake engine and fake slave, with a simulated data-port device behind the
// slave's data port, for editor and processor tests of any instrument: a temporary HOME, the wrapper
// type chosen before the processor exists, the update timer run by hand and the log of the realtime
// writes the device received. An instrument's rig derives from it and starts it with its own device
// and processor.

#include "plugin_base/SynthAudioProcessor.h"

#include "sim_dataport/DataPortDevice.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeGlobalPreferences.h"
#include "support/FakeSlave.h"
#include "support/TemporaryHome.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace tltest
{
/** Preferences that keep what the editor pages write. */
class EditorRigPreferences : public FakeGlobalPreferences
{
public:
    bool getSliderMouseWheel() override { return (bool) sliderMouseWheel.getValue(); }
    void setSliderMouseWheel (bool on) override { sliderMouseWheel = on; }
    bool getShowWelcomeScreen() override { return showWelcome; }
    void setShowWelcomeScreen (bool show) override { showWelcome = show; }
    void setIsShowingWelcomeScreen (bool showing) override { isShowingWelcome = showing; }
    bool getIsShowingWelcomeScreen() override { return isShowingWelcome; }
    juce::String getAudioCaptureFolder() override
    {
        const std::lock_guard<std::mutex> l (folderLock);
        return audioCaptureFolder;
    }
    void setAudioCaptureFolder (const juce::String& folder) override
    {
        const std::lock_guard<std::mutex> l (folderLock);
        audioCaptureFolder = folder;
    }

    std::atomic<bool> showWelcome { true };
    std::atomic<bool> isShowingWelcome { false };
    std::mutex folderLock;
    juce::String audioCaptureFolder;
};

/** One parameter change the instrument received as a realtime item. */
struct RealtimeWrite
{
    std::uint8_t dataType = 0;
    std::uint16_t index = 0;
    std::uint16_t parameter = 0;
    std::int16_t value = 0;
};

struct DeviceEditorRigOptions
{
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST;
    /** Gives the processor the engine connection, so its notices see the engine (off: "no engine"). */
    bool wireEngineConnection = false;
};

/** The instrument as the fake engine lists it. */
struct RigInstrument
{
    int32_t productId = 8;
    std::string name = "Korrim";
    int channels = 12;
    /** The protocol the engine lists, and the device client's own options (its supported protocol). */
    int protocolVersion = 112;
    RemoteDeviceClient::Options clientOptions {};
};

class DeviceEditorRig
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<SynthAudioProcessor> (
        std::shared_ptr<SynthPluginState>, std::shared_ptr<GlobalPreferencesIfc>, std::unique_ptr<RemoteDeviceClient>, HostContext)>;
    /** For a processor below the synthesizer layer, which keeps a state of its own. */
    using CommonProcessorFactory = std::function<std::unique_ptr<CommonAudioProcessor> (std::shared_ptr<GlobalPreferencesIfc>,
                                                                                        std::unique_ptr<RemoteDeviceClient>, HostContext)>;

    /** Makes the temporary HOME; start() does the rest. */
    DeviceEditorRig();
    virtual ~DeviceEditorRig();

    /** Waits until the device is open and every record asked for on opening has been read. */
    bool waitUntilRead (int timeoutMs = 15000);
    /** Waits until the editor side is quiet: the messages posted so far delivered, the processor's
        jobs and reads done, the realtime changes queued sent, every frame it sent handed to the
        device, `alsoIdle` (when given) true, and a further round of all that sends nothing new. */
    bool waitUntilIdle (int timeoutMs = 10000, const std::function<bool()>& alsoIdle = {});
    /** Runs the update timer's poll n times, as its 33 ms timer would. */
    void tick (int n = 1);

    /** The realtime items the instrument received, in order, from `from` on. */
    std::vector<RealtimeWrite> realtimeWrites (std::size_t from = 0) const;
    /** Waits until a realtime item matching `match` arrives at or after `from`. */
    bool waitForRealtimeWrite (std::size_t from, const std::function<bool (const RealtimeWrite&)>& match, int timeoutMs = 5000) const;
    std::size_t numRealtimeWrites() const { return realtimeWrites().size(); }
    /** The Zazoz Uzaver commands the instrument received, {code, value}, in order. */
    std::vector<std::pair<std::uint8_t, std::uint32_t>> totalRecallCommands() const;

    /** The processor; synthProcessor() of a rig whose processor is no synthesizer throws std::bad_cast. */
    CommonAudioProcessor& commonProcessor() { return *processorBase; }
    SynthAudioProcessor& synthProcessor() { return dynamic_cast<SynthAudioProcessor&> (*processorBase); }

    /** Bytes the slave hands out as the instrument's private data, at most `perBlock` with each audio
        block it sends (the processor streams once prepared). */
    void queuePrivateData (const std::vector<uint8_t>& bytes);
    std::size_t privateDataPerBlock = 64;
    FakeEngineMaster& engine() { return *master; }

    uint64_t uid;

private:
    std::unique_ptr<TemporaryHome> temporaryHome; // before home: the folder it names

public:
    juce::File home;
    std::shared_ptr<EditorRigPreferences> preferences = std::make_shared<EditorRigPreferences>();
    std::shared_ptr<SynthPluginState> state = std::make_shared<SynthPluginState>();

protected:
    /** Lists the instrument on the fake engine, bridges its slave's data port to device and makes the
        processor (with a device client for the instrument's product). */
    void start (TlSim::DataPortDevice& device, const RigInstrument& instrument, const ProcessorFactory& makeProcessor,
                const DeviceEditorRigOptions& options);
    void start (TlSim::DataPortDevice& device, const RigInstrument& instrument, const CommonProcessorFactory& makeProcessor,
                const DeviceEditorRigOptions& options);
    /** Ends the processor, the bridge and the fakes (idempotent); a derived rig calls it before its
        device goes. */
    void stop();
    /** What else the waits need quiet: a rig whose model reads outside the processor's jobs (which
        the waits count) says here whether those reads are answered, as a read is queued before the
        worker counts it pending. */
    virtual bool modelIdle() { return true; }

private:
    void bridge();

    TlSim::DataPortDevice* device = nullptr;
    std::unique_ptr<FakeSlave> slave;
    std::unique_ptr<FakeEngineMaster> master;
    std::unique_ptr<CommonAudioProcessor> processorBase;
    std::mutex privateLock;
    std::vector<uint8_t> privatePending;
    std::atomic<bool> stopBridge { false };
    std::atomic<std::size_t> framesForwarded { 0 };
    std::thread bridgeThread;
    bool stopped = false;
};
} // namespace tltest
