/*
 * Lifts stored sounds to version 3 and stored kits to version 5. upgradeSound and upgradeKit hand
 * their container to the steps in ascending order; a step checks the version it expects and
 * refuses any other, so a container enters the chain at its own version. A step builds its result
 * in a separate record, which replaces the container's bytes only on success. The kit steps up to
 * version 3 run the matching sound step on the track sounds, and the step to version 1 also
 * rescales the performance and scene entries.
 */
#include "korrim_storage/KorrimSerializer.h"
#include "korrim_storage/KorrimStorageLog.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Korrim
{

namespace
{
// Indices into a sound's params array. Performance and scene entries name the filter frequency by
// the same number in their param field.
constexpr int filterFrequencyWord = 20;
constexpr int filterEnvDepthWord = 23;
constexpr int lfoDestinationWord = 36;
constexpr int lfoDepthWord = 40;
constexpr std::uint16_t lfoOnFilterFrequency = 0x1400; // storage index 20 in the high byte

// 32512 is 0x7F00, the largest value roundToCoarse can return, so a clamped value cannot be
// rounded past the top of the scale.
std::int32_t clampToFullScale (std::int32_t x) { return std::clamp<std::int32_t> (x, 0, 32512); }

// The filter's frequency scale changed: old word v maps to v * 17741 / 16384 - 1411.
std::int32_t rescaleFrequency (std::int32_t v)
{
    // The unsigned cast makes a negative v wrap to a large product, so it ends at 32512 and not at
    // 0. For v = 16384 the shift gives 17741 and the result is 16330.
    const auto product = static_cast<std::uint32_t> (v * 17741);
    return clampToFullScale (static_cast<std::int32_t> (product >> 14) - 1411);
}

// Depths on the frequency are stretched around the centre by the same factor.
std::int32_t rescaleDepth (std::int32_t v) { return clampToFullScale ((v - 16384) * 17741 / 16384 + 16384); }

// Rounds to the nearest multiple of 256 and clears bit 15: 16330 + 128 = 16458 becomes 16384.
std::int32_t roundToCoarse (std::int32_t x) { return (x + 128) & 0x7F00; }

// upgradeSoundToV3, for one, zeroes dst before it reads src, so passing the same record for both
// would lose the data.
bool distinct (const void* a, const void* b) { return a != nullptr && b != nullptr && a != b; }

// Serves versions 0 to 2 alike, because their records share one layout.
bool soundFramingValid (const soundStorage_v0_t* s) { return s->magic == soundMagic && s->trailer == soundTrailer; }

template <typename Dst, typename Src>
void copyKitHead (Dst* dst, const Src* src, std::uint32_t version)
{
    dst->version = version;
    std::memcpy (dst->name, src->name, sizeof (dst->name));
    // The default goes over the start of the rejected name, terminator included; bytes behind the
    // terminator keep what the source had there.
    if (!checkName (src->name))
        std::memcpy (dst->name, "NEW KIT", sizeof ("NEW KIT"));
    std::memcpy (dst->trackLevel, src->trackLevel, sizeof (dst->trackLevel));
}

// Goes on after a failed track, so that each bad sound is logged. The false result travels up
// through the kit step and makes runStep discard the whole new kit.
template <typename Dst, typename Src, typename Step>
bool upgradeSounds (Dst* dst, const Src* src, Step step)
{
    bool allUpgraded = true;
    for (int t = 0; t < numDrumTracks; ++t)
    {
        if (!step (&dst->sounds[t], &src->sounds[t]))
        {
            printStorageLine ("Track sound upgrade failed");
            allUpgraded = false;
        }
    }
    return allUpgraded;
}

template <typename Dst, typename Src>
void copyKitTail (Dst* dst, const Src* src)
{
    dst->fxParams = src->fxParams;
    dst->perfParams = src->perfParams;
    dst->scenes = src->scenes;
    dst->activeScene = src->activeScene;
    dst->trackMuteFromMainMask = src->trackMuteFromMainMask;
    dst->trackMuteFromFxMask = src->trackMuteFromFxMask;
    dst->retrigAlwaysActiveMask = src->retrigAlwaysActiveMask;
    std::memcpy (dst->reservedBlock, src->reservedBlock, sizeof (dst->reservedBlock));
}

// One step of a chain: a fresh record of the target size, copied over the container on success.
template <typename Dst, typename Src, typename Step>
void runStep (std::uint8_t* container, const Src* src, Step step)
{
    // src lies inside the container, so the result needs its own memory until the step is done.
    // Container bytes past sizeof (Dst) keep their old content when the new record is shorter.
    auto fresh = std::make_unique<Dst>();
    if (step (fresh.get(), src))
        std::memcpy (container, fresh.get(), sizeof (Dst));
}

std::uint32_t containerVersion (const std::uint8_t* bytes, std::size_t offset)
{
    std::uint32_t version;
    std::memcpy (&version, bytes + offset, sizeof version);
    return version;
}
} // namespace

bool Serializer::upgradeSoundToV1 (soundStorage_v1_t* dst, const soundStorage_v0_t* src)
{
    // A refusal comes before the first write, so dst is left as it was.
    if (!distinct (dst, src) || src->version != 0 || !soundFramingValid (src))
        return false;
    *dst = *src;
    dst->version = 1;

    // Words are read as signed. One with bit 15 set is negative and ends at 32512 as a frequency,
    // but at 0 as a depth.
    const auto frequency = static_cast<std::int16_t> (src->params[filterFrequencyWord]);
    dst->params[filterFrequencyWord] = static_cast<std::uint16_t> (roundToCoarse (rescaleFrequency (frequency)));

    // A depth of 24576 lies 8192 above the centre, is stretched to 25254 and rounds to 25344.
    const auto envDepth = static_cast<std::int16_t> (src->params[filterEnvDepthWord]);
    dst->params[filterEnvDepthWord] = static_cast<std::uint16_t> (roundToCoarse (rescaleDepth (envDepth)));

    // The LFO depth needs the new scale only while it acts on the filter frequency; with another
    // destination it is kept. Unlike the two words above, it is not rounded to steps of 256.
    if (src->params[lfoDestinationWord] == lfoOnFilterFrequency)
    {
        const auto lfoDepth = static_cast<std::int16_t> (src->params[lfoDepthWord]);
        dst->params[lfoDepthWord] = static_cast<std::uint16_t> (rescaleDepth (lfoDepth));
    }
    return true;
}

bool Serializer::upgradeSoundToV2 (soundStorage_v2_t* dst, const soundStorage_v1_t* src)
{
    if (!distinct (dst, src) || src->version != 1 || !soundFramingValid (src))
        return false;
    *dst = *src;
    dst->version = 2;
    // Set to 1 whatever the source held there; the step to version 3 carries it into
    // setupParameters.
    dst->legacyFxSend = 1;
    return true;
}

bool Serializer::upgradeSoundToV3 (soundStorage_v3_t* dst, const soundStorage_v2_t* src)
{
    if (!distinct (dst, src) || src->version != 2 || !soundFramingValid (src))
        return false;
    // The layout changes here, so fields are copied one by one, and those without a source, such
    // as reserved, stay zero.
    std::memset (dst, 0, sizeof (*dst));
    dst->magic = src->magic;
    dst->version = 3;
    dst->tags = src->tags;
    // A name without a terminator inside its field is not copied, which leaves the new name empty
    // and never unterminated.
    const auto* nul = static_cast<const char*> (std::memchr (src->name, '\0', sizeof (src->name)));
    if (nul != nullptr)
        std::memcpy (dst->name, src->name, static_cast<std::size_t> (nul - src->name) + 1);
    std::memcpy (dst->params, src->params, sizeof (dst->params));
    dst->setupParameters.machineType = src->machineType;
    dst->setupParameters.velocityVolMode = src->velocityVolMode;
    dst->setupParameters.chromaticEnabledMask = src->chromaticEnabledMask;
    dst->setupParameters.legacyFxSend = src->legacyFxSend;
    dst->setupParameters.envResetMask = 2; // filter envelope restart only
    dst->sampleFile = src->sampleFile;
    std::memcpy (dst->velocityMod, src->velocityMod, sizeof (dst->velocityMod));
    std::memcpy (dst->aftertouchMod, src->aftertouchMod, sizeof (dst->aftertouchMod));
    dst->trailer = src->trailer;
    return true;
}

bool Serializer::upgradePerformanceToV1 (perfParamStorage_v0_t* dst, const perfParamStorage_v0_t* src)
{
    if (!distinct (dst, src))
        return false;
    *dst = *src;
    for (auto& e : dst->entries)
    {
        // On fxTrack the param number counts effect words, so 20 is not the filter frequency
        // there.
        if (e.track == fxTrack || e.param != filterFrequencyWord)
            continue;
        // The signed offset moves to the word scale, where 0 sits at the centre 16384, is
        // stretched there and moves back. Value 64 gives w = 24576, rounded depth 25344, x = 9087
        // and result 70. Value 0 stays 0, since 16384 - 16257 = 127 shifts down to 0.
        const std::int32_t w = (e.value + 128) * 128;
        const std::int32_t x = roundToCoarse (rescaleDepth (w)) - 16257;
        e.value = static_cast<std::int8_t> (x >> 7);
    }
    return true;
}

bool Serializer::upgradeSceneToV1 (sceneStorage_v0_t* dst, const sceneStorage_v0_t* src)
{
    if (!distinct (dst, src))
        return false;
    *dst = *src;
    for (auto& e : dst->entries)
    {
        if (e.track == fxTrack || e.param != filterFrequencyWord || e.value < 0)
            continue;
        // The value is the high byte of a frequency word: 100 becomes 25600, then 26309, rounds to
        // 26368 and returns as 103. A low value drops, as 20 becomes 16. Negative values were
        // skipped above and stay unchanged.
        e.value = static_cast<std::int8_t> (roundToCoarse (rescaleFrequency (e.value * 256)) >> 8);
    }
    return true;
}

bool Serializer::upgradeKitToV1 (kitStorage_v1_t* dst, const kitStorage_v0_t* src)
{
    if (!distinct (dst, src) || src->version != 0)
        return false;
    copyKitHead (dst, src, 1);
    const bool soundsUpgraded = upgradeSounds (dst, src, upgradeSoundToV1);
    // Must come before the next two calls, which rewrite perfParams and scenes from src; a later
    // tail copy would put the unscaled values back.
    copyKitTail (dst, src);
    upgradePerformanceToV1 (&dst->perfParams, &src->perfParams);
    upgradeSceneToV1 (&dst->scenes, &src->scenes);
    return soundsUpgraded;
}

bool Serializer::upgradeKitToV2 (kitStorage_v2_t* dst, const kitStorage_v1_t* src)
{
    if (!distinct (dst, src) || src->version != 1)
        return false;
    copyKitHead (dst, src, 2);
    const bool soundsUpgraded = upgradeSounds (dst, src, upgradeSoundToV2);
    copyKitTail (dst, src);
    return soundsUpgraded;
}

bool Serializer::upgradeKitToV3 (kitStorage_v3_t* dst, const kitStorage_v2_t* src)
{
    if (!distinct (dst, src) || src->version != 2)
        return false;
    copyKitHead (dst, src, 3);
    const bool soundsUpgraded = upgradeSounds (dst, src, upgradeSoundToV3);
    copyKitTail (dst, src);
    return soundsUpgraded;
}

bool Serializer::upgradeKitToV4 (kitStorage_v4_t* dst, const kitStorage_v3_t* src)
{
    if (!distinct (dst, src) || src->version != 3)
        return false;
    // Version 4 begins with the complete version 3 record. The memset leaves the fields added
    // behind it at zero, and copyKitHead replaces the version number that was copied along.
    std::memset (dst, 0, sizeof (*dst));
    std::memcpy (dst, src, sizeof (kitStorage_v3_t));
    copyKitHead (dst, src, 4);
    return true;
}

bool Serializer::upgradeKitToV5 (kitStorage_v5_t* dst, const kitStorage_v4_t* src)
{
    if (!distinct (dst, src) || src->version != 4)
        return false;
    std::memcpy (dst, src, offsetof (kitStorage_v4_t, quickPerfIndex));
    copyKitHead (dst, src, 5);
    // The single selected macro index becomes a bit mask of selected macros.
    const int shift = src->quickPerfIndex & 31;
    // Index 3 gives 0x0008, and index 15 sets the sign bit. After the mask with 31, values from 16
    // to 31 have no bit in the 16-bit field and select nothing.
    dst->quickPerfSelection = static_cast<std::int16_t> (shift < 16 ? (1u << shift) : 0u);
    // The rest of the record is unchanged but moves one byte on, because the mask takes two bytes
    // where the index took one.
    const auto* oldTail = reinterpret_cast<const std::uint8_t*> (src) + offsetof (kitStorage_v4_t, followingByte);
    std::memcpy (reinterpret_cast<std::uint8_t*> (dst) + offsetof (kitStorage_v5_t, followingByte), oldTail,
                 sizeof (kitStorage_v4_t) - offsetof (kitStorage_v4_t, followingByte));
    return true;
}

bool Serializer::upgradeKit (kitStorageContainer_t* container)
{
    if (container == nullptr)
        return false;
    auto* bytes = container->bytes;
    // The order matters, since a step picks up what the one before left in the container. The v0
    // member stands for versions 0 to 2; a version 3 kit passes the first three calls untouched.
    runStep<kitStorage_v1_t> (bytes, &container->v0, upgradeKitToV1);
    runStep<kitStorage_v2_t> (bytes, &container->v0, upgradeKitToV2);
    runStep<kitStorage_v3_t> (bytes, &container->v0, upgradeKitToV3);
    runStep<kitStorage_v4_t> (bytes, &container->v3, upgradeKitToV4);
    runStep<kitStorage_v5_t> (bytes, &container->v4, upgradeKitToV5);
    // Also true for a kit that arrived as version 5. After a refused step the container still
    // holds the last version it reached.
    if (containerVersion (bytes, 0) == 5)
        return true;
    printStorageLine ("Not fully upgraded! (missing code?)");
    return false;
}

bool Serializer::upgradeSound (soundStorageContainer_t* container)
{
    if (container == nullptr)
        return false;
    auto* bytes = container->bytes;
    runStep<soundStorage_v1_t> (bytes, &container->v0, upgradeSoundToV1);
    runStep<soundStorage_v2_t> (bytes, &container->v0, upgradeSoundToV2);
    runStep<soundStorage_v3_t> (bytes, &container->v0, upgradeSoundToV3);
    // A sound's version follows its four-byte magic, hence offset 4 where a kit has 0.
    if (containerVersion (bytes, 4) == 3)
        return true;
    printStorageLine ("Not fully upgraded! (missing code?)");
    return false;
}

} // namespace Korrim
