/*
 * Fills sound, effect, CV and performance records with their start values. The parameter arrays
 * are copied from default tables, and the modulation sets are written one destination at a time
 * through a shared helper. Each public function returns without writing when its pointer is null.
 * readKit falls back on the sound, effect and CV versions when that part of a stored kit can't be
 * read.
 */
#include "vessik_storage/VessikDefaults.h"

#include <cstdio>
#include <cstring>

namespace Vessik
{

namespace
{
struct destinationDefault_t
{
    std::int16_t depth;
    std::int8_t paramId;
};

// The reference to a fixed-size array makes the compiler reject a list that is too long. A shorter
// list still compiles and leaves the remaining entries at depth 0 and paramId 0, which need not be
// the None slot.
void setDestinations (modDestination_t* destinations, const destinationDefault_t (&values)[numModDestinations])
{
    for (int i = 0; i < numModDestinations; ++i)
    {
        destinations[i].depth = values[i].depth;
        destinations[i].track = 0;
        destinations[i].paramId = values[i].paramId;
    }
}

/** Effect and CV setups: every destination on the None slot, a few depths set. */
template <typename Setup>
void setSetupModulation (Setup& s, std::int8_t none)
{
    setDestinations (s.velocityMod.destinations, { { 0, none }, { 0, none }, { 0, none }, { 0, none }, { 0, none } });
    s.velocityMod.value = 0;
    s.velocityMod.bipolar = 0;
    setDestinations (s.pitchBendMod.destinations, { { 512, none }, { 0, none }, { 0, none }, { 0, none }, { 0, none } });
    setDestinations (s.modWheelMod.destinations, { { 1024, none }, { 8192, none }, { 0, none }, { 0, none }, { 0, none } });
    setDestinations (s.breathMod.destinations, { { 16384, none }, { 0, none }, { 0, none }, { 0, none }, { 0, none } });
    setDestinations (s.aftertouchMod.destinations, { { 8192, none }, { 0, none }, { 0, none }, { 0, none }, { 0, none } });
    s.extra[0] = 2;
    s.extra[1] = 0;
}

template <std::size_t N>
void setParams (std::uint16_t* params, const std::int32_t (&defaults)[N])
{
    // Only the N entries of the table are written, so params must have room for at least N values.
    for (std::size_t i = 0; i < N; ++i)
        params[i] = defaults[i] == noParameter ? 0 : static_cast<std::uint16_t> (defaults[i]);
}
} // namespace

void initDefaultSound (sound_t* sound)
{
    if (sound == nullptr)
        return;
    sound->tags = 0;
    std::memset (sound->name, 0, sizeof sound->name);
    setParams (sound->params, soundSlotDefaults);

    auto& setup = sound->setupParameters;
    setup.oscillatorDrift = 1;
    setup.portamentoMode = 2;
    setup.legatoMode = 0;
    setup.velocityVolMode = 2;
    setup.resonanceBoost = 1;

    // Unlike the effect and CV setups, a sound names particular slots even where the depth is 0.
    setDestinations (sound->velocityMod.destinations, { { 0, 38 }, { 0, 43 }, { 0, 35 }, { 0, 40 }, { 0, 36 } });
    sound->velocityMod.value = 0;
    sound->velocityMod.bipolar = 0;
    setDestinations (sound->pitchBendMod.destinations, { { 512, 20 }, { 0, 34 }, { 0, 39 }, { 0, 12 }, { 0, 13 } });
    setDestinations (sound->modWheelMod.destinations, { { 1024, 32 }, { 8192, 33 }, { 0, 34 }, { 0, 92 }, { 0, 94 } });
    setDestinations (sound->breathMod.destinations, { { 16384, 92 }, { 0, 93 }, { 0, 94 }, { 0, 95 }, { 0, 33 } });
    setDestinations (sound->aftertouchMod.destinations, { { 8192, 33 }, { 0, 34 }, { 0, 39 }, { 0, 93 }, { 0, 94 } });
}

void initDefaultFxSetup (fxSetup_t* fxSetup)
{
    if (fxSetup == nullptr)
        return;
    fxSetup->version = 4;
    setParams (fxSetup->params, fxSlotDefaults);
    // Set after the table, so this value stands whatever the table holds for slot 38.
    fxSetup->params[38] = fxSlot38Default;
    setSetupModulation (*fxSetup, fxNoneSlot);
}

void initDefaultCvSetup (cvSetup_t* cvSetup)
{
    if (cvSetup == nullptr)
        return;
    cvSetup->version = 5;
    setParams (cvSetup->params, cvSlotDefaults);
    setSetupModulation (*cvSetup, cvNoneSlot);
}

void initDefaultPerfParam (perfParamStorage_v0_t* block, int index)
{
    if (block == nullptr)
        return;
    for (auto& d : block->destinations)
    {
        d.depth = 0;
        d.track = 0;
        d.paramId = soundNoneSlot;
    }
    block->value = 0;
    block->bipolar = 0;
    std::memset (block->name, 0, sizeof block->name);
    // A negative index leaves the name empty.
    if (index < 0)
        return;
    // Indexes 0 to 9 give one letter, A to J, and the cleared name supplies the terminator.
    if (index < 10)
        block->name[0] = static_cast<char> ('A' + index);
    else
    {
        // Index 10 gives IN1 and index 12 gives IN3. The buffer starts zeroed, so the bytes copied
        // after the text are zero.
        char text[sizeof block->name + 1] = {};
        std::snprintf (text, sizeof text, "IN%d", index - 9);
        std::memcpy (block->name, text, sizeof block->name);
    }
}

} // namespace Vessik
