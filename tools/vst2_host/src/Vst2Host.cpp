/*
 * Loads a VST2 plug-in from a shared library, drives it through its dispatcher and answers the
 * requests it sends back. A host is built, then opened with a rate and block size, then fed MIDI,
 * transport and a test signal and asked for blocks; processing switches the plug-in on if needed,
 * and destruction switches it off before unloading. Requests from the plug-in arrive at one static
 * callback, which finds the right host through global state and passes them on. The answers read
 * the same rate, block and transport state that processing uses, so that state must be set before
 * the plug-in can ask.
 */
#include "Vst2Host.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vst2host
{
namespace
{
// Plug-ins call back with their effect; one still being made calls before its effect is known.
std::mutex hostsLock;
// Hosts whose effect is known; callback() searches it by effect pointer, so a host must be in here
// for as long as its plug-in may call. Guarded by hostsLock.
std::vector<Host*> liveHosts;
// Set only around the entry point's call and null otherwise.
Host* loadingHost = nullptr;

using EntryPoint = AEffect* (*) (audioMasterCallback);

constexpr const char* hostVendor = "Tandemlink";
constexpr const char* hostProduct = "vst2_host";
constexpr int hostVendorVersion = 1;
// Bounds the buffers that process() allocates from counts the plug-in reports.
constexpr int maxChannels = 1024;

// Plug-ins write names into fixed host buffers and many ignore the documented lengths, so the
// buffers are generous and their last byte is forced to zero before reading.
constexpr size_t stringBufferSize = 512;

// The capacity includes the terminating zero: with 64, at most 63 characters are kept. strncpy
// also pads a short text with zeros, so the destination must really have that many bytes.
void copyString (void* destination, const char* text, size_t capacity)
{
    std::strncpy (static_cast<char*> (destination), text, capacity - 1);
    static_cast<char*> (destination)[capacity - 1] = 0;
}

bool hostCanDo (const char* what)
{
    static const char* const supported[] = { "sendVstEvents",       "sendVstMidiEvent",        "sendVstTimeInfo", "receiveVstEvents",
                                             "receiveVstMidiEvent", "reportConnectionChanges", "startStopProcess" };
    for (auto* s : supported)
        if (std::strcmp (s, what) == 0)
            return true;
    return false;
}
} // namespace

// No frames gives 0 instead of a division by zero. A sum of 2.0 over 8 frames gives the root of
// 0.25, which is 0.5.
double ChannelStats::rms() const { return frames > 0 ? std::sqrt (sumSquares / (double) frames) : 0.0; }

// Takes the bytes from the highest down, so 0x41626364 reads "Abcd". One unprintable byte discards
// the characters collected so far and gives the whole value in hexadecimal: 1 becomes
// "0x00000001".
std::string fourCharCode (int32_t id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = (char) ((uint32_t) id >> shift & 0xff);
        // Bytes from 0x80 up fail one test or the other, whether char is signed (negative) or
        // unsigned (above 0x7e).
        if (c < 0x20 || c > 0x7e)
        {
            char hex[16];
            std::snprintf (hex, sizeof (hex), "0x%08x", (unsigned) id);
            return hex;
        }
        text += c;
    }
    return text;
}

// The destructor does not run for a constructor that throws, so each failure after dlopen has to
// close the library itself.
Host::Host (const std::string& libraryPath)
{
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of processing; RTLD_LOCAL
    // keeps one plug-in's symbols from being used to resolve another's.
    library = dlopen (libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        // dlerror() clears the message it returns, so it is called once and the result kept.
        const char* why = dlerror();
        throw HostError ("cannot load " + libraryPath + ": " + (why != nullptr ? why : "unknown error"));
    }

    auto entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<EntryPoint> (dlsym (library, "main"));
    if (entry == nullptr)
    {
        dlclose (library);
        throw HostError (libraryPath + " exports neither VSTPluginMain nor main");
    }

    {
        const std::lock_guard<std::mutex> l (hostsLock);
        loadingHost = this;
    }
    // hostsLock must not be held here: the plug-in calls callback() from inside its entry point,
    // and callback() takes that lock itself.
    AEffect* made = entry (&Host::callback);
    const bool valid = made != nullptr && made->magic == kEffectMagic && made->dispatcher != nullptr;
    {
        // Clearing loadingHost and entering the list happen under one lock, so a callback from
        // another thread finds this host by one way or the other, with no gap between.
        const std::lock_guard<std::mutex> l (hostsLock);
        loadingHost = nullptr;
        if (valid)
        {
            fx = made;
            liveHosts.push_back (this);
        }
    }
    if (!valid)
    {
        dlclose (library);
        throw HostError (libraryPath + " returned no valid effect");
    }
}

