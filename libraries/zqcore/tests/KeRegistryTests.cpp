/*
 * Checks the driver's registry helpers and the table of PnP minor code names. The helpers take
 * kernel paths below \REGISTRY\Machine, while several results are checked through the Win32 side
 * of the same simulated store, so both views have to agree. The fixture gives each test an empty
 * store that holds only the service key, which leaves Parameters absent until a first write
 * creates it. Failures show as a returned default or false, mostly together with a WARNING line in
 * the debug log.
 */
#include "zqcore/keregistry.h"

#include "kernel/Simulation.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;
using win32::Hive;

namespace
{

// SERVICES is in capitals here while the fixture creates Services, so the tests depend on key
// names matching without regard to case.
const char16_t* kService = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB";
const char16_t* kParameters = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\Parameters";

struct DriverRegistry : ::testing::Test
{
    fs::path folder;
    void SetUp() override
    {
        // The process id and test name keep runs side by side out of each other's folder.
        folder = fs::temp_directory_path() /
                 ("tl-zqreg-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run under the same id must go before the shared store is pointed
        // at the folder, or old values would replace the expected defaults.
        fs::remove_all (folder);
        win32::RegistryStore::shared().setFolder (folder);
        // The installer's part: the service key exists.
        win32::RegistryStore::shared().createKey (Hive::LocalMachine, "System\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB", true);
        kernel::sim::clearDebugLines();
    }
    void TearDown() override { fs::remove_all (folder); }
};

} // namespace

TEST_F (DriverRegistry, NumbersFallBackToTheirDefaults)
{
    EXPECT_EQ (registryGetLong (kService, u"DRIVERSETUPACTIVE", 0), 0);
    EXPECT_EQ (registryGetLong (kService, u"Missing", -7), -7);
    EXPECT_FALSE (kernel::sim::hasDebugLine ("WARNING"));                  // a missing value is no failure
    EXPECT_EQ (registryGetLong (kParameters, u"DefBufferSize", 256), 256); // a missing key is
    EXPECT_TRUE (kernel::sim::hasDebugLine (
        "WARNING registryGetLong failed \\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB"
        "\\Parameters DefBufferSize default:256"));

    registrySetLong (kService, u"DRIVERSETUPACTIVE", 1);
    registrySetLong (kParameters, u"DefBufferSize", 512); // creates the last key level
    // Value names ignore case as well: this one was written in capitals.
    EXPECT_EQ (registryGetLong (kService, u"driversetupactive", 0), 1);
    EXPECT_EQ (registryGetLong (kParameters, u"DefBufferSize", 256), 512);
    // With both the top and the bottom bit set, a value cut to 32 bits or changed in sign would
    // not compare equal.
    registrySetQuad (kParameters, u"SystemAudioDevice", int64_t (0x8000000000000001ULL));
    EXPECT_EQ (registryGetQWord (kParameters, u"SystemAudioDevice", 0), 0x8000000000000001ULL);
    EXPECT_EQ (registryGetQWord (kParameters, u"Other", 5), 5u);
    // A value of the wrong type is not read over the result: the default comes back.
    EXPECT_EQ (registryGetLong (kParameters, u"SystemAudioDevice", 3), 3);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("WARNING registryGetLong failed"));
    // The reverse mismatch: a 32-bit value is not widened for a 64-bit read, so the default 9
    // comes back.
    EXPECT_EQ (registryGetQWord (kParameters, u"DefBufferSize", 9), 9u);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("WARNING registryGetQWord failed"));

    // Volumes are stored sign-extended.
    registrySetLong (kParameters, u"Vol", -12);
    win32::RegistryValue v;
    win32::RegistryStore::shared().getValue (Hive::LocalMachine, "System\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB\\Parameters",
                                             "Vol", v);
    // -12 is 0xFFFFFFF4 as 32 bits, stored low byte first.
    EXPECT_EQ (v.data, (std::vector<uint8_t> { 0xF4, 0xFF, 0xFF, 0xFF }));
}

