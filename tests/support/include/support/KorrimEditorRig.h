#pragma once
// The drum machine's processor on the fake engine and fake slave, with the simulated drum machine
// behind the slave's data port, for editor page tests: a temporary HOME, the wrapper type chosen
// before the processor exists, and the update timer run by hand.

#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "sim_korrim_device/KorrimDevice.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeGlobalPreferences.h"
#include "support/FakeSlave.h"
#include "support/TemporaryHome.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

struct KorrimEditorRigOptions
{
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST;
    /** Prepares the simulated instrument's records before the processor reads them. */
    std::function<void (SimKorrim::KorrimDevice&)> prepareDevice;
    // Last: callers initialise the two above by position.
    /** Gives the processor the engine connection, so its notices see the engine (off: "no engine"). */
    bool wireEngineConnection = false;
};

class KorrimEditorRig
{
public:
    explicit KorrimEditorRig (KorrimEditorRigOptions options = {});
    ~KorrimEditorRig();

    /** Waits until the device is open and every record asked for on opening has been read. */
    bool waitUntilRead (int timeoutMs = 15000);
    /** Runs the update timer's poll n times, as its 33 ms timer would. */
    void tick (int n = 1);

    /** The realtime items the instrument received, in order, from `from` on. */
    std::vector<RealtimeWrite> realtimeWrites (std::size_t from = 0) const;
    /** Waits until a realtime item matching `match` arrives at or after `from`. */
    bool waitForRealtimeWrite (std::size_t from, const std::function<bool (const RealtimeWrite&)>& match, int timeoutMs = 5000) const;
    std::size_t numRealtimeWrites() const { return realtimeWrites().size(); }

    Korrim::KorrimAudioProcessor& processor() { return *korrimProcessor; }
    Korrim::KorrimInterface& model() { return korrimProcessor->getKorrimInterface(); }
    FakeEngineMaster& engine() { return *master; }

    uint64_t uid;
    juce::File home;
    SimKorrim::KorrimDevice device;
    std::shared_ptr<EditorRigPreferences> preferences = std::make_shared<EditorRigPreferences>();
    std::shared_ptr<SynthPluginState> state = std::make_shared<SynthPluginState>();

private:
    void bridge();

    std::unique_ptr<TemporaryHome> temporaryHome;
    std::unique_ptr<FakeSlave> slave;
    std::unique_ptr<FakeEngineMaster> master;
    std::unique_ptr<Korrim::KorrimAudioProcessor> korrimProcessor;
    std::atomic<bool> stopBridge { false };
    std::thread bridgeThread;
};
} // namespace tltest