// The plug-in may still call back while it stops and closes, so the host stays in the list until
// effClose has returned. The library goes last, since the effect and its code live in it.
Host::~Host()
{
    if (fx != nullptr)
    {
        suspend();
        dispatch (effClose);
    }
    {
        const std::lock_guard<std::mutex> l (hostsLock);
        liveHosts.erase (std::remove (liveHosts.begin(), liveHosts.end(), this), liveHosts.end());
    }
    fx = nullptr;
    if (library != nullptr)
        dlclose (library);
}

VstIntPtr Host::dispatch (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return fx->dispatcher (fx, opcode, index, value, ptr, opt);
}

// The buffer starts zeroed, so a plug-in that ignores the opcode yields an empty string.
std::string Host::dispatchString (VstInt32 opcode, VstInt32 index)
{
    char text[stringBufferSize] = {};
    dispatch (opcode, index, 0, text);
    text[stringBufferSize - 1] = 0;
    return text;
}

void Host::open (double sampleRate, int blockSize)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(sampleRate >= 8000.0 && sampleRate <= 768000.0))
        throw HostError ("sample rate out of range (8000 to 768000)");
    if (blockSize < 1 || blockSize > 65536)
        throw HostError ("block size out of range (1 to 65536)");

    // Stored before effOpen because the plug-in may ask for the rate and block size while it
    // opens, and handle() answers from these members. A repeated open() skips effOpen and only
    // sends the two values again.
    rate = sampleRate;
    block = blockSize;
    if (!opened)
    {
        dispatch (effOpen);
        opened = true;
    }
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) rate);
    dispatch (effSetBlockSize, 0, block);
}

// process() calls this itself, so callers need not. A refusal leaves resumed false, and suspend()
// then has nothing to undo.
void Host::resume()
{
    if (resumed)
        return;
    if ((fx->flags & effFlagsCanReplacing) == 0 || fx->processReplacing == nullptr)
        throw HostError ("the plug-in cannot process replacing");
    // The precision is settled while the plug-in is still off; then come mains on and start of
    // processing, which suspend() undoes in the opposite order.
    dispatch (effSetProcessPrecision, 0, kVstProcessPrecision32);
    dispatch (effMainsChanged, 0, 1);
    dispatch (effStartProcess);
    resumed = true;
}

void Host::suspend()
{
    if (!resumed)
        return;
    dispatch (effStopProcess);
    dispatch (effMainsChanged, 0, 0);
    resumed = false;
}

std::string Host::uniqueIdText() const { return fourCharCode (fx->uniqueID); }
std::string Host::effectName() { return dispatchString (effGetEffectName); }
std::string Host::vendorString() { return dispatchString (effGetVendorString); }
std::string Host::productString() { return dispatchString (effGetProductString); }
int Host::vendorVersion() { return (int) dispatch (effGetVendorVersion); }
int Host::vstVersion() { return (int) dispatch (effGetVstVersion); }
int Host::category() { return (int) dispatch (effGetPlugCategory); }
int Host::midiInputChannels() { return (int) dispatch (effGetNumMidiInputChannels); }
int Host::midiOutputChannels() { return (int) dispatch (effGetNumMidiOutputChannels); }

PinInfo Host::pin (bool input, int index)
{
    VstPinProperties properties {};
    PinInfo info;
    // A zero answer means that the plug-in does not describe this pin; the result then keeps its
    // defaults with known false.
    info.known = dispatch (input ? effGetInputProperties : effGetOutputProperties, index, 0, &properties) != 0;
    if (info.known)
    {
        properties.label[kVstMaxLabelLen - 1] = 0;
        info.label = properties.label;
        info.flags = properties.flags;
        info.arrangementType = properties.arrangementType;
    }
    return info;
}

