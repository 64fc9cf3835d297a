/*
 * Tests the settings class that keeps numbers and texts in the registry. The fixture points the
 * shared RegistryStore at a private temporary folder, so each test starts with no stored values.
 * Tests write through AsioRegistry and check the raw record, or plant a raw record and check what
 * AsioRegistry makes of it. The store and the elevation flag are shared by the whole process,
 * which is why SetUp and TearDown both set the flag.
 */
#include "asio_common/AsioRegistry.h"

#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace asio_common;
using namespace win32;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kSettings = "SOFTWARE\\ASIO\\Zandorix Korrim\\Settings";

struct SettingsTest : ::testing::Test
{
    fs::path folder;
    void SetUp() override
    {
        // Process id and test name keep parallel runs and neighbouring tests out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("tl-asio-settings-" + std::to_string (::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, before the store is
        // pointed at the folder.
        fs::remove_all (folder);
        RegistryStore::shared().setFolder (folder);
        // Writes below HKEY_LOCAL_MACHINE need elevation; without it they fail, as the last test
        // shows.
        setRegistryElevated (true);
    }
    void TearDown() override
    {
        // Puts the flag back for tests that cleared it, so that the next one does not inherit
        // refused writes.
        setRegistryElevated (true);
        fs::remove_all (folder);
    }
    // Writes a raw value below HKEY_LOCAL_MACHINE as another program might have.
    static void putRaw (const char* path, const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        // A failed ASSERT returns from this helper only; the calling test carries on, though it is
        // marked as failed.
        ASSERT_EQ (RegCreateKeyA (HKEY_LOCAL_MACHINE, path, &key), 0);
        ASSERT_EQ (RegSetValueExA (key, name, 0, type, static_cast<const BYTE*> (data), size), 0);
        RegCloseKey (key);
    }
    // Reads past AsioRegistry to see the stored type and bytes. The result of getValue is not
    // checked here, so callers notice a lost value through their comparisons of type or data.
    static RegistryValue getRaw (const char* path, const char* name)
    {
        RegistryValue v;
        RegistryStore::shared().getValue (Hive::LocalMachine, path, name, v);
        return v;
    }
};
} // namespace

TEST_F (SettingsTest, FreshSystemGivesDefaultsAndWritesUseTheStoredFormats)
{
    AsioRegistry settings (kSettings);
    // Starting at 0 shows that the 2 comes from the default, which a failed readDword stores even
    // though it returns false.
    int32_t inputs = 0, outputs = 0;
    EXPECT_FALSE (settings.readDword ("LastInputs", &inputs, 2));
    EXPECT_FALSE (settings.readDword ("LastOutputs", &outputs, 2));
    EXPECT_EQ (inputs, 2);
    EXPECT_EQ (outputs, 2);
    // Unlike the numbers above, the text passed in survives this failed read.
    QVString vendor ("unchanged");
    EXPECT_FALSE (settings.readString ("LastVendor", vendor, ""));
    EXPECT_STREQ (vendor.getBuffer(), "unchanged");

    ASSERT_TRUE (settings.writeDword ("LastInputs", 8));
    // A negative number is stored as its 32-bit pattern, FF FF FF FF, and has to come back as -1
    // rather than 4294967295.
    ASSERT_TRUE (settings.writeDword ("CURRENT_DEV_VID", -1));
    ASSERT_TRUE (settings.writeString ("LastVendor", QVString ("Zandorix")));
    // Golden contents: a 4-byte little-endian REG_DWORD and REG_BINARY text with its zero.
    RegistryValue n = getRaw (kSettings, "LastInputs");
    EXPECT_EQ (n.type, REG_DWORD);
    EXPECT_EQ (n.data, (std::vector<uint8_t> { 8, 0, 0, 0 }));
    EXPECT_EQ (getRaw (kSettings, "CURRENT_DEV_VID").data, (std::vector<uint8_t> { 0xFF, 0xFF, 0xFF, 0xFF }));
    RegistryValue t = getRaw (kSettings, "LastVendor");
    EXPECT_EQ (t.type, REG_BINARY);
    // Eight characters and the terminating zero make 9 bytes. The type is REG_BINARY, so readers
    // expecting REG_SZ would not match it.
    EXPECT_EQ (t.data, (std::vector<uint8_t> { 'Z', 'a', 'n', 'd', 'o', 'r', 'i', 'x', 0 }));

    EXPECT_TRUE (settings.readDword ("LastInputs", &inputs, 2));
    EXPECT_EQ (inputs, 8);
    int32_t vid = 0;
    EXPECT_TRUE (settings.readDword ("CURRENT_DEV_VID", &vid, 0));
    EXPECT_EQ (vid, -1);
    EXPECT_TRUE (settings.readString ("LastVendor", vendor, ""));
    EXPECT_STREQ (vendor.getBuffer(), "Zandorix");
}

