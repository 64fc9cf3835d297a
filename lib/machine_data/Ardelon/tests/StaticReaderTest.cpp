// A static initialiser of another unit reads the keys, the lists and the table: nothing depends on
// the order in which units are initialised.
#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ReadAtStart
{
    std::string key = Ardelon::Preset_FilterFrequency.toString().toStdString();
    std::string listed = Ardelon::settingsParameterIds[7].id->toString().toStdString();
    std::string rowName = Ardelon::parameterTable[Ardelon::presetParameterIds[9].logicalId].getLongName();
    int logicalId = Ardelon::parameterIdMap.at (13);
    int fromTlId = Ardelon::tlIdToLogicalParamId[201];
    bool lfoAcceptsFilterEnv = Ardelon::getParameter (41).isValid (20 * 256);
};
const ReadAtStart readAtStart;

TEST (ArdelonStaticInitialisation, AStaticOfAnotherUnitReadsKeysListsAndTable)
{
    EXPECT_EQ (readAtStart.key, "Preset_FilterFrequency");
    EXPECT_EQ (readAtStart.listed, "Setting_FxActiveOnChannels");
    EXPECT_EQ (readAtStart.rowName, "Filter Freq");
    EXPECT_EQ (readAtStart.logicalId, 20);
    EXPECT_EQ (readAtStart.fromTlId, 59);
    EXPECT_TRUE (readAtStart.lfoAcceptsFilterEnv);
}
} // namespace
