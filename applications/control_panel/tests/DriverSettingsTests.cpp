// Buffer size and USB performance mode: from the instruments or the driver's registry parameters.
#include "PanelTestSupport.h"

#include "control_panel/DriverSettings.h"
#include "usbdriver/DispatchRequests.h"
#include "win32/Registry.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Returns the "value" property of each child in tree order. A missing list is an invalid tree
// without children and gives an empty vector, which fails the comparison in the caller.
std::vector<int> listValues (const DriverSettings& s, const char* list)
{
    std::vector<int> values;
    for (const auto& entry : s.capabilities.getChildWithName (list))
        values.push_back (entry.getProperty ("value"));
    return values;
}

// Searches from the newest request backwards, so earlier sends of the same code don't matter. If
// the code was never sent the result is empty, which can't equal an expected pair of words.
std::vector<uint32_t> lastSent (const FakeUsbControl::Instrument& i, uint32_t code)
{
    for (auto it = i.dispatched.rbegin(); it != i.dispatched.rend(); ++it)
        if (it->first == code)
        {
            uint32_t w[2];
            // Copies the first two words out of the recorded payload, which must hold at least 8
            // bytes.
            std::memcpy (w, it->second.data(), 8);
            return { w[0], w[1] };
        }
    return {};
}
} // namespace

using DriverSettingsTest = PanelTest;

TEST_F (DriverSettingsTest, WithoutInstrumentsTheRegistryHoldsTheValues)
{
    startRecording();
    DriverSettings s;
    // With nothing stored the defaults apply: 256 samples, not forced, and length 3 with count 3,
    // which is mode 4.
    EXPECT_EQ (s.getPreferredBufferSize(), 256);
    EXPECT_FALSE (s.isPreferredBufferSizeForced());
    EXPECT_EQ (s.getUsbBufferLength(), 3);
    EXPECT_EQ (s.getUsbBufferCount(), 3);
    EXPECT_EQ (int (s.settings.getProperty ("performanceMode")), 4);
    EXPECT_EQ (s.getPerformanceModeName (4), "Normal");

    // The setter limits the size to 32..4096 before storing it: 16 becomes 32, and 5000 below
    // becomes 4096. The getter then reports the limited value, not the requested one.
    EXPECT_TRUE (s.setPreferredBufferSize (16));
    EXPECT_EQ (readParameter ("DefBufferSize", 0), 32u);
    EXPECT_EQ (s.getPreferredBufferSize(), 32);
    EXPECT_TRUE (s.setPreferredBufferSize (5000));
    EXPECT_EQ (readParameter ("DefBufferSize", 0), 4096u);
    // The fallback of 9 tells a stored 0 from a missing value: setting a size also writes the
    // force flag as 0.
    EXPECT_EQ (readParameter ("DefBufferSize_Force", 9), 0u);

    // Mode 1 stands for length 1 and count 3, and both halves are stored as separate values.
    EXPECT_TRUE (s.setPerformanceMode (1));
    EXPECT_EQ (readParameter ("PerformanceMode_USB_LEN", 0), 1u);
    EXPECT_EQ (readParameter ("PerformanceMode_USB_NUM", 0), 3u);
    EXPECT_EQ (int (s.settings.getProperty ("performanceMode")), 1);

    // Stored values out of range read as 3; a forced flag as stored.
    struct Case
    {
        // The raw values put into the registry, followed by what the settings must make of them.
        uint32_t length, count;
        int expectedLength, expectedCount, mode;
    };
    // Length is valid from 1 to 5 and count from 2 to 4, each checked by itself. (2, 7) keeps its
    // length and reads as (2, 3), mode 3; (6, 1) loses both and reads as (3, 3), mode 4. (0, 2)
    // becomes (3, 2), which is in range but matches no mode, so the mode is 0.
    const Case cases[] = { { 2, 7, 2, 3, 3 }, { 0, 2, 3, 2, 0 }, { 6, 1, 3, 3, 4 }, { 5, 4, 5, 4, 6 }, { 2, 4, 2, 4, 0 } };
    for (const Case& c : cases)
    {
        writeParameter ("PerformanceMode_USB_LEN", c.length);
        writeParameter ("PerformanceMode_USB_NUM", c.count);
        // The settings keep what they read earlier, so values written behind their back show only
        // after a reload.
        s.reload();
        EXPECT_EQ (s.getUsbBufferLength(), c.expectedLength) << c.length << "," << c.count;
        EXPECT_EQ (s.getUsbBufferCount(), c.expectedCount) << c.length << "," << c.count;
        EXPECT_EQ (int (s.settings.getProperty ("performanceMode")), c.mode) << c.length << "," << c.count;
    }
    // 5 is below the smallest size the setter would store, but the limits apply to setting and not
    // to reading.
    writeParameter ("DefBufferSize", 5);
    writeParameter ("DefBufferSize_Force", 1);
    s.reload();
    EXPECT_EQ (s.getPreferredBufferSize(), 5) << "no range check on the stored size";
    EXPECT_TRUE (s.isPreferredBufferSizeForced());
}

