#include "plugin_base/CommonAudioProcessor.h"

#include "zandorix/Job.h"
#include "zandorix/ZandorixLogger.h"

#include <cmath>

namespace
{
constexpr const char* tandemlinkVersion = "2.0.47.1";

/** Sets flush-to-zero and denormals-are-zero for its scope. */
struct ScopedDenormalsOff
{
    juce::ScopedNoDenormals noDenormals;
};

juce::AudioProcessor::WrapperType resolveWrapper (juce::AudioProcessor::WrapperType injected, juce::AudioProcessor::WrapperType framework)
{
    return injected != juce::AudioProcessor::wrapperType_Undefined ? injected : framework;
}
} // namespace

std::unique_ptr<RemoteDeviceClient> createRemoteDeviceClient (std::set<int32_t> productIds,
                                                              std::shared_ptr<GlobalPreferencesIfc> preferences,
                                                              std::shared_ptr<RemoteIpcMessageConnectionIfc>* engineConnection,
                                                              RemoteDeviceClient::Options options)
{
    auto messageConnection = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>());
    if (engineConnection != nullptr)
        *engineConnection = messageConnection;
    return std::make_unique<RemoteDeviceClient> (
        std::move (productIds), std::move (preferences), std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
        std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
        std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messageConnection,
        options);
}

CommonAudioProcessor::CommonAudioProcessor (const juce::String& model, const juce::StringArray& busNames, const std::set<int>& stereoBuses,
                                            std::shared_ptr<PluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                                            std::unique_ptr<RemoteDeviceClient> client, HostContext host, int sidechainBuses)
    : juce::AudioProcessor (BusLayout::makeBusesProperties (busNames, stereoBuses, host, sidechainBuses)),
      JobExecutor (8),
      modelName (model),
      busChannelMap (busNames, stereoBuses, host, sidechainBuses),
      hostType (host.hostType),
      isCubaseHost (HostType::isCubase (host.hostType)),
      isAuvalHost (host.isAuval),
      wrapper (resolveWrapper (host.wrapper, wrapperType)),
      deviceClient (std::move (client)),
      deviceToHost (ResamplingStream::startDelayForHost (host.hostType)),
      hostToDevice (ResamplingStream::startDelayForHost (host.hostType)),
      sequencerSync (HostType::isCubase (host.hostType)),
      pluginState (std::move (state)),
      preferences (std::move (prefs))
{
    jassert (pluginState != nullptr && preferences != nullptr && deviceClient != nullptr);
    for (int i = 0; i < numRoutingEntries; ++i)
    {
        inputRouting[(size_t) i].store (i);
        trackHasInput[(size_t) i].store (true);
    }

    if (!isStandaloneWrapper())
        initializeLog();

    recorders = std::make_unique<AudioRecorderCollection> (modelName, busNames, busChannelMap.getBusChannelMap());
    worker = std::make_unique<TlAsyncDataWorker> (deviceClient.get());
    deviceClient->setDeviceListener (this);
    updateTimer.setProcessor (this);

    safetyMarginPercent.store (preferences->getTandemlinkBufferSafetyMargin());
    TL_LOG_INFO ("Resampler buffer safety margin is {}", safetyMarginPercent.load());

    streamsReconfigured.store (true);
    fadeStartTimeMs.store (std::numeric_limits<double>::max());
    autoSelectWasEnabled = pluginState->getBool (StateIds::AutoSelectDeviceEnabled, true);

    pluginState->addChangeListener (this);
    restartLogTimer.startTimer (500);
    scratchBuffer.setSize (16, 2048);
    keyboardEvents.ensureSize (4096);
    preferences->addListener (this);
    deviceClient->getDeviceList()->addChangeListener (this);
    createNotifications();
}

void CommonAudioProcessor::start() { deviceClient->start(); }

void CommonAudioProcessor::startDeviceLink()
{
    linkStarted = true;
    asyncReceiver.store (&worker->getIoProcessor());
    worker->getIoProcessor().startThread (juce::Thread::Priority::high);
    worker->startThread (juce::Thread::Priority::normal);
    start();
}

