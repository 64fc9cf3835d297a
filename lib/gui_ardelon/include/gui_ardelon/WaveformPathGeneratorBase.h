#pragma once
// The oscilloscope's traces: each reduces chunks of one published signal to (minimum, maximum) points,
// keeps a ring of points as wide as its area and turns it into vertex pairs in its own style.

#include "gui_ardelon/SampleSubscriber.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace Ardelon
{
class WaveformPathGeneratorBase : public SampleSubscriber
{
public:
    using Pair = std::pair<float, float>;
    /** More points than any screen has pixel columns: a wider area (a hostile zoom) is cut to it. */
    static constexpr int maxPoints = 16384;

    explicit WaveformPathGeneratorBase (int group);

    /** Empties the FIFO and sets the ring write position to 0 (the publisher's reset). */
    virtual void reset();
    void flushed() override { reset(); }

    /** Sizes ring and vertices for area width x scale points and takes the trace colour for drawing when
        the area is not empty. The caller holds the mutex. */
    void rebuildBuffers();
    /** Reduces up to count chunks to points; true when at least one point was stored. Takes the mutex. */
    bool pullPoints (int count);
    /** vertices[i] := this style's pair of ring[(w + i) mod size]: oldest point first. The caller holds the
        mutex. */
    virtual void fillVertices (const Pair* ring, int size, int writePosition) = 0;

    /** Whole chunks held in the FIFO (0 with an empty chunk). The caller holds the mutex. */
    int getAvailablePoints() const noexcept;

    void setSourceRate (int rate);
    /** chunk size := int (samplesPerPoint x source rate / 48000.0); a size the FIFO can never hold is 0.
        The caller holds the mutex. */
    void setSamplesPerPoint (int samplesPerPoint);
    int getChunkSize() const noexcept { return (int) chunk.size(); }
    int getSourceRate() const noexcept { return sourceRate; }
    int getGroup() const noexcept { return group; }

    std::mutex& getMutex() noexcept { return mutex; }

    // Written by the panel under the mutex (visible is atomic).
    juce::Colour traceColour { 0xffff0000 };
    int lane = 1;
    bool lineMode = false;
    juce::Rectangle<int> area;
    float scale = 1.0f;
    std::atomic<bool> visible { true };

    // Read by the display under the mutex.
    const std::vector<Pair>& getRing() const noexcept { return ring; }
    const std::vector<Pair>& getVertices() const noexcept { return vertices; }
    int getWritePosition() const noexcept { return ringWritePosition.load(); }
    juce::Colour getDrawingColour() const noexcept { return drawingColour; }
    /** Re-draws the current ring into the vertices. The caller holds the mutex. */
    void refreshVertices();

    /** A chunk's point: lo = max (min, -1), hi = min (max, 1), (lo, max (hi, lo)); samples that are not
        numbers are left out, a chunk of nothing else gives (0, 0). */
    static Pair reduceChunk (const float* samples, int count) noexcept;

protected:
    std::vector<Pair> vertices;

private:
    const int group;
    std::mutex mutex;
    int sourceRate = 48000;
    juce::Colour drawingColour { 0xffff0000 };
    std::vector<Pair> ring;
    std::atomic<int> ringWritePosition { 0 };
    std::vector<float> chunk;
};

/** Audio: a band that always holds the zero line, (max (second, 0), min (first, 0)). */
class AudioPathGenerator : public WaveformPathGeneratorBase
{
public:
    using WaveformPathGeneratorBase::WaveformPathGeneratorBase;
    void fillVertices (const Pair* ring, int size, int writePosition) override;
};

/** Envelope follower level: a band symmetric around zero, (second, -second). */
class EnvFollowerPathGenerator : public WaveformPathGeneratorBase
{
public:
    using WaveformPathGeneratorBase::WaveformPathGeneratorBase;
    void fillVertices (const Pair* ring, int size, int writePosition) override;
};

/** Bipolar signals: v = first when second < |first|, else second; (v, v - 0.01). */
class BipolarPathGenerator : public WaveformPathGeneratorBase
{
public:
    using WaveformPathGeneratorBase::WaveformPathGeneratorBase;
    void fillVertices (const Pair* ring, int size, int writePosition) override;
};

/** Unipolar signals 0..1: v = 2 x second - 1; (v, v - 0.01). */
class UnipolarPathGenerator : public WaveformPathGeneratorBase
{
public:
    using WaveformPathGeneratorBase::WaveformPathGeneratorBase;
    void fillVertices (const Pair* ring, int size, int writePosition) override;
};
} // namespace Ardelon