// Without elevation and with no instrument the registry refuses the values: the setters say so,
// the refusal is logged and shown, and nothing changes.
TEST_F (DriverSettingsTest, RefusedRegistryWritesChangeNothingAndAreReported)
{
    startRecording();
    // The values are seeded while writing is still allowed, and differ from the ones requested
    // later, so a change would show.
    writeParameter ("DefBufferSize", 1024);
    writeParameter ("PerformanceMode_USB_LEN", 2);
    writeParameter ("PerformanceMode_USB_NUM", 3);
    DriverSettings s;
    ASSERT_EQ (s.getPreferredBufferSize(), 1024);
    // The stored (2, 3) reads as mode 3, so the refused request for mode 1 would be visible here.
    const int mode = s.settings.getProperty ("performanceMode");
    // Takes the raw bytes of every file in the registry folder, so the comparison also catches a
    // write to a value this test doesn't name. The stream buffer iterators keep whitespace bytes,
    // which formatted reading would skip.
    const auto hives = [&]
    {
        std::vector<std::string> files;
        for (auto& entry : std::filesystem::directory_iterator (registry.folder))
        {
            std::ifstream in (entry.path(), std::ios::binary);
            files.emplace_back (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
        }
        return files;
    };
    const auto before = hives();

    win32::setRegistryElevated (false);
    EXPECT_FALSE (s.setPreferredBufferSize (512));
    EXPECT_FALSE (s.getLastError().isEmpty());
    EXPECT_EQ (s.getPreferredBufferSize(), 1024);
    EXPECT_FALSE (s.setPerformanceMode (1));
    // A refused mode must not stay behind in the settings tree either, or the panel would show a
    // mode that is stored nowhere.
    EXPECT_EQ (int (s.settings.getProperty ("performanceMode")), mode);
    EXPECT_TRUE (log.contains ("were not stored: no instrument took them and the registry refused them"));
    EXPECT_EQ (hives(), before);

    // The same object recovers once writing is allowed, and the successful call also clears the
    // error left by the refusals.
    win32::setRegistryElevated (true);
    EXPECT_TRUE (s.setPreferredBufferSize (512));
    EXPECT_TRUE (s.getLastError().isEmpty());
    EXPECT_EQ (readParameter ("DefBufferSize", 0), 512u);
}

TEST_F (DriverSettingsTest, InstrumentsAnswerAndTakeTheWrites)
{
    const uint32_t a = fake.plug (korrim()), b = fake.plug (vessik());
    startRecording();
    // The first instrument refuses both reads, so the values expected below can only come from the
    // second one. A failed answer must lead on to the next instrument and not to the registry.
    fake.instrument (a)->failingCodes = { EPT_GetPerformanceData, EPT_GetBufferSizeSettings };
    // Word 0 of the performance data is the length and word 1 the count. In the buffer data word 0
    // is the size and word 1 the force flag.
    fake.instrument (b)->performance[0] = 2;
    fake.instrument (b)->performance[1] = 4;
    fake.instrument (b)->buffer[0] = 128;
    fake.instrument (b)->buffer[1] = 1;
    DriverSettings s;
    EXPECT_EQ (s.getUsbBufferLength(), 2);
    EXPECT_EQ (s.getUsbBufferCount(), 4);
    EXPECT_EQ (int (s.settings.getProperty ("performanceMode")), 0) << "(2, 4) is no mode";
    EXPECT_EQ (s.getPreferredBufferSize(), 128);
    EXPECT_TRUE (s.isPreferredBufferSizeForced());
    // From here both instruments answer reads again, and the writes below must reach both of them.
    fake.instrument (a)->failingCodes.clear();

    struct Case
    {
        int size;
        uint32_t sent;
    };
    // Limiting happens before sending, so the instruments get 32 for 16 and 4096 for 5000, while
    // 512 passes unchanged.
    for (const Case& c : { Case { 16, 32 }, Case { 5000, 4096 }, Case { 512, 512 } })
    {
        s.setPreferredBufferSize (c.size);
        for (uint32_t id : { a, b })
        {
            // The second word is the force flag. It is sent as 0, so setting a size also ends the
            // forced state the second instrument started with.
            EXPECT_EQ (lastSent (*fake.instrument (id), EPT_SetBufferSizeSettings), std::vector<uint32_t> ({ c.sent, 0 })) << c.size;
            EXPECT_EQ (fake.instrument (id)->buffer[0], c.sent);
        }
        EXPECT_EQ (s.getPreferredBufferSize(), int (c.sent));
    }
    // The registry is left to the driver when an instrument took the write.
    EXPECT_EQ (readParameter ("DefBufferSize", 7), 7u);

    // Mode 6 is length 5 with count 4. It can be set and read back, but the loop below shows that
    // none of the six list positions offers it.
    s.setPerformanceMode (6);
    EXPECT_EQ (fake.instrument (a)->performance[0], 5u);
    EXPECT_EQ (fake.instrument (a)->performance[1], 4u);
    EXPECT_EQ (int (s.settings.getProperty ("performanceMode")), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE (s.getPerformanceModeValue (i), 6);
}

TEST_F (DriverSettingsTest, ClosedRecordsAreOpenedForOneCallAndAnAnswerIsPassedOn)
{
    const uint32_t a = fake.plug (korrim()), b = fake.plug (vessik());
    startRecording();
    // With the records closed, the settings have to open the device for the call and close it
    // again. The handle count of 0 shows that nothing stays open.
    entryFor (a)->close();
    entryFor (b)->close();
    fake.instrument (a)->buffer[0] = 1024;
    DriverSettings s;
    EXPECT_EQ (s.getPreferredBufferSize(), 1024);
    // The temporary opening must not leave the record marked as open, because other code goes by
    // that state.
    EXPECT_FALSE (entryFor (a)->isOpen());
    EXPECT_EQ (fake.openHandles(), 0);

    // A device that cannot be opened is skipped; the other still gets the values.
    fake.instrument (a)->controlOpenFails = true;
    s.setPreferredBufferSize (64);
    EXPECT_EQ (fake.instrument (b)->buffer[0], 64u);
    // Neither the failed opening nor the one that worked may leave a handle behind.
    EXPECT_EQ (fake.openHandles(), 0);
}

TEST_F (DriverSettingsTest, CapabilityListsAndModeLookups)
{
    startRecording();
    DriverSettings s;
    // The ends of this list are the limits of the setter, 32 and 4096. The next two lists likewise
    // span the lengths and counts accepted from the registry.
    EXPECT_EQ (listValues (s, "bufferSizeList"), std::vector<int> ({ 32, 64, 128, 256, 512, 1024, 2048, 4096 }));
    EXPECT_EQ (listValues (s, "usbBufferLengthList"), std::vector<int> ({ 1, 2, 3, 4, 5 }));
    EXPECT_EQ (listValues (s, "usbBufferCountList"), std::vector<int> ({ 2, 3, 4 }));
    EXPECT_EQ (listValues (s, "performanceModeList"), std::vector<int> ({ 0, 1, 2, 3, 4, 5 }));
    const char* names[] = { "Highest speed", "High speed", "Rapid", "Fast", "Normal", "Relaxed normal" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (s.getPerformanceModeName (i), names[i]);
    // The six entries have positions 0 to 5. Outside them the name is empty and the value is 0,
    // which is also a real mode, so a caller can't recognise a bad position by the value alone.
    EXPECT_EQ (s.getPerformanceModeName (6), "");
    EXPECT_EQ (s.getPerformanceModeName (-1), "");
    EXPECT_EQ (s.getPerformanceModeValue (5), 5);
    EXPECT_EQ (s.getPerformanceModeValue (6), 0);
    // A child of another type is no entry.
    s.capabilities.getChildWithName ("performanceModeList").getChild (2).setProperty ("x", 1, nullptr);
    // The tree has both properties an entry needs and lands at position 6. That position now
    // exists, so the empty results below come from the check on the child's type and not from the
    // bounds.
    juce::ValueTree odd ("other");
    odd.setProperty ("value", 9, nullptr);
    odd.setProperty ("entryName", "Odd", nullptr);
    s.capabilities.getChildWithName ("performanceModeList").appendChild (odd, nullptr);
    EXPECT_EQ (s.getPerformanceModeName (6), "");
    EXPECT_EQ (s.getPerformanceModeValue (6), 0);

    // Mode 0 has two meanings: it is the pair (1, 2), and it is also the answer for each pair
    // outside the table, such as (2, 4) or (0, 0).
    const std::tuple<int, int, int> modes[] = { { 1, 2, 0 }, { 1, 3, 1 }, { 2, 2, 2 }, { 2, 3, 3 }, { 3, 3, 4 },
                                                { 4, 4, 5 }, { 5, 4, 6 }, { 2, 4, 0 }, { 0, 0, 0 } };
    for (auto [length, count, mode] : modes)
        EXPECT_EQ (DriverSettings::modeOf (length, count), mode) << length << "," << count;
}

// Each mode of the mode table writes its length and count, and reads back as itself.
TEST_F (DriverSettingsTest, EveryModeWritesItsLengthAndCount)
{
    startRecording();
    DriverSettings s;
    const std::tuple<int, uint32_t, uint32_t> modes[] = { { 0, 1, 2 }, { 1, 1, 3 }, { 2, 2, 2 }, { 3, 2, 3 },
                                                          { 4, 3, 3 }, { 5, 4, 4 }, { 6, 5, 4 } };
    for (auto [mode, length, count] : modes)
    {
        EXPECT_TRUE (s.setPerformanceMode (mode));
        // The stored pair is checked as well as the mode, because reading back mode 0 alone
        // wouldn't show whether (1, 2) or some unmatched pair was written.
        EXPECT_EQ (readParameter ("PerformanceMode_USB_LEN", 0), length) << mode;
        EXPECT_EQ (readParameter ("PerformanceMode_USB_NUM", 0), count) << mode;
        EXPECT_EQ (int (s.settings.getProperty ("performanceMode")), mode);
    }
}
