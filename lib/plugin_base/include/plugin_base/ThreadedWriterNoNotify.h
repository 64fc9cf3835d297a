#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace zandorix
{
/** A FIFO in front of an audio file writer, drained on a time-slice thread that polls it. Unlike the
    framework's threaded writer, writing never wakes that thread, so the audio thread makes no system
    call. Without a file writer it only feeds its data receiver (a monitoring tap).
*/
class ThreadedWriterNoNotify
{
public:
    using Receiver = juce::AudioFormatWriter::ThreadedWriter::IncomingDataReceiver;

    ThreadedWriterNoNotify (juce::TimeSliceThread& thread, std::unique_ptr<juce::AudioFormatWriter> writer, int numChannels,
                            int bufferSamples);
    /** Writes out what the FIFO still holds and completes the file. */
    ~ThreadedWriterNoNotify();

    ThreadedWriterNoNotify (const ThreadedWriterNoNotify&) = delete;
    ThreadedWriterNoNotify& operator= (const ThreadedWriterNoNotify&) = delete;

    /** Any one producer thread, lock-free: copies numSamples of every channel into the FIFO. True when
        written (or nothing to do); false, writing nothing, when the FIFO lacks room for all of them. */
    bool write (const float* const* channels, int numSamples) noexcept;

    /** Sets the receiver that sees every block drained from the FIFO (not owned; may be null). */
    void setDataReceiver (Receiver* receiver);

    int getNumChannels() const noexcept;
    bool hasFileWriter() const noexcept;

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer;
};
} // namespace zandorix
