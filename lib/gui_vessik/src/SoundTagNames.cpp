/*
 * Holds the 32 tag names, as many as the tag mask has bits, in one shared list that is built on
 * first use and kept until the program ends.
 */
#include "gui_vessik/SoundTagNames.h"

namespace Vessik
{
const juce::StringArray& soundTagNames()
{
    static const juce::StringArray names {
        "Bass",  "Lead",   "Pad",        "Texture",    "Chord",    "Keys",  "Brass",      "Strings", "Transient", "Sound Fx",   "Kick",
        "Snare", "Hi-Hat", "Percussion", "Atmosphere", "Evolving", "Noisy", "Glitch",     "Hard",    "Soft",      "Expressive", "Deep",
        "Dark",  "Bright", "Vintage",    "Acid",       "Epic",     "Fail",  "Tempo Sync", "Input",   "Mine",      "Favourite",
    };
    return names;
}
} // namespace Vessik
