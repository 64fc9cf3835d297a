#pragma once

#include <cstddef>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

/** A path with the non-zero winding rule read from a block in the framework's binary path format. */
juce::Path createIconPath (const void* data, size_t numBytes);

// The icon library: 16 x 16 line drawings, y downwards, unless noted.
extern const juce::Path triangleWaveIconPath;       // 1
extern const juce::Path sineWaveIconPath;           // 2
extern const juce::Path skewedSineWaveIconPath;     // 3
extern const juce::Path rampDropIconPath;           // 4
extern const juce::Path squareWaveLowIconPath;      // 5
extern const juce::Path fallingSawIconPath;         // 6
extern const juce::Path exponentialDecayIconPath;   // 7
extern const juce::Path randomStepsIconPath;        // 8
extern const juce::Path risingSawIconPath;          // 9
extern const juce::Path trianglePeakIconPath;       // 10
extern const juce::Path pulseThenRiseIconPath;      // 11
extern const juce::Path squareWaveHighIconPath;     // 12
extern const juce::Path trianglePeakAltIconPath;    // 13
extern const juce::Path linearRiseExpFallIconPath;  // 14
extern const juce::Path expRiseLinearFallIconPath;  // 15
extern const juce::Path expRiseExpFallIconPath;     // 16
extern const juce::Path riseHoldLinearFallIconPath; // 17
extern const juce::Path riseHoldExpFallIconPath;    // 18
extern const juce::Path threePulsesIconPath;        // 19: 30 wide, y 1031..1052
extern const juce::Path twoPulsesIconPath;          // 20: 30 wide, y 1031..1052
extern const juce::Path onePulseIconPath;           // 21: 30 wide, y 1031..1052
extern const juce::Path dropDownArrowIconPath;      // 22: closed, 9 x 4.5 at the origin
extern const juce::Path smallDropDownArrowIconPath; // 23: closed
extern const juce::Path nShapeIconPath;             // 24
extern const juce::Path diagonalLineIconPath;       // 25
extern const juce::Path convexCurveIconPath;        // 26
extern const juce::Path concaveCurveIconPath;       // 27
extern const juce::Path folderIconPath;             // 28: closed
extern const juce::Path noiseIconPath;              // 29
extern const juce::Path padlockBodyIconPath;        // 30: closed
extern const juce::Path padlockShackleIconPath;     // 31
extern const juce::Path padlockKeyholeIconPath;     // 32
extern const juce::Path playIconPath;               // 33: closed
extern const juce::Path sCurveFlatIconPath;         // 34
extern const juce::Path sCurveIconPath;             // 35
extern const juce::Path duckingIconPath;            // 36
extern const juce::Path transientIconPath;          // 37

/** Text form of the envelope shape: attack, hold and curved decay in the unit square. */
extern const char* const envelopeShapePathText;
extern const juce::Path envelopeShapePath;

/** Every icon of the library in build order (for pickers and the render tool). */
struct IconEntry
{
    const char* name;
    const juce::Path* path;
};
const std::vector<IconEntry>& getIconLibrary();

/** Shows one embedded SVG or bitmap image, scaled to fit and centred. */
class SvgIcon : public juce::Component, public juce::SettableTooltipClient
{
public:
    SvgIcon (const void* data, size_t numBytes);

    void paint (juce::Graphics&) override;

    bool hasDrawable() const noexcept { return drawable != nullptr; }

    juce::RectanglePlacement placement { juce::RectanglePlacement::centred };

private:
    std::unique_ptr<juce::Drawable> drawable;
};
