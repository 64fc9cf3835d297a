#pragma once

#include "plugin_base/LatestValueExchange.h"
#include "plugin_base/StreamClockFilter.h"

#include <atomic>
#include <cstdint>
#include <memory>

/** A FIFO of up to 16 channels between two clock domains.

    One thread writes blocks on its clock (the writer), another reads blocks on its own clock (the
    reader). Each side estimates the true time of its blocks with a StreamClockFilter; the reader turns
    its filtered block time into a fractional read position in the writer's sample ring, kept `target`
    writer samples behind the writer, and a 32-phase polyphase interpolator produces its samples.

    write() belongs to the writer thread, beginRead()/readChannel() to the reader thread; configure() may
    be called from any thread while both sides run. Neither audio side allocates, locks or makes a
    system call: every ring is allocated at construction.
*/
class ResamplingStream
{
public:
    static constexpr int maxChannels = 16;
    static constexpr uint32_t maxRingSize = 262144;
    static constexpr uint32_t initialRingSize = 4096;
    static constexpr int numTimestamps = 256;
    static constexpr int numPhases = 32;
    static constexpr int numTaps = 33;
    static constexpr int paddedTaps = 36;
    static constexpr double outputScale = 31.8613;
    static constexpr double minReaderRate = 11024.9;
    static constexpr double maxReaderRate = 192000.1;

    enum WriteStatus
    {
        writeOk = 0,
        writeNotConfigured = 1,
        writeRestarted = 2
    };

    enum ReadStatus
    {
        readOk = 0,
        readNothingWritten = 1,
        readNotConfigured = 2,
        readWaitingForWriter = 3,
        readStartDelay = 4,
        readLate = 5,
        readUnderrun = 6
    };

    using Position = StreamClockFilter::Position;

    /** Restarts since construction, by cause: a writer block three periods late, a reader block three
        periods late, a reader that ran into the write position, a reader so far behind that the writer
        would overwrite its span. */
    struct Restarts
    {
        uint32_t lateWriter = 0;
        uint32_t lateReader = 0;
        uint32_t underrun = 0;
        uint32_t overrun = 0;

        uint32_t total() const noexcept { return lateWriter + lateReader + underrun + overrun; }
    };

    /** startDelaySeconds: how long the reader waits after each restart before it delivers (see
        startDelayForHost). */
    explicit ResamplingStream (double startDelaySeconds = 0.01);
    ~ResamplingStream();

    ResamplingStream (const ResamplingStream&) = delete;
    ResamplingStream& operator= (const ResamplingStream&) = delete;

    /** 1.0 s under FL Studio, 0.01 s in every other host. */
    static double startDelayForHost (int hostType) noexcept;

    /** Configures both sides; returns the target latency in writer samples, +infinity for a reader rate
        outside 11024.9 to 192000.1 Hz, or 0 for a block size below 1 (both leave it unconfigured). */
    double configure (double writerRate, int writerBlock, double readerRate, int readerBlock, double marginPercent,
                      double initialStep) noexcept;

    /** Writer audio thread. Returns a WriteStatus. */
    int write (double timeMs, const float* const* channels, int numChannels, int numFrames) noexcept;

    /** Reader audio thread: prepares the span of the next numFrames reader samples. Returns a ReadStatus. */
    int beginRead (double timeMs, int numFrames) noexcept;

    /** Reader audio thread: writes numFrames samples of the span of channel (silence when the span is
        not valid). */
    void readChannel (float* destination, int channel, int numFrames) const noexcept;

    /** Reader audio thread: the interpolator itself, reading ring `channel` from position start onwards
        with step writer samples per output sample. Positions before the stream's start read as the
        audio written just before the writer's last restart when a late reader asked for it, as far as
        the ring still holds it, and as silence before that or after any other restart. Where the audio
        begins after such silence, the output is silent until the kernel's window holds audio only and
        then fades in over 5 ms of writer samples (a step up from silence would ring above the level). */
    void interpolate (float* destination, int channel, int numFrames, Position start, double step, float gain) const noexcept;

    /** Writer audio thread: maps a writer sample position to the reader's sample position. */
    int64_t writerPositionToReaderPosition (int64_t writerPosition) noexcept;

