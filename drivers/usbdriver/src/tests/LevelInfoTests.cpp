// The level records a client reads: the top bytes of the peaks (51), and the 32-bit peaks packed by the
// channel selections on the first link generation (61, 62).
#include "QVDevice.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceControls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace sim = kernel::sim;

namespace
{
constexpr uint32_t kClient = 7013;

// Input peak i has top byte i + 1, output peak i top byte 0x40 + i; the low bytes tell them apart too.
int32_t inputPeak (int i) { return int32_t ((uint32_t (i + 1) << 24) | 0x1100u | uint32_t (i)); }
int32_t outputPeak (int i) { return int32_t ((uint32_t (0x40 + i) << 24) | 0x2200u | uint32_t (i)); }

struct LevelInfo : ::testing::Test
{
    UsbDriverRig rig;
    QVDevice* device = nullptr;
    PFILE_OBJECT file = nullptr;
    std::vector<PFILE_OBJECT> files;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    void TearDown() override
    {
        {
            sim::ScopedProcess p (kClient);
            for (PFILE_OBJECT f : files)
                rig.close (f);
        }
        sim::closeProcessHandles (kClient);
        EXPECT_EQ (rig.unload(), 0u);
    }
    // Attaches the instrument on a port of its own and opens a driver file on it.
    void plug (const char* what)
    {
        const int port = rig.attach (what);
        QVKernelDevice* kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        device = kd->device();
        ASSERT_NE (device, nullptr);
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "", &file), STATUS_SUCCESS);
        files.push_back (file);
    }
    void setPeaks()
    {
        for (int i = 0; i < 32; ++i)
        {
            device->mLevels[i] = inputPeak (i);
            device->mLevels[32 + i] = outputPeak (i);
        }
    }
    std::vector<int32_t> read (ULONG code, ULONG length)
    {
        std::vector<uint8_t> bytes (length, 0xEE);
        ULONG_PTR information = 0;
        sim::ScopedProcess p (kClient);
        EXPECT_EQ (rig.deviceControl (file, code, nullptr, 0, bytes.data(), length, &information), STATUS_SUCCESS);
        EXPECT_EQ (information, length);
        std::vector<int32_t> words (64);
        std::memcpy (words.data(), bytes.data(), 256);
        return words;
    }
};

} // namespace

TEST_F (LevelInfo, TheShortRecordHoldsTheTopBytesInputsFirstAndTheReadClearsThem)
{
    plug ("korrim");
    setPeaks();
    std::vector<uint8_t> bytes (64);
    ULONG_PTR information = 0;
    sim::ScopedProcess p (kClient);
    ASSERT_EQ (rig.deviceControl (file, QVIOCTL_READ_LEVELINFO, nullptr, 0, bytes.data(), 64, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 64u);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (bytes[i], i + 1) << i;
        EXPECT_EQ (bytes[32 + i], 0x40 + i) << i;
    }
    for (int32_t level : device->mLevels)
        EXPECT_EQ (level, 0);
}

TEST_F (LevelInfo, FirstGenerationPeaksArePackedByTheSelectionsWithGaps)
{
    struct Case
    {
        const char* instrument;
        ChannelMaps maps;
        std::vector<int> in, out; // the selected positions, in order
    };
    // Inputs from peak 0, outputs from peak 32, each to the next selected position.
    const Case cases[] = {
        { "korrim", { { 160, 129, 131, 255, 255, 255, 255, 255 }, { 32, 70, 1, 255, 255, 255, 255, 255 } }, { 0, 3, 5 }, { 0, 2, 5 } },
        { "korrim", { { 135, 255, 255, 255, 255, 255, 255, 255 }, { 7, 71, 255, 255, 255, 255, 255, 255 } }, { 9 }, { 3, 11 } },
        { "vessik", { { 161, 128, 193, 255, 255, 255, 255, 255 }, { 33, 3, 255, 255, 255, 255, 255, 255 } }, { 1, 2, 7 }, { 1, 5 } },
        { "ombrel", { { 160, 161, 192, 255, 255, 255, 255, 255 }, { 32, 33, 0, 2, 255, 255, 255, 255 } }, { 0, 1, 6 }, { 0, 1, 2, 4 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        ASSERT_NO_FATAL_FAILURE (plug (c.instrument));
        device->settings().mMaps = c.maps;
        for (ULONG code : { QVIOCTL_LEVELINFOEX_READ, QVIOCTL_READ_LEVELINFO_EXTENDED1 })
        {
            setPeaks();
            std::vector<int32_t> expected (64, 0);
            for (size_t n = 0; n < c.in.size(); ++n)
                expected[size_t (c.in[n])] = inputPeak (int (n));
            for (size_t n = 0; n < c.out.size(); ++n)
                expected[32 + size_t (c.out[n])] = outputPeak (int (n));
            const std::vector<int32_t> got = read (code, code == QVIOCTL_LEVELINFOEX_READ ? 256 : 320);
            for (size_t i = 0; i < 64; ++i)
                EXPECT_EQ (got[i], expected[i]) << "entry " << i << " of request " << qvIoctlFunction (code);
            for (int32_t level : device->mLevels)
                EXPECT_EQ (level, 0);
        }
    }
}

TEST_F (LevelInfo, OtherDevicesGiveThePeaksAsTheyAre)
{
    plug ("korrim2");
    device->settings().mMaps = { { 160, 129, 255, 255, 255, 255, 255, 255 }, { 33, 255, 255, 255, 255, 255, 255, 255 } };
    setPeaks();
    std::vector<int32_t> expected (64);
    for (int i = 0; i < 32; ++i)
    {
        expected[size_t (i)] = inputPeak (i);
        expected[32 + size_t (i)] = outputPeak (i);
    }
    const std::vector<int32_t> got = read (QVIOCTL_LEVELINFOEX_READ, 256);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ (got[i], expected[i]) << "entry " << i;
    for (int32_t level : device->mLevels)
        EXPECT_EQ (level, 0);
}
