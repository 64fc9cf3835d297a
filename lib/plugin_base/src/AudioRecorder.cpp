#include "plugin_base/AudioRecorder.h"

#include <algorithm>

namespace
{
// Characters that separate paths or are refused in file names on some system.
juce::String sanitiseForFileName (const juce::String& text)
{
    juce::String result;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool bad = c < 32 || c == 127 || juce::String ("/\\:*?\"<>|").containsChar (c);
        result += bad ? juce::juce_wchar ('-') : c;
    }

    return result;
}
} // namespace

//==============================================================================
AudioRecorder::AudioRecorder (juce::TimeSliceThread& t, int channels, double rate)
    : numChannels (juce::jlimit (1, 2, channels)),
      sampleRate (rate),
      destinationFolder (juce::File::getSpecialLocation (juce::File::userMusicDirectory)),
      thread (t),
      format (std::make_unique<juce::WavAudioFormat>()),
      channelListeners ((size_t) numChannels),
      standbyWriter (std::make_shared<Writer> (t, nullptr, numChannels, bufferSamples))
{
    standbyWriter->setDataReceiver (this);
    activeWriter.store (standbyWriter.get());
    thread.addTimeSliceClient (this);
}

AudioRecorder::~AudioRecorder()
{
    thread.removeTimeSliceClient (this);
    activeWriter.store (nullptr);
    armedWriter.store (nullptr);
    const std::lock_guard<std::mutex> l (writerMutex);
    retiring.clear();
    captureWriter.reset();
    standbyWriter.reset();
}

bool AudioRecorder::setDestinationFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;

    destinationFolder = folder;
    return true;
}

juce::String AudioRecorder::makeFileName (juce::int64 startTimeMs) const
{
    juce::String fileName = sanitiseForFileName (prefix);

    if (name.isNotEmpty())
        fileName << " - " << sanitiseForFileName (name);

    fileName << juce::Time (startTimeMs).formatted (" - %Y%m%dT%H%M%S");
    return fileName + format->getFileExtensions()[0];
}

bool AudioRecorder::prepare (juce::int64 startTimeMs)
{
    const auto fileName = makeFileName (startTimeMs);

    // Unique name: the first of "<name>.wav", "<name> (2).wav", ... that does not exist.
    auto file = destinationFolder.getChildFile (fileName);
    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();

    for (int n = 2; file.exists(); ++n)
    {
        if (n > 9999)
            return false;

        file = destinationFolder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);
    }

    outputFile = file;

    if (openWriter (outputFile))
        return true;

    // The name was free: whatever a failed open left there is this recorder's own.
    outputFile.deleteFile();
    outputFile = juce::File();
    return false;
}

bool AudioRecorder::openWriter (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);

    if (stream->failedToOpen())
        return false;

    stream->setPosition (0);
    stream->truncate();

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // now owned by the writer

    const int channels = (int) writer->getNumChannels();
    auto newWriter = std::make_shared<Writer> (thread, std::move (writer), channels, bufferSamples);
    newWriter->setDataReceiver (this);

    const std::lock_guard<std::mutex> l (writerMutex);
    Writer* previouslyArmed = armedWriter.exchange (newWriter.get());

    if (captureWriter != nullptr)
    {
        // A writer that was armed and never taken is unused: it goes at once. One the audio thread took
        // waits until it is handed back.
        if (previouslyArmed != captureWriter.get())
            retiring.push_back (std::move (captureWriter));
    }

    captureWriter = std::move (newWriter);
    return true;
}

void AudioRecorder::cancel()
{
    std::shared_ptr<Writer> dropped; // completes its file after the lock is let go
    const std::lock_guard<std::mutex> l (writerMutex);
    Writer* armed = armedWriter.exchange (nullptr);

    if (armed != nullptr && armed == captureWriter.get())
        dropped = std::move (captureWriter);
}

void AudioRecorder::discard()
{
    std::shared_ptr<Writer> dropped;
    {
        const std::lock_guard<std::mutex> l (writerMutex);
        Writer* armed = armedWriter.exchange (nullptr);

        if (armed == nullptr || armed != captureWriter.get())
            return;

        dropped = std::move (captureWriter);
    }

    dropped.reset(); // completes and closes the file before it goes
    outputFile.deleteFile();
    outputFile = juce::File();
}

void AudioRecorder::startCapturing() noexcept
{
    if (Writer* w = armedWriter.exchange (nullptr))
    {
        Writer* previous = activeWriter.exchange (w);

        if (previous != standbyWriter.get() && previous != nullptr)
            for (auto& slot : retired)
            {
                Writer* expected = nullptr;

                if (slot.compare_exchange_strong (expected, previous))
                    break;
            }
    }
}

void AudioRecorder::stopCapturing() noexcept
{
    Writer* previous = activeWriter.exchange (standbyWriter.get());

    if (previous == standbyWriter.get() || previous == nullptr)
        return;

    for (auto& slot : retired)
    {
        Writer* expected = nullptr;

        if (slot.compare_exchange_strong (expected, previous))
            return;
    }
    // All slots taken: the writer stays owned until the recorder goes; its file completes then.
}

bool AudioRecorder::write (const float* const* channels, int numSamples) noexcept
{
    Writer* w = activeWriter.load();

    if (w == nullptr || (w == standbyWriter.get() && !hasListeners.load()))
        return true;

    return w->write (channels, numSamples);
}

bool AudioRecorder::isIdle() const
{
    const std::lock_guard<std::mutex> l (writerMutex);
    return captureWriter == nullptr && retiring.empty() && completing == 0;
}

