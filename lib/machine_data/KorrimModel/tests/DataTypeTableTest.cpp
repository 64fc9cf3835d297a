// The data channel numbers its data types once for the product and once in the simulated drum
// machine: both hold the numbers the instrument uses.
#include "korrim_model/KorrimReadRequests.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "sim_korrim/SimKorrimRecords.h"
#include "sim_korrim_device/KorrimDevice.h"

#include <gtest/gtest.h>

namespace
{
// One row of a comparison. The label is printed when the two numbers differ, so a failure names
// the data type and not just two integers.
struct Pair
{
    const char* what;
    // Plain integers let a row hold constants of either numbering, or a literal number as in
    // NumbersOfTheDataTypes.
    int simulator;
    int product;
};

// Compares the two numberings with each other. They are separate constants in separate headers, so
// nothing but this table would notice if one of them were changed alone.
TEST (DataTypeTable, SimulatorAndProductAgreeOnEveryType)
{
    // MIDI controller record, trig note and the FX setup numbered 7 have no row here, because only
    // their product constants are named in these tests. Their numbers are pinned in
    // NumbersOfTheDataTypes. A data type that exists on both sides needs a row in both tables when
    // it is added.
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
    // EXPECT_EQ does not end the test, so one run reports the full list of types that disagree.
    for (const auto& p : pairs)
        EXPECT_EQ (p.simulator, p.product) << p.what;
}

// Each typed read asks for the record type the instrument serves it under.
TEST (DataTypeTable, TypedReadsAskForTheSimulatorsRecordTypes)
{
    // The product side is looked up through the record's C++ type, not through a named constant.
    // This catches a trait that was given the number of another record, which the table above
    // cannot see. The reads of signed char and uint32_t are not in this table; their numbers 42
    // and 40 are checked at the end of TypedReadsAndTheirRecordSizes.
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
    // A mismatch means that a read made with this C++ type would ask the simulated instrument for
    // a different record than the one the type describes.
    for (const auto& p : pairs)
        EXPECT_EQ (p.simulator, p.product) << p.what;
}
// The data channel's numbering, as the instrument's firmware has it.
TEST (DataTypeTable, NumbersOfTheDataTypes)
{
    // The first column holds literals on purpose. The two tests above prove only that both sides
    // agree, so they would still pass if both were changed to the same wrong number; here such a
    // change fails. The numbers are not continuous: 10 to 12, 18 to 20, 22, 23, 26, 28 and 29 have
    // no row. A new row therefore takes the number the instrument uses, not the next free one.
    const Pair rows[] = {
        { "MIDI controller record", 2, TlAsync::dtMidiControllerRecord },
        { "trig note", 3, TlAsync::dtTrigNote },
        { "sound of a track", 4, TlAsync::dtTrackSound },
        { "sound parameter", 5, TlAsync::dtSoundParameter },
        { "sound setup", 6, TlAsync::dtSoundSetup },
        { "FX setup", 7, TlAsync::dtFxSetup },
        { "FX parameter", 8, TlAsync::dtFxParameter },
        { "FX setup record", 9, TlAsync::dtFxSetupRecord },
        { "kit", 13, TlAsync::dtKit },
        { "kit parameter", 14, TlAsync::dtKitParameter },
        { "kit setup", 15, TlAsync::dtKitSetup },
        { "performance setup", 16, TlAsync::dtPerformanceSetup },
        { "scene setup", 17, TlAsync::dtSceneSetup },
        { "project globals", 21, TlAsync::dtProjectGlobals },
        { "project settings", 24, TlAsync::dtProjectSettings },
        { "settings parameter", 25, TlAsync::dtSettingsParameter },
        { "zazoz uzaver image", 27, TlAsync::dtTotalRecallImage },
        { "sample file information", 30, TlAsync::dtSampleFileInfo },
        { "sample waveform overview", 31, TlAsync::dtSampleWaveformOverview },
        { "sample file information (directory entry)", 32, TlAsync::dtSampleFileInfo2 },
        { "sample directory listing", 33, TlAsync::dtSampleDirectoryListing },
        { "sample slot", 34, TlAsync::dtSampleSlot },
        { "sound pool", 35, TlAsync::dtSoundPool },
        { "sound pool listing", 36, TlAsync::dtSoundPoolListing },
        { "sound library", 37, TlAsync::dtSoundLibrary },
        { "sound library bank listing", 38, TlAsync::dtSoundLibraryBankListing },
        { "zazoz uzaver state", 39, TlAsync::dtTotalRecallState },
        { "zazoz uzaver session", 40, TlAsync::dtTotalRecallSessionId },
        { "kit name listing", 41, TlAsync::dtKitNameListing },
        { "active kit index", 42, TlAsync::dtActiveKitIndex },
    };
    // The simulator field holds the literal from the table here, so it is the expected value and
    // product is the one under test.
    for (const auto& r : rows)
        EXPECT_EQ (r.simulator, r.product) << r.what;
}

// Each typed read: the data type it asks for and the bytes of the record it receives.
TEST (DataTypeTable, TypedReadsAndTheirRecordSizes)
{
    // Keeps the expected pair (dataType, bytes) next to the pair taken from the product, so that a
    // row can be read as number and size against number and size.
    struct Row
    {
        const char* what;
        int dataType;
        // The expected sizeof of the record struct. Several sizes are odd, such as 23, 59, 273 and
        // 2695, so a struct whose compiler padding changed would no longer match, just as one with
        // an added or removed field would not.
        size_t bytes;
        int product;
        size_t productBytes;
    };
    // A size here is that of the struct the answer is decoded into, which can be larger than the
    // answer itself. The kit is such a case: the struct has 2695 bytes, while the simulator's
    // version 5 kit record in KorrimInterfaceTest has 2682, and decoding fills the last 13 with
    // zeros. Do not replace a size in this table with the length of one particular answer.
    const Row rows[] = {
        { "FX setup", 9, 108, ReadRequestTraits<Korrim::fxSetupStorageContainer_t>::dataType, sizeof (Korrim::fxSetupStorageContainer_t) },
        { "globals", 21, 80, ReadRequestTraits<Korrim::projectGlobalsStorage_v2_t>::dataType, sizeof (Korrim::projectGlobalsStorage_v2_t) },
        { "kit", 13, 2695, ReadRequestTraits<Korrim::kitStorageContainer_t>::dataType, sizeof (Korrim::kitStorageContainer_t) },
        { "sound", 4, 172, ReadRequestTraits<Korrim::soundStorageContainer_t>::dataType, sizeof (Korrim::soundStorageContainer_t) },
        { "performance", 16, 229, ReadRequestTraits<Korrim::perfParamStorage_v0_t>::dataType, sizeof (Korrim::perfParamStorage_v0_t) },
        { "scene", 17, 192, ReadRequestTraits<Korrim::sceneStorage_v0_t>::dataType, sizeof (Korrim::sceneStorage_v0_t) },
        { "settings", 24, 2087, ReadRequestTraits<Korrim::projectSettingsStorage_v2_t>::dataType,
          sizeof (Korrim::projectSettingsStorage_v2_t) },
        { "kit names", 41, 2048, ReadRequestTraits<Korrim::TlAsyncKitNameListing>::dataType, sizeof (Korrim::TlAsyncKitNameListing) },
        { "kit setup", 15, 23, ReadRequestTraits<Korrim::TlAsyncKitSetupData>::dataType, sizeof (Korrim::TlAsyncKitSetupData) },
        { "sound setup", 6, 59, ReadRequestTraits<Korrim::TlAsyncSoundSetupData>::dataType, sizeof (Korrim::TlAsyncSoundSetupData) },
        { "sound pool listing", 36, 3072, ReadRequestTraits<Korrim::TlAsyncSoundPoolListing>::dataType,
          sizeof (Korrim::TlAsyncSoundPoolListing) },
        { "sound bank listing", 38, 6144, ReadRequestTraits<Korrim::TlAsyncSoundBankListing>::dataType,
          sizeof (Korrim::TlAsyncSoundBankListing) },
        { "sample directory", 33, 9224, ReadRequestTraits<Korrim::TlAsyncSampleFsDirListing>::dataType,
          sizeof (Korrim::TlAsyncSampleFsDirListing) },
        { "sample file", 30, 273, ReadRequestTraits<Korrim::TlAsyncSampleFsFileInfo>::dataType, sizeof (Korrim::TlAsyncSampleFsFileInfo) },
        { "sample waveform", 31, 736, ReadRequestTraits<Korrim::TlAsyncSampleWaveformInfo>::dataType,
          sizeof (Korrim::TlAsyncSampleWaveformInfo) },
    };
    // Number and size are checked apart, so a failing row shows whether the read asks for the
    // wrong record or the struct has changed its layout.
    for (const auto& r : rows)
    {
        EXPECT_EQ (r.product, r.dataType) << r.what;
        // The size matters because the bytes of an answer are laid over the struct: one byte too
        // many near the start would shift the fields behind it.
        EXPECT_EQ (r.productBytes, r.bytes) << r.what;
    }
    // These two reads deliver a plain number instead of a record struct: 42 is the active kit
    // index and 40 the session number. Their sizes are fixed by the C++ types, so only the data
    // type needs a check.
    EXPECT_EQ (ReadRequestTraits<signed char>::dataType, 42);
    EXPECT_EQ (ReadRequestTraits<uint32_t>::dataType, 40);
}
} // namespace
