/*
 * Fills a model with random, often extreme values: the kit, its four sounds, effects, CV, settings
 * and globals. One generator seeded by the caller runs through them all, so a seed repeats its
 * values only while the order of calls and draws stays the same.
 */
#include "support/VessikRandomValues.h"

#include "vessik_model/Kit.h"

#include <limits>
#include <string>

namespace tltest
{
namespace
{
int hostileInt (juce::Random& random)
{
    switch (random.nextInt (5))
    {
        case 0: return random.nextInt();
        // From -65535 to 0.
        case 1: return -random.nextInt (1 << 16);
        case 2: return random.nextInt (1 << 16);
        case 3: return random.nextInt (256);
        default: return random.nextBool() ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
}

std::string hostileText (juce::Random& random)
{
    std::string text;
    // One text in three has 64 to 263 characters, the rest 0 to 23, so empty occurs.
    const int length = random.nextInt (3) == 0 ? 64 + random.nextInt (200) : random.nextInt (24);
    // Bytes run from 1 to 255: no embedded terminator, but not necessarily valid UTF-8.
    for (int i = 0; i < length; ++i)
        text.push_back ((char) (1 + random.nextInt (255)));
    return text;
}

void randomise (MachineDataObject& object, juce::Random& random)
{
    for (const auto& id : object.getIds())
    {
        // Only the result of the read matters: it picks out text values.
        juce::String text;
        if (object.getStringValue (id, text))
            object.setStringValueFromMachine (id, hostileText (random));
        else if (!object.setValueFromMachine (id, hostileInt (random), false))
            object.setPlainValueFromMachine (id, hostileInt (random));
    }
}
} // namespace

void applyRandomVessikValues (Vessik::VessikInterface& model, std::uint32_t seed)
{
    juce::Random random ((juce::int64) seed);
    auto& kit = model.getKit();
    randomise (kit, random);
    for (int t = 0; t < 4; ++t)
        randomise (kit.getSound (t), random);
    randomise (kit.getFx(), random);
    randomise (kit.getCv(), random);
    randomise (model.getSettings(), random);
    randomise (model.getGlobals(), random);
}
} // namespace tltest
