#pragma once
// The audio processor at the root of every device plug-in and standalone editor: the link to one
// instrument through the engine and the data worker on it, the two resampling streams between the host's clock and the
// instrument's, block processing on both audio threads, the state chunk and device auto-selection.

#include "plugin_base/AudioRecorder.h"
#include "plugin_base/BusLayout.h"
#include "plugin_base/HostChecks.h"
#include "plugin_base/HostType.h"
#include "plugin_base/PluginParameter.h"
#include "plugin_base/PrivateDataFifo.h"
#include "plugin_base/ResamplingStream.h"
#include "plugin_base/SamplePublisher.h"
#include "plugin_base/State/PluginState.h"

#include "ipc/JobExecutor.h"
#include "ipc/RemoteDeviceClient.h"
#include "ipc/SequencerSynchronizer.h"
#include "machine_data/AsyncDataWorker.h"
#include "machine_data/MachineDataUpdateTimer.h"

#include "zandorix/GlobalPreferencesIfc.h"
#include "zandorix/NotificationManager.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "zandorix/SystemDescription.h"

#include <array>
#include <atomic>
#include <mutex>
#include <functional>
#include <limits>
#include <memory>
#include <set>

/** The engine link as every editor wires it: message connection to the engine on 127.0.0.1, socket
    and shared-memory audio, asynchronous data, for the given product identifiers. */
std::unique_ptr<RemoteDeviceClient> createRemoteDeviceClient (std::set<int32_t> productIds,
                                                              std::shared_ptr<GlobalPreferencesIfc> preferences,
                                                              std::shared_ptr<RemoteIpcMessageConnectionIfc>* engineConnection = nullptr,
                                                              RemoteDeviceClient::Options options = {});

