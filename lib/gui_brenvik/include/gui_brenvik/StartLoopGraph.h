#pragma once
// The sample page's waveform: the slot's overview drawn once into a buffered image, and above it an
// overlay with the played part, the start, end and loop markers and the playhead.

#include "brenvik_model/Settings.h"
#include "gui_machine/HasHue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace Brenvik
{
/** One slice of a sample: the lower and the upper peak, signed 8 bit (full scale ±128). */
using WaveformOverview = std::vector<SampleWaveformCache::Point>;

/** The width the graph and its overlay draw in: the size less 10 on either side, never negative. */
int waveformInnerWidth (int width) noexcept;

/** How many slices fit one to a column: at most 360 of an overview are drawn. */
constexpr int waveformColumns = 360;

class StartLoopGraph : public juce::Component, public HasHue, public juce::SettableTooltipClient
{
public:
    StartLoopGraph();

    /** Takes its own copy of an overview (none: only the background and the zero line); repaints only
        when the overview differs. */
    void setOverview (std::optional<WaveformOverview> overview);
    const std::optional<WaveformOverview>& getOverview() const noexcept { return overview; }

    /** The rectangle the waveform is drawn into, for a graph of that size. */
    static juce::Rectangle<float> waveformArea (int width, int height);
    /** The zero line, empty when the graph is too narrow for one. */
    static juce::Rectangle<float> zeroLine (int width, int height);
    /** The filled outline of an overview in the area: upper peaks left to right, lower peaks back. */
    static juce::Path waveformPath (const WaveformOverview& overview, juce::Rectangle<float> area);

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 zeroLineColour = 0x57A0A0A0, waveformColour = 0xFFF0F0F0;

    /** Paints so far (read by tests: the image buffer keeps playhead ticks from painting the graph). */
    int paints = 0;

private:
    std::optional<WaveformOverview> overview;
};

class StartLoopGraphOverlay : public juce::Component, public HasHue, public juce::SettableTooltipClient
{
public:
    /** What the overlay draws at one size and set of values; markers that are not drawn are empty. */
    struct Geometry
    {
        juce::Rectangle<int> beforeStart, afterEnd, edge;
        std::optional<int> loopX, endX, startX, playheadX;
        int markerBottom = 0; ///< the dashed markers run from 0 to here
    };

    StartLoopGraphOverlay();

    void setStart (float);
    void setLength (float);
    void setLoop (float);

    /** The geometry for this size and these values (start, length and loop in 0..120, play position a
        fraction of the sample). Any value, out of range or not a number, gives a bounded geometry. */
    static Geometry geometry (int width, int height, float start, float length, float loop, float playPosition, float startMax = 120.0f,
                              float lengthMax = 120.0f, float loopMax = 120.0f);
    Geometry geometry() const;

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 shadeColour = 0x80000000, markerColour = 0xFFA0A0A0;

    float start = 0.0f, length = 120.0f, loop = 0.0f, playPosition = 0.0f, startMax = 120.0f, lengthMax = 120.0f, loopMax = 120.0f;
    int paints = 0; ///< read by tests
};
} // namespace Brenvik