void CommonAudioProcessor::shutdownDeviceLink()
{
    if (linkShutDown)
        return;
    linkShutDown = true;
    // The device link goes quiet before anything it calls into goes.
    asyncReceiver.store (nullptr);
    deviceClient->setDeviceListener (nullptr);
    deviceClient->shutdownLink (3000);
    // Reads still waiting for an answer will get none: their jobs end now, and the others are asked
    // to stop at once rather than after a grace period.
    worker->clearPendingReadRequests();
    shutdownJobs (0);
    worker->stopThread (5000);
    worker->getIoProcessor().stopThread (5000);
    stopDataObjectThreads();
}

void CommonAudioProcessor::resumeWorker() { worker->clearPendingReadRequests(); }

bool CommonAudioProcessor::offerAsyncData (const uint8_t* bytes, int count)
{
    auto* io = asyncReceiver.load();
    if (io == nullptr)
        return false;
    io->handlePartialAsyncData (bytes, count);
    return true;
}

void CommonAudioProcessor::privateDataReceived (const uint8_t* bytes, int count)
{
    if (bytes != nullptr && count > 0)
        privateData.write (bytes, count);
}

CommonAudioProcessor::~CommonAudioProcessor()
{
    restartLogTimer.stopTimer();
    if (linkStarted)
        shutdownDeviceLink();
    shutdownJobs (5000);
    updateTimer.setProcessor (nullptr);
    updateTimer.stop();
    pluginState->removeChangeListener (this);
    preferences->removeListener (this);
    deviceClient->getDeviceList()->removeChangeListener (this);
    // No engine callback may reach this object once its members start to go: the device client (and
    // its threads) goes before the streams and buffers its audio thread writes into.
    deviceClient->setDeviceListener (nullptr);
    // The worker sends through the device client: it goes first.
    worker.reset();
    deviceClient.reset();
    suspendAndResetStreams();
    masterReference.clear();
    notifications.stopTimer();
    stopDataObjectThreads();
    TL_LOG_INFO ("About to shutdown. Goodbye!");
    recorders.reset();
}

bool CommonAudioProcessor::isStandaloneWrapper() const noexcept { return wrapper == juce::AudioProcessor::wrapperType_Standalone; }

bool CommonAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return busChannelMap.isBusesLayoutSupported (layouts);
}

void CommonAudioProcessor::initializeLog()
{
    const auto fileName = (getDeviceName() + " " + juce::String (hostType)).replaceCharacter (' ', '_') + ".log";
    Zandorix::ZandorixLogger logger;
    logger.readSettings (*preferences);
    logger.initialize (fileName.toStdString());
    TL_LOG_INFO ("Logger created for {} DAW plugin. Tandemlink version: {}", getDeviceName().toStdString(), tandemlinkVersion);
    TL_LOG_INFO ("{}", getSystemDescription().toStdString());
}

// ---------------------------------------------------------------------------------------------
// Host side configuration and latency

void CommonAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    if (isAuvalHost)
        return;
    if (hostType != HostType::BitwigStudio)
        configureHostSide (sampleRate, maximumBlockSize, false, 0.0, 0.0);
    reportLatencyToHost();
    monitorGainSmoothed.reset ((int) std::floor (sampleRate * 0.01));
    monitorGainSmoothed.setCurrentAndTargetValue (monitorGain.load());
    smoothedOutputGain.store (monitorGainSmoothed.getCurrentValue());
}

void CommonAudioProcessor::releaseResources() { resourcesReleased.store (true); }

void CommonAudioProcessor::configureStreams (double d2hStep, double h2dStep)
{
    const std::lock_guard<std::mutex> configuring (streamsConfiguration);
    const double rate = hostSampleRate.load();
    const int block = hostBlockSize.load();
    if (rate <= 0.0 || block < 1)
        return;
    int deviceBlock = deviceClient != nullptr ? (int) deviceClient->getBufferSize() : 0;
    if (deviceBlock < 1)
        deviceBlock = preferences->getTandemlinkBufferSize();
    const double margin = (double) safetyMarginPercent.load();
    deviceToHost.configure (deviceSampleRate, deviceBlock, rate, block, margin, d2hStep);
    hostToDevice.configure (rate, block, deviceSampleRate, deviceBlock, margin, h2dStep);
}