class CommonAudioProcessor : public juce::AudioProcessor,
                             public RemoteDeviceClient::DeviceListener,
                             public SafeChangeListener,
                             public MachineDataUpdateTimer::Provider,
                             public JobExecutor,
                             public GlobalPreferencesIfc::Listener
{
public:
    static constexpr int numDeviceChannels = 12;
    static constexpr int maxOutputBuses = 10;
    static constexpr int maxStreamedInputs = 8;
    static constexpr int maxStreamedBlock = 1024;
    static constexpr int numRoutingEntries = 16;
    static constexpr double deviceSampleRate = 48000.0;

    using Clock = std::function<double()>; // milliseconds

    /** modelName: the instrument's model name ("Korrim"), which also names the log file. The device link
        starts with startDeviceLink() (or start() alone, without the data worker's threads), once the
        device processor is fully built. sidechainBuses: the stereo inputs the instrument takes from
        the host. */
    CommonAudioProcessor (const juce::String& modelName, const juce::StringArray& busNames, const std::set<int>& stereoBuses,
                          std::shared_ptr<PluginState> pluginState, std::shared_ptr<GlobalPreferencesIfc> preferences,
                          std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host,
                          int sidechainBuses = BusLayout::maxSidechainBuses);
    ~CommonAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return getDeviceName(); }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return std::numeric_limits<double>::infinity(); }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Empty"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Device-specific behaviour
    virtual void handleMidiMessage (const juce::MidiMessage& message) = 0;
    virtual int getInputRouting (int input)
    {
        juce::ignoreUnused (input);
        return 0;
    }
    virtual juce::String getDeviceName() const { return modelName; }
    /** The linear gain the device client applies to the instrument's audio it receives, handed over
        when streaming starts. */
    virtual double getDeviceMonitorGain() const { return 1.0; }
    virtual juce::StringArray getInputChannelNames() const = 0;
    virtual void onInputBusBuffer (juce::AudioBuffer<float>&) {}
    virtual void onOutputBusBuffer (juce::AudioBuffer<float>&) {}
    virtual int getSyncMode() = 0;

    // RemoteDeviceClient::DeviceListener
    void deviceOpened() override;
    void deviceClosed() override;
    void startStreaming() override;
    void processDeviceAudio (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int frames,
                             double blockTimeMs) override;
    /** Appends the block's private data to the private-data ring; bytes that do not fit are dropped
        (device link's audio thread). */
    void privateDataReceived (const uint8_t* bytes, int count) override;
    void prepareSyncBlock (uint8_t* syncArea, uint32_t syncCapacity, int frames, int syncSampleWidth) override;
    void handleAsyncData (const uint8_t* bytes, int count) override;

    // SafeChangeListener
    void sourceUpdated (SafeChangeBroadcaster& source) override;
    // MachineDataUpdateTimer::Provider
    MachineDataUpdateTimer& getMachineDataUpdateTimer() override { return updateTimer; }
    // GlobalPreferencesIfc::Listener
    void onPreferencesChanged() override;

    /** Host parameters for the automatable identifiers of one group of a data object, in the
        object's order; true when the group has automatable identifiers (even if none could be made). */
    bool addSoundParameters (MachineDataObject& object, int track, int group);
    /** The same with the given name prefix (empty: the parameter's own name). */
    bool addSoundParameters (MachineDataObject& object, int track, int group, const juce::String& namePrefix);
    bool addFxParameters (MachineDataObject& object, int track, int group);
    bool addKitParameters (MachineDataObject& object, int track, int group);
    bool addSettingsParameters (MachineDataObject& object, int track, int group);
    /** The CV outputs' parameters, prefixed "CV ". */
    bool addCvParameters (MachineDataObject& object, int track, int group);

    /** Starts the engine link (message thread, after construction). */
    void start();
    /** Starts the data worker's threads and the engine link (the device processor's constructor, last). */
    void startDeviceLink();
    /** Silences the engine link and stops every thread that calls into the device processor; the
        device processor's destructor calls it first (idempotent). */
    void shutdownDeviceLink();

    void configureHostSide (double sampleRate, int blockSize, bool force, double deviceToHostStep, double hostToDeviceStep);
    void suspendAndResetStreams();
    /** Computes the latency to report; any thread. The host is told on its own thread, by
        reportLatencyToHost(). */
    void updateLatency();
    /** The host's threads only (prepareToPlay, processBlock): the plug-in wrapper reads the
        framework's latency there, unguarded. */
    void reportLatencyToHost();
    void autoSelectDevice();
    void setInputRouting (int input, int deviceChannel);
    int getRoutedDeviceChannel (int input) const { return inputRouting[(size_t) input].load(); }
    bool hasTrackInput (int track) const { return trackHasInput[(size_t) track].load(); }

    bool isStandaloneWrapper() const noexcept;
    bool hasHostBlockMismatch() const noexcept { return hostBlockMismatch.load(); }
    float getFadeGain() const noexcept { return fadeGainValue.load(); }
    int getHostType() const noexcept { return hostType; }
    const BusLayout& getBusLayout() const noexcept { return busChannelMap; }
    /** The standalone's monitor selection is set through it. */
    BusLayout& getBusLayout() noexcept { return busChannelMap; }
    RemoteDeviceClient& getDeviceClient() noexcept { return *deviceClient; }
    PluginState& getPluginState() noexcept { return *pluginState; }
    TlAsyncDataWorker& getWorker() noexcept { return *worker; }
    /** The IO processor the device link's asynchronous data goes to: null before startDeviceLink()
        and after shutdownDeviceLink(). */
    AsyncIoProcessor* getAsyncReceiver() const noexcept { return asyncReceiver.load(); }
    /** The instrument's private data, as the device link delivered it (one reader). */
    PrivateDataFifo& getPrivateDataFifo() noexcept { return privateData; }
    GlobalPreferencesIfc& getPreferences() noexcept { return *preferences; }
    SamplePublisher& getSamplePublisher() noexcept { return samplePublisher; }
    AudioRecorderCollection& getRecorders() noexcept { return *recorders; }
    PluginVolatileState& getVolatileState() noexcept { return volatileState; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    DeviceSyncState& getSequencerSync() noexcept { return sequencerSync; }
    ResamplingStream& getDeviceToHostStream() noexcept { return deviceToHost; }
    ResamplingStream& getHostToDeviceStream() noexcept { return hostToDevice; }
    void setMonitorGain (float g) noexcept { monitorGain.store (g); }
    float getMonitorGain() const noexcept { return monitorGain.load(); }
    /** The output gain smoother's value after the last host block (any thread). */
    float getSmoothedOutputGain() const noexcept { return smoothedOutputGain.load(); }

    /** Replaces the millisecond clock both audio sides stamp their blocks with (tests). */
    void setClock (Clock c) { clock = std::move (c); }
    /** The engine connection the device client uses (read by the notices). */
    void setEngineConnection (std::shared_ptr<RemoteIpcMessageConnectionIfc> c) { engineConnection = std::move (c); }
    /** Replaces the power-plan check (true: the processor may be throttled). */
    void setPowerPlanQuery (std::function<bool()> q) { powerPlanQuery = std::move (q); }
    /** Replaces the notices' millisecond clock (tests). */
    void setNotificationClock (Clock c) { notificationClock = std::move (c); }
    /** What the notices are decided from, now (message thread). */
    HostChecks::Inputs gatherHostCheckInputs();
    NotificationManager& getNotificationManager() noexcept { return notifications; }
    const std::vector<std::shared_ptr<Notification>>& getHostNotifications() const noexcept { return hostNotifications; }
    /** Replaces the host's realtime/offline query (tests). */
    void setNonRealtimeQuery (std::function<bool()> q) { nonRealtimeQuery = std::move (q); }
    /** Logs the restarts of each stream since the last call (message thread; a timer calls it twice a second). */
    void logStreamRestarts();

protected:
    /** The device model hooks the common lifecycle calls; empty here. */
    virtual void startDataObjectThreads() {}
    virtual void stopDataObjectThreads() {}
    virtual void refreshDeviceModel() {}
    /** Drops the reads of the previous session, which no instrument will answer. */
    void resumeWorker();
    bool offerAsyncData (const uint8_t* bytes, int count);
    int getNumPendingReadRequests() const { return worker->getNumPendingReadRequests(); }

    /** The number that names an identifier in the instrument's controller messages; -1 names it by
        its parameter number. */
    virtual int getTransmitNumber (const MachineDataObject& object, const juce::Identifier& id) const
    {
        int number = -1;
        return object.getTransmitNumber (id, number) ? number : -1;
    }

    void initializeLog();
    double now() const { return clock ? clock() : juce::Time::getMillisecondCounterHiRes(); }

private:
    class HostClock : public DeviceClockConverterIfc
    {
    public:
        explicit HostClock (ResamplingStream& s) : stream (s) {}
        int64_t convertHostSampleToDeviceFrame (int64_t hostSample) override { return stream.writerPositionToReaderPosition (hostSample); }
        double getLatencyInHostSamples() const override { return stream.getTarget(); }

    private:
        ResamplingStream& stream;
    };

    class RestartLogTimer : public juce::Timer
    {
    public:
        explicit RestartLogTimer (CommonAudioProcessor& p) : processor (p) {}
        void timerCallback() override { processor.logStreamRestarts(); }

    private:
        CommonAudioProcessor& processor;
    };

    template <typename ParameterType>
    bool addParameters (MachineDataObject& object, int track, int group, int kind, const juce::String& prefix);
    void createNotifications();
    void configureStreams (double d2hStep, double h2dStep);
    // Held while the streams are configured: the host's thread (prepareToPlay, a block-size change)
    // and the link's threads (a format change, a close) configure them.
    std::mutex streamsConfiguration;
    // The latency to report and the publisher's sizes that go with it, set together under the lock.
    std::mutex latencyReporting;
    std::atomic<int32_t> reportedLatency { 0 };
    void fillFromDevice (float* dest, int deviceChannel, int n);
    void prepareFadeRamp (int n);

    const juce::String modelName;
    BusLayout busChannelMap;
    const int hostType;
    const bool isCubaseHost;
    const bool isAuvalHost;
    const juce::AudioProcessor::WrapperType wrapper;
    PluginVolatileState volatileState;
    std::unique_ptr<AudioRecorderCollection> recorders;
    std::unique_ptr<RemoteDeviceClient> deviceClient;
    ResamplingStream deviceToHost;
    ResamplingStream hostToDevice;
    HostClock hostClock { hostToDevice };
    ResamplingStream::Restarts loggedRestarts[2]; // device to host, host to device
    RestartLogTimer restartLogTimer { *this };
    std::array<std::atomic<int32_t>, numRoutingEntries> inputRouting;
    std::array<std::atomic<bool>, numRoutingEntries> trackHasInput;
    std::atomic<int32_t> hostBlockSize { 0 };
    std::atomic<double> hostSampleRate { 0.0 };
    std::atomic<int32_t> safetyMarginPercent { 100 };
    std::atomic<bool> hostBlockMismatch { false };

    // Output fade (host audio thread), with atomic copies for other threads.
    std::atomic<double> fadeStartTimeMs { std::numeric_limits<double>::max() };
    float fadeCurrent = 0.0f, fadeTarget = 0.0f, fadeStep = 0.0f;
    int fadeCountdown = 0, fadeStepsToTarget = 0;
    std::atomic<float> fadeGainValue { 0.0f };
    std::atomic<bool> streamsReconfigured { true };
    std::atomic<bool> resourcesReleased { false };
    std::array<float, maxStreamedBlock> fadeRamp {};

    juce::AudioBuffer<float> scratchBuffer;
    std::atomic<float> monitorGain { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> monitorGainSmoothed { 1.0f };
    std::atomic<float> smoothedOutputGain { 1.0f };

    DeviceSyncState sequencerSync;
    std::shared_ptr<PluginState> pluginState;
    std::shared_ptr<GlobalPreferencesIfc> preferences;
    bool autoSelectWasEnabled = false;
    NotificationManager notifications;
    std::vector<std::shared_ptr<Notification>> hostNotifications;
    std::shared_ptr<RemoteIpcMessageConnectionIfc> engineConnection;
    std::function<bool()> powerPlanQuery;
    Clock notificationClock;
    double createdAtMs = 0.0;
    MachineDataUpdateTimer updateTimer;
    SamplePublisher samplePublisher;
    juce::MidiKeyboardState keyboardState;
    juce::MidiBuffer keyboardEvents;

    Clock clock;
    std::function<bool()> nonRealtimeQuery;
    std::vector<uint8_t> asyncAssembly;

    // The data worker on the device client, and its IO processor while the link runs.
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::atomic<AsyncIoProcessor*> asyncReceiver { nullptr };
    bool linkStarted = false, linkShutDown = false;
    PrivateDataFifo privateData;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CommonAudioProcessor)
};
