#pragma once

// Readers of the current storage images (host order) into host records, with their range checks,
// and the upgrade chains of older kits and FX setups. A value outside its range prints a WARNING
// line on the storage output and takes the field's default; a wrong version prints an ERROR line
// and refuses the image. Every function returns false at once, without a message, for a null
// pointer. The default records read the parameter maps: buildParameterMaps() runs first.

#include "brenvik_storage/BrenvikRecords.h"

namespace Brenvik
{

/** True when a 16-byte name field (ended by its first NUL or after 16 bytes) holds only the
    device's name characters; an empty name is acceptable. */
bool checkName (const char* name);

bool makeDefaultSoundRecord (SoundRecord* dst, int machineType);
bool makeDefaultFxRecord (FxRecord* dst);
bool makeDefaultMidiTrackRecord (MidiTrackRecord* dst);

namespace Serializer
{
bool readSettings (SettingsRecord* dst, const projectSettingsStorage_v3_t* src);
bool readKit (KitRecord* dst, const kitStorageContainer_t* src);
bool readSound (SoundRecord* dst, const soundStorage_v0_t* src);
bool readFxParams (FxRecord* dst, const fxSetupStorageContainer_t* src);
/** The four stored (amount, destination) pairs of a sound. */
bool readModulationAssignments (ModulationAssignment* dst, const modulationAssignment_t* src);

/** Bring a container up to kit version 5 / FX setup version 2 in place; true when it ends there. */
bool upgradeKit (kitStorageContainer_t* container);
bool upgradeFxSetup (fxSetupStorageContainer_t* container);

// One version step each: the new image from the old one, which stays untouched. A step refuses a
// missing image, the same buffer twice or an old image of another version, and then writes nothing.
bool upgradeKitStep (kitStorage_v1_t* dst, const kitStorage_v0_t* src);
bool upgradeKitStep (kitStorage_v2_t* dst, const kitStorage_v1_t* src);
bool upgradeKitStep (kitStorage_v3_t* dst, const kitStorage_v2_t* src);
bool upgradeKitStep (kitStorage_v4_t* dst, const kitStorage_v3_t* src);
bool upgradeKitStep (kitStorage_v5_t* dst, const kitStorage_v4_t* src);
bool upgradeFxSetupStep (fxSetupStorage_v1_t* dst, const fxSetupStorage_v0_t* src);
bool upgradeFxSetupStep (fxSetupStorage_v2_t* dst, const fxSetupStorage_v1_t* src);
} // namespace Serializer

} // namespace Brenvik
