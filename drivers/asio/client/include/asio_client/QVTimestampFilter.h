// Smooth system times for buffer switches: the frames counted so far fitted against the system time
// by running least squares over overlapping windows of 256 buffers.
#pragma once

#include <cstdint>

namespace asio_client
{

#pragma pack(push, 4)
struct ASIOTimeRecord
{
    int32_t reserved[4];
    double speed;
    uint32_t systemTimeHi, systemTimeLo;
    uint32_t samplePositionHi, samplePositionLo;
    double sampleRate;
    uint32_t flags;
    uint8_t reservedInfo[12];
    double timeCodeSpeed;
    uint32_t timeCodeSamplesHi, timeCodeSamplesLo;
    uint32_t timeCodeFlags;
    uint8_t reservedCode[64];
};
#pragma pack(pop)
static_assert (sizeof (ASIOTimeRecord) == 148);

class QVTimestampFilter
{
public:
    static constexpr uint32_t kSystemTimeValid = 1, kSamplePositionValid = 2, kSampleRateValid = 4, kSampleRateChanged = 16;
    // Milliseconds since some start; replaceable for tests.
    using Clock = uint32_t (*)();

    explicit QVTimestampFilter (uint32_t periodMs, Clock clock = nullptr);
    virtual ~QVTimestampFilter();

    void reset (int bufferFrames, int sampleRate, int minimumFrames);
    void update (int frames);
    void fillAsioTime (ASIOTimeRecord* time, double* lastRate);
    uint32_t getSamplePosition32() const { return uint32_t (samplePosition); }

    struct Fit
    {
        uint64_t sumX, meanX, sumY, meanY, count, sumProducts, sumSquares;
    };
    static uint64_t fitSample (Fit& fit, uint64_t x, uint64_t y);

    uint32_t timerPeriod = 0;
    uint8_t valid = 0;
    uint64_t bufferFrames = 0, smoothedTime = 0, sampleRate = 0, samplePosition = 0;
    Fit fitA {}, fitB {};
    int32_t phase = 0;
    uint32_t phaseCount = 0;
    uint64_t bufferPeriod = 0, updateCount = 0;

private:
    Clock mClock;
};

} // namespace asio_client
