#pragma once

#include "pluginterfaces/vst2.x/aeffectx.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vst2host
{
/** Thrown for anything the plug-in or the caller gets wrong; the message is meant for the user. */
struct HostError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Transport
{
    double tempo = 120.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    bool playing = false;
    bool recording = false;
};

struct ParameterInfo
{
    int index = 0;
    std::string name, display, label;
    float value = 0.0f;
    bool automatable = false;
};

struct PinInfo
{
    std::string label;
    int flags = 0;
    int arrangementType = 0;
    bool known = false; // the plug-in answered the request
};

/** Levels of one output channel over the blocks of one process() call. */
struct ChannelStats
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    int64_t nonFinite = 0;
    int64_t untouched = 0; // samples the plug-in left at the stale marker value
    int64_t frames = 0;
    int64_t firstSound = -1; // frame of the first sample above -100 dB, counted from the call's start

    double rms() const;
};

/** One MIDI (or system exclusive) message for the next processed block. */
struct MidiMessage
{
    int deltaFrames = 0;
    std::vector<uint8_t> bytes;
};

enum class InputSignal
{
    silence,
    sine,
    impulse
};

/** A loaded VST2 plug-in and the host side it talks to. One instance per process: the plug-in's
    entry point calls back before the effect record exists, so the callback finds its host globally. */
class Host
{
public:
    // What the output buffers hold before each block: a plug-in that does not write a channel leaves it.
    static constexpr float staleMarker = 0.75f;

    explicit Host (const std::string& libraryPath);
    ~Host();
    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    /** effOpen, then rate and block size. */
    void open (double sampleRate, int blockSize);
    /** Mains on and start of processing (once; later calls do nothing). */
    void resume();
    void suspend();

    AEffect& effect() const { return *fx; }
    int32_t uniqueId() const { return fx->uniqueID; }
    std::string uniqueIdText() const;
    std::string effectName();
    std::string vendorString();
    std::string productString();
    int vendorVersion();
    int vstVersion();
    int category();
    int midiInputChannels();
    int midiOutputChannels();
    PinInfo pin (bool input, int index);

    std::vector<ParameterInfo> parameters();
    ParameterInfo parameter (int index);
    void setParameter (int index, float value);

    bool hasChunks() const { return (fx->flags & effFlagsProgramChunks) != 0; }
    std::vector<uint8_t> getChunk (bool programOnly);
    void setChunk (const std::vector<uint8_t>& data, bool programOnly);

    void queueMidi (const MidiMessage& message);
    void setTransport (const Transport& t);
    Transport transport() const;
    void setOffline (bool offline) { isOffline = offline; }
    /** Each processed block then waits for its period, as an audio device would pace it. */
    void setRealtime (bool on) { isRealtime = on; }
    bool realtime() const { return isRealtime; }
    void setInput (InputSignal signal, float amplitude, double frequency);

    /** Processes numBlocks blocks of float audio and returns per-output-channel levels. */
    std::vector<ChannelStats> process (int numBlocks);
    /** Gives the plug-in's message loop a turn. */
    void idle();

    /** effEditGetRect: the editor's size; false when the plug-in gives none. */
    bool editorSize (int& width, int& height);
    /** effEditOpen with a native parent window; effEditClose. */
    bool openEditor (void* parentWindow);
    void closeEditor();
    /** The place, in the editor's pixels, of a component of the open editor named by its ID or name
        (the vendor request 'TLcb' of the Zandorix plug-ins); false when the plug-in knows none. */
    bool componentBounds (const std::string& idOrName, int& x, int& y, int& width, int& height);

    double sampleRate() const { return rate; }
    int blockSize() const { return block; }
    int64_t samplePosition() const { return position; }

    // What the plug-in asked of the host.
    int automateCount() const { return automateCalls.load(); }
    int beginEditCount() const { return beginEditCalls.load(); }
    int endEditCount() const { return endEditCalls.load(); }
    int ioChangedCount() const { return ioChangedCalls.load(); }
    int midiEventsFromPlugin() const { return midiFromPlugin.load(); }
    int timeInfoRequests() const { return timeRequests.load(); }

private:
    static VstIntPtr VSTCALLBACK callback (AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr handle (AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr dispatch (VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string dispatchString (VstInt32 opcode, VstInt32 index = 0);
    void fillTimeInfo();
    void checkIndex (int index) const;
    void sendQueuedMidi();

    void* library = nullptr;
    AEffect* fx = nullptr;
    bool opened = false, resumed = false;
    std::atomic<bool> inProcess { false };
    bool isOffline = false;
    bool isRealtime = false;
    // Real-time pacing: blocks are due one period apart from the anchor; a caller that paused
    // between calls starts a new anchor rather than getting a burst of blocks.
    std::chrono::steady_clock::time_point paceAnchor {};
    int64_t pacedBlocks = 0;
    double rate = 44100.0;
    int block = 512;
    int64_t position = 0;        // transport position: advances only while playing
    int64_t framesProcessed = 0; // every frame given to the plug-in

    mutable std::mutex transportLock;
    Transport transportState;
    bool transportChanged = true;
    VstTimeInfo timeInfo {};

    InputSignal inputSignal = InputSignal::sine;
    float inputAmplitude = 0.5f;
    double inputFrequency = 440.0;

    std::vector<MidiMessage> pendingMidi;
    std::vector<VstMidiEvent> midiEvents;
    std::vector<VstMidiSysexEvent> sysexEvents;
    std::vector<uint8_t> eventListStorage;

    std::atomic<int> automateCalls { 0 }, beginEditCalls { 0 }, endEditCalls { 0 }, ioChangedCalls { 0 }, midiFromPlugin { 0 },
        timeRequests { 0 };
};

/** The four characters of a unique id when printable, else its hexadecimal value. */
std::string fourCharCode (int32_t id);
} // namespace vst2host