// Reads numParams afresh at each call, so the check follows a plug-in that changes its count. With
// 10 parameters, 0 to 9 pass.
void Host::checkIndex (int index) const
{
    if (index < 0 || index >= fx->numParams)
        throw HostError ("parameter index " + std::to_string (index) + " out of range (the plug-in has " + std::to_string (fx->numParams) +
                         ")");
}

ParameterInfo Host::parameter (int index)
{
    checkIndex (index);
    ParameterInfo p;
    p.index = index;
    p.name = dispatchString (effGetParamName, index);
    p.display = dispatchString (effGetParamDisplay, index);
    p.label = dispatchString (effGetParamLabel, index);
    // A plug-in without a getter reports 0 instead of failing, whereas setParameter() throws when
    // the setter is missing.
    p.value = fx->getParameter != nullptr ? fx->getParameter (fx, index) : 0.0f;
    p.automatable = dispatch (effCanBeAutomated, index) != 0;
    return p;
}

std::vector<ParameterInfo> Host::parameters()
{
    std::vector<ParameterInfo> list;
    for (int i = 0; i < fx->numParams; ++i)
        list.push_back (parameter (i));
    return list;
}

void Host::setParameter (int index, float value)
{
    checkIndex (index);
    // The negated form refuses NaN as well.
    if (!(value >= 0.0f && value <= 1.0f))
        throw HostError ("parameter values are between 0 and 1");
    if (fx->setParameter == nullptr)
        throw HostError ("the plug-in cannot set parameters");
    fx->setParameter (fx, index, value);
}

// The plug-in owns the memory it hands out through data, so the bytes are copied before anything
// else is asked of it. Size 0 is a valid, empty chunk, even with a null pointer; a positive size
// with a null pointer is an error.
std::vector<uint8_t> Host::getChunk (bool programOnly)
{
    if (!hasChunks())
        throw HostError ("the plug-in keeps no state chunk");
    void* data = nullptr;
    const auto size = dispatch (effGetChunk, programOnly ? 1 : 0, 0, &data);
    if (size < 0 || (size > 0 && data == nullptr))
        throw HostError ("the plug-in returned an invalid chunk");
    const auto* bytes = static_cast<const uint8_t*> (data);
    return std::vector<uint8_t> (bytes, bytes + size);
}

void Host::setChunk (const std::vector<uint8_t>& data, bool programOnly)
{
    if (!hasChunks())
        throw HostError ("the plug-in keeps no state chunk");
    // The plug-in receives a pointer to modifiable memory, as from a DAW.
    std::vector<uint8_t> copy (data);
    dispatch (effSetChunk, programOnly ? 1 : 0, (VstIntPtr) copy.size(), copy.empty() ? nullptr : copy.data());
}

// Checks the message here so that sendQueuedMidi() can rely on it: one to three bytes become a
// plain MIDI event, and anything longer is sent as system exclusive. The offset must lie inside
// the block: with 512 frames, 0 to 511.
void Host::queueMidi (const MidiMessage& message)
{
    if (message.bytes.empty())
        throw HostError ("a MIDI message needs at least one byte");
    if (message.deltaFrames < 0 || message.deltaFrames >= block)
        throw HostError ("MIDI offset outside the block (0 to " + std::to_string (block - 1) + ")");
    if (message.bytes.size() > 3 && message.bytes.front() != 0xf0)
        throw HostError ("MIDI messages longer than three bytes must be system exclusive");
    pendingMidi.push_back (message);
}

void Host::setTransport (const Transport& t)
{
    if (!(t.tempo > 0.0 && t.tempo <= 999.0))
        throw HostError ("tempo out of range (above 0 to 999)");
    if (t.timeSigNumerator < 1 || t.timeSigNumerator > 64 || t.timeSigDenominator < 1 || t.timeSigDenominator > 64)
        throw HostError ("time signature out of range");
    // process() and fillTimeInfo() use this state under the same lock. The changed mark stays up
    // until a block has been processed, so the plug-in can see it in that block.
    std::lock_guard<std::mutex> lock (transportLock);
    transportState = t;
    transportChanged = true;
}