void CommonAudioProcessor::configureHostSide (double sampleRate, int blockSize, bool force, double d2hStep, double h2dStep)
{
    if (force || blockSize != hostBlockSize.load() || sampleRate != hostSampleRate.load())
    {
        hostBlockSize.store (blockSize);
        if (sampleRate > 0.0)
            hostSampleRate.store (sampleRate);
        configureStreams (d2hStep, h2dStep);
        updateLatency();
    }
    // A host thread: the exchange thread, which may be building records, resets its own part.
    sequencerSync.requestSyncReset();
    hostBlockMismatch.store (false);
    resourcesReleased.store (false);
}

void CommonAudioProcessor::suspendAndResetStreams()
{
    streamsReconfigured.store (true);
    fadeStartTimeMs.store (std::numeric_limits<double>::max());
    suspendProcessing (true);
    configureStreams (1.0, 1.0);
}

void CommonAudioProcessor::logStreamRestarts()
{
    for (int direction = 0; direction < 2; ++direction)
    {
        const auto now = (direction == 0 ? deviceToHost : hostToDevice).getRestarts();
        auto& before = loggedRestarts[direction];
        if (now.total() == before.total())
            continue;
        TL_LOG_WARN ("The audio stream {} the instrument restarted ({} times): {} late writer blocks, {} late reader blocks, {} underruns, "
                     "{} overruns",
                     direction == 0 ? "from" : "to", now.total() - before.total(), now.lateWriter - before.lateWriter,
                     now.lateReader - before.lateReader, now.underrun - before.underrun, now.overrun - before.overrun);
        before = now;
    }
}

void CommonAudioProcessor::updateLatency()
{
    const int deviceLatency = deviceClient != nullptr ? deviceClient->getDeviceLatency() : 0;
    const double rate = hostSampleRate.load();
    if (deviceLatency == 0 || rate <= 0.0)
        return;
    // The device-to-host target is counted in the instrument's samples (its writer runs at 48 kHz), the
    // host-to-device target in host samples (the host writes it).
    const double d2h = deviceToHost.getTarget();
    const double h2d = hostToDevice.getTarget();
    if (!std::isfinite (d2h) || !std::isfinite (h2d))
        return;
    const int latency = juce::jmax (0, (int) std::lround (((double) deviceLatency + d2h) * rate / deviceSampleRate + h2d));
    const std::lock_guard<std::mutex> reporting (latencyReporting);
    if (latency != reportedLatency.load())
    {
        reportedLatency.store (latency);
        samplePublisher.setBufferSize (0, latency);
        samplePublisher.setBufferSize (2, (int) std::lround (d2h * 1500.0 / deviceSampleRate) + 1);
    }
}

