/*
 * Brings stored sounds, effect setups, CV setups and kits to their latest version, one version at
 * a time. Each upgrade overload accepts a source of exactly one version, writes the record of the
 * next and returns false for anything else. The Serializer functions at the end run these steps in
 * ascending order on a container whose members share storage, so a record joins the chain at its
 * own version and steps that don't fit leave it as it was. Kit steps call the sound and setup
 * overloads for the records nested in a kit, so a change to one of those affects both uses.
 */
#include "vessik_storage/VessikSerializer.h"

#include <cstdio>
#include <cstring>

namespace Vessik
{

namespace
{
// Refuses null pointers and overlapping records, because the steps still read src after they have
// begun to write dst, and memcpy doesn't allow overlap. Records that merely touch are accepted;
// upgrading a record onto itself is not.
template <typename New, typename Old>
bool usable (const New* dst, const Old* src)
{
    if (dst == nullptr || src == nullptr)
        return false;
    const auto* d = reinterpret_cast<const std::uint8_t*> (dst);
    const auto* s = reinterpret_cast<const std::uint8_t*> (src);
    return d + sizeof (New) <= s || s + sizeof (Old) <= d;
}

// Goes through memcpy so that the record may have any type and alignment.
std::uint32_t firstWord (const void* record)
{
    std::uint32_t w;
    std::memcpy (&w, record, sizeof w);
    return w;
}

/** Halves a parameter word's distance from the centre 0x4000, truncating toward zero. */
std::uint16_t centreHalved (std::uint16_t word)
{
    // Words from 0x8000 up count as negative. As examples, 0x6000 lies 0x2000 above the centre and
    // becomes 0x5000, while 0x3FFD lies 3 below it, -3 / 2 gives -1, and the result is 0x3FFF.
    const int w = static_cast<std::int16_t> (word);
    return static_cast<std::uint16_t> (0x4000 + (w - 0x4000) / 2);
}

// Copies 16 bytes whatever the length of the name, so both buffers must have that many. When
// checkName refuses the copy, the replacement and its terminator overwrite just the start, and the
// bytes after them keep what the old name had there.
void copyTestedName (char* dst, const char* src, const char* replacement)
{
    std::memcpy (dst, src, 16);
    if (!checkName (dst))
        std::memcpy (dst, replacement, std::strlen (replacement) + 1);
}

template <typename Set>
void setNoDestinations (Set& set, std::int8_t noneSlot)
{
    for (auto& d : set.destinations)
    {
        d.depth = 0;
        d.track = 4;
        d.paramId = noneSlot;
    }
}

/** A fresh modulation block of an effect or CV setup: every destination the none slot. */
template <typename Setup>
void initNoModulation (Setup* setup, std::int8_t noneSlot)
{
    // Callers must clear the setup before this call, since only destinations and the two velocity
    // fields are written here. The none slot has to be written explicitly: a paramId left at zero
    // would be parameter 0.
    setNoDestinations (setup->velocityMod, noneSlot);
    setup->velocityMod.value = 0;
    setup->velocityMod.bipolar = 0;
    setNoDestinations (setup->pitchBendMod, noneSlot);
    setNoDestinations (setup->modWheelMod, noneSlot);
    setNoDestinations (setup->breathMod, noneSlot);
    setNoDestinations (setup->aftertouchMod, noneSlot);
}

// Sounds up to version 2 have no magic number and keep their version word further in, whereas
// later ones begin with soundMagic. The first word is tested first so that data of a later sound
// isn't taken for an old version word.
bool isOldFormatSound (const soundStorage_v1_t* sound, std::uint32_t version)
{
    return firstWord (sound) != soundMagic && sound->version == version;
}

/** The version, name and levels every kit step writes. */
template <typename New, typename Old>
void startKit (New* dst, const Old* src, std::uint32_t version, bool testName)
{
    // Clears the whole kit, so startKit must run before anything else writes to dst. A nested
    // record whose step is refused, or a field that no step fills, stays zero because of this.
    std::memset (dst, 0, sizeof (New));
    dst->version = version;
    if (testName)
        copyTestedName (dst->name, src->name, "NEW KIT");
    else
        std::memcpy (dst->name, src->name, sizeof dst->name);
    std::memcpy (dst->trackLevel, src->trackLevel, sizeof dst->trackLevel);
}

// Copies one run of bytes that starts at polyGroup, so the poly fields must lie together and in
// the same order in both kit layouts.
template <typename New, typename Old>
void copyPoly (New* dst, const Old* src)
{
    std::memcpy (&dst->polyGroup, &src->polyGroup, sizeof (kitPolySettings_t));
}

// The size comes from the source, so a destination with more blocks keeps the additional ones as
// startKit left them, which is zero. The version 8 step relies on this and then fills its two new
// blocks.
template <typename New, typename Old>
void copyPerfBlocks (New* dst, const Old* src)
{
    static_assert (sizeof (src->perfParams) <= sizeof (dst->perfParams), "performance blocks");
    std::memcpy (dst->perfParams, src->perfParams, sizeof src->perfParams);
}

/** Runs a sound sub-step on each track; false (after trying all) when one failed. */
template <typename New, typename Old>
bool upgradeSounds (New* dst, const Old* src, const char* failure)
{
    // A refused track doesn't end the loop: the others are still converted and each failure gets
    // its own message. The step for a refused sound returns before writing, so that track stays
    // zero.
    bool ok = true;
    for (int t = 0; t < numSoundTracks; ++t)
        if (!upgrade (&dst->sounds[t], &src->sounds[t]))
        {
            printStorage ("%s", failure);
            ok = false;
        }
    return ok;
}

// Does for a single nested record what upgradeSounds does for the tracks. The types of dst and src
// select the overload and with it the version that is expected.
template <typename New, typename Old>
bool upgradeSub (New* dst, const Old* src, const char* failure)
{
    if (upgrade (dst, src))
        return true;
    printStorage ("%s", failure);
    return false;
}

/** Runs one step of a chain on a container: on success the image replaces the record. */
template <typename Container, typename New, typename Old>
void runStep (Container* record, New Container::*newer, Old Container::*older)
{
    // The step writes to a separate image because usable refuses overlap, and because a kit step
    // can fail after filling part of its output. The record itself changes only after a success;
    // bytes beyond the size of New keep their old content.
    Container image;
    std::memset (&image, 0, sizeof image);
    if (upgrade (&(image.*newer), &(record->*older)))
        std::memcpy (record, &(image.*newer), sizeof (New));
}

// Judges the end state and not the single steps, since in a normal run some steps refuse. A failed
// step in the middle shows up here, because the record then stays at its old version and the later
// steps refuse it too.
bool finished (bool current)
{
    if (!current)
        printStorage ("Not fully upgraded! (missing code?)\n");
    return current;
}
} // namespace

// ---- sounds

bool upgrade (soundStorage_v1_t* dst, const soundStorage_v1_t* src)
{
    if (!usable (dst, src))
        return false;
    // Only an old-format record has a version word at this place.
    if (firstWord (src) != soundMagic && static_cast<std::int32_t> (src->version) < 0)
        printStorage ("upgrade(snd v1, snd v0): versionId=%d\n", static_cast<int> (static_cast<std::int32_t> (src->version)));
    // A negative version gets the message above and is then refused here like every other version
    // but 0.
    if (!isOldFormatSound (src, 0))
        return false;
    std::memcpy (dst, src, sizeof *dst);
    // Parameter 68 + j holds a destination and 72 + j the depth that belongs to it; for the LFOs
    // these are 88 + j and 92 + j. With j = 1, parameter 69 decides whether 73 is halved. A depth
    // whose destination is 44 keeps its value.
    for (int j = 0; j < 4; ++j)
    {
        if (src->params[68 + j] != 44) // envelope destination
            dst->params[72 + j] = centreHalved (src->params[72 + j]);
        if (src->params[88 + j] != 44) // LFO destination
            dst->params[92 + j] = centreHalved (src->params[92 + j]);
    }
    dst->version = 1;
    return true;
}

bool upgrade (soundStorage_v2_t* dst, const soundStorage_v1_t* src)
{
    if (!usable (dst, src) || !isOldFormatSound (src, 1))
        return false;
    // Only the version number differs between the two, so the bytes are taken over as a whole.
    std::memcpy (dst, src, sizeof *dst);
    dst->version = 2;
    return true;
}

bool upgrade (soundStorage_v3_t* dst, const soundStorage_v2_t* src)
{
    if (!usable (dst, src) || !isOldFormatSound (src, 2))
        return false;
    // The new layout starts with the magic number, which moves the fields, so they are copied one
    // by one. Only the first 4 bytes of setupParameters are carried over; the others stay zero.
    std::memset (dst, 0, sizeof *dst);
    dst->magic = soundMagic;
    dst->version = 3;
    dst->tags = 0;
    copyTestedName (dst->name, src->name, "NEW SOUND");
    std::memcpy (dst->params, src->params, sizeof dst->params);
    std::memcpy (&dst->setupParameters, &src->setupParameters, 4);
    // Starts at velocityMod but runs for the whole modulation block, so the controller sets after
    // it are copied as well and must follow in the same order in both layouts.
    std::memcpy (&dst->velocityMod, &src->velocityMod, sizeof (modulationBlock_t));
    dst->endMagic = soundEndMagic;
    return true;
}

bool upgrade (soundStorage_v4_t* dst, const soundStorage_v3_t* src)
{
    // Only the version is tested here. Both magic numbers are written anew below, and the step to
    // version 5 refuses a sound without them.
    if (!usable (dst, src) || src->version != 3)
        return false;
    std::memcpy (dst, src, sizeof *dst);
    dst->magic = soundMagic;
    dst->version = 4;
    copyTestedName (dst->name, src->name, "NEW SOUND");
    // These bytes are reset after the full copy so that nothing a version 3 record held there is
    // taken for a setting.
    dst->setupParameters.resonanceBoost = 0;
    std::memset (dst->setupParameters.spare, 0, sizeof dst->setupParameters.spare);
    dst->endMagic = soundEndMagic;
    return true;
}

bool upgrade (soundStorage_v5_t* dst, const soundStorage_v4_t* src)
{
    if (!usable (dst, src) || src->version != 4 || src->magic != soundMagic || src->endMagic != soundEndMagic)
        return false;
    std::memset (dst, 0, sizeof *dst);
    dst->magic = soundMagic;
    dst->version = 5;
    dst->tags = src->tags;
    // Stops at the terminator, so bytes behind it in the old name are dropped and stay zero. A
    // name that fills the array without a terminator is copied in full.
    for (std::size_t i = 0; i < sizeof dst->name && src->name[i] != '\0'; ++i)
        dst->name[i] = src->name[i];
    // Parameters 18 to 20, 44 and those from 96 up are not carried over and stay zero, apart from
    // 100, which starts at the centre value.
    for (int k = 0; k < numSoundParams; ++k)
        if (k <= 17 || (k >= 21 && k <= 43) || (k >= 45 && k <= 95))
            dst->params[k] = src->params[k];
    dst->params[100] = 0x4000; // noise colour
    dst->params[101] = 0;
    std::memcpy (&dst->setupParameters, &src->setupParameters, 5);
    std::memcpy (&dst->velocityMod, &src->velocityMod, sizeof (modulationBlock_t));
    dst->endMagic = soundEndMagic;
    return true;
}

// ---- effect setups

bool upgrade (fxSetupStorage_v1_t* dst, const fxSetupStorage_v1_t* src)
{
    if (!usable (dst, src) || src->version != 0)
        return false;
    std::memcpy (dst, src, sizeof *dst);
    // Unlike the sound step, this one halves all four depths whatever their destinations are.
    for (int k = 69; k <= 72; ++k) // LFO depths
        dst->params[k] = centreHalved (src->params[k]);
    dst->version = 1;
    return true;
}

bool upgrade (fxSetupStorage_v2_t* dst, const fxSetupStorage_v1_t* src)
{
    if (!usable (dst, src) || src->version != 1)
        return false;
    std::memcpy (dst, src, sizeof *dst);
    dst->version = 2;
    return true;
}

bool upgrade (fxSetupStorage_v3_t* dst, const fxSetupStorage_v2_t* src)
{
    if (!usable (dst, src) || src->version != 2)
        return false;
    std::memset (dst, 0, sizeof *dst);
    dst->version = 3;
    // Parameters 10 to 25 and those above 72 are left at zero.
    for (int k = 0; k < numFxParams; ++k)
        if (k <= 9 || (k >= 26 && k <= 72))
            dst->params[k] = src->params[k];
    initNoModulation (dst, fxNoneSlot);
    return true;
}

bool upgrade (fxSetupStorage_v4_t* dst, const fxSetupStorage_v3_t* src)
{
    if (!usable (dst, src) || src->version != 3)
        return false;
    // Uses the size of the old record, since the new one has the extra bytes as well and its size
    // would read past src. Nothing is cleared here, so the extra bytes must be set by hand.
    std::memcpy (dst, src, sizeof *src);
    dst->version = 4;
    dst->extra[0] = 2;
    dst->extra[1] = 0;
    return true;
}

// ---- CV setups

bool upgrade (cvSetupStorage_v1_t* dst, const cvSetupStorage_v1_t* src)
{
    if (!usable (dst, src) || src->version != 0)
        return false;
    std::memcpy (dst, src, sizeof *dst);
    for (int j = 0; j < 4; ++j)
    {
        dst->params[36 + j] = centreHalved (src->params[36 + j]); // envelope depths
        dst->params[56 + j] = centreHalved (src->params[56 + j]); // LFO depths
    }
    dst->version = 1;
    return true;
}

bool upgrade (cvSetupStorage_v2_t* dst, const cvSetupStorage_v1_t* src)
{
    if (!usable (dst, src) || src->version != 1)
        return false;
    std::memcpy (dst, src, sizeof *dst);
    dst->version = 2;
    return true;
}

bool upgrade (cvSetupStorage_v3_t* dst, const cvSetupStorage_v2_t* src)
{
    if (!usable (dst, src) || src->version != 2)
        return false;
    std::memcpy (dst, src, sizeof *dst);
    // Fills parameters 60 to 67, replacing whatever the version 2 record held there; 0x4000 is the
    // centre, so the bend has no depth.
    for (int j = 0; j < 4; ++j)
    {
        dst->params[60 + j] = 0x4000; // bend depths of outputs A to D
        dst->params[64 + j] = 0x2000; // their note slide times
    }
    dst->version = 3;
    return true;
}

bool upgrade (cvSetupStorage_v4_t* dst, const cvSetupStorage_v3_t* src)
{
    if (!usable (dst, src) || src->version != 3)
        return false;
    std::memset (dst, 0, sizeof *dst);
    dst->version = 4;
    // The none slot's number doubles as the count of parameters to copy: 0 to cvNoneSlot - 1 are
    // taken and the rest stay zero.
    std::memcpy (dst->params, src->params, sizeof (std::uint16_t) * cvNoneSlot);
    initNoModulation (dst, cvNoneSlot);
    return true;
}

bool upgrade (cvSetupStorage_v5_t* dst, const cvSetupStorage_v4_t* src)
{
    if (!usable (dst, src) || src->version != 4)
        return false;
    std::memcpy (dst, src, sizeof *src);
    dst->version = 5;
    dst->extra[0] = 2;
    dst->extra[1] = 0;
    return true;
}

// ---- kits

bool upgrade (kitStorage_v1_t* dst, const kitStorage_v1_t* src)
{
    if (!usable (dst, src) || src->version != 0)
        return false;
    startKit (dst, src, 1, true);
    bool ok = upgradeSounds (dst, src, "Track sound upgrade failed\n");
    // The call stands before && ok so that it runs even when something has already failed. The
    // other order would skip the remaining records and their messages.
    ok = upgradeSub (&dst->fxSetup, &src->fxSetup, "FxParam upgrade failed\n") && ok;
    ok = upgradeSub (&dst->cvSetup, &src->cvSetup, "CvParam upgrade failed\n") && ok;
    copyPerfBlocks (dst, src);
    return ok;
}

bool upgrade (kitStorage_v2_t* dst, const kitStorage_v1_t* src)
{
    if (!usable (dst, src) || src->version != 1)
        return false;
    startKit (dst, src, 2, true);
    bool ok = upgradeSounds (dst, src, "Track sound upgrade failed\n");
    ok = upgradeSub (&dst->fxSetup, &src->fxSetup, "FxParam upgrade failed\n") && ok;
    ok = upgradeSub (&dst->cvSetup, &src->cvSetup, "CvParam upgrade failed\n") && ok;
    copyPerfBlocks (dst, src);
    return ok;
}

bool upgrade (kitStorage_v3_t* dst, const kitStorage_v2_t* src)
{
    if (!usable (dst, src) || src->version != 2)
        return false;
    startKit (dst, src, 3, true);
    // This kit version keeps the sound version of the one before, so the sounds are copied as they
    // are; only the CV setup takes a step.
    std::memcpy (dst->sounds, src->sounds, sizeof dst->sounds);
    std::memcpy (&dst->fxSetup, &src->fxSetup, sizeof dst->fxSetup);
    const bool ok = upgradeSub (&dst->cvSetup, &src->cvSetup, "CvParam upgrade failed\n");
    copyPerfBlocks (dst, src);
    return ok;
}

bool upgrade (kitStorage_v4_t* dst, const kitStorage_v3_t* src)
{
    if (!usable (dst, src) || src->version != 3)
        return false;
    startKit (dst, src, 4, true);
    const bool ok = upgradeSounds (dst, src, "Track Sound upgrade failed\n");
    std::memcpy (&dst->fxSetup, &src->fxSetup, sizeof dst->fxSetup);
    std::memcpy (&dst->cvSetup, &src->cvSetup, sizeof dst->cvSetup);
    copyPerfBlocks (dst, src);
    // Version 3 has no poly settings to copy, so they get starting values. In the two masks, -1
    // sets every bit.
    dst->polyGroup = 0;
    dst->polyMode = 0;
    dst->polyLayeringEnabled = 0;
    dst->polyUnisonDetune = 16;
    dst->polyUnisonPanSpread = 64;
    dst->voiceMuteFromMainMask = -1;
    dst->voiceMuteFromFxMask = -1;
    return ok;
}

bool upgrade (kitStorage_v5_t* dst, const kitStorage_v4_t* src)
{
    if (!usable (dst, src) || src->version != 4)
        return false;
    startKit (dst, src, 5, true);
    const bool ok = upgradeSounds (dst, src, "Track Sound upgrade failed\n");
    std::memcpy (&dst->fxSetup, &src->fxSetup, sizeof dst->fxSetup);
    std::memcpy (&dst->cvSetup, &src->cvSetup, sizeof dst->cvSetup);
    copyPerfBlocks (dst, src);
    copyPoly (dst, src);
    return ok;
}

bool upgrade (kitStorage_v6_t* dst, const kitStorage_v5_t* src)
{
    if (!usable (dst, src) || src->version != 5)
        return false;
    startKit (dst, src, 6, true);
    const bool ok = upgradeSounds (dst, src, "Track Sound upgrade failed\n");
    upgrade (&dst->fxSetup, &src->fxSetup); // a refused setup stays zero; the kit reader replaces it
    upgrade (&dst->cvSetup, &src->cvSetup);
    copyPerfBlocks (dst, src);
    copyPoly (dst, src);
    return ok;
}

bool upgrade (kitStorage_v7_t* dst, const kitStorage_v6_t* src)
{
    if (!usable (dst, src) || src->version != 6)
        return false;
    startKit (dst, src, 7, true);
    std::memcpy (dst->sounds, src->sounds, sizeof dst->sounds);
    // A setup that the previous step left at zero has version 0, is refused again here and so
    // remains zero up to version 10.
    upgrade (&dst->fxSetup, &src->fxSetup);
    upgrade (&dst->cvSetup, &src->cvSetup);
    copyPerfBlocks (dst, src);
    for (auto& block : dst->perfParams)
        for (auto& d : block.destinations)
        {
            // The casts turn negative values into 128 and more, which keeps them out of both
            // tests. For example, track 2 with depth 0 and paramId 1 gets the none slot, but with
            // any other depth it stays as it is.
            const auto track = static_cast<std::uint8_t> (d.track);
            const auto paramId = static_cast<std::uint8_t> (d.paramId);
            if (track <= 3 && d.depth == 0 && paramId <= 1)
                d.paramId = soundNoneSlot;
        }
    copyPoly (dst, src);
    return true;
}

bool upgrade (kitStorage_v8_t* dst, const kitStorage_v7_t* src)
{
    if (!usable (dst, src) || src->version != 7)
        return false;
    // From this step on the name is copied without the checkName test, so it can't be replaced by
    // "NEW KIT".
    startKit (dst, src, 8, false);
    std::memcpy (dst->sounds, src->sounds, sizeof dst->sounds);
    std::memcpy (&dst->fxSetup, &src->fxSetup, sizeof dst->fxSetup);
    std::memcpy (&dst->cvSetup, &src->cvSetup, sizeof dst->cvSetup);
    copyPerfBlocks (dst, src);
    // The two new blocks follow the numPerfParamsV0 old ones and are named IN1 and IN2. Their
    // destinations need the none slot because zero is a parameter number.
    for (int n = 1; n <= 2; ++n)
    {
        auto& block = dst->perfParams[numPerfParamsV0 + n - 1];
        std::memset (&block, 0, sizeof block);
        std::snprintf (block.name, sizeof block.name, "IN%d", n);
        for (auto& d : block.destinations)
            d.paramId = soundNoneSlot;
    }
    copyPoly (dst, src);
    return true;
}

bool upgrade (kitStorage_v9_t* dst, const kitStorage_v8_t* src)
{
    if (!usable (dst, src) || src->version != 8)
        return false;
    startKit (dst, src, 9, false);
    std::memcpy (dst->sounds, src->sounds, sizeof dst->sounds);
    std::memcpy (&dst->fxSetup, &src->fxSetup, sizeof dst->fxSetup);
    std::memcpy (&dst->cvSetup, &src->cvSetup, sizeof dst->cvSetup);
    copyPerfBlocks (dst, src);
    copyPoly (dst, src);
    dst->quickPerfSelection = 0;
    dst->perfMuteMode = 0;
    return true;
}

bool upgrade (kitStorage_v10_t* dst, const kitStorage_v9_t* src)
{
    if (!usable (dst, src) || src->version != 9)
        return false;
    startKit (dst, src, 10, false);
    std::memcpy (dst->sounds, src->sounds, sizeof dst->sounds);
    std::memcpy (&dst->fxSetup, &src->fxSetup, sizeof dst->fxSetup);
    std::memcpy (&dst->cvSetup, &src->cvSetup, sizeof dst->cvSetup);
    copyPerfBlocks (dst, src);
    copyPoly (dst, src);
    // Index 3 becomes mask 8, and the 0 that the version 9 step writes becomes mask 1. Index 35
    // wraps to 3 and also gives 8, while index 20 has no bit in a 16-bit mask and gives 0.
    const unsigned shift = static_cast<std::uint8_t> (src->quickPerfSelection) % 32u; // index to bit
    dst->quickPerfSelection = static_cast<std::int16_t> (shift < 16 ? (1u << shift) : 0u);
    dst->perfMuteMode = src->perfMuteMode;
    return true;
}

// ---- chains

bool Serializer::upgradeSound (soundStorageContainer_t* sound)
{
    if (sound == nullptr)
        return false;
    using C = soundStorageContainer_t;
    // The order must be ascending, as each step reads what the one before left in the container. A
    // version 3 sound passes the first three steps unchanged and is converted by the last two.
    runStep (sound, &C::v1, &C::v0);
    runStep (sound, &C::v2, &C::v1);
    runStep (sound, &C::v3, &C::v2);
    runStep (sound, &C::v4, &C::v3);
    runStep (sound, &C::v5, &C::v4);
    // The version alone wouldn't do, because in an old-format sound other data lies at this place.
    return finished (sound->v5.magic == soundMagic && sound->v5.version == 5);
}

bool Serializer::upgradeFxSetup (fxSetupStorageContainer_t* fxSetup)
{
    if (fxSetup == nullptr)
        return false;
    using C = fxSetupStorageContainer_t;
    // A setup that already has version 4 is refused by every step and comes out unchanged, with
    // true as the result.
    runStep (fxSetup, &C::v1, &C::v0);
    runStep (fxSetup, &C::v2, &C::v1);
    runStep (fxSetup, &C::v3, &C::v2);
    runStep (fxSetup, &C::v4, &C::v3);
    return finished (fxSetup->version == 4);
}

bool Serializer::upgradeCvSetup (cvSetupStorageContainer_t* cvSetup)
{
    if (cvSetup == nullptr)
        return false;
    using C = cvSetupStorageContainer_t;
    runStep (cvSetup, &C::v1, &C::v0);
    runStep (cvSetup, &C::v2, &C::v1);
    runStep (cvSetup, &C::v3, &C::v2);
    runStep (cvSetup, &C::v4, &C::v3);
    runStep (cvSetup, &C::v5, &C::v4);
    return finished (cvSetup->version == 5);
}

bool Serializer::upgradeKit (kitStorageContainer_t* kit)
{
    if (kit == nullptr)
        return false;
    using C = kitStorageContainer_t;
    // If, say, one sound of a version 3 kit is refused, the kit stays at version 3, every later
    // step refuses it, and the result is false.
    runStep (kit, &C::v1, &C::v0);
    runStep (kit, &C::v2, &C::v1);
    runStep (kit, &C::v3, &C::v2);
    runStep (kit, &C::v4, &C::v3);
    runStep (kit, &C::v5, &C::v4);
    runStep (kit, &C::v6, &C::v5);
    runStep (kit, &C::v7, &C::v6);
    runStep (kit, &C::v8, &C::v7);
    runStep (kit, &C::v9, &C::v8);
    runStep (kit, &C::v10, &C::v9);
    return finished (kit->version == 10);
}

} // namespace Vessik
