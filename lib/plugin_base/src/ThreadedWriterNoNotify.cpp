/*
 * Passes audio from a caller to a background thread, which writes it to a file writer, a receiver,
 * or both. The caller copies samples into a ring buffer without taking a lock, and the time-slice
 * thread drains it in portions. The ring relies on one writing and one reading thread at a time.
 */
#include "plugin_base/ThreadedWriterNoNotify.h"

namespace zandorix
{
class ThreadedWriterNoNotify::Buffer : public juce::TimeSliceClient
{
public:
    Buffer (juce::TimeSliceThread& t, std::unique_ptr<juce::AudioFormatWriter> w, int channels, int size)
        : fifo (size), buffer (channels, size), thread (t), writer (std::move (w)), numChannels (channels), bufferSize (size)
    {
        buffer.clear();
        // Comes last, since the thread may call useTimeSlice as soon as the client is added.
        thread.addTimeSliceClient (this);
    }

    ~Buffer() override
    {
        // New writes are turned away first, then the client is removed, which waits for a running
        // callback. Only then may this thread act as the reader and drain the rest. Releasing the
        // writer comes after that, so the remaining samples still reach it.
        isRunning.store (false);
        thread.removeTimeSliceClient (this);

        while (writePendingData() == 0)
        {
        }

        writer.reset();
    }

    bool write (const float* const* channels, int numSamples) noexcept
    {
        // True is also returned when nothing was stored, for an empty block or during shutdown.
        if (numSamples <= 0 || !isRunning.load())
            return true;

        // A block is taken whole or not at all.
        if (fifo.getFreeSpace() < numSamples)
            return false;

        int start1, size1, start2, size2;
        fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

        for (int c = 0; c < numChannels; ++c)
        {
            // A null channel is stored as silence, which overwrites old samples left in the ring.
            if (channels[c] == nullptr)
            {
                buffer.clear (c, start1, size1);
                buffer.clear (c, start2, size2);
                continue;
            }

            // A block may wrap: with a ring of 1024, 100 samples at position 1000 become 24 there
            // and 76 from position 0.
            buffer.copyFrom (c, start1, channels[c], size1);
            buffer.copyFrom (c, start2, channels[c] + size1, size2);
        }

        fifo.finishedWrite (size1 + size2);
        return true;
    }

    int useTimeSlice() override { return writePendingData(); }

    int writePendingData()
    {
        // A pass handles at most a quarter of the ring, 2048 samples of 8192, so space is freed in
        // steps. Returning 0 asks for another call at once, 10 for one in about 10 ms.
        const int n = juce::jmin (fifo.getNumReady(), bufferSize / 4);

        if (n <= 0)
            return 10;

        int start1, size1, start2, size2;
        fifo.prepareToRead (n, start1, size1, start2, size2);
        writePart (start1, size1);
        writePart (start2, size2);
        fifo.finishedRead (size1 + size2);
        return 0;
    }

    void setDataReceiver (Receiver* r)
    {
        // The receiver is reset before it is registered, so its first block comes after the reset.
        if (r != nullptr)
            r->reset (numChannels, writer != nullptr ? writer->getSampleRate() : 0.0, 0);

        // writePart holds this lock while it calls the receiver, so once this method returns the
        // previous receiver gets no more blocks. Positions restart at 0 for the new one.
        const juce::ScopedLock sl (receiverLock);
        receiver = r;
        samplesWritten = 0;
    }

    int getChannels() const noexcept { return numChannels; }
    bool hasWriter() const noexcept { return writer != nullptr; }

private:
    void writePart (int start, int size)
    {
        if (size <= 0)
            return;

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, start, size);

        const juce::ScopedLock sl (receiverLock);

        if (receiver != nullptr)
            receiver->addBlock (samplesWritten, buffer, start, size);

        // Advances even without a receiver; setDataReceiver sets it back to 0.
        samplesWritten += size;
    }

    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> buffer;
    juce::TimeSliceThread& thread;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::CriticalSection receiverLock;
    Receiver* receiver = nullptr;
    juce::int64 samplesWritten = 0;
    const int numChannels;
    const int bufferSize;
    std::atomic<bool> isRunning { true };
};

ThreadedWriterNoNotify::ThreadedWriterNoNotify (juce::TimeSliceThread& thread, std::unique_ptr<juce::AudioFormatWriter> writer,
                                                int numChannels, int bufferSamples)
    : buffer (std::make_unique<Buffer> (thread, std::move (writer), numChannels, bufferSamples))
{
}

ThreadedWriterNoNotify::~ThreadedWriterNoNotify() = default;

bool ThreadedWriterNoNotify::write (const float* const* channels, int numSamples) noexcept { return buffer->write (channels, numSamples); }

void ThreadedWriterNoNotify::setDataReceiver (Receiver* receiver) { buffer->setDataReceiver (receiver); }

int ThreadedWriterNoNotify::getNumChannels() const noexcept { return buffer->getChannels(); }

bool ThreadedWriterNoNotify::hasFileWriter() const noexcept { return buffer->hasWriter(); }
} // namespace zandorix
