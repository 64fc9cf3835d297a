#pragma once

// Validated decoding of the synthesizers' host-order storage records, the upgrade chains that
// bring any stored version to the current one, the name check and the object-id table.
// Messages go to standard output through printStorage (see StorageOutputCapture).

#include "storage_common/StorageOutput.h"
#include "vessik_storage/VessikDecodedRecords.h"
#include "vessik_storage/VessikStorageRecords.h"

#include <cstdint>
#include <string>

namespace Vessik
{

// ---- decoded records (the caller allocates them zero-filled)

struct projectSettings_t
{
    std::int32_t tempo;
    std::int32_t patternTempoEnabled;
    std::int32_t activeEditTrack;
    std::int32_t activePlayTrack;
    std::int32_t activeSynthParamPage;
    std::int32_t activeFxParamPage;
    std::int32_t activeCvParamPage;
    std::int32_t activeScalePage;
    std::int32_t activeBankGroup;
    std::int32_t trackMuteMask;
    std::int32_t activeSong;
    std::int32_t songMode;
    std::int32_t transpose;
    std::int32_t patternChangeMode;
    std::int32_t midiTurboSpeed;
    std::int32_t globalSlot;
    std::int32_t gridMode;
    std::int32_t trackKbdTransposeMask;
    std::int32_t multiMapMode;
    std::int32_t multiMapOctave;
    struct
    {
        std::uint8_t enabled;
        std::int8_t channel;
        std::uint8_t channelVolume;
        std::int8_t ccParams[10];
        std::uint8_t ccValues[10];
    } extMidiControlSettings;
};

struct cvOutputSettings_t
{
    std::int32_t type;
    std::int32_t note0;
    std::int32_t note1;
    std::int32_t volt0;
    std::int32_t volt1;
    std::int32_t trigPolarity;
    std::int32_t trigLevel;
    std::int32_t trigLength;
    std::int32_t valueRangeMin;
    std::int32_t valueRangeMax;
};

struct projectGlobals_t
{
    char globalSlotName[16];
    std::int32_t clickEnabled;
    std::int32_t clickNumerator;
    std::int32_t clickDenominator;
    std::int32_t clickPreroll;
    std::int32_t clickVolume;
    std::int32_t clickTonalEnabled;
    std::int32_t clickPitch;
    std::int32_t midiAutoChannel;
    std::int32_t midiChannel[6];
    std::int32_t midiProgramChangeRxChannel;
    std::int32_t midiProgramChangeTxChannel;
    std::int32_t midiPerfChannel;
    std::int32_t midiOutPortCfg;
    std::int32_t midiThruPortCfg;
    std::int32_t midiInputFilter;
    std::int32_t midiOutputFilter;
    std::int32_t midiEncoderOutputType;
    std::int32_t midiSyncIn;
    std::int32_t midiSyncOut;
    std::int32_t midiTransportIn;
    std::int32_t midiTransportOut;
    std::int32_t midiProgramChangeIn;
    std::int32_t midiProgramChangeOut;
    std::int32_t midiNoteInputEnabled;
    std::int32_t midiParamInputEnabled;
    std::int32_t midiJoystickOutputConf;
    std::int32_t midiArpeggiatorOutputConf;
    std::int32_t midiKeyboardOutputConf;
    std::int32_t midiEncoderOutputConf;
    std::int32_t midiMuteOutputConf;
    std::int32_t midiSequencerOutputConf;
    std::int32_t midiOutputToTrkChannel;
    std::int32_t masterTune;
    cvOutputSettings_t cvSettings[numCvOutputs];
    std::int32_t kitReloadOnKitChange;
    std::int32_t quantizedLiveRecord;
    std::int32_t stepRecordMode;
    std::int32_t voiceMuteFromMainMask;
    std::int32_t voiceMuteFromFxMask;
    std::int32_t midiTrkChannelLiveRecording;
    multiMapEntry_t multiMapEntries[numMultiMapEntries];
    std::int32_t usb_cc_mode_in;
    std::int32_t usb_cc_mode_out;
    std::int32_t usb_to_main_volume;
    std::int32_t int_to_usb_volume;
};

/** A performance block in the layout of `perfParamStorage_v0_t`. */
struct perfParam_t : perfParamStorage_v0_t
{
};

struct kit_t
{
    char name[16];
    std::int16_t trackLevel[6];
    sound_t sounds[numSoundTracks];
    fxSetup_t fxSetup;
    cvSetup_t cvSetup;
    perfParam_t perfParams[numPerfParams];
    std::int32_t quickPerfSelection;
    std::int32_t perfMuteMode;
    std::int32_t polyGroup;
    std::int32_t polyMode;
    std::int32_t polyLayeringEnabled;
    std::int32_t polyUnisonDetune;
    std::int32_t polyUnisonPanSpread;
    std::int32_t voiceMuteFromMainMask;
    std::int32_t voiceMuteFromFxMask;
};

// ---- output, range rule (shared by every instrument), names, object ids

using ::checkRange;
using ::noLimit;
using ::printStorage;
using ::StorageOutputCapture;

/** True when the 16-byte field holds a NUL-terminated name of the name character set. */
bool checkName (const char* name);

/** The logical parameter id of an object id, or 0. */
int getLogicalParamIdFromTlId (int tlId);

constexpr int numObjectIds = 361;

// ---- readers and upgrades

class Serializer
{
public:
    static bool readSettings (projectSettings_t* dst, const projectSettingsStorage_v5_t* src);
    static bool readGlobals (projectGlobals_t* dst, const projectGlobalsStorage_v11_t* src);

