/*
 * Checks how start-up arguments are read and what is derived from them: whether a process counts
 * as a slave, its log file name, the product table and the texts for device rows and the system. A
 * small helper splits a line into words and hands them to parseCommandLine; the tests then compare
 * single fields of the result, while the case on broken UTF-8 passes its words in directly. The
 * tests share no state, so their order does not matter. The system description case matches live
 * data and expects a Linux host.
 */
#include "app/CommandLine.h"
#include "app/DeviceModels.h"
#include "app/TandemlinkServerApplication.h"

#include "zandorix/SystemDescription.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// Splits at spaces with no quote characters set, so quotes stay part of a word and reach the
// parser: uid='1=2' arrives whole.
CommandLineArguments parse (const juce::String& line)
{
    juce::StringArray words;
    words.addTokens (line, " ", "");
    // Cutting a key out of the full line leaves stray spaces; the empty words they produce are
    // dropped here.
    words.removeEmptyStrings();
    return parseCommandLine (words);
}

TEST (CommandLine, UidTakesEveryHexDigitAndKeepsTheLastSixteen)
{
    struct Case
    {
        const char* line;
        uint64_t uid;
    };
    // Characters that are not hex digits are skipped, so '1=2' in quotes gives 0x12, while a
    // second bare '=' gives 0. The long value has more than sixteen digits and loses the leading
    // ones, leaving 3456789abcdef012. The key is case sensitive, and the last uid wins.
    const Case cases[] = {
        { "uid=0x00ABCD", 0xabcd },
        { "uid=abcd", 0xabcd },
        { "uid=0x", 0 },
        { "uid=xyz", 0 },
        { "uid=0", 0 },
        { "uid='1=2'", 0x12 },
        { "uid=1=2", 0 },
        { "UID=1", 0 },
        { "uid", 0 },
        { "uid=", 0 },
        { "uid=1 uid=2", 2 },
        { "uid=0x123456789abcdef012", 0x3456789abcdef012ull },
        { "uid=-g1h2", 0x12 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parse (c.line).uid, c.uid) << c.line;
}

TEST (CommandLine, DecimalKeysFollowAtoiAndTheirDefaults)
{
    EXPECT_EQ (parse ("").bufferSize, 256);
    // A key that is present but has no digits reads as 0; the default of 256 stands for an absent
    // key.
    EXPECT_EQ (parse ("bufferSize=abc").bufferSize, 0);
    EXPECT_EQ (parse ("bufferSize=128xyz").bufferSize, 128);
    EXPECT_EQ (parse ("bufferSize=-64").bufferSize, -64);
    // Too large a value stops at INT32_MAX instead of wrapping.
    EXPECT_EQ (parse ("bufferSize=99999999999").bufferSize, INT32_MAX);
    EXPECT_EQ (parse ("baseServerPort=46010 baseServerPort=46020").baseServerPort, 46020);

    // Absence and zero must stay distinct here, because slave acceptance takes an explicit 0 but
    // refuses a missing key.
    EXPECT_FALSE (parse ("").heartbeatTransmitInterval.has_value());
    ASSERT_TRUE (parse ("heartbeatTransmitInterval=0").heartbeatTransmitInterval.has_value());
    EXPECT_EQ (*parse ("heartbeatTransmitInterval=5000").heartbeatTransmitInterval, 5000);

    // The two flags differ: isAutoStarted is false for 2, while testMode is true for 7.
    EXPECT_TRUE (parse ("isAutoStarted=1").isAutoStarted);
    EXPECT_FALSE (parse ("isAutoStarted=2").isAutoStarted);
    EXPECT_TRUE (parse ("testMode=7").testMode);
    EXPECT_FALSE (parse ("testMode=0").testMode);
    EXPECT_FALSE (parse ("").testDuration.has_value());
    EXPECT_EQ (parse ("testDuration=60").testDuration.value_or (-1), 60);
}

TEST (CommandLine, ArgumentsThatAreNotUtf8AreReadAsBytes)
{
    // The last three made JUCE's tokenizer read past their ends.
    const std::vector<std::string> words {
        "uid=\xF0\x9F'",
        "bufferSize=\xE2\x82",
        "\xC3='\xFF=1'",
        "bufferSize=64",
        "uid=\xC3\xA9"
        "ab\xFF",
        "\x7f"
        "pM>\xd6\xda\xf0"
        "N\xfa\xf7\xff"
        "W\xc5\xa8\n"
        "p1\x8f\xf1\xac \xf1\xc4:L\xd2\xf1\xb3"
        "om\xe1"
        "4\xe9\xac",
        "\xb9\x98\xe5\xc5\xaf"
        "A\xb5\xf7$@\xfd\xea",
        "!\x80\x86"
        "^\x1c#@\xbd\xd8\xb9\x0c"
        "7\xd5"
        "79 @\x98\xed\x88\xbe"
        "oy\xb9"
        "K\xe5&\xd7"
        "zl\xa5",
    };
    // The words go in as std::string, so the raw bytes reach the parser without passing through
    // the helper's juce::String.
    const auto a = parseCommandLine (words);
    // In the later uid word a and b are the only hex digits among the bytes; the others are
    // skipped.
    EXPECT_EQ (a.uid, 0xabu);
    EXPECT_EQ (a.bufferSize, 64);
}

TEST (CommandLine, ProductIdsOutsideTheModelTableBecomeZero)
{
    EXPECT_EQ (parse ("productId=9").productId, 0);
    // Id 18 is in the table although its name is "Undefined", so it is kept, unlike 9.
    EXPECT_EQ (parse ("productId=18").productId, 18);
    EXPECT_EQ (parse ("productId=8").productId, 8);
    EXPECT_EQ (parse ("productId=-8").productId, 0);
}

TEST (CommandLine, SlaveAcceptanceNeedsEveryKey)
{
    const juce::String full = "uid=0x1a2b productId=8 bufferSize=128 heartbeatTransmitInterval=5000 baseServerPort=46010";
    EXPECT_TRUE (parse (full).isSlave());
    EXPECT_TRUE (parse (full).isValidSlave());
    EXPECT_FALSE (parse ("uid=0x1a2b").isValidSlave());
    EXPECT_FALSE (parse (full.replace ("productId=8", "productId=9")).isValidSlave());
    // "abc" reads as 0, which is not accepted as a buffer size.
    EXPECT_FALSE (parse (full.replace ("bufferSize=128", "bufferSize=abc")).isValidSlave());
    EXPECT_FALSE (parse (full.replace ("baseServerPort=46010", "")).isValidSlave());
    EXPECT_FALSE (parse (full.replace ("heartbeatTransmitInterval=5000", "")).isValidSlave());
    EXPECT_TRUE (parse (full.replace ("heartbeatTransmitInterval=5000", "heartbeatTransmitInterval=0")).isValidSlave());
    // A uid without hex digits is 0, and a zero uid means no slave, whatever the other keys say.
    EXPECT_FALSE (parse ("uid=xyz productId=8").isSlave());
}

TEST (CommandLine, SlaveLogFileNameNamesModelCodeAndUid)
{
    // The uid is written in hex without its 0x prefix.
    EXPECT_EQ (TandemlinkServerApplication::makeSlaveLogFileName (parse ("uid=0x1a2b productId=8")), "slave_process_KR_uid_1a2b.log");
    EXPECT_EQ (TandemlinkServerApplication::makeSlaveLogFileName (parse ("uid=0x1a2b productId=18")),
               "slave_process_Undefined_uid_1a2b.log");
}

TEST (DeviceModels, TableOfProductIds)
{
    struct Case
    {
        uint32_t id;
        const char* name;
        const char* code;
    };
    const Case known[] = { { 4, "Vessik", "VS" },           { 6, "Ombrel", "OMKeys" },
                           { 8, "Korrim", "KR" },           { 10, "Ardelon", "AL" },
                           { 12, "Brenvik", "BV" },         { 14, "Vessik MKII", "VSmkII" },
                           { 16, "Korrim MKII", "KRmkII" }, { 18, "Undefined", "Undefined" },
                           { 20, "Faltrum", "FL" },         { 22, "Ardelon MKII", "ALmkII" },
                           { 25, "Strandel", "SD" },        { 27, "Vorrick", "VR" },
                           { 28, "Faltrum Keys", "FLKeys" } };
    for (const auto& c : known)
    {
        EXPECT_STREQ (getDeviceTypeName (c.id), c.name);
        EXPECT_STREQ (getDeviceModelCode (c.id), c.code);
        EXPECT_EQ (validateProductId ((int) c.id), (int) c.id);
    }
    // The gaps between known ids and values beyond both ends. Id 18 shares its texts with these,
    // so validateProductId is what tells it apart.
    for (int id : { 0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 24, 26, 29, 0x1935, -1 })
    {
        EXPECT_EQ (validateProductId (id), 0) << id;
        EXPECT_STREQ (getDeviceTypeName ((uint32_t) id), "Undefined");
        EXPECT_STREQ (getDeviceModelCode ((uint32_t) id), "Undefined");
    }
}

TEST (DeviceModels, EachStatusNumberHasItsName)
{
    const std::pair<int32_t, const char*> rows[] = {
        { 0, "Initializing" },
        { 1, "MeasuringLatency" },
        { 2, "Idle" },
        { 3, "Streaming" },
        { 4, "CommunicationFault" },
        { 5, "LatencyMeasurementTimeout" },
        { 6, "LatencyMeasurementInconsistentResults" },
        { 7, "LatencyMeasurementResultAboveLimit" },
        { 8, "IncompatibleFirmwareVersion" },
    };
    // The names are looked up by number, so reordering the enumeration fails here.
    for (const auto& [value, name] : rows)
        EXPECT_STREQ (toString ((EngineDeviceStatus) value), name) << value;
}

TEST (DeviceModels, RowTextAndStatusNames)
{
    ConnectedDeviceInfo row { "Studio1", 8, "1.40", EngineDeviceStatus::Streaming };
    EXPECT_EQ (row.toString(), "Studio1/8/1.40/Streaming");
    // The product id is written in hex: 16 appears as 10, while 8 looks the same in both bases.
    row.productId = 16;
    EXPECT_EQ (row.toString(), "Studio1/10/1.40/Streaming");
    // Empty fields keep their separators, so the row still has four parts.
    EXPECT_EQ ((ConnectedDeviceInfo { "", 0, "", EngineDeviceStatus::Idle }).toString(), "/0//Idle");
    EXPECT_STREQ (toString ((EngineDeviceStatus) 9), "unknown");
    EXPECT_STREQ (toString ((EngineDeviceStatus) -1), "unknown");
    EXPECT_STREQ (toString (EngineDeviceStatus::LatencyMeasurementInconsistentResults), "LatencyMeasurementInconsistentResults");
    EXPECT_FALSE (isFaultStatus (EngineDeviceStatus::Streaming));
    EXPECT_TRUE (isFaultStatus (EngineDeviceStatus::CommunicationFault));
    EXPECT_TRUE (isFaultStatus (EngineDeviceStatus::IncompatibleFirmwareVersion));
}

TEST (SystemDescription, OneLineWithOsCpuClockAndCounts)
{
    const auto line = getSystemDescription().toStdString();
    EXPECT_TRUE (std::regex_match (line, std::regex (R"(^Linux, .* \([0-9]+ MHz\), cpus: [0-9]+ \(phys: [0-9]+\)$)"))) << line;
    // Passing the system type in lets the Windows names be checked on any host.
    EXPECT_EQ (getSystemDescriptionOsName (juce::SystemStats::Windows10), "Windows 10");
    EXPECT_EQ (getSystemDescriptionOsName (juce::SystemStats::Windows8_0), "Windows 8.0");
    EXPECT_EQ (getSystemDescriptionOsName (juce::SystemStats::Win2000), "Windows 2000");
    EXPECT_EQ (getSystemDescriptionOsName (juce::SystemStats::Linux), "Linux");
    EXPECT_EQ (getSystemDescriptionOsName (juce::SystemStats::MacOS_11), "Unknown OS");
}
} // namespace