void AudioRecorder::addListener (int channel, std::weak_ptr<SampleSubscriberIfc> listener)
{
    if (channel < 0 || channel >= numChannels)
        return;

    const std::lock_guard<std::mutex> l (listenerMutex);
    channelListeners[(size_t) channel].push_back (std::move (listener));
    hasListeners.store (true);
}

void AudioRecorder::removeListener (const std::weak_ptr<SampleSubscriberIfc>& listener)
{
    const std::lock_guard<std::mutex> l (listenerMutex);
    bool any = false;

    for (auto& list : channelListeners)
    {
        list.erase (std::remove_if (list.begin(), list.end(),
                                    [&] (const auto& w)
                                    { return w.expired() || (!w.owner_before (listener) && !listener.owner_before (w)); }),
                    list.end());
        any = any || !list.empty();
    }

    hasListeners.store (any);
}

void AudioRecorder::addBlock (juce::int64, const juce::AudioBuffer<float>& buffer, int startOffset, int numSamples)
{
    const std::lock_guard<std::mutex> l (listenerMutex);

    for (int c = 0; c < numChannels && c < buffer.getNumChannels(); ++c)
        for (const auto& weak : channelListeners[(size_t) c])
            if (auto listener = weak.lock())
                listener->receiveSamples (buffer.getReadPointer (c, startOffset), numSamples);
}

void AudioRecorder::releaseRetiredWriters()
{
    for (auto& slot : retired)
    {
        Writer* w = slot.exchange (nullptr);

        if (w == nullptr)
            continue;

        // Release only the writer the audio thread handed back; the file completes when it goes.
        std::shared_ptr<Writer> last;
        {
            const std::lock_guard<std::mutex> l (writerMutex);

            if (captureWriter.get() == w)
            {
                last = std::move (captureWriter);
            }
            else
            {
                auto it = std::find_if (retiring.begin(), retiring.end(), [w] (const auto& p) { return p.get() == w; });

                if (it != retiring.end())
                {
                    last = std::move (*it);
                    retiring.erase (it);
                }
            }

            if (last != nullptr)
                ++completing;
        }

        // The file completes here, outside the lock; until then the recorder is not idle.
        if (last != nullptr)
        {
            last.reset();
            const std::lock_guard<std::mutex> l (writerMutex);
            --completing;
        }
    }
}

int AudioRecorder::useTimeSlice()
{
    releaseRetiredWriters();
    return 10;
}

//==============================================================================
AudioRecorderCollection::AudioRecorderCollection (const juce::String& prefix, const juce::StringArray& busNames, const BusChannelMap& map,
                                                  bool startThread)
{
    for (int i = 0; i < busNames.size() && i < (int) map.size(); ++i)
    {
        const auto channel = BusLayout::getDeviceChannel (map, i, 0);
        auto recorder = std::make_unique<AudioRecorder> (thread, channel.stereo ? 2 : 1, 48000.0);
        recorder->setPrefix (prefix);
        recorder->setName (busNames[i]);
        recorders.push_back ({ std::move (recorder), channel.channel });
    }

    thread.addTimeSliceClient (this);

    if (startThread)
        thread.startThread (juce::Thread::Priority::high);
}

AudioRecorderCollection::~AudioRecorderCollection()
{
    thread.removeTimeSliceClient (this);
    recorders.clear();
    thread.stopThread (5000);
}

bool AudioRecorderCollection::startCapture (const juce::File& folder, juce::int64 startTimeMs, const std::vector<bool>& selection)
{
    bool ok = true;
    std::vector<AudioRecorder*> prepared;

    for (size_t i = 0; i < recorders.size() && ok; ++i)
    {
        if (!selection.empty() && (i >= selection.size() || !selection[i]))
            continue;

        auto& r = *recorders[i].recorder;
        ok = r.setDestinationFolder (folder) && r.prepare (startTimeMs);

        if (ok)
            prepared.push_back (&r);
    }

    if (!ok)
    {
        for (auto* r : prepared)
            r->discard();

        for (auto& slot : recorders)
            slot.recorder->cancel();

        return false;
    }

    captureStartNs = (juce::int64) (juce::Time::getMillisecondCounterHiRes() * 1.0e6);
    writeFailed.store (false);
    // A new generation even when the audio thread never saw the previous stop: it still switches
    // every recorder over to the writers just prepared.
    startGeneration.fetch_add (1);
    requestedMode.store (capturing);
    sendChangeMessage();
    return true;
}

int AudioRecorderCollection::useTimeSlice()
{
    if (writeFailed.load())
        sendChangeMessage();

    return overrunNoticeMs;
}

void AudioRecorderCollection::stopCapture()
{
    requestedMode.store (stopped);

    // A writer the audio thread never took (no block since the start) is released here.
    for (auto& slot : recorders)
        slot.recorder->cancel();

    sendChangeMessage();
}

void AudioRecorderCollection::processBlock (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const int mode = requestedMode.load();
    const uint32_t generation = startGeneration.load();

    if (mode != appliedMode || (mode == capturing && generation != appliedGeneration))
    {
        for (auto& slot : recorders)
        {
            if (mode != capturing || appliedMode == capturing)
                slot.recorder->stopCapturing();
            if (mode == capturing)
                slot.recorder->startCapturing();
        }

        appliedMode = mode;
        appliedGeneration = generation;
    }

    if (channels == nullptr)
        return;

    for (auto& slot : recorders)
    {
        auto& r = *slot.recorder;

        if (slot.firstChannel < 0 || slot.firstChannel + r.getNumChannels() > numChannels)
            continue;

        if (!r.write (channels + slot.firstChannel, numSamples) && appliedMode == capturing)
            writeFailed.store (true);
    }
}