    double getTarget() const noexcept { return target.load(); }
    int64_t getWritten() const noexcept { return written.load(); }
    int64_t getSamplesRead() const noexcept { return samplesRead.load(); }
    double getStep() const noexcept { return step.load(); }
    /** Reader audio thread: the position loop's estimate of writer samples per reader sample (its
        filtered period), without the phase correction that the step of each span adds. */
    double getRatioEstimate() const noexcept;
    /** Reader audio thread: the position loop's bandwidth in Hz. */
    double getPositionBandwidth() const noexcept { return positionFilter.getBandwidth(); }
    bool isValid() const noexcept { return valid.load(); }
    bool isOutputValid() const noexcept { return outputValid.load(); }
    uint32_t getRingSize() const noexcept { return ringSize.load(); }
    Position getReadStart() const noexcept { return readStart; }
    Position getReadEnd() const noexcept { return readEnd; }
    double getStartDelay() const noexcept { return startDelay; }
    /** Any thread. */
    Restarts getRestarts() const noexcept;

    /** The interpolation kernel: phase p, tap j (and the next phase's taps, for linear interpolation
        between phases). Exposed for tests. */
    static float kernelTap (int phase, int tap) noexcept;
    static float kernelNextTap (int phase, int tap) noexcept;

private:
    struct Timestamp
    {
        double time = 0.0;
        int64_t position = 0;
    };

    float* ring (int channel) const noexcept { return rings.get() + (size_t) channel * maxRingSize; }
    Position findWriterPosition (double tr) noexcept;
    /** Backs the ring positions [from, to) of every channel with memory before the audio sides use them. */
    void commitRings (uint32_t from, uint32_t to) noexcept;

    struct FreeRings
    {
        void operator() (float* p) const noexcept;
    };
    // Zeroed by the system and backed page by page as the ring size grows: a stream holds memory for
    // the ring it uses, not for the largest one.
    std::unique_ptr<float[], FreeRings> rings;
    std::atomic<uint32_t> ringSize { initialRingSize };

    // Timestamp ring: produced by the writer, consumed by the reader (which keeps its private copies).
    std::unique_ptr<LatestValueExchange<Timestamp>[]> timestamps;
    std::unique_ptr<Timestamp[]> readerTimestamps;

    // Writer side
    std::atomic<double> writerRate { 48000.0 };
    std::atomic<int> writerBlock { 0 };
    StreamClockFilter writerFilter;
    std::atomic<int64_t> written { 0 };
    std::atomic<uint32_t> writeIndex { 0 };
    std::atomic<int64_t> writtenSinceConfigure { 0 };
    // Ring index of writer position 0, and how many positions before 0 hold the audio written before
    // the writer's restart: a restart for a late reader continues the ring instead of discarding it.
    std::atomic<uint32_t> ringBase { 0 };
    std::atomic<int64_t> history { 0 };
    // Writer position 0 counted from the stream's construction, over every restart; the reader's end
    // of the last span it delivered on that count (so what it played is known through restarts).
    std::atomic<int64_t> origin { 0 };
    std::atomic<int64_t> played { 0 };
    uint32_t writerRingSize = initialRingSize; // the ring size of the writer's last block
    std::atomic<bool> freshStart { true };     // the next writer restart discards the ring's audio

    // Reader side
    std::atomic<double> readerRate { 48000.0 };
    std::atomic<int> readerBlock { 0 };
    StreamClockFilter positionFilter;
    StreamClockFilter readerFilter;
    Position readStart;
    Position readEnd;
    std::atomic<double> step { 1.0 };
    std::atomic<int64_t> samplesRead { 0 };
    double firstReadTime = 0.0;
    uint32_t readerBase = 0; // the reader's copies of ringBase, history and origin, taken at its restart
    int64_t readerHistory = 0;
    int64_t readerOrigin = 0;
    const double startDelay;
    std::atomic<bool> outputValid { false };

    std::atomic<uint32_t> lateWriterRestarts { 0 }, lateReaderRestarts { 0 }, underrunRestarts { 0 }, overrunRestarts { 0 };

    // Shared
    std::atomic<double> target { 0.0 };
    std::atomic<bool> valid { false };
    std::atomic<bool> resetPending { false };
    std::atomic<bool> readerReset { false };
};