Transport Host::transport() const
{
    std::lock_guard<std::mutex> lock (transportLock);
    return transportState;
}

void Host::setInput (InputSignal signal, float amplitude, double frequency)
{
    inputSignal = signal;
    inputAmplitude = amplitude;
    inputFrequency = frequency;
}

// Converts the sample position to musical time. At 44100 Hz and 120 bpm, position 44100 is 1 s, or
// 2 quarter notes.
void Host::fillTimeInfo()
{
    std::lock_guard<std::mutex> lock (transportLock);
    const auto& t = transportState;
    VstTimeInfo ti {};
    ti.samplePos = (double) position;
    ti.sampleRate = rate;
    ti.nanoSeconds =
        (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    ti.tempo = t.tempo;
    ti.ppqPos = (double) position / rate * t.tempo / 60.0;
    // A bar of 6/8 has 6 * 4 / 8 = 3 quarters; at quarter 7.5 the bar began at floor (2.5) * 3 =
    // 6.
    const double quartersPerBar = t.timeSigNumerator * 4.0 / t.timeSigDenominator;
    ti.barStartPos = std::floor (ti.ppqPos / quartersPerBar) * quartersPerBar;
    ti.timeSigNumerator = t.timeSigNumerator;
    ti.timeSigDenominator = t.timeSigDenominator;
    ti.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    // Recording implies playing here, just as process() advances the position for either.
    if (t.playing || t.recording)
        ti.flags |= kVstTransportPlaying;
    if (t.recording)
        ti.flags |= kVstTransportRecording;
    if (transportChanged)
        ti.flags |= kVstTransportChanged;
    timeInfo = ti;
}

// Builds the event list in member vectors, since the plug-in may still read it during the
// processReplacing() call that follows. Message i uses slot i of either midiEvents or sysexEvents;
// the other slot stays unused.
void Host::sendQueuedMidi()
{
    if (pendingMidi.empty())
        return;

    // All three vectors get their final size before addresses are taken from them: growing one
    // later would move its elements and leave the list with dangling pointers.
    midiEvents.assign (pendingMidi.size(), VstMidiEvent {});
    sysexEvents.assign (pendingMidi.size(), VstMidiSysexEvent {});
    const size_t listSize = sizeof (VstEvents) + pendingMidi.size() * sizeof (VstEvent*);
    eventListStorage.assign (listSize, 0);
    auto* list = reinterpret_cast<VstEvents*> (eventListStorage.data());
    list->numEvents = (VstInt32) pendingMidi.size();

    for (size_t i = 0; i < pendingMidi.size(); ++i)
    {
        auto& m = pendingMidi[i];
        if (m.bytes.size() > 3)
        {
            auto& e = sysexEvents[i];
            e.type = kVstSysExType;
            e.byteSize = sizeof (VstMidiSysexEvent);
            e.deltaFrames = m.deltaFrames;
            e.dumpBytes = (VstInt32) m.bytes.size();
            // Points into the queued message without copying, so pendingMidi must stay unchanged
            // until the block is done; process() clears it only after processReplacing().
            e.sysexDump = reinterpret_cast<char*> (m.bytes.data());
            list->events[i] = reinterpret_cast<VstEvent*> (&e);
        }
        else
        {
            auto& e = midiEvents[i];
            e.type = kVstMidiType;
            e.byteSize = sizeof (VstMidiEvent);
            e.deltaFrames = m.deltaFrames;
            std::memcpy (e.midiData, m.bytes.data(), m.bytes.size());
            list->events[i] = reinterpret_cast<VstEvent*> (&e);
        }
    }
    dispatch (effProcessEvents, 0, 0, list);
}

// For each block: wait if paced, generate the input, mark the outputs, send MIDI, process,
// measure, advance the position. Zero blocks still switches the plug-in on and returns zeroed
// levels.
std::vector<ChannelStats> Host::process (int numBlocks)
{
    if (numBlocks < 0)
        throw HostError ("the number of blocks cannot be negative");
    resume();

    // Read after resume(), so changes the plug-in makes when it is switched on are counted.
    const int numIn = fx->numInputs;
    const int numOut = fx->numOutputs;
    if (numIn < 0 || numOut < 0 || numIn > maxChannels || numOut > maxChannels)
        throw HostError ("the plug-in reports " + std::to_string (numIn) + " inputs and " + std::to_string (numOut) + " outputs (at most " +
                         std::to_string (maxChannels) + " each)");
    std::vector<std::vector<float>> in ((size_t) numIn, std::vector<float> ((size_t) block));
    std::vector<std::vector<float>> out ((size_t) numOut, std::vector<float> ((size_t) block));
    std::vector<float*> inPtrs, outPtrs;
    for (auto& c : in)
        inPtrs.push_back (c.data());
    for (auto& c : out)
        outPtrs.push_back (c.data());

    std::vector<ChannelStats> stats ((size_t) numOut);
    const double twoPi = 6.283185307179586;

    // One block's duration: 512 frames at 44100 Hz are about 11.6 ms.
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> ((double) block / rate));
    // After 10 paced blocks the next one is due 11 periods after the anchor. If that moment has
    // already passed when the call begins, counting starts again from now.
    if (isRealtime && (pacedBlocks == 0 || std::chrono::steady_clock::now() > paceAnchor + period * (pacedBlocks + 1)))
    {
        paceAnchor = std::chrono::steady_clock::now();
        pacedBlocks = 0;
    }

    for (int b = 0; b < numBlocks; ++b)
    {
        // Waiting for a point counted from the anchor, not for a fixed time after the last block,
        // keeps small delays from adding up.
        if (isRealtime)
            std::this_thread::sleep_until (paceAnchor + period * ++pacedBlocks);
        for (auto& c : in)
            for (int i = 0; i < block; ++i)
            {
                // The test signal runs on whether the transport does or not.
                const int64_t n = framesProcessed + i;
                float v = 0.0f;
                // The phase follows the count of all frames, so the sine has no jump between
                // blocks or calls. The impulse is the very first frame given to the plug-in, so it
                // sounds only if it was chosen before any block was processed.
                if (inputSignal == InputSignal::sine)
                    v = inputAmplitude * (float) std::sin (twoPi * inputFrequency * (double) n / rate);
                else if (inputSignal == InputSignal::impulse)
                    v = n == 0 ? inputAmplitude : 0.0f;
                c[(size_t) i] = v;
            }
        for (auto& c : out)
            std::fill (c.begin(), c.end(), staleMarker);

        // While this is set, a plug-in that asks for its process level is told realtime unless the
        // host is offline. Events go out first because their offsets refer to the block that
        // follows.
        inProcess = true;
        sendQueuedMidi();
        fx->processReplacing (fx, inPtrs.data(), outPtrs.data(), block);
        inProcess = false;
        pendingMidi.clear();

        for (size_t ch = 0; ch < out.size(); ++ch)
        {
            auto& s = stats[ch];
            for (size_t i = 0; i < out[ch].size(); ++i)
            {
                const float v = out[ch][i];
                // s.frames still holds the count before this block, so sample 10 of the third
                // 512-frame block gives 1034. Marker values are not sound.
                if (s.firstSound < 0 && std::isfinite (v) && v != staleMarker && std::fabs (v) > 1.0e-5f)
                    s.firstSound = s.frames + (int64_t) i;
                if (!std::isfinite (v))
                {
                    // Left out of peak and sum, which a single NaN or infinity would spoil for the
                    // whole call.
                    ++s.nonFinite;
                    continue;
                }
                // Counted and still measured, so a channel that is never written shows a peak of
                // 0.75.
                if (v == staleMarker)
                    ++s.untouched;
                s.peak = std::max (s.peak, std::fabs (v));
                s.sumSquares += (double) v * v;
            }
            s.frames += block;
        }

        {
            // The changed mark has now been offered for one block. framesProcessed counts every
            // block, position only those with the transport running.
            std::lock_guard<std::mutex> lock (transportLock);
            transportChanged = false;
            framesProcessed += block;
            if (transportState.playing || transportState.recording)
                position += block;
        }
    }
    return stats;
}

