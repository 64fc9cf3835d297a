// The driver object: construction, the host-facing operations, the device manager's hooks and the
// latency bookkeeping.
#include "asio_driver/QVAsioDriver.h"

#include "asio_driver/ControlPanelLauncher.h"

#include "asio_common/OtherMakerIds.h"
#include "asio_common/DriverIdentity.h"
#include "asio_client/QVWinDevice.h"
#include "zqcore/userruntime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace asio_driver
{

using asio_client::QVWinDevice;

namespace
{
std::atomic<int> gInstances { 0 };
asio_client::QVTimestampFilter::Clock gClock = nullptr;

void* arsAllocate (uint64_t size) { return std::malloc (size_t (size)); }
void arsFree (void* p) { std::free (p); }

void copyText (char* out, size_t size, const char* text)
{
    std::strncpy (out, text ? text : "", size - 1);
    out[size - 1] = 0;
}

const asio_common::ModelProfile* profileFor (QVWinDevice* device)
{
    if (!device)
        return asio_common::getModelProfile (nullptr);
    const UsbDeviceId id = device->getUsbId();
    return asio_common::getModelProfile (&id);
}
} // namespace

bool PreparedState::hasMessage() const
{
    return (engineCallbacks && engineCallbacks->asioMessage) || (callbacks && callbacks->asioMessage);
}

bool PreparedState::hasSampleRateHook() const
{
    return (engineCallbacks && engineCallbacks->sampleRateDidChange) || (callbacks && callbacks->sampleRateDidChange);
}

void SwitchCounters::clear()
{
    for (auto* c :
         { &hostSwitches, &skippedBuffers, &outputTimeouts, &deviceChunksIn, &deviceChunksOut, &droppedInputChunks, &droppedHostBuffers })
        c->store (0);
}

void QVAsioDriver::setClockForTesting (asio_client::QVTimestampFilter::Clock clock) { gClock = clock; }
int QVAsioDriver::instanceCount() { return gInstances.load(); }

QVAsioDriver::QVAsioDriver (IUnknown* outer, HRESULT*)
    : CUnknown (asio_common::getDriverName(), outer),
      timestampFilter (1, gClock),
      settings (asio_common::AsioRegistry::getSettingsKeyPath())
{
    if (gInstances.fetch_add (1) + 1 == 1)
        asio_common::arsInitTables (arsAllocate);
    QVString vendor, product;
    settings.readString ("LastVendor", vendor, "");
    settings.readString ("LastProduct", product, "");
    copyText (lastVendor, sizeof lastVendor, vendor.getBuffer());
    copyText (lastProduct, sizeof lastProduct, product.getBuffer());

    channelQueues = new (std::nothrow) ChannelQueue[kArsChannels];
    for (int i = 0; i < kArsChannels; ++i)
    {
        if (channelQueues)
        {
            channelQueues[i].owner = this;
            channelQueues[i].index = i;
            channelQueues[i].input.reset();
            channelQueues[i].output.reset();
        }
        inConverters[i] = {};
        inConverters[i].inRate = 48000;
        outConverters[i] = {};
        outConverters[i].outRate = 48000;
    }

    streamState.reset();
    int32_t n = 2;
    settings.readDword ("LastInputs", &n, 2);
    streamState.channels.inChannels = uint32_t (n);
    n = 2;
    settings.readDword ("LastOutputs", &n, 2);
    streamState.channels.outChannels = uint32_t (n);

    outputReadyState.event = win32::CreateEventA (nullptr, 0, 0, nullptr);

    latency.bufferSize = 256;
    latency.forced = 1;
    PerformanceMode mode;
    mode.setDefault();
    asio_common::computeLatencies (mode, UsbDeviceId {}, 0, latency, 44100, false);

    outputs.reset (true);
    outgoingSide.reset (true);
    incomingSide.reset (true);
    extraOutputs.reset (true);
}

QVAsioDriver::~QVAsioDriver()
{
    stop();
    disposeBuffers();
    inputs.free();
    inputChunks.free();
    outputs.free();
    outgoingSide.free();
    incomingSide.free();
    setArsSampleRate (0);
    delete deviceManager;
    deviceManager = nullptr;
    delete[] channelQueues;
    if (outputReadyState.event)
        win32::CloseHandle (outputReadyState.event);
    if (gInstances.fetch_sub (1) - 1 == 0)
        asio_common::arsReleaseTables (arsFree);
}

HRESULT QVAsioDriver::NonDelegatingQueryInterface (REFIID riid, void** object)
{
    if (object != nullptr && riid == *asio_common::getDriverClsid())
        return GetInterface (static_cast<IASIO*> (this), object);
    return CUnknown::NonDelegatingQueryInterface (riid, object);
}

// ---------------------------------------------------------------------------------------------
// IASIO

ASIOBool QVAsioDriver::init (void* handle)
{
    engineMode = handle == reinterpret_cast<void*> (intptr_t (-1));
    sysHandle = engineMode ? nullptr : handle;
    if (initialized)
        return 1;
    copyText (errorText, sizeof errorText, "USB hardware not found. (It's disconnected or the USB-Driver is not available.)");
    if (!deviceManager)
    {
        deviceManager = new (std::nothrow) asio_client::QVDeviceManager (this, engineMode);
        if (deviceManager)
            deviceManager->scanDevices();
    }
    copyText (errorText, sizeof errorText, "USB hardware not found.");
    if (QVWinDevice* device = currentDevice())
        device->readStreamState (reinterpret_cast<uint8_t*> (&streamState));
    else
    {
        streamState.channels.rate = 44100;
        int32_t n = 2;
        settings.readDword ("LastInputs", &n, 2);
        streamState.channels.inChannels = uint32_t (n);
        n = 2;
        settings.readDword ("LastOutputs", &n, 2);
        streamState.channels.outChannels = uint32_t (n);
    }
    setArsSampleRate (0);
    asio_common::AsioRegistry::ensureKey (settings.path());
    settings.writeDword ("LastInputs", int32_t (streamState.channels.inChannels));
    settings.writeDword ("LastOutputs", int32_t (streamState.channels.outChannels));
    updateLatencies (false);
    initialized = true;
#if TL_ASIO_CLIENT_ENGINE
    return 1;
#else
    return currentDevice() ? 1 : 0;
#endif
}

void QVAsioDriver::getDriverName (char* name)
{
    if (name == nullptr)
        return;
    std::strncpy (name, asio_common::getDriverName(), 31);
    name[31] = 0;
}

int32_t QVAsioDriver::getDriverVersion() { return int32_t (asio_common::kDriverVersion); }

void QVAsioDriver::getErrorMessage (char* text)
{
    if (text == nullptr)
        return;
    std::memcpy (text, errorText, 123);
    text[123] = 0;
}

ASIOError QVAsioDriver::start()
{
#if !TL_ASIO_CLIENT_ENGINE
    if (!currentDevice())
        return ASE_NotPresent;
#endif
    hostConfigured = true;
    if (!prepared || formatChanged)
        return ASE_NotPresent;
    // A second start begins again from the first half.
    if (prepared->running)
        stop();
    outputReadyState.state = 0;
    __atomic_store_n (&outputReadyState.waiting, 0, __ATOMIC_SEQ_CST);
    resetTimestampFilter (int (latency.bufferSize));
    RunningState& state = prepared->running.emplace();
    live.store (&state, std::memory_order_release);
    if (deviceManager)
        deviceManager->startStreaming (false);
    return ASE_OK;
}

ASIOError QVAsioDriver::stop()
{
    // The audio thread stops serving before the device stops; stopping the device joins that thread,
    // after which the running state can go.
    live.store (nullptr, std::memory_order_release);
    if (deviceManager)
        deviceManager->stopStreaming();
    if (prepared)
        prepared->running.reset();
    return ASE_OK;
}

ASIOError QVAsioDriver::getChannels (int32_t* inputs, int32_t* outputs)
{
    QVWinDevice* device = currentDevice();
#if !TL_ASIO_CLIENT_ENGINE
    if (!device)
    {
        if (inputs)
            *inputs = 0;
        if (outputs)
            *outputs = 0;
        return ASE_NotPresent;
    }
#endif
    if (!inputs || !outputs)
        return ASE_InvalidParameter;
    int32_t in = int32_t (streamState.channels.inChannels);
    int32_t out = int32_t (streamState.channels.outChannels);
    if (out == 0)
        out = 2;
    in += in & 1;
    out += out & 1;
    if (const asio_common::ModelProfile* p = profileFor (device))
    {
        if (p->inputs > 0)
            in = p->inputs;
        if (p->outputs > 0)
            out = p->outputs;
    }
    *inputs = in;
    *outputs = out;
    return ASE_OK;
}

ASIOError QVAsioDriver::getLatencies (int32_t* input, int32_t* output)
{
    if (!input || !output)
        return ASE_InvalidParameter;
    *input = latency.inputLatency;
    *output = latency.outputLatency;
    return ASE_OK;
}

ASIOError QVAsioDriver::getBufferSize (int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity)
{
    if (!minimum || !maximum || !preferred || !granularity)
        return ASE_InvalidParameter;
    hostConfigured = true;
    *granularity = -1;
    DefaultBufferSize stored;
    stored.set (256, false);
    bool forced = false;
    if (asio_client::QVDeviceManager::readDefaultBufferSize (deviceManager, stored))
    {
        *preferred = int32_t (stored.size());
        forced = stored.force();
    }
    else
    {
        const uint32_t rate = streamState.channels.rate;
        *preferred = rate >= 176400 ? 1024 : rate >= 88200 ? 512 : 256;
    }
    *minimum = 32;
    *maximum = 4096;
    if (forced)
    {
        *minimum = *maximum = *preferred;
        *granularity = 0;
    }
    if (*preferred < *minimum || *preferred > *maximum)
        *preferred = *maximum;
    if (*minimum == *maximum)
    {
        *preferred = *maximum;
        *granularity = 0;
    }
    return ASE_OK;
}

ASIOError QVAsioDriver::canSampleRate (ASIOSampleRate rate)
{
    if (!deviceManager)
        return ASE_NoClock;
    if (!(rate >= 0 && rate < 2147483647.0))
        return ASE_NoClock;
    const int r = int (rate);
    QVWinDevice* device = currentDevice();
    if (!device)
        return r == 44100 ? ASE_OK : ASE_NoClock;
    if (r == 44100 || r == 48000 || r == 96000)
        return ASE_OK;
    if ((r == 32000 || r == 88200) && asio_common::other_makers::is (device->getUsbId(), asio_common::other_makers::kNoSlowRates))
        return ASE_NoClock;
    return device->canSampleRate (r) ? ASE_OK : ASE_NoClock;
}

ASIOError QVAsioDriver::getSampleRate (ASIOSampleRate* rate)
{
    if (!rate)
        return ASE_InvalidParameter;
    *rate = arsRate != 0 ? double (arsRate) : double (streamState.channels.rate);
    return ASE_OK;
}

ASIOError QVAsioDriver::setSampleRate (ASIOSampleRate rate)
{
    if (canSampleRate (rate) != ASE_OK)
        return ASE_NoClock;
    const int r = int (rate);
    if (r == arsRate)
        return ASE_OK;
    const int wanted = r == 44100 || r == 96000 ? r : 0;
    if (wanted == arsRate)
        return ASE_OK;
    if (!currentDevice())
        return ASE_NoClock;
    const bool wasRunning = isRunning();
    stop();
    setArsSampleRate (wanted);
    updateLatencies (true);
    resetTimestampFilter (int (latency.bufferSize));
    if (wasRunning)
    {
        start();
        updateLatencies (true);
    }
    return ASE_OK;
}

ASIOError QVAsioDriver::getClockSources (ASIOClockSource* clocks, int32_t* count)
{
    if (!clocks || !count)
        return ASE_InvalidParameter;
    clocks[0].index = 0;
    clocks[0].associatedChannel = -1;
    clocks[0].associatedGroup = -1;
    clocks[0].isCurrentSource = ASIOTrue;
    copyText (clocks[0].name, sizeof clocks[0].name, "Hardware");
    *count = 1;
    return ASE_OK;
}

ASIOError QVAsioDriver::setClockSource (int32_t reference) { return reference == 0 ? ASE_OK : ASE_NotPresent; }

ASIOError QVAsioDriver::getSamplePosition (ASIOSamples* position, ASIOTimeStamp* time)
{
    asio_client::ASIOTimeRecord t {};
    timestampFilter.fillAsioTime (&t, &lastReportedRate);
    if (position)
    {
        position->hi = t.samplePositionHi;
        position->lo = t.samplePositionLo;
    }
    if (time)
    {
        time->hi = t.systemTimeHi;
        time->lo = t.systemTimeLo;
    }
    return ASE_OK;
}

ASIOError QVAsioDriver::getChannelInfo (ASIOChannelInfo* info)
{
    if (!info)
        return ASE_InvalidParameter;
    int32_t maxIn = 2, maxOut = 2;
    const ASIOError e = getChannels (&maxIn, &maxOut);
    if (e != ASE_OK)
        return e;
    const bool input = info->isInput != 0;
    if (info->channel < 0 || info->channel >= (input ? maxIn : maxOut))
        return ASE_InvalidParameter;
    std::memset (info->name, 0, sizeof info->name);
    QVWinDevice* device = currentDevice();
    info->type = device && device->floatFormat() ? ASIOSTFloat32LSB : ASIOSTInt32LSB;
    info->channelGroup = 0;
    info->isActive = ASIOFalse;
    const int32_t* list = nullptr;
    const int32_t n = input ? activeInputs (&list) : activeOutputs (&list);
    for (int32_t i = 0; i < n && i < kMaxActiveChannels; ++i)
        if (list[i] == info->channel)
            info->isActive = ASIOTrue;
    const asio_common::ModelProfile* p = profileFor (device);
    asio_common::formatChannelName (info->channel, input ? "In" : "Out", p ? (input ? p->inputNames : p->outputNames) : nullptr,
                                    info->name);
    return ASE_OK;
}

void QVAsioDriver::configureBlocks (int32_t bufferSize, int32_t maxIn, int32_t maxOut)
{
    int32_t nIn = streamState.channels.inChannels ? int32_t (streamState.channels.inChannels) : maxIn;
    int32_t nOut = streamState.channels.outChannels ? int32_t (streamState.channels.outChannels) : maxOut;
    if (const asio_common::ModelProfile* p = profileFor (currentDevice()))
    {
        if (p->inputs > 0)
            nIn = p->inputs;
        if (p->outputs > 0)
            nOut = p->outputs;
    }
    nIn = nIn < 0 ? 0 : nIn > kMaxActiveChannels ? kMaxActiveChannels : nIn;
    nOut = nOut < 0 ? 0 : nOut > kMaxActiveChannels ? kMaxActiveChannels : nOut;
    inputs.allocate (0, uint32_t (nIn), uint32_t (bufferSize), true);
    inputChunks.allocate (0, uint32_t (nIn), 32, true);
    // Room for the rate-conversion path's 32-frame layout of the output block.
    outputs.allocate (0, uint32_t (nOut), uint32_t (bufferSize < 32 ? 32 : bufferSize), true);
    if (bufferSize < 32)
        outputs.allocate (0, uint32_t (nOut), uint32_t (bufferSize), true);
    extraOutputs.allocate (nOut, 0, uint32_t (bufferSize), true);
    extraInputs.allocate (nIn, 0, uint32_t (bufferSize), true);
}

// Fills a fresh prepared state; bad channel entries dispose of the buffers as disposeBuffers does.
ASIOError QVAsioDriver::buildBuffers (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, PreparedState& state)
{
    hostConfigured = true;
    int32_t maxIn = 2, maxOut = 2;
    const ASIOError e = getChannels (&maxIn, &maxOut);
    if (e != ASE_OK)
        return e;
    if (count < 0 || (count > 0 && !infos))
        return ASE_InvalidParameter;
    int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    getBufferSize (&minimum, &maximum, &preferred, &granularity);
    if (bufferSize < minimum || bufferSize > maximum)
        return ASE_InvalidParameter;
    latency.bufferSize = uint32_t (bufferSize);
    latency.forced = 1;
    configureBlocks (bufferSize, maxIn, maxOut);
    const bool swapped = maxIn == 4 && asio_common::other_makers::is (currentDevice() ? currentDevice()->getUsbId() : UsbDeviceId {},
                                                                      asio_common::other_makers::kSwappedInputs);
    for (int32_t i = 0; i < count; ++i)
    {
        ASIOBufferInfo& info = infos[i];
        if (info.channelNum < 0)
        {
            disposeBuffers();
            return ASE_InvalidParameter;
        }
        const bool input = info.isInput != 0;
        if ((input && info.channelNum >= maxIn) || (!input && info.channelNum >= maxOut))
        {
            info.buffers[0] = info.buffers[1] = nullptr;
            continue;
        }
        // The lists hold at most one entry per channel: check before appending.
        if (input ? state.activeInputCount >= maxIn || state.activeInputCount >= kMaxActiveChannels
                  : state.activeOutputCount >= maxOut || state.activeOutputCount >= kMaxActiveChannels)
        {
            disposeBuffers();
            return ASE_InvalidParameter;
        }
        if (input)
        {
            state.activeInputList[state.activeInputCount++] = info.channelNum;
            uint32_t channel = uint32_t (info.channelNum);
            if (swapped)
                channel ^= 2u;
            int32_t* p0 = nullptr;
            int32_t* p1 = nullptr;
            inputs.getChannel (0, channel, true, &p0);
            inputs.getChannel (1, channel, true, &p1);
            info.buffers[0] = p0;
            info.buffers[1] = p1;
        }
        else
        {
            state.activeOutputList[state.activeOutputCount++] = info.channelNum;
            int32_t* p0 = nullptr;
            int32_t* p1 = nullptr;
            outputs.getChannel (0, uint32_t (info.channelNum), true, &p0);
            outputs.getChannel (1, uint32_t (info.channelNum), true, &p1);
            info.buffers[0] = p0;
            info.buffers[1] = p1;
        }
    }
    return ASE_OK;
}

ASIOError QVAsioDriver::createBuffers (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, ASIOCallbacks* hostCallbacks)
{
#if TL_ASIO_CLIENT_ENGINE
    (void) infos;
    (void) count;
    (void) bufferSize;
    (void) hostCallbacks;
    return ASE_InvalidMode;
#else
    // A host without callbacks or without its buffer switch could never be served.
    if (!hostCallbacks || !hostCallbacks->bufferSwitch)
        return ASE_InvalidParameter;
    // New buffers replace the old ones, which must not be streaming while the blocks change.
    stop();
    prepared.reset();
    PreparedState state;
    const ASIOError e = buildBuffers (infos, count, bufferSize, state);
    if (e != ASE_OK)
        return e;
    state.callbacks = hostCallbacks;
    state.hostHasTimeInfo = hostCallbacks->asioMessage && hostCallbacks->asioMessage (kAsioSupportsTimeInfo, 0, nullptr, nullptr) != 0 &&
                            hostCallbacks->bufferSwitchTimeInfo;
    return finishBuffers (std::move (state), bufferSize);
#endif
}

ASIOError QVAsioDriver::finishBuffers (PreparedState&& state, int32_t bufferSize)
{
    prepared.emplace (std::move (state));
    lastReportedRate = double (streamState.channels.rate);
    updateLatencies (true);
    resetTimestampFilter (bufferSize);
    return ASE_OK;
}

#if TL_ASIO_CLIENT_ENGINE
ASIOError QVAsioDriver::createBuffersDirect (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, EngineCallbacks* table)
{
    if (!table || !table->bufferSwitch)
        return ASE_InvalidParameter;
    stop();
    prepared.reset();
    PreparedState state;
    const ASIOError e = buildBuffers (infos, count, bufferSize, state);
    if (e != ASE_OK)
        return e;
    state.engineCallbacks = table;
    state.hostHasTimeInfo = table->asioMessage && table->asioMessage (table->context, kAsioSupportsTimeInfo, 0, nullptr, nullptr) != 0 &&
                            table->bufferSwitchTimeInfo;
    return finishBuffers (std::move (state), bufferSize);
}

bool QVAsioDriver::chooseFirstFormat (StreamFormat* chosen)
{
    QVWinDevice* device = currentDevice();
    if (!device || isRunning() || settings.hasChildStartingWith ("Last_"))
        return false;
    StreamSettings current {};
    if (!device->readStreamState (reinterpret_cast<uint8_t*> (&current)) || current.channels.outChannels != 0)
        return false;
    bool changed = false;
    StreamFormat format {};
    if (!device->chooseStreamFormat (48000, &changed, &format, &settings))
        return false;
    uint8_t scratch[72] = {};
    if (!device->applyStreamFormat (format, &settings, scratch))
        return false;
    // An unchanged format is not applied again, and so not stored: the choice is made once.
    device->writeLastFormat (&settings);
    device->readStreamState (reinterpret_cast<uint8_t*> (&streamState));
    updateLatencies (false);
    if (chosen)
        *chosen = format;
    return true;
}

bool QVAsioDriver::streamedChannels (uint8_t inputsCarried[16], uint8_t outputsCarried[16])
{
    QVWinDevice* device = currentDevice();
    if (!prepared || !device || arsRate != 0 || !inputsCarried || !outputsCarried)
        return false;
    // The other maker's swapped inputs take block channel c ^ 2 for channel c.
    int32_t maxIn = 0, maxOut = 0;
    if (getChannels (&maxIn, &maxOut) != ASE_OK ||
        (maxIn == 4 && asio_common::other_makers::is (device->getUsbId(), asio_common::other_makers::kSwappedInputs)))
        return false;
    uint8_t in[16], out[16];
    if (!device->streamedChannels (true, in) || !device->streamedChannels (false, out))
        return false;
    std::memcpy (inputsCarried, in, sizeof in);
    std::memcpy (outputsCarried, out, sizeof out);
    return true;
}

bool QVAsioDriver::getSideStreams (SideStream* incoming, SideStream* outgoing)
{
    if (!prepared)
        return false;
    // While streaming the blocks stay as they are: the audio thread writes them.
    const bool configure = !prepared->running;
    const uint32_t frames = latency.bufferSize;
    QVWinDevice* device = currentDevice();
    const bool link2 = device && device->getUsbId().isTandemlink2Device();
    if (incoming)
        *incoming = {};
    if (link2)
    {
        if (configure)
            incomingSide.allocate (0, 1, frames, true);
        if (incoming)
        {
            incoming->halves[0] = incomingSide.half[0];
            incoming->halves[1] = incomingSide.half[1];
            incoming->bytesPerFrame = 4;
        }
    }
    if (configure)
        outgoingSide.allocate (0, 1, frames, true);
    if (outgoing)
    {
        outgoing->halves[0] = outgoingSide.half[0];
        outgoing->halves[1] = outgoingSide.half[1];
        outgoing->bytesPerFrame = link2 ? 4 : 2;
    }
    return true;
}
#endif

ASIOError QVAsioDriver::disposeBuffers()
{
    stop();
    prepared.reset();
    customCallback = nullptr;
    customUserData = 0;
    return ASE_OK;
}

ASIOError QVAsioDriver::controlPanel()
{
    QVWinDevice* device = currentDevice();
    const uint64_t id = device && device->getUsbId().idVendor == asio_common::kZandorixVendorId ? device->getDeviceId() : 0;
    return launchControlPanel (nullptr, id, com::serverModule()) ? ASE_OK : ASE_HWMalfunction;
}

ASIOError QVAsioDriver::future (int32_t selector, void* opt)
{
    QVWinDevice* device = currentDevice();
    switch (selector)
    {
        case kAsioEnableTimeCodeRead: timeCodeEnabled = false; return ASE_NotPresent;
        case kAsioDisableTimeCodeRead: timeCodeEnabled = false; return ASE_SUCCESS;
        case kAsioSetInputMonitor:
            if (opt && device && device->canInputMonitor())
            {
                const auto* monitor = static_cast<const ASIOInputMonitor*> (opt);
                device->setInputMonitor (monitor->input, monitor->state == 1);
                return ASE_SUCCESS;
            }
            return ASE_NotPresent;
        case kAsioCanInputMonitor: return device && device->canInputMonitor() ? ASE_SUCCESS : ASE_NotPresent;
        case kAsioCanTimeInfo:
        case kAsioCanTimeCode: return ASE_SUCCESS;
        case kSelectorStreamFormat: applyStreamFormat (opt); return ASE_SUCCESS;
        case kSelectorCommand: return runCommand (static_cast<uint8_t*> (opt));
        default: return ASE_NotPresent;
    }
}

// ---------------------------------------------------------------------------------------------
// Device manager hooks

void QVAsioDriver::resetTimestampFilter (int bufferFrames) { timestampFilter.reset (bufferFrames, hostRate(), latency.inputLatency); }

void QVAsioDriver::onCurrentDeviceChanged (int)
{
    if (!deviceManager)
        return;
    const StreamSettings before = streamState;
    if (QVWinDevice* device = currentDevice())
    {
        resetAskedForRemoval = false;
        copyText (lastVendor, sizeof lastVendor, device->getVendorName().getBuffer());
        copyText (lastProduct, sizeof lastProduct, device->getProductName().getBuffer());
        asio_common::AsioRegistry::ensureKey (settings.path());
        settings.writeString ("LastVendor", QVString (lastVendor));
        settings.writeString ("LastProduct", QVString (lastProduct));
        device->readStreamState (reinterpret_cast<uint8_t*> (&streamState));
        if (initialized &&
            (before.channels.rate != streamState.channels.rate || before.channels.inChannels != streamState.channels.inChannels ||
             before.channels.outChannels != streamState.channels.outChannels))
        {
            stop();
            requestReset (false);
        }
    }
    updateLatencies (true);
    resetTimestampFilter (int (latency.bufferSize));
}

void QVAsioDriver::onDeviceSwitched()
{
    if (currentDevice() && isRunning())
        deviceManager->startStreaming (false);
    else
        stop();
}

void QVAsioDriver::onDeviceAdded() {}

void QVAsioDriver::onDeviceRemoved()
{
    // The host hears once that its device went away; a replug of the device resumes streaming.
    if (isRunning() && !currentDevice() && !resetAskedForRemoval)
    {
        resetAskedForRemoval = true;
        requestReset (false);
    }
}

void QVAsioDriver::onBufferSizeSettingsChanged()
{
    if (QVWinDevice* device = currentDevice())
    {
        DefaultBufferSize answer;
        device->getBufferSizeSettings (answer);
    }
    updateLatencies (true);
}

void QVAsioDriver::onSampleRateChanged (QVWinDevice* device, int rate)
{
    if (!device || device != currentDevice())
        return;
    if (!prepared || !prepared->hasSampleRateHook())
        return;
    StreamSettings scratch {};
    device->readStreamState (reinterpret_cast<uint8_t*> (&scratch));
    streamState.channels.rate = uint32_t (rate);
    StreamFormat format = device->getStreamFormat();
    format.rate = uint32_t (rate);
    device->setStreamFormat (format);
    if (EngineCallbacks* table = prepared->engineCallbacks)
        table->sampleRateDidChange (table->context, double (rate));
    else
        prepared->callbacks->sampleRateDidChange (double (rate));
}

int32_t QVAsioDriver::hostMessage (int32_t selector, int32_t value)
{
    if (!prepared)
        return 0;
    if (EngineCallbacks* table = prepared->engineCallbacks; table && table->asioMessage)
        return table->asioMessage (table->context, selector, value, nullptr, nullptr);
    if (ASIOCallbacks* table = prepared->callbacks; table && table->asioMessage)
        return table->asioMessage (selector, value, nullptr, nullptr);
    return 0;
}

void QVAsioDriver::requestReset (bool)
{
    if (!prepared || !prepared->hasMessage())
        return;
    const int32_t answer = hostMessage (kAsioResetRequest, 0);
    char text[2048];
    std::snprintf (text, sizeof text, "ASIO: kAsioResetRequest returned %08X\n", unsigned (answer));
    win32::OutputDebugStringA (text);
}

// ---------------------------------------------------------------------------------------------
// Latencies

int QVAsioDriver::deviceBufferSize() const
{
    int frames = int (latency.bufferSize);
    if (arsRate != 0 && int (streamState.channels.rate) < arsRate)
        frames /= 2;
    return frames < 32 ? 32 : frames > 4096 ? 4096 : frames;
}

void QVAsioDriver::updateLatencies (bool notifyHost)
{
    const asio_common::LatencyInfo before = latency;
    QVWinDevice* device = currentDevice();
    StreamSettings s {};
    if (device && device->readStreamState (reinterpret_cast<uint8_t*> (&s)))
    {
        const bool interrupt = device->hasInterruptAudio() || device->getStreamingMode() == 1;
        const uint32_t firmware = device->getFirmwareVersion();
        asio_common::computeLatencies (s.mPerformanceMode, device->getUsbId(), firmware, latency, s.channels.rate, interrupt);
        const asio_common::ArsConverter& in = inConverters[0];
        if (hostRate() != int (s.channels.rate) && in.inRate == int32_t (s.channels.rate) && in.outRate == hostRate() && in.state &&
            channelQueues && in.user == &channelQueues[0] && channelQueues[0].owner == this && in.inRate > 0 && outConverters[0].inRate > 0)
        {
            const int32_t b = int32_t (latency.bufferSize);
            const int32_t g = in.delay;
            const int32_t h = int32_t (int64_t (outConverters[0].delay) * outConverters[0].outRate / outConverters[0].inRate);
            latency.outputOffset += g + h + b;
            latency.inputLatency += b / 2 + g;
            latency.outputLatency += b / 2 + h;
            if (asio_client::ClientBlock* cb = device->clientBlock())
                cb->notifySize = uint32_t (deviceBufferSize());
            latency.inputLatency = int32_t (int64_t (latency.inputLatency) * in.outRate / in.inRate);
            latency.outputLatency = int32_t (int64_t (latency.outputLatency) * in.outRate / in.inRate);
        }
    }
    if (notifyHost && prepared && (latency.inputLatency != before.inputLatency || latency.outputLatency != before.outputLatency))
    {
        if (!prepared->hasMessage() || hostMessage (kAsioLatenciesChanged, 0) == 0)
            requestReset (false);
    }
}

} // namespace asio_driver
