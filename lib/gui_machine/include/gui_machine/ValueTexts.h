#pragma once

#include <functional>

#include <juce_graphics/juce_graphics.h>

/** Texts of device-coded values; each takes the integer part of the value as an index into its table.
    An index outside the table gives an empty text. */
juce::String valueToLengthText (double value);
juce::String valueToLengthTextMixedCase (double value);
juce::String valueToNoteLengthText (double value);    ///< negative values read as index 0
juce::String valueToDivisionText (double value);      ///< negative values read as index 0
juce::String valueToTrigConditionText (double value); ///< negative values read as index 0

/** Note name with its octave, no octave offset: 0 is "C0", 60 "C5". */
juce::String noteNameWithOctave (int noteNumber);

using ValueToText = std::function<juce::String (double)>;
using ValueToPath = std::function<juce::Path (double)>;

/** Ready-made value-to-text functions for knobs and sliders. */
extern const ValueToText noteWithOctaveText;
extern const ValueToText ratioText;
extern const ValueToText attackTimeText;
extern const ValueToText releaseTimeText;
extern const ValueToText filterModeText;
extern const ValueToText autoOrNumberText;
extern const ValueToText infOrOneBasedText;
extern const ValueToText infOrNumberText;
extern const ValueToText prePostText;
extern const ValueToText noteLengthText;
extern const ValueToText divisionText;
extern const ValueToText noteNameText;
extern const ValueToText trigConditionText;
extern const ValueToText powerOfTwoText;
extern const ValueToText scaledPercentText;
extern const ValueToText lengthText;
extern const ValueToText lengthMixedCaseText;

/** A small symbol per group of 12 values: a cross, a filled circle, a fork; empty beyond. */
extern const ValueToPath symbolPathForValue;

/** LFO multiplier 0..23 as a power of two: "1" .. "512", "1k", "2k"; 12..23 read as 0..11. */
extern const ValueToText lfoMultiplierToText;
/** The multiplier's icon: a cross for 0..11, a dot for 12..23; empty otherwise. */
extern const ValueToPath lfoMultiplierToIcon;
/** Delay feedback 0..127 as the percentage the delay shows, 0..198. */
extern const ValueToText delayFeedbackToText;