// The rectangle belongs to the plug-in and is only read here. An empty one also gives false,
// although width and height have been written by then.
bool Host::editorSize (int& width, int& height)
{
    ERect* rect = nullptr;
    if (dispatch (effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return width > 0 && height > 0;
}

bool Host::openEditor (void* parentWindow) { return dispatch (effEditOpen, 0, 0, parentWindow) != 0; }

void Host::closeEditor() { dispatch (effEditClose); }

// The same buffer carries the name out and the answer back, as four decimal numbers such as "10 20
// 100 30". Names of up to 255 bytes fit, leaving the terminating zero in place. The outputs may be
// partly written when the result is false.
bool Host::componentBounds (const std::string& idOrName, int& x, int& y, int& width, int& height)
{
    constexpr VstInt32 boundsRequest = 0x544c6362; // 'TLcb'
    char text[256] = {};
    if (idOrName.empty() || idOrName.size() >= sizeof (text))
        return false;
    std::memcpy (text, idOrName.data(), idOrName.size());
    if (dispatch (effVendorSpecific, boundsRequest, (VstIntPtr) sizeof (text), text) != 1)
        return false;
    text[sizeof (text) - 1] = 0;
    return std::sscanf (text, "%d %d %d %d", &x, &y, &width, &height) == 4;
}

void Host::idle()
{
    dispatch (effEditIdle);
    dispatch (effIdle);
}

// The version is answered before any lookup because it needs no host. An effect that is not in the
// list belongs to the plug-in being loaded, if there is one; otherwise the answer is 0.
VstIntPtr VSTCALLBACK Host::callback (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    Host* host = nullptr;
    {
        const std::lock_guard<std::mutex> l (hostsLock);
        for (Host* h : liveHosts)
            if (h->fx == effect)
                host = h;
        if (host == nullptr)
            host = loadingHost;
    }
    if (host == nullptr)
        return 0;
    return host->handle (effect, opcode, index, value, ptr, opt);
}

VstIntPtr Host::handle (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float)
{
    switch (opcode)
    {
        case audioMasterAutomate: ++automateCalls; return 0;
        case audioMasterCurrentId: return effect != nullptr ? effect->uniqueID : 0;
        case audioMasterIdle: return 0;
        case audioMasterWantMidi: return 1;
        case audioMasterGetTime:
            ++timeRequests;
            fillTimeInfo();
            // The plug-in gets a pointer to this host's one record, which the next request
            // overwrites.
            return (VstIntPtr) &timeInfo;
        case audioMasterProcessEvents:
            // Only the number of events is recorded; a negative count adds nothing.
            if (auto* events = static_cast<const VstEvents*> (ptr))
                midiFromPlugin += std::max (0, (int) events->numEvents);
            return 1;
        case audioMasterIOChanged: ++ioChangedCalls; return 1;
        case audioMasterSizeWindow: return 0;
        // The answer is an integer, so a fractional rate loses its fraction.
        case audioMasterGetSampleRate: return (VstIntPtr) rate;
        case audioMasterGetBlockSize: return block;
        case audioMasterGetInputLatency:
        case audioMasterGetOutputLatency: return 0;
        case audioMasterGetCurrentProcessLevel:
            // Offline wins over inProcess, so an offline host gives the same answer inside and
            // outside a block.
            if (isOffline)
                return kVstProcessLevelOffline;
            return inProcess ? kVstProcessLevelRealtime : kVstProcessLevelUser;
        case audioMasterGetAutomationState: return kVstAutomationOff;
        case audioMasterGetVendorString:
            if (ptr != nullptr)
                copyString (ptr, hostVendor, kVstMaxVendorStrLen);
            return ptr != nullptr ? 1 : 0;
        case audioMasterGetProductString:
            if (ptr != nullptr)
                copyString (ptr, hostProduct, kVstMaxProductStrLen);
            return ptr != nullptr ? 1 : 0;
        case audioMasterGetVendorVersion: return hostVendorVersion;
        case audioMasterCanDo: return ptr != nullptr && hostCanDo (static_cast<const char*> (ptr)) ? 1 : 0;
        case audioMasterGetLanguage: return 1; // English
        case audioMasterUpdateDisplay: return 1;
        case audioMasterBeginEdit: ++beginEditCalls; return 1;
        case audioMasterEndEdit: ++endEditCalls; return 1;
        // Zero tells the plug-in that the request is not supported.
        default: (void) index; return 0;
    }
}
} // namespace vst2host