TEST_F (DriverRegistry, BinaryValuesMustHaveTheirExactLength)
{
    uint8_t blob[1376];
    for (size_t i = 0; i < sizeof blob; ++i)
        blob[i] = uint8_t (i);
    registryWriteBinary (kParameters, u"MixerIfA_BIN", blob, sizeof blob);
    uint8_t back[1376] = {};
    EXPECT_TRUE (registryReadBinary (kParameters, u"MixerIfA_BIN", back, sizeof back));
    EXPECT_EQ (std::memcmp (back, blob, sizeof blob), 0);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("registryReadBinary status:00000000"));

    // One byte short of the size asked for. The 0xEE fill shows that the failed read left the
    // destination alone.
    registryWriteBinary (kParameters, u"Short", blob, 1375);
    uint8_t dest[1376];
    std::memset (dest, 0xEE, sizeof dest);
    EXPECT_FALSE (registryReadBinary (kParameters, u"Short", dest, sizeof dest));
    EXPECT_EQ (dest[0], 0xEE);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("reg_query_binary Short 3 "));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("WARNING registryReadBinary failed"));

    kernel::sim::clearDebugLines();
    EXPECT_FALSE (registryReadBinary (kParameters, u"Absent", dest, sizeof dest)); // a missing value fails
    EXPECT_EQ (dest[0], 0xEE);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("WARNING registryReadBinary failed"));
    EXPECT_FALSE (registryReadBinary (kParameters, u"MixerIfA_BIN", nullptr, 1376));
    // Called directly, in the argument order of a registry query callback. Type and length are
    // plausible, but there is no entry context to copy into, so it must return an error instead of
    // writing.
    EXPECT_EQ (registryQueryBinaryRoutine (nullptr, REG_BINARY, blob, 4, reinterpret_cast<PVOID> (4), nullptr), STATUS_INVALID_PARAMETER);
    registrySetLong (kParameters, u"Dword", 5);
    EXPECT_FALSE (registryReadBinary (kParameters, u"Dword", dest, 4)); // a DWORD is not binary

    kernel::sim::clearDebugLines();
    // The suffix has no leading backslash, so it names a sibling key, Parameters_0D34_0004, which
    // does not exist. Two levels are therefore missing, and a write creates only the last one.
    std::u16string deep = std::u16string (kParameters) + u"_0D34_0004\\Missing";
    registryWriteBinary (deep.c_str(), u"X", blob, 4);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("WARNING registryWriteBinary failed"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("...RegValue not written - STATUS_OBJECT_NAME_NOT_FOUND"));
    // The key exists this time, so the negative length alone causes the refusal.
    registryWriteBinary (kParameters, u"Negative", blob, -1);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("...RegValue not written - STATUS_INVALID_PARAMETER"));
}

