#pragma once

#include <juce_graphics/juce_graphics.h>

/** The six house text faces, by typeface name, in the order they are matched. */
struct HouseFace
{
    const char* typefaceName;
    const char* fileName; ///< the installed cut that stands in for the face
};
extern const HouseFace houseFaces[6];

/** The house faces are drawn at this share of their stand-in cuts' widths. */
constexpr float houseFaceWidthScale = 0.96f;

/** The house face for a typeface name, or nullptr when the name is not one of the six. Created once per
    process (thread-safe) from the stand-in cuts compiled into the program. */
juce::Typeface::Ptr getHouseTypeface (const juce::String& typefaceName);

/** FontAwesome 4.7 at a height limited to 0.1..10000. Message thread only. */
juce::Font getFontAwesome (float height);

/** The house icon font (74 glyphs '0'..';' and 'A'..'~', built from paths) at a height limited to
    0.1..10000. Message thread only. */
juce::Font getFontZandorix (float height);

/** True when every face and the icon font file could be read (false means a fallback face is in use). */
bool houseFontFilesPresent();
