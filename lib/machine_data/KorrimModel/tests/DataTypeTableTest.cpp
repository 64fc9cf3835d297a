// The simulated drum machine numbers its data types on its own; both numberings must agree.
#include "korrim_model/KorrimReadRequests.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "sim_korrim/SimKorrimRecords.h"
#include "sim_korrim_device/KorrimDevice.h"

#include <gtest/gtest.h>

namespace
{
struct Pair
{
    const char* what;
    int simulator;
    int product;
};

TEST (DataTypeTable, SimulatorAndProductAgreeOnEveryType)
{
    const Pair pairs[] = {
        { "sound of a track", SimKorrim::soundRecord, TlAsync::dtTrackSound },
        { "sound parameter", SimKorrim::soundParameter, TlAsync::dtSoundParameter },
        { "sound setup", SimKorrim::soundSetup, TlAsync::dtSoundSetup },
        { "FX parameter", SimKorrim::fxParameter, TlAsync::dtFxParameter },
        { "FX setup record", SimKorrim::fxRecord, TlAsync::dtFxSetupRecord },
        { "kit", SimKorrim::kitRecord, TlAsync::dtKit },
        { "kit parameter", SimKorrim::kitParameter, TlAsync::dtKitParameter },
        { "kit setup", SimKorrim::kitSetup, TlAsync::dtKitSetup },
        { "performance setup", SimKorrim::performanceRecord, TlAsync::dtPerformanceSetup },
        { "scene setup", SimKorrim::sceneRecord, TlAsync::dtSceneSetup },
        { "project globals", SimKorrim::globalsRecord, TlAsync::dtProjectGlobals },
        { "project settings", SimKorrim::settingsRecord, TlAsync::dtProjectSettings },
        { "settings parameter", SimKorrim::settingsParameter, TlAsync::dtSettingsParameter },
        { "zazoz uzaver image", SimKorrim::projectImage, TlAsync::dtTotalRecallImage },
        { "sample file information", SimKorrim::sampleName, TlAsync::dtSampleFileInfo },
        { "sample waveform overview", SimKorrim::sampleWaveform, TlAsync::dtSampleWaveformOverview },
        { "sample file information (file name)", SimKorrim::sampleFileName, TlAsync::dtSampleFileInfo2 },
        { "sample directory listing", SimKorrim::sampleFsDirListing, TlAsync::dtSampleDirectoryListing },
        { "sample slot", SimKorrim::sampleSlots, TlAsync::dtSampleSlot },
        { "sound pool", SimKorrim::soundPool, TlAsync::dtSoundPool },
        { "sound pool listing", SimKorrim::soundPoolListing, TlAsync::dtSoundPoolListing },
        { "sound library", SimKorrim::soundLibrary, TlAsync::dtSoundLibrary },
        { "sound library bank listing", SimKorrim::soundBankListing, TlAsync::dtSoundLibraryBankListing },
        { "zazoz uzaver state", SimKorrim::totalRecallState, TlAsync::dtTotalRecallState },
        { "zazoz uzaver session", SimKorrim::totalRecallSession, TlAsync::dtTotalRecallSessionId },
        { "kit name listing", SimKorrim::kitNameListing, TlAsync::dtKitNameListing },
        { "active kit index", SimKorrim::activeKit, TlAsync::dtActiveKitIndex },
    };
    for (const auto& p : pairs)
        EXPECT_EQ (p.simulator, p.product) << p.what;
}

// Each typed read asks for the record type the instrument serves it under.
TEST (DataTypeTable, TypedReadsAskForTheSimulatorsRecordTypes)
{
    const Pair pairs[] = {
        { "kit", SimKorrim::kitRecord, ReadRequestTraits<Korrim::kitStorageContainer_t>::dataType },
        { "sound", SimKorrim::soundRecord, ReadRequestTraits<Korrim::soundStorageContainer_t>::dataType },
        { "FX setup (announced as 7 or 9, read as 9)", SimKorrim::fxRecord,
          ReadRequestTraits<Korrim::fxSetupStorageContainer_t>::dataType },
        { "globals", SimKorrim::globalsRecord, ReadRequestTraits<Korrim::projectGlobalsStorage_v2_t>::dataType },
        { "settings", SimKorrim::settingsRecord, ReadRequestTraits<Korrim::projectSettingsStorage_v2_t>::dataType },
        { "performance", SimKorrim::performanceRecord, ReadRequestTraits<Korrim::perfParamStorage_v0_t>::dataType },
        { "scene", SimKorrim::sceneRecord, ReadRequestTraits<Korrim::sceneStorage_v0_t>::dataType },
        { "kit names", SimKorrim::kitNameListing, ReadRequestTraits<Korrim::TlAsyncKitNameListing>::dataType },
        { "kit setup", SimKorrim::kitSetup, ReadRequestTraits<Korrim::TlAsyncKitSetupData>::dataType },
        { "sound setup", SimKorrim::soundSetup, ReadRequestTraits<Korrim::TlAsyncSoundSetupData>::dataType },
        { "sound pool listing", SimKorrim::soundPoolListing, ReadRequestTraits<Korrim::TlAsyncSoundPoolListing>::dataType },
        { "sound bank listing", SimKorrim::soundBankListing, ReadRequestTraits<Korrim::TlAsyncSoundBankListing>::dataType },
        { "sample directory", SimKorrim::sampleFsDirListing, ReadRequestTraits<Korrim::TlAsyncSampleFsDirListing>::dataType },
        { "sample file", SimKorrim::sampleName, ReadRequestTraits<Korrim::TlAsyncSampleFsFileInfo>::dataType },
        { "sample waveform", SimKorrim::sampleWaveform, ReadRequestTraits<Korrim::TlAsyncSampleWaveformInfo>::dataType },
    };
    for (const auto& p : pairs)
        EXPECT_EQ (p.simulator, p.product) << p.what;
}
} // namespace