void CommonAudioProcessor::reportLatencyToHost()
{
    const int latency = reportedLatency.load();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void CommonAudioProcessor::onPreferencesChanged()
{
    const int margin = preferences->getTandemlinkBufferSafetyMargin();
    if (margin == safetyMarginPercent.load())
        return;
    TL_LOG_INFO ("Resampler safety margin scale was changed from {} to {}", safetyMarginPercent.load(), margin);
    safetyMarginPercent.store (margin);
    configureStreams (1.0, 1.0);
    updateLatency();
}

// ---------------------------------------------------------------------------------------------
// Device link

void CommonAudioProcessor::deviceOpened()
{
    startDataObjectThreads();
    resumeWorker();
    refreshDeviceModel();
}

void CommonAudioProcessor::deviceClosed()
{
    suspendAndResetStreams();
    resumeWorker();
    // The link's reader reports the close while the exchange thread may still run.
    sequencerSync.requestSyncReset();
    stopDataObjectThreads();
    deviceClient->getDeviceList()->refreshAndNotify();
}

void CommonAudioProcessor::startStreaming()
{
    suspendAndResetStreams();
    updateLatency();
    sequencerSync.resetSyncState();
    deviceClient->setInputGain ((float) getDeviceMonitorGain());
    if (deviceClient->isDeviceOpen())
    {
        configureStreams (0.0, 0.0);
        suspendProcessing (false);
    }
    else
    {
        TL_LOG_ERROR ("Device is not open.");
    }
}

void CommonAudioProcessor::handleAsyncData (const uint8_t* bytes, int count)
{
    if (!offerAsyncData (bytes, count))
        TL_LOG_WARN ("Received async data after Worker closure!");
}

// ---------------------------------------------------------------------------------------------
// Host audio thread

void CommonAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int firstOutput = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;
    for (int ch = firstOutput; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void CommonAudioProcessor::prepareFadeRamp (int n)
{
    float v = fadeCurrent;
    int countdown = fadeCountdown;
    for (int i = 0; i < n; ++i)
    {
        if (countdown > 0)
        {
            v += fadeStep;
            --countdown;
            if (countdown == 0)
                v = fadeTarget;
        }
        fadeRamp[(size_t) i] = v;
    }
}

void CommonAudioProcessor::fillFromDevice (float* dest, int deviceChannel, int n)
{
    if (deviceToHost.isOutputValid())
        deviceToHost.interpolate (dest, deviceChannel, n, deviceToHost.getReadStart(), deviceToHost.getStep(), 1.0f);
    else
        juce::FloatVectorOperations::clear (dest, n);
    if (fadeCurrent < 1.0f || fadeCountdown > 0)
        juce::FloatVectorOperations::multiply (dest, fadeRamp.data(), n);
    // A fraction that went bad upstream must not reach the host.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite (dest[i]))
            dest[i] = 0.0f;
}

void CommonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const double t = now();
    const int n = buffer.getNumSamples();
    if (isAuvalHost)
        return;
    ScopedDenormalsOff denormals;
    reportLatencyToHost();

    const bool offline = nonRealtimeQuery ? nonRealtimeQuery() : isNonRealtime();
    if (offline || n > maxStreamedBlock)
    {
        processBlockBypassed (buffer, midi);
        return;
    }

    // The keyboard follows the host's notes and adds its own; the framework's buffer pass would copy
    // every event into a message (system exclusive to the heap), so the notes are passed one by one.
    for (const auto metadata : midi)
        if (metadata.numBytes <= 3)
            keyboardState.processNextMidiEvent (metadata.getMessage());
    keyboardEvents.clear();
    keyboardState.processNextMidiBuffer (keyboardEvents, 0, n, true);
    if (!keyboardEvents.isEmpty())
        midi.addEvents (keyboardEvents, 0, n, 0);

    if (isCubaseHost && n != hostBlockSize.load())
        hostBlockMismatch.store (true);

    if (hostBlockSize.load() < 1 || hostSampleRate.load() <= 0.0)
    {
        configureHostSide (getSampleRate(), n, true, deviceToHost.getStep(), hostToDevice.getStep());
        reportLatencyToHost();
    }

    resourcesReleased.store (false);

    SyncPositionInfo position = defaultSyncPositionInfo();
    if (auto* playHead = getPlayHead())
    {
        if (auto pos = playHead->getPosition())
        {
            position.bpm = pos->getBpm().orFallback (120.0);
            if (auto sig = pos->getTimeSignature())
            {
                position.timeSigNumerator = sig->numerator;
                position.timeSigDenominator = sig->denominator;
            }
            position.ppqPosition = pos->getPpqPosition().orFallback (0.0);
            position.ppqPositionOfLastBarStart = pos->getPpqPositionOfLastBarStart().orFallback (0.0);
            position.timeInSamples = pos->getTimeInSamples().orFallback (0);
            position.timeInSeconds = pos->getTimeInSeconds().orFallback (0.0);
            position.isPlaying = pos->getIsPlaying();
            position.isRecording = pos->getIsRecording();
            position.isLooping = pos->getIsLooping();
            if (auto loop = pos->getLoopPoints())
            {
                position.ppqLoopStart = loop->ppqStart;
                position.ppqLoopEnd = loop->ppqEnd;
            }
        }
        sequencerSync.synchronizer.setSyncMode ((uint32_t) getSyncMode());
    }

    buildDeviceMidiEvents (sequencerSync, hostToDevice.getWritten(), n, midi, position, hostClock);

    const int numInputBuses = getBusCount (true);
    for (int i = 0; i < numInputBuses; ++i)
    {
        auto bus = getBusBuffer (buffer, true, i);
        onInputBusBuffer (bus);
        for (int j = 0; j < bus.getNumChannels(); ++j)
            samplePublisher.publish (0, i, j, bus.getReadPointer (j), n);
    }

    const int numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    hostToDevice.write (t, buffer.getArrayOfReadPointers(), numInputs, n);

    // Short messages only: a longer one (system exclusive) would be copied to the heap, and no
    // device handles those from the host.
    for (const auto metadata : midi)
        if (metadata.numBytes <= 3)
            handleMidiMessage (metadata.getMessage());
    midi.clear();

    const int r = deviceToHost.beginRead (t, n);

    const int sampleSteps = (int) std::floor (getSampleRate() > 0.0 ? getSampleRate() : hostSampleRate.load());
    if (r == 0 && t <= fadeStartTimeMs.load())
    {
        fadeCurrent = fadeTarget = 0.0f;
        fadeCountdown = 0;
        fadeStepsToTarget = sampleSteps;
    }
    else if (r == 0)
    {
        if (fadeTarget != 1.0f)
        {
            fadeTarget = 1.0f;
            if (fadeStepsToTarget < 1)
            {
                fadeCurrent = 1.0f;
                fadeCountdown = 0;
            }
            else
            {
                fadeCountdown = fadeStepsToTarget;
                fadeStep = (fadeTarget - fadeCurrent) / (float) fadeCountdown;
            }
        }
    }
    else
    {
        fadeCurrent = fadeTarget = 0.0f;
        fadeCountdown = 0;
        fadeStepsToTarget = (int) std::floor ((double) sampleSteps * 0.005);
    }
    prepareFadeRamp (n);

    if (!isStandaloneWrapper())
    {
        const int numOutputBuses = getBusCount (false);
        int firstChannel = 0;
        for (int j = 0; j < numOutputBuses; ++j)
        {
            const int numChannels = getChannelCountOfBus (false, j);
            if (firstChannel + numChannels > buffer.getNumChannels())
                break;
            juce::AudioBuffer<float> bus (buffer.getArrayOfWritePointers() + firstChannel, numChannels, n);
            firstChannel += numChannels;
            if (j >= maxOutputBuses)
            {
                bus.clear();
                continue;
            }
            const bool monoBus = busChannelMap.getDeviceChannel (j, 0).channel >= 0 && !busChannelMap.getDeviceChannel (j, 0).stereo;
            for (int k = 0; k < numChannels; ++k)
            {
                const auto dc = busChannelMap.getDeviceChannel (j, k);
                float* dest = bus.getWritePointer (k);
                if (dc.channel < 0 || dc.channel >= numDeviceChannels)
                    juce::FloatVectorOperations::clear (dest, n); // nothing of the instrument's: never stale host audio
                else if (monoBus && k > 0)
                    juce::FloatVectorOperations::copy (dest, bus.getReadPointer (0), n);
                else
                    fillFromDevice (dest, dc.channel, n);
                samplePublisher.publish (1, j, k, dest, n);
            }
            onOutputBusBuffer (bus);
        }
        // Output channels beyond every bus (never expected) carry nothing either.
        for (int ch = juce::jmax (firstChannel, numInputs); ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, n);
    }
    else
    {
        const int outChannels = getBusCount (false) > 0 ? juce::jmin (getChannelCountOfBus (false, 0), buffer.getNumChannels()) : 0;
        juce::AudioBuffer<float> out (buffer.getArrayOfWritePointers(), outChannels, n);
        out.clear();
        scratchBuffer.setSize (juce::jmax (1, outChannels), n, false, false, true);
        const int numOutputBuses = juce::jmin (getBusCount (false), maxOutputBuses);
        for (int i = 0; i < numOutputBuses; ++i)
        {
            if (!busChannelMap.isMonitored (i))
                continue;
            const bool monoBus = !busChannelMap.getDeviceChannel (i, 0).stereo;
            for (int k = 0; k < outChannels; ++k)
            {
                const auto dc = busChannelMap.getDeviceChannel (i, k);
                if (dc.channel < 0 || dc.channel >= numDeviceChannels)
                    continue;
                float* s = scratchBuffer.getWritePointer (k);
                if (monoBus && k > 0)
                    juce::FloatVectorOperations::copy (s, scratchBuffer.getReadPointer (0), n);
                else
                    fillFromDevice (s, dc.channel, n);
                out.addFrom (k, 0, s, n);
            }
        }
        const float g = monitorGain.load();
        if (g != monitorGainSmoothed.getTargetValue())
            monitorGainSmoothed.setTargetValue (g);
        monitorGainSmoothed.applyGain (out, n);
        smoothedOutputGain.store (monitorGainSmoothed.getCurrentValue());
        for (int k = 0; k < outChannels; ++k)
            samplePublisher.publish (1, 0, k, out.getReadPointer (k), n);
        onOutputBusBuffer (out);
        for (int ch = outChannels; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, n);
    }

    if (fadeCurrent < 1.0f)
    {
        if (n < fadeCountdown)
        {
            fadeCurrent += (float) n * fadeStep;
            fadeCountdown -= n;
        }
        else
        {
            fadeCurrent = fadeTarget;
            fadeCountdown = 0;
        }
    }
    fadeGainValue.store (fadeCurrent);

    samplePublisher.endBlock (0);
    samplePublisher.endBlock (1);
}

// ---------------------------------------------------------------------------------------------
// Device audio thread

void CommonAudioProcessor::processDeviceAudio (const float* const* in, int numIn, float* const* out, int numOut, int frames, double timeMs)
{
    if (!resourcesReleased.load())
    {
        hostToDevice.beginRead (timeMs, frames);
        const int numHostInputs = juce::jmin (getTotalNumInputChannels(), maxStreamedInputs);
        for (int i = 0; i < numHostInputs; ++i)
        {
            const int d = inputRouting[(size_t) i].load();
            if (d >= 0 && d < numOut)
                hostToDevice.readChannel (out[d], i, frames);
        }
        deviceToHost.write (timeMs, in, numIn, frames);
        if (isStandaloneWrapper() && recorders != nullptr)
            recorders->processBlock (in, numIn, frames);
    }
    if (streamsReconfigured.load())
    {
        updateLatency();
        streamsReconfigured.store (false);
        fadeStartTimeMs.store (now() + 1000.0);
    }
}

void CommonAudioProcessor::prepareSyncBlock (uint8_t* syncArea, uint32_t syncCapacity, int frames, int syncSampleWidth)
{
    ::prepareSyncBlock (sequencerSync, syncArea, syncCapacity, frames, syncSampleWidth, hostToDevice.getSamplesRead());
}

void CommonAudioProcessor::setInputRouting (int input, int deviceChannel)
{
    if (input < 0 || input >= numRoutingEntries)
        return;
    inputRouting[(size_t) input].store (deviceChannel);
    for (int t = 0; t < numRoutingEntries; ++t)
    {
        bool routed = false;
        for (int i = 0; i < numRoutingEntries; ++i)
            routed = routed || inputRouting[(size_t) i].load() == t;
        trackHasInput[(size_t) t].store (routed);
    }
}

// ---------------------------------------------------------------------------------------------
// State and device selection (message thread)

void CommonAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (isStandaloneWrapper())
        return;
    pluginState->writeChunk (destData);
}

void CommonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (isStandaloneWrapper() || data == nullptr || sizeInBytes <= 0)
        return;
    pluginState->restoreFromChunk (data, (size_t) sizeInBytes);
    if (pluginState->getBool (StateIds::AutoSelectDeviceEnabled, true))
        pluginState->setInt64 (StateIds::SelectedDeviceUID, 0);
}

void CommonAudioProcessor::sourceUpdated (SafeChangeBroadcaster& source)
{
    auto list = deviceClient->getDeviceList();
    if (&source == pluginState.get())
    {
        const auto id = source.changedId;
        if (id == StateIds::AutoSelectDeviceEnabled)
        {
            const bool enabled = pluginState->getBool (StateIds::AutoSelectDeviceEnabled, true);
            if (enabled && !autoSelectWasEnabled)
            {
                pluginState->setInt64 (StateIds::SelectedDeviceUID, 0);
                deviceClient->setSelectedDeviceUID (0);
                autoSelectDevice();
            }
            autoSelectWasEnabled = enabled;
        }
        else if (id == StateIds::SelectedDeviceUID)
        {
            const auto uid = (uint64_t) pluginState->getInt64 (StateIds::SelectedDeviceUID, 0);
            if (uid != 0 && uid != deviceClient->getSelectedDeviceUID())
                deviceClient->setSelectedDeviceUID (uid);
            if (uid != 0)
                if (auto name = list->getDeviceName (uid))
                    if (pluginState->getSelectedDeviceName() != juce::String (*name))
                        pluginState->setSelectedDeviceName (*name);
        }
    }
    else if (&source == list.get())
    {
        const auto uid = (uint64_t) pluginState->getInt64 (StateIds::SelectedDeviceUID, 0);
        if (uid != 0)
        {
            if (auto name = list->getDeviceName (uid))
                if (juce::String (*name) != pluginState->getSelectedDeviceName())
                    pluginState->setSelectedDeviceName (*name);
        }
        else if (pluginState->getBool (StateIds::AutoSelectDeviceEnabled, true))
        {
            autoSelectDevice();
        }
    }
}