    static bool readKit (kit_t* dst, const kitStorage_v10_t* src);
    static bool readSound (sound_t* dst, const soundStorage_v5_t* src);
    static bool readFxParams (fxSetup_t* dst, const fxSetupStorage_v4_t* src);
    static bool readCvParams (cvSetup_t* dst, const cvSetupStorage_v5_t* src);
    static bool readModulationBlock (perfParam_t* dst, const perfParamStorage_v0_t* src);
    static bool readModSource (modSource_t* dst, const modSource_t* src);
    static bool readModDestination (modDestination_t* dst, const modDestination_t* src);

    /** Upgrade a record of any version in place; true when it ends at the current version. */
    static bool upgradeKit (kitStorageContainer_t* kit);
    static bool upgradeSound (soundStorageContainer_t* sound);
    static bool upgradeFxSetup (fxSetupStorageContainer_t* fxSetup);
    static bool upgradeCvSetup (cvSetupStorageContainer_t* cvSetup);
};

// One step each: fills the zero-filled image of the next version from a record of the version it
// accepts. False, with nothing written, for null or overlapping pointers or another version.

// Sounds 0 to 1, 1 to 2, 2 to 3, 3 to 4, 4 to 5.
bool upgrade (soundStorage_v1_t* dst, const soundStorage_v1_t* src);
bool upgrade (soundStorage_v2_t* dst, const soundStorage_v1_t* src);
bool upgrade (soundStorage_v3_t* dst, const soundStorage_v2_t* src);
bool upgrade (soundStorage_v4_t* dst, const soundStorage_v3_t* src);
bool upgrade (soundStorage_v5_t* dst, const soundStorage_v4_t* src);

// Effect setups 0 to 1, 1 to 2, 2 to 3, 3 to 4.
bool upgrade (fxSetupStorage_v1_t* dst, const fxSetupStorage_v1_t* src);
bool upgrade (fxSetupStorage_v2_t* dst, const fxSetupStorage_v1_t* src);
bool upgrade (fxSetupStorage_v3_t* dst, const fxSetupStorage_v2_t* src);
bool upgrade (fxSetupStorage_v4_t* dst, const fxSetupStorage_v3_t* src);

// CV setups 0 to 1, 1 to 2, 2 to 3, 3 to 4, 4 to 5.
bool upgrade (cvSetupStorage_v1_t* dst, const cvSetupStorage_v1_t* src);
bool upgrade (cvSetupStorage_v2_t* dst, const cvSetupStorage_v1_t* src);
bool upgrade (cvSetupStorage_v3_t* dst, const cvSetupStorage_v2_t* src);
bool upgrade (cvSetupStorage_v4_t* dst, const cvSetupStorage_v3_t* src);
bool upgrade (cvSetupStorage_v5_t* dst, const cvSetupStorage_v4_t* src);

// Kits 0 to 1 up to 9 to 10.
bool upgrade (kitStorage_v1_t* dst, const kitStorage_v1_t* src);
bool upgrade (kitStorage_v2_t* dst, const kitStorage_v1_t* src);
bool upgrade (kitStorage_v3_t* dst, const kitStorage_v2_t* src);
bool upgrade (kitStorage_v4_t* dst, const kitStorage_v3_t* src);
bool upgrade (kitStorage_v5_t* dst, const kitStorage_v4_t* src);
bool upgrade (kitStorage_v6_t* dst, const kitStorage_v5_t* src);
bool upgrade (kitStorage_v7_t* dst, const kitStorage_v6_t* src);
bool upgrade (kitStorage_v8_t* dst, const kitStorage_v7_t* src);
bool upgrade (kitStorage_v9_t* dst, const kitStorage_v8_t* src);
bool upgrade (kitStorage_v10_t* dst, const kitStorage_v9_t* src);

} // namespace Vessik
