// The fake driver answers as the driver does where the panel's tests rely on it.
#include "PanelTestSupport.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/DispatchRequests.h"

#include <cstring>

namespace
{
// Opens two control files on one instrument. What is sent through one can then be observed through
// the other, which is how the tests see that notifications are kept for each file separately.
struct FakeRig : PanelTest
{
    uint32_t id = 0;
    win32::HANDLE a = nullptr, b = nullptr;
    void SetUp() override
    {
        id = fake.plug (korrim());
        a = fake.open (FakeUsbControl::pathOf (id) + "\\CONTROL");
        b = fake.open (FakeUsbControl::pathOf (id) + "\\CONTROL");
    }
    void TearDown() override
    {
        fake.close (a);
        fake.close (b);
    }
    // Returns the pending notification bits of one file. The read clears them, so a second call
    // gives 0 until something new happens, and each check has to use the value it gets.
    uint32_t word (win32::HANDLE h)
    {
        uint32_t w[2] = {};
        uint32_t n = 0;
        EXPECT_TRUE (fake.ioctl (h, QVIOCTL_GET_NOTIFICATION_CODE, nullptr, 0, w, 8, &n));
        return w[0];
    }
    // Sends one dispatch request: the code in the first 4 bytes, then the payload, with the rest
    // of the block zero. The same block takes the answer. The payload must fit behind the code,
    // and the reply must have room for kDispatchPayloadSize bytes.
    bool send (win32::HANDLE h, uint32_t code, std::vector<uint32_t> payload, uint8_t* reply = nullptr)
    {
        uint8_t block[kDispatchBlockSize] = {};
        std::memcpy (block, &code, 4);
        if (!payload.empty())
            std::memcpy (block + 4, payload.data(), payload.size() * 4);
        uint32_t n = 0;
        const bool ok = fake.ioctl (h, QVIOCTL_DISPATCH, block, sizeof block, block, sizeof block, &n);
        // The reply is filled even if the call failed, so it means something only when the result
        // is true.
        if (reply)
            std::memcpy (reply, block + 4, kDispatchPayloadSize);
        // A call that succeeds but returns fewer bytes than a whole block counts as failed.
        return ok && n == kDispatchBlockSize;
    }
};
} // namespace

using FakeDriver = FakeRig;

TEST_F (FakeDriver, ExactSizesOnly)
{
    ASSERT_NE (a, win32::INVALID_HANDLE_VALUE);
    EXPECT_EQ (fake.open (FakeUsbControl::pathOf (id)), win32::INVALID_HANDLE_VALUE) << "only the control file";
    struct Case
    {
        uint32_t code, size;
        bool ok;
    };
    // For the first three controls the exact size is tried with one smaller and one larger. A
    // buffer that is too large is refused just like one that is too small.
    const Case cases[] = {
        { QVIOCTL_GET_NOTIFICATION_CODE, 8, true },
        { QVIOCTL_GET_NOTIFICATION_CODE, 4, false },
        { QVIOCTL_GET_NOTIFICATION_CODE, 16, false },
        { QVIOCTL_LEVELINFOEX_READ, 256, true },
        { QVIOCTL_LEVELINFOEX_READ, 252, false },
        { QVIOCTL_LEVELINFOEX_READ, 260, false },
        { QVIOCTL_DISPATCH, 260, true },
        { QVIOCTL_DISPATCH, 256, false },
        { QVIOCTL_DISPATCH, 264, false },
        { QVIOCTL_STD_VENDOR_REQUEST, 7, false },
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> buffer (c.size, 0);
        // An all-zero block would carry request code 0, and a refusal could then be due to the
        // code. With a known code, only the size decides.
        if (c.code == QVIOCTL_DISPATCH && c.size >= 4)
            buffer[0] = EPT_GetCurrentConfig;
        uint32_t n = 0;
        EXPECT_EQ (fake.ioctl (a, c.code, buffer.data(), c.size, buffer.data(), c.size, &n), c.ok) << std::hex << c.code << " " << c.size;
    }
}