TEST_F (SettingsTest, WrongTypesAndSizesAreRefused)
{
    const char sz[] = "Zandorix";
    // The very bytes writeString would store, zero included, under another type: the type alone
    // gets it refused.
    putRaw (kSettings, "LastVendor", REG_SZ, sz, sizeof (sz));
    // Little-endian 8 in eight bytes. A reader that simply took the first four would return 8, so
    // the default of 2 shows that the value was refused.
    const uint8_t eight[8] = { 8, 0, 0, 0, 0, 0, 0, 0 };
    putRaw (kSettings, "LastInputs", REG_BINARY, eight, sizeof (eight));
    putRaw (kSettings, "LastOutputs", REG_QWORD, eight, sizeof (eight));
    const uint8_t two[2] = { 6, 0 };
    // Too short for a number. Like the two values above it differs from a stored number in both
    // type and size.
    putRaw (kSettings, "CONFIG", REG_BINARY, two, sizeof (two));

    AsioRegistry settings (kSettings);
    QVString vendor ("");
    EXPECT_FALSE (settings.readString ("LastVendor", vendor, ""));
    EXPECT_STREQ (vendor.getBuffer(), "");
    int32_t v = 0;
    EXPECT_FALSE (settings.readDword ("LastInputs", &v, 2));
    EXPECT_EQ (v, 2);
    EXPECT_FALSE (settings.readDword ("LastOutputs", &v, 2));
    EXPECT_EQ (v, 2);
    // The default changes from 2 to 0 here, so v must be written again to pass.
    EXPECT_FALSE (settings.readDword ("CONFIG", &v, 0));
    EXPECT_EQ (v, 0);
}

TEST_F (SettingsTest, TextsUpToTheLimitReadBackLongerOnesAreRefused)
{
    AsioRegistry settings (kSettings);
    std::string fits (2047, 'a'); // 2,048 bytes with its zero
    ASSERT_TRUE (settings.writeString ("LastProduct", QVString (fits.c_str())));
    QVString out;
    EXPECT_TRUE (settings.readString ("LastProduct", out, ""));
    EXPECT_EQ (std::string (out.getBuffer()), fits);

    // One character more makes 2,049 bytes with the zero. The write still succeeds, because the
    // limit applies to reading, and the failed read leaves the caller's text alone.
    std::string tooLong (2048, 'b');
    ASSERT_TRUE (settings.writeString ("LastProduct", QVString (tooLong.c_str())));
    QVString kept ("kept");
    EXPECT_FALSE (settings.readString ("LastProduct", kept, ""));
    EXPECT_STREQ (kept.getBuffer(), "kept");

    // A text stored without its zero still ends inside the buffer.
    std::vector<uint8_t> full (2048, 'c');
    // Planted raw, since writeString would add a zero. All 2,048 characters must survive, so none
    // may be given up for the terminator.
    putRaw (kSettings, "LastVendor", REG_BINARY, full.data(), DWORD (full.size()));
    EXPECT_TRUE (settings.readString ("LastVendor", out, ""));
    EXPECT_EQ (out.length(), 2048);
}

TEST_F (SettingsTest, ChildKeysEmptyPathAndEnsureKey)
{
    AsioRegistry settings (kSettings);
    // The caller owns the child object, hence the unique_ptr. Its path is the parent's path, a
    // backslash and the given name.
    std::unique_ptr<AsioRegistry> last (settings.child ("Last_48000"));
    ASSERT_NE (last, nullptr);
    EXPECT_STREQ (last->path(), "SOFTWARE\\ASIO\\Zandorix Korrim\\Settings\\Last_48000");
    ASSERT_TRUE (last->writeDword ("IN_CHA", 12));
    // The child's key was never created by hand; it exists once a value has been written through
    // the child.
    EXPECT_TRUE (RegistryStore::shared().keyExists (Hive::LocalMachine, "SOFTWARE\\ASIO\\Zandorix Korrim\\Settings\\Last_48000"));

    AsioRegistry empty ("");
    int32_t v = 0;
    EXPECT_FALSE (empty.readDword ("IN_CHA", &v, 7));
    EXPECT_EQ (v, 7);
    QVString s;
    // This failed read does store its default, as the failed number read above stores 7.
    EXPECT_FALSE (empty.readString ("LastVendor", s, "fallback"));
    EXPECT_STREQ (s.getBuffer(), "fallback");
    EXPECT_FALSE (empty.writeDword ("IN_CHA", 1));

    // ensureKey reports success both for creating the key and for finding it already there.
    EXPECT_TRUE (AsioRegistry::ensureKey ("SOFTWARE\\ASIO"));
    EXPECT_TRUE (AsioRegistry::ensureKey ("SOFTWARE\\ASIO")); // opened the second time
    EXPECT_TRUE (RegistryStore::shared().keyExists (Hive::LocalMachine, "SOFTWARE\\ASIO"));
}

TEST_F (SettingsTest, WithoutElevationWritesFailAndDefaultsStay)
{
    // Only the flag differs from the first test, where the same writes to the same path succeed.
    setRegistryElevated (false);
    AsioRegistry settings (kSettings);
    EXPECT_FALSE (settings.writeDword ("LastInputs", 8));
    EXPECT_FALSE (settings.writeString ("LastVendor", QVString ("Zandorix")));
    EXPECT_FALSE (AsioRegistry::ensureKey ("SOFTWARE\\ASIO"));
    int32_t v = 0;
    // The refused write left nothing behind, so the read falls back to its default instead of
    // finding 8.
    EXPECT_FALSE (settings.readDword ("LastInputs", &v, 2));
    EXPECT_EQ (v, 2);
}