void CommonAudioProcessor::autoSelectDevice()
{
    auto list = deviceClient->getDeviceList();
    for (const auto& line : list->describeDevices())
        TL_LOG_INFO ("{}", line);
    for (auto uid : list->getDeviceUids())
    {
        if (list->getNumberOfAudioClients (uid) != 0)
            continue;
        pluginState->setInt64 (StateIds::SelectedDeviceUID, (juce::int64) uid);
        if (auto name = list->getDeviceName (uid))
            pluginState->setSelectedDeviceName (*name);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Host parameters (message thread, while the device processor is built)

template <typename ParameterType>
bool CommonAudioProcessor::addParameters (MachineDataObject& object, int track, int group, int kind, const juce::String& prefix)
{
    const auto ids = object.getAutomatableIds (group);
    for (const auto& id : ids)
    {
        int parameterNumber = -1;
        if (!object.getParameterNumber (id, parameterNumber))
            continue;
        auto parameter =
            std::make_unique<ParameterType> (&object, id, parameterNumber, track, kind, prefix, getTransmitNumber (object, id));
        object.bindHostParameter (id, parameter.get());
        addParameter (parameter.release());
    }
    return !ids.empty();
}

bool CommonAudioProcessor::addSoundParameters (MachineDataObject& object, int track, int group)
{
    return addParameters<MachineSoundParameter> (object, track, group, PluginParameter::sound, "T" + juce::String (track + 1) + " ");
}

bool CommonAudioProcessor::addSoundParameters (MachineDataObject& object, int track, int group, const juce::String& namePrefix)
{
    return addParameters<MachineSoundParameter> (object, track, group, PluginParameter::sound, namePrefix);
}

bool CommonAudioProcessor::addFxParameters (MachineDataObject& object, int track, int group)
{
    return addParameters<MachineFxParameter> (object, track, group, PluginParameter::effects, "FX ");
}

bool CommonAudioProcessor::addKitParameters (MachineDataObject& object, int track, int group)
{
    return addParameters<MachineKitParameter> (object, track, group, PluginParameter::kitOrSettings, {});
}

bool CommonAudioProcessor::addSettingsParameters (MachineDataObject& object, int track, int group)
{
    return addParameters<MachineSettingsParameter> (object, track, group, PluginParameter::kitOrSettings, {});
}

bool CommonAudioProcessor::addCvParameters (MachineDataObject& object, int track, int group)
{
    return addParameters<MachineCvParameter> (object, track, group, PluginParameter::cv, "CV ");
}

// ---------------------------------------------------------------------------------------------
// Notices (message thread)

HostChecks::Inputs CommonAudioProcessor::gatherHostCheckInputs()
{
    HostChecks::Inputs in;
    in.liveHostType = hostType;
    in.isCubaseHost = isCubaseHost;
    in.hostBlockMismatch = hostBlockMismatch.load();
    in.hostBlockSize = hostBlockSize.load();
    in.bufferNotificationDismissed = preferences->getBufferSizeNotificationDismissed();
    in.powerPlanNotificationDismissed = preferences->getWindowsPowerPlanNotificationDismissed();
    in.powerPlanThrottles = !in.powerPlanNotificationDismissed &&
                            (powerPlanQuery ? powerPlanQuery() : HostChecks::powerPlanThrottles (HostChecks::readCpuGovernor));
    if (deviceClient != nullptr)
    {
        in.deviceLatency = deviceClient->getDeviceLatency();
        in.wantedDeviceUid = deviceClient->getSelectedDeviceUID();
        in.supportedDeviceProtocol = deviceClient->getSupportedProtocolVersion();
        in.wantedDeviceListed = in.wantedDeviceUid != 0 && deviceClient->getDeviceList()->contains (in.wantedDeviceUid);
        if (in.wantedDeviceListed)
            if (auto d = deviceClient->getDeviceList()->getDescription (in.wantedDeviceUid))
                in.deviceProtocolVersion = d->tandemlinkProtocolVersion;
        in.deviceOpen = deviceClient->isDeviceOpen();
    }
    in.hasEngineConnection = engineConnection != nullptr;
    in.engineProtocolVersion = engineConnection != nullptr ? engineConnection->getState() : 0;
    in.autoSelectEnabled = pluginState->getBool (StateIds::AutoSelectDeviceEnabled, true);
    in.pendingReadRequests = getNumPendingReadRequests();
    in.msSinceCreation = (notificationClock ? notificationClock() : juce::Time::getMillisecondCounterHiRes()) - createdAtMs;
    return in;
}

void CommonAudioProcessor::createNotifications()
{
    createdAtMs = notificationClock ? notificationClock() : juce::Time::getMillisecondCounterHiRes();
    using N = Notification;
    struct Row
    {
        N::Type type;
        N::Buttons buttons;
    };
    const Row rows[HostChecks::numNotifications] = {
        { N::Type::Warning, N::Buttons::Dismiss }, { N::Type::Warning, N::Buttons::Dismiss }, { N::Type::Error, N::Buttons::none },
        { N::Type::Error, N::Buttons::none },      { N::Type::Error, N::Buttons::none },      { N::Type::Warning, N::Buttons::none },
        { N::Type::Error, N::Buttons::none },      { N::Type::Info, N::Buttons::none },       { N::Type::Info, N::Buttons::none },
        { N::Type::Info, N::Buttons::none },
    };
    for (int i = 0; i < HostChecks::numNotifications; ++i)
    {
        const int number = i + 1;
        juce::WeakReference<CommonAudioProcessor> self (this);
        auto text = [self, number]() -> juce::String
        {
            if (auto* p = self.get())
                return HostChecks::getText (number, p->gatherHostCheckInputs());
            return "ERROR";
        };
        auto timer = [self, number]
        {
            if (auto* p = self.get())
                return HostChecks::isShown (number, p->gatherHostCheckInputs()) ? N::TimerFunctionResult::Show
                                                                                : N::TimerFunctionResult::Dismiss;
            return N::TimerFunctionResult::Dismiss;
        };
        N::ResponseFunction response;
        if (number == 1 || number == 2)
            response = [self, number] (N::Response r)
            {
                auto* p = self.get();
                if (p == nullptr || r != N::Response::Dismiss)
                    return;
                if (number == 1)
                    p->preferences->setBufferSizeNotificationDismissed (true);
                else
                    p->preferences->setWindowsPowerPlanNotificationDismissed (true);
            };
        auto n = std::make_shared<N> (text, rows[i].type, rows[i].buttons, number != 10, timer, response);
        hostNotifications.push_back (n);
        notifications.addNotification (n, false);
    }
}
