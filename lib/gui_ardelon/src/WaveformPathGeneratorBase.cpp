/*
 * Reduces a stream of samples to one minimum and maximum pair per horizontal point and turns those
 * pairs into vertices. pullPoints() reads whole chunks from the fifo into a ring, and
 * refreshVertices() unrolls the ring from oldest to newest through the fillVertices() of the trace
 * style. Chunk size sets the time per point, while area and scale set the number of points.
 */
#include "gui_ardelon/WaveformPathGeneratorBase.h"

#include <algorithm>
#include <cmath>

namespace Ardelon
{
WaveformPathGeneratorBase::WaveformPathGeneratorBase (int groupNumber) : group (groupNumber) {}

// Leaves the ring's contents in place; only unread samples and the write position go.
void WaveformPathGeneratorBase::reset()
{
    clearFifo();
    ringWritePosition.store (0);
}

// Expects the caller to hold the mutex, since pullPoints() uses the ring under it. A width of 301
// at scale 1.5 gives 452 points; with no points the old buffers stay.
void WaveformPathGeneratorBase::rebuildBuffers()
{
    const double wanted = (double) area.getWidth() * (double) scale;
    // Halves to even (the default rounding mode); what is no number or beyond the cap is cut.
    const int points = std::isfinite (wanted) ? (int) std::nearbyint (std::clamp (wanted, 0.0, (double) maxPoints)) : 0;
    if (points > 0)
    {
        ring.assign ((size_t) points, Pair { 0.0f, 0.0f });
        // At or beyond the new end the position would write past the ring.
        if (points <= ringWritePosition.load())
            ringWritePosition.store (0);
        vertices.assign ((size_t) points, Pair { 0.0f, 0.0f });
    }
    // An empty area keeps the previous drawing colour.
    if (area.getWidth() >= 1 && area.getHeight() >= 1)
        drawingColour = traceColour;
}

WaveformPathGeneratorBase::Pair WaveformPathGeneratorBase::reduceChunk (const float* samples, int count) noexcept
{
    auto range = juce::FloatVectorOperations::findMinAndMax (samples, count);
    float lo = range.getStart(), hi = range.getEnd();
    // One NaN can spoil the quick search, so the chunk is scanned again without them; a chunk of
    // nothing but NaN becomes a flat zero.
    if (std::isnan (lo) || std::isnan (hi))
    {
        bool any = false;
        for (int i = 0; i < count; ++i)
        {
            const float s = samples[i];
            if (std::isnan (s))
                continue;
            lo = any ? std::min (lo, s) : s;
            hi = any ? std::max (hi, s) : s;
            any = true;
        }
        if (!any)
            return { 0.0f, 0.0f };
    }
    lo = std::max (lo, -1.0f);
    hi = std::min (hi, 1.0f);
    // Keeps the pair ordered: for a chunk held at -1.5, lo is raised to -1 and hi has to follow.
    return { lo, std::max (hi, lo) };
}

bool WaveformPathGeneratorBase::pullPoints (int count)
{
    const std::lock_guard<std::mutex> l (mutex);
    const int n = (int) chunk.size();
    if (n == 0)
        return false;
    bool stored = false;
    for (int i = 0; i < count; ++i)
    {
        // Reads before looking at the ring, so the fifo drains even when there is nowhere to store
        // points.
        if (!read (chunk.data(), n))
            break;
        if (ring.empty())
            continue;
        int w = ringWritePosition.load();
        if (w < 0 || w >= (int) ring.size())
            w = 0;
        ring[(size_t) w] = reduceChunk (chunk.data(), n);
        ringWritePosition.store ((w + 1) % (int) ring.size());
        stored = true;
    }
    return stored;
}

void WaveformPathGeneratorBase::refreshVertices()
{
    if (!ring.empty())
        fillVertices (ring.data(), (int) ring.size(), getWritePosition() % (int) ring.size());
}

// Counts whole chunks only: 600 samples with a chunk of 256 make 2 points.
int WaveformPathGeneratorBase::getAvailablePoints() const noexcept { return chunk.empty() ? 0 : getNumReady() / (int) chunk.size(); }

void WaveformPathGeneratorBase::setSourceRate (int rate)
{
    const std::lock_guard<std::mutex> l (mutex);
    sourceRate = rate;
}

void WaveformPathGeneratorBase::setSamplesPerPoint (int samplesPerPoint)
{
    // A point spans the same time at any rate: 256 becomes 512 at 96 kHz, and 64 becomes 58 at
    // 44.1 kHz, rounded down. A size below 1 or above maxHeld empties the chunk, which stops
    // pullPoints().
    const double size = (double) samplesPerPoint * (double) sourceRate / 48000.0;
    chunk.assign (size >= 1.0 && size <= (double) maxHeld ? (size_t) size : 0u, 0.0f);
}

namespace
{
template <typename Style>
void fillFrom (std::vector<WaveformPathGeneratorBase::Pair>& vertices, const WaveformPathGeneratorBase::Pair* ring, int size,
               int writePosition, Style style)
{
    if (ring == nullptr || size <= 0)
        return;
    vertices.resize ((size_t) size);
    // Also brings a negative position into range. With size 4 and position 1 the order is 1, 2, 3,
    // 0.
    const int w = ((writePosition % size) + size) % size;
    for (int i = 0; i < size; ++i)
        vertices[(size_t) i] = style (ring[(w + i) % size]);
}
} // namespace

void AudioPathGenerator::fillVertices (const Pair* ring, int size, int writePosition)
{
    fillFrom (vertices, ring, size, writePosition,
              [] (const Pair& r) {
                  // Stretches the bar to the zero line: a chunk between 0.2 and 0.6 is drawn from
                  // 0.6 down to 0.
                  return Pair { std::max (r.second, 0.0f), std::min (r.first, 0.0f) };
              });
}

void EnvFollowerPathGenerator::fillVertices (const Pair* ring, int size, int writePosition)
{
    // Mirrors the peak about zero, so 0.6 spans 0.6 to -0.6.
    fillFrom (vertices, ring, size, writePosition, [] (const Pair& r) { return Pair { r.second, -r.second }; });
}

void BipolarPathGenerator::fillVertices (const Pair* ring, int size, int writePosition)
{
    fillFrom (vertices, ring, size, writePosition,
              [] (const Pair& r)
              {
                  // Keeps the extreme further from zero: -0.8 and 0.3 give -0.8. The 0.01 below
                  // gives the line its thickness.
                  const float v = r.second < std::abs (r.first) ? r.first : r.second;
                  return Pair { v, v - 0.01f };
              });
}

void UnipolarPathGenerator::fillVertices (const Pair* ring, int size, int writePosition)
{
    fillFrom (vertices, ring, size, writePosition,
              [] (const Pair& r)
              {
                  // Maps 0..1 onto -1..1, so 0.75 becomes 0.5. Using the maximum keeps a short
                  // peak within a chunk visible.
                  const float v = 2.0f * r.second - 1.0f;
                  return Pair { v, v - 0.01f };
              });
}
} // namespace Ardelon