TEST_F (FakeDriver, NotificationsPerFileClearedOnRead)
{
    // Changed settings notify every file; unchanged ones nobody.
    EXPECT_TRUE (send (a, EPT_SetBufferSizeSettings, { 256, 0 }));
    // The instrument already holds 256 and no force flag, so the accepted request changes nothing
    // and raises no bit.
    EXPECT_EQ (word (b), 0u);
    uint8_t reply[kDispatchPayloadSize];
    EXPECT_TRUE (send (a, EPT_SetBufferSizeSettings, { 8000, 0 }, reply));
    // The reply carries the size that was stored, not the one requested: 8000 is limited to 4096.
    uint32_t stored;
    std::memcpy (&stored, reply, 4);
    EXPECT_EQ (stored, 4096u);
    // The sending file is notified too. Its second read gives 0, while the other file still has
    // its own bit pending.
    EXPECT_EQ (word (a), kNotifySettingsChanged);
    EXPECT_EQ (word (a), 0u);
    EXPECT_EQ (word (b), kNotifySettingsChanged);
    EXPECT_TRUE (send (a, EPT_SetPerformanceData, { 1, 2 }));
    EXPECT_EQ (word (b), kNotifySettingsChanged);

    // Names: refused when empty or 32 long, and a failed transfer stores and notifies nothing.
    const std::string tooLong (32, 'x');
    // Eight words are exactly 32 bytes, so the long name fills them all and leaves no room for a
    // terminator.
    std::vector<uint32_t> payload (8, 0);
    std::memcpy (payload.data(), tooLong.data(), 32);
    EXPECT_FALSE (send (a, EPT_SetDeviceName, payload));
    EXPECT_FALSE (send (a, EPT_SetDeviceName, {}));
    // Zeroing the words again removes the old characters, so the five letters of the name are
    // followed by a terminator.
    payload.assign (8, 0);
    std::memcpy (payload.data(), "Stage", 5);
    EXPECT_TRUE (send (a, EPT_SetDeviceName, payload));
    EXPECT_EQ (word (b), kNotifyNameChanged);
    // The request still reports success when the transfer to the instrument fails. Only the
    // missing notification and the unchanged name reveal it.
    fake.instrument (id)->nameTransferFails = true;
    std::memcpy (payload.data(), "Other", 5);
    EXPECT_TRUE (send (a, EPT_SetDeviceName, payload));
    EXPECT_EQ (word (b), 0u);
    uint8_t name[kDispatchPayloadSize];
    EXPECT_TRUE (send (a, EPT_GetDeviceName, {}, name));
    EXPECT_STREQ (reinterpret_cast<const char*> (name), "Stage");
}

TEST_F (FakeDriver, TheFormatTableRefusesOverBandwidthAndWritesBack)
{
    struct Case
    {
        uint32_t inputs, inBits, outputs, outBits;
        bool taken;
    };
    // At equal rates the sums of channels times bits compare directly: 6 x 24 = 144 and 4 x 16 + 6
    // x 16 = 160 are taken, while 8 x 24 = 192 is refused. The last row needs only 80 and is
    // refused all the same, so a small sum isn't enough; the format must be in the table.
    const Case cases[] = {
        { 6, 24, 0, 16, true }, { 8, 24, 0, 16, false }, { 6, 24, 2, 24, false }, { 4, 16, 6, 16, true }, { 3, 16, 2, 16, false },
    };
    for (const Case& c : cases)
    {
        // The payload is the rate, inputs, input bits, outputs and output bits, followed by 16
        // channel map words: 21 words or 84 bytes.
        std::vector<uint32_t> payload = { 48000, c.inputs, c.inBits, c.outputs, c.outBits };
        for (int i = 0; i < 16; ++i)
            payload.push_back (255);
        // The instrument keeps its format from row to row, so the input count to fall back to is
        // read anew each time. After the first row, for example, the refused 8 must come back as
        // 6.
        const uint32_t before = fake.instrument (id)->config[1];
        uint8_t reply[kDispatchPayloadSize];
        // The request succeeds even for a refused format. The caller learns the outcome from the
        // format written back.
        EXPECT_TRUE (send (a, EPT_SetConfigAndChannelMap, payload, reply));
        uint32_t back[5];
        std::memcpy (back, reply, sizeof back);
        EXPECT_EQ (back[1], c.taken ? c.inputs : before) << c.inputs << "@" << c.inBits << "+" << c.outputs << "@" << c.outBits;
    }
}
