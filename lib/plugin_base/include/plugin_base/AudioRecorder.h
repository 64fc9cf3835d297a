#pragma once

#include "plugin_base/BusLayout.h"
#include "plugin_base/SamplePublisher.h"
#include "plugin_base/ThreadedWriterNoNotify.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** Captures one output bus to a 24-bit WAV file, and feeds the capture panel's meters while someone
    listens.

    Writers and threads: the device audio thread writes each block into the active writer's FIFO
    (standby when idle, which only feeds the listeners); the time-slice thread drains the FIFOs into the
    file and the listeners. The audio thread only ever holds plain pointers to writers that stay alive
    until it hands them back: a capture writer is armed by prepare(), taken by the audio thread when the
    capture starts and handed back when it stops; only the writer handed back is then released, so a
    capture prepared meanwhile is never dropped.
*/
class AudioRecorder : public juce::AudioFormatWriter::ThreadedWriter::IncomingDataReceiver, public juce::TimeSliceClient
{
public:
    static constexpr int bitsPerSample = 24;
    static constexpr int bufferSamples = 65536;

    AudioRecorder (juce::TimeSliceThread& thread, int numChannels, double sampleRate);
    ~AudioRecorder() override;

    int getNumChannels() const noexcept { return numChannels; }

    void setPrefix (const juce::String& p) { prefix = p; }
    const juce::String& getPrefix() const noexcept { return prefix; }
    void setName (const juce::String& n) { name = n; }
    const juce::String& getName() const noexcept { return name; }

    /** Accepted only for an existing directory; otherwise the previous folder stays. */
    bool setDestinationFolder (const juce::File& folder);
    const juce::File& getDestinationFolder() const noexcept { return destinationFolder; }

    /** The file name for a capture started at startTimeMs (milliseconds since 1970, shown in local
        time): prefix, " - " and the name when there is one, " - %Y%m%dT%H%M%S" and ".wav". Path
        separators and other characters that are not allowed in file names become "-". */
    juce::String makeFileName (juce::int64 startTimeMs) const;

    /** Opens the capture file for a capture starting at startTimeMs. When a file of that name exists (a
        second capture within the same second), " (2)", " (3)", ... is added before the extension, so no
        capture ever overwrites another. True when the capture writer is armed. */
    bool prepare (juce::int64 startTimeMs);
    bool openWriter (const juce::File& file);
    /** Gives up a prepared capture that has not started. */
    void cancel();
    /** Gives up a prepared capture that has not started and deletes the file it opened. */
    void discard();

    const juce::File& getOutputFile() const noexcept { return outputFile; }

    /** Device audio thread: makes the armed capture writer the active one (nothing when none is
        armed: a stopped capture is not resumed without a new prepare). */
    void startCapturing() noexcept;
    /** Device audio thread: back to the standby writer, handing the capture writer back. */
    void stopCapturing() noexcept;
    /** Device audio thread: writes the block when capturing or listened to. False when it did not fit. */
    bool write (const float* const* channels, int numSamples) noexcept;
    bool isCapturing() const noexcept { return activeWriter.load() != standbyWriter.get(); }

    /** Every capture writer has been released (its file completed). */
    bool isIdle() const;

    /** The capture panel's meters: listeners per channel. */
    void addListener (int channel, std::weak_ptr<SampleSubscriberIfc> listener);
    void removeListener (const std::weak_ptr<SampleSubscriberIfc>& listener);

    void reset (int, double, juce::int64) override {}
    void addBlock (juce::int64 sampleNumber, const juce::AudioBuffer<float>& buffer, int startOffset, int numSamples) override;
    int useTimeSlice() override;

private:
    using Writer = zandorix::ThreadedWriterNoNotify;
    static constexpr int numRetiredSlots = 8;

    void releaseRetiredWriters();

    const int numChannels;
    const double sampleRate;
    juce::String prefix { "Temp" };
    juce::String name;
    juce::File destinationFolder;
    juce::File outputFile;
    juce::TimeSliceThread& thread;
    std::unique_ptr<juce::AudioFormat> format;

    std::mutex listenerMutex;
    std::vector<std::vector<std::weak_ptr<SampleSubscriberIfc>>> channelListeners;
    std::atomic<bool> hasListeners { false };

    std::shared_ptr<Writer> standbyWriter;

    // Owners of every capture writer, guarded by writerMutex; freed only when unused by the audio thread.
    mutable std::mutex writerMutex;
    std::shared_ptr<Writer> captureWriter;
    std::vector<std::shared_ptr<Writer>> retiring;
    // Writers taken from the owners above whose files are still being completed.
    int completing = 0;

    std::atomic<Writer*> armedWriter { nullptr };
    std::atomic<Writer*> activeWriter { nullptr };
    std::array<std::atomic<Writer*>, numRetiredSlots> retired {};
};

/** One recorder per output bus, started and stopped together, with the thread that writes them.
    While the overrun flag is set, its time slice sends a change message every second. */
class AudioRecorderCollection : public SafeChangeBroadcaster, public juce::TimeSliceClient
{
public:
    enum Mode
    {
        capturing = 0,
        stopped = 1
    };

    /** prefix: the processor's model name; one recorder per bus of the layout, two channels for a
        stereo bus. startThread false leaves the writing thread to the test that drives it. */
    AudioRecorderCollection (const juce::String& prefix, const juce::StringArray& busNames, const BusChannelMap& map,
                             bool startThread = true);
    ~AudioRecorderCollection() override;

    int getNumRecorders() const noexcept { return (int) recorders.size(); }
    AudioRecorder& getRecorder (int i) { return *recorders[(size_t) i].recorder; }
    int getFirstChannel (int i) const { return recorders[(size_t) i].firstChannel; }
    juce::TimeSliceThread& getThread() noexcept { return thread; }

    /** Message thread: prepares every selected recorder (all when selection is empty) with the same
        start time in folder and starts the capture. On any failure (a folder a recorder refuses, a
        file it cannot create) nothing is captured and the files this start made are removed. */
    bool startCapture (const juce::File& folder, juce::int64 startTimeMs, const std::vector<bool>& selection = {});
    /** Message thread: the next device block stops the capture; a prepared writer that no block has
        taken yet is released at once, completing its file. */
    void stopCapture();

    int getRequestedMode() const noexcept { return requestedMode.load(); }
    bool hasWriteFailed() const noexcept { return writeFailed.load(); }
    juce::int64 getCaptureStartNs() const noexcept { return captureStartNs; }

    /** Device audio thread: one block of the instrument's channels. */
    void processBlock (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Writing thread: announces a set overrun flag; called again after overrunNoticeMs. */
    int useTimeSlice() override;
    static constexpr int overrunNoticeMs = 1000;

private:
    struct Slot
    {
        std::unique_ptr<AudioRecorder> recorder;
        int firstChannel;
    };

    juce::TimeSliceThread thread { "AudioRecorderCollection" };
    std::vector<Slot> recorders;
    std::atomic<int> requestedMode { stopped };
    int appliedMode = stopped;
    std::atomic<uint32_t> startGeneration { 0 };
    uint32_t appliedGeneration = 0;
    juce::int64 captureStartNs = 0;
    std::atomic<bool> writeFailed { false };
};