TEST_F (DriverRegistry, StringsAreWrittenWideWithTheirTerminator)
{
    EXPECT_TRUE (registrySetString (kParameters, u"UserFriendlyName", "Korrim \xE9"));
    win32::HKEY key = nullptr;
    ASSERT_EQ (
        win32::RegOpenKeyA (win32::HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB\\Parameters", &key),
        0);
    char text[32];
    win32::DWORD type = 0, size = sizeof text;
    ASSERT_EQ (win32::RegQueryValueExA (key, "UserFriendlyName", nullptr, &type, reinterpret_cast<uint8_t*> (text), &size), 0);
    EXPECT_EQ (type, win32::REG_SZ);
    // The single byte E9 was widened to one UTF-16 character, and the Win32 read returns it as the
    // two UTF-8 bytes C3 A9. That makes 7 + 2 = 9 bytes, and the size also counts the terminator,
    // hence 10.
    EXPECT_EQ (std::string (text, size), std::string ("Korrim \xC3\xA9", 9) + '\0');
    win32::RegCloseKey (key);

    std::u16string deep = std::u16string (kParameters) + u"_X\\Y";
    EXPECT_FALSE (registrySetString (deep.c_str(), u"N", "x"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("WARNING registrySetString failed"));
    // C0000034 is STATUS_OBJECT_NAME_NOT_FOUND, again because two key levels are missing.
    EXPECT_TRUE (kernel::sim::hasDebugLine ("string:x error:C0000034"));
    kernel::sim::ScopedPoolFailure fail (0, 1);
    // The warning from the failed write above would still match, so the log is emptied first. A
    // failed allocation returns false without a WARNING line.
    kernel::sim::clearDebugLines();
    EXPECT_FALSE (registrySetString (kParameters, u"N", "x"));
    EXPECT_FALSE (kernel::sim::hasDebugLine ("WARNING"));
}

TEST_F (DriverRegistry, TreeDeleteRemovesEverySubkey)
{
    std::u16string mme = std::u16string (kParameters) + u"\\MME";
    // This key shares the text Parameters with the tree being deleted but lies beside it, so a
    // delete that compared only the start of the path would wrongly take it too.
    std::u16string product = std::u16string (kService) + u"\\Parameters_0D34_0004";
    registrySetLong (kParameters, u"Check", 0);
    registrySetLong (mme.c_str(), u"Check", 0);
    // Three siblings, each with a child, are needed because deleting a key shifts the ones behind
    // it: a loop that also advanced its index would leave one behind, and a key that still has
    // children cannot simply be dropped.
    for (const char16_t* sub : { u"\\A", u"\\B", u"\\C" })
    {
        std::u16string p = mme + sub;
        registrySetLong (p.c_str(), u"Check", 0);
        registrySetLong ((p + u"\\Leaf").c_str(), u"Check", 0);
    }
    registrySetLong (product.c_str(), u"Check", 0);
    registryDeleteTree (kParameters);
    auto& store = win32::RegistryStore::shared();
    const std::string service = "System\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB";
    EXPECT_FALSE (store.keyExists (Hive::LocalMachine, service + "\\Parameters"));
    EXPECT_TRUE (store.keyExists (Hive::LocalMachine, service + "\\Parameters_0D34_0004")); // a sibling stays
    registryDeleteTree (kParameters);                                                       // nothing to open: nothing happens
    EXPECT_TRUE (store.keyExists (Hive::LocalMachine, service));
}

TEST (KePnpCodes, NamesOfMinorCodes)
{
    // 0x117 must give the same name as 0x17, so the bit above the low byte does not count.
    struct
    {
        uint32_t code;
        const char* name;
    } cases[] = { { 0, "IRP_MN_START_DEVICE" }, { 2, "IRP_MN_REMOVE_DEVICE" },       { 13, "IRP_MN_FILTER_RESOURCE_REQUIREMENTS" },
                  { 15, "IRP_MN_READ_CONFIG" }, { 0x17, "IRP_MN_SURPRISE_REMOVAL" }, { 0x117, "IRP_MN_SURPRISE_REMOVAL" } };
    for (auto& c : cases)
    {
        std::string text = keGetPnpCodeText (c.code);
        EXPECT_EQ (text.size(), 36u) << c.code;
        EXPECT_EQ (text.substr (0, std::strlen (c.name)), c.name);
        // Finding no other character after the name means that the rest is blanks. The longest
        // name here has 35 characters and gets one blank, which gives the fixed width of 36.
        EXPECT_EQ (text.find_first_not_of (' ', std::strlen (c.name)), std::string::npos);
    }
    for (uint32_t code = 0; code <= 23; ++code)
    {
        // 14 has no name and falls through to the unknown text checked below.
        if (code != 14)
        {
            EXPECT_EQ (std::strlen (keGetPnpCodeText (code)), 36u) << code;
        }
    }
    // Codes 24 and 25 are not padded to the common width, so callers cannot count on 36 characters
    // for them.
    EXPECT_STREQ (keGetPnpCodeText (24), "IRP_MN_QUERY_LEGACY_BUS_INFORMATION(0x18) ");
    EXPECT_STREQ (keGetPnpCodeText (25), "IRP_MN_DEVICE_ENUMERATED");
    kernel::sim::clearDebugLines();
    EXPECT_STREQ (keGetPnpCodeText (14), "Unknown PNP Code");
    EXPECT_STREQ (keGetPnpCodeText (26), "Unknown PNP Code");
    EXPECT_TRUE (kernel::sim::hasDebugLine ("keGetPnpCodeText unknown pnp code 0x0000000E (14)"));
}
