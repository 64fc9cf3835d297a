/*
 * Raises stored kits to version 5 and FX setups to version 2, in place and one version at a time.
 * The public functions try all steps in ascending order; a step refuses an image that is not
 * exactly one version below its target, so an image can enter the chain anywhere. A kit at version
 * 3 passes the first three steps unchanged and is converted by the last two. Each step writes into
 * a fresh buffer that replaces the container's bytes only on success, and the version reached at
 * the end decides the result.
 */
#include "brenvik_storage/BrenvikSerializer.h"

#include "storage_common/StorageOutput.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace Brenvik
{

namespace Serializer
{

namespace
{
constexpr int firstCompressorIndex = 17; // storage indexes 17 to 25: the master compressor
constexpr int compressorRows[] = { 70, 71, 72, 73, 74, 75, 76, 77, 78 };
constexpr int slot34Index = 26;

// The null tests come first so that the version can be read. Equal addresses are refused because
// the steps clear or overwrite dst while still reading src.
template <typename New, typename Old>
bool refused (const New* dst, const Old* src, std::uint32_t sourceVersion)
{
    return dst == nullptr || src == nullptr || static_cast<const void*> (dst) == static_cast<const void*> (src) ||
           src->version != sourceVersion;
}

template <typename New, typename Old>
bool fxStep (New* dst, const Old* src, std::uint32_t target)
{
    if (refused (dst, src, target - 1))
        return false;
    // Copies the size of the new struct, so the old one must be at least as large and share its
    // layout.
    std::memcpy (dst, src, sizeof (New));
    // Index 17 takes the default of row 70 and index 25 that of row 78. Both FX steps do this, so
    // values stored there earlier do not survive an upgrade.
    for (int i = 0; i < 9; ++i)
        dst->params[firstCompressorIndex + i] = static_cast<std::int16_t> (getParameterRange (compressorRows[i]).defaultValue);
    dst->params[slot34Index] = 0;
    // The copy brought the old version along, so the number is set after it.
    dst->version = target;
    return true;
}

// Name, track levels and sounds (bytes 4 to 1315), then the MIDI tracks (1424 to 2287).
template <typename New, typename Old>
void copyKitBody (New* dst, const Old* src)
{
    std::memcpy (dst->name, src->name, sizeof dst->name);
    std::memcpy (dst->trackLevel, src->trackLevel, sizeof dst->trackLevel);
    std::memcpy (dst->sounds, src->sounds, sizeof dst->sounds);
    std::memcpy (dst->midiTracks, src->midiTracks, sizeof dst->midiTracks);
}

// Kit steps to 1 and 2 raise the embedded FX setup one step with them; they fail with it.
template <typename New, typename Old>
bool kitStepWithFx (New* dst, const Old* src, std::uint32_t target)
{
    if (refused (dst, src, target - 1) || src->fxSetup.version != target - 1)
        return false;
    // Clears what copyKitBody() does not fill. If the FX step then fails, dst is left half built
    // with version 0, which is why stepInto() works on a buffer it can discard.
    std::memset (dst, 0, sizeof (New));
    copyKitBody (dst, src);
    if (!upgradeFxSetupStep (&dst->fxSetup, &src->fxSetup))
        return false;
    dst->version = target;
    return true;
}

template <typename New, typename Old>
bool kitStep (New* dst, const Old* src, std::uint32_t target)
{
    if (refused (dst, src, target - 1))
        return false;
    std::memset (dst, 0, sizeof (New));
    copyKitBody (dst, src);
    // From version 2 on the FX setup is carried over as it is, since the kit steps to 1 and 2 have
    // already raised it.
    std::memcpy (&dst->fxSetup, &src->fxSetup, sizeof dst->fxSetup);
    dst->version = target;
    return true;
}
} // namespace

bool upgradeFxSetupStep (fxSetupStorage_v1_t* dst, const fxSetupStorage_v0_t* src) { return fxStep (dst, src, 1); }
bool upgradeFxSetupStep (fxSetupStorage_v2_t* dst, const fxSetupStorage_v1_t* src) { return fxStep (dst, src, 2); }

bool upgradeKitStep (kitStorage_v1_t* dst, const kitStorage_v0_t* src) { return kitStepWithFx (dst, src, 1); }
bool upgradeKitStep (kitStorage_v2_t* dst, const kitStorage_v1_t* src) { return kitStepWithFx (dst, src, 2); }

bool upgradeKitStep (kitStorage_v3_t* dst, const kitStorage_v2_t* src)
{
    if (!kitStep (dst, src, 3))
        return false;
    // Needed because kitStep() leaves uncopied fields at 0, which is a different mask from the -1
    // that readKit() takes as its default.
    dst->track_mute_from_main_mask = -1;
    dst->track_mute_from_fx_mask = -1;
    return true;
}

bool upgradeKitStep (kitStorage_v4_t* dst, const kitStorage_v3_t* src)
{
    if (!kitStep (dst, src, 4))
        return false;
    // kitStep() does not carry the masks; without these lines they would end up as 0.
    dst->track_mute_from_main_mask = src->track_mute_from_main_mask;
    dst->track_mute_from_fx_mask = src->track_mute_from_fx_mask;
    return true;
}

bool upgradeKitStep (kitStorage_v5_t* dst, const kitStorage_v4_t* src)
{
    if (!kitStep (dst, src, 5))
        return false;
    dst->track_mute_from_main_mask = src->track_mute_from_main_mask;
    dst->track_mute_from_fx_mask = src->track_mute_from_fx_mask;
    return true;
}

namespace
{
// The old image lies inside the container itself, hence the separate buffer. A refused step is not
// reported; it just leaves the container alone.
template <typename Container, typename New, typename Old>
void stepInto (Container* container, const Old* old)
{
    auto fresh = std::make_shared<Container>();
    std::memset (fresh.get(), 0, sizeof (Container));
    New* image = reinterpret_cast<New*> (fresh->bytes);
    bool ok;
    if constexpr (std::is_same_v<Container, kitStorageContainer_t>)
        ok = upgradeKitStep (image, old);
    else
        ok = upgradeFxSetupStep (image, old);
    if (ok)
        std::memcpy (container->bytes, fresh->bytes, sizeof container->bytes);
}
} // namespace

bool upgradeFxSetup (fxSetupStorageContainer_t* container)
{
    if (container == nullptr)
        return false;
    stepInto<fxSetupStorageContainer_t, fxSetupStorage_v1_t> (container, &container->v0);
    stepInto<fxSetupStorageContainer_t, fxSetupStorage_v2_t> (container, &container->v1);
    if (container->version == 2)
        return true;
    printStorage ("Not fully upgraded! (missing code?)\n");
    return false;
}

// The order matters, as each step needs the version the previous one leaves. A version 0 kit whose
// embedded FX setup is not at 0 stays at 0 and gives false.
bool upgradeKit (kitStorageContainer_t* container)
{
    if (container == nullptr)
        return false;
    stepInto<kitStorageContainer_t, kitStorage_v1_t> (container, &container->v0);
    stepInto<kitStorageContainer_t, kitStorage_v2_t> (container, &container->v1);
    stepInto<kitStorageContainer_t, kitStorage_v3_t> (container, &container->v2);
    stepInto<kitStorageContainer_t, kitStorage_v4_t> (container, &container->v3);
    stepInto<kitStorageContainer_t, kitStorage_v5_t> (container, &container->v4);
    if (container->version == 5)
        return true;
    printStorage ("Not fully upgraded! (missing code?)\n");
    return false;
}

} // namespace Serializer

} // namespace Brenvik
