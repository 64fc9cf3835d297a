// The device model: what refresh() reads, names, identity, levels and its life with the record.
#include "PanelTestSupport.h"

#include "control_panel/DurnavelTandemlinkDevice.h"
#include "usbdriver/DispatchRequests.h"

#include <cstring>
#include <memory>

using DeviceModel = Model;

// Follows one device from construction to destruction. The constructor opens the record, reads the
// settings and sends the configuration back once.
TEST_F (DeviceModel, ConstructionReadsTheTreeAndWritesTheConfigurationBack)
{
    auto& d = make (korrim (0x12));
    EXPECT_TRUE (d.valid);
    EXPECT_TRUE (d.isOpen());
    EXPECT_EQ (d.productId, 8u);
    // One reference belongs to the record and one to the device model, so the count falls back to
    // 1 after the reset below.
    EXPECT_EQ (record->device->referenceCount, 2);
    EXPECT_EQ (instrument().levelAttachCount, 1);
    EXPECT_EQ (d.getName(), "My Korrim");
    EXPECT_EQ (d.getUid(), 0x12u);
    EXPECT_EQ (d.getUidString(), "0x0000000000000012");
    EXPECT_EQ (d.getOsVersion(), 125);
    EXPECT_EQ (d.getOsName(), "OS 1.25");
    EXPECT_EQ (d.settings.getProperty ("driverVersion").toString(), "2.9.96.2");
    EXPECT_EQ (d.getInputBitDepth(), 16);
    EXPECT_EQ (d.getOutputBitDepth(), 16);
    EXPECT_EQ (d.getInputConfig(), 0b11);
    EXPECT_EQ (d.getOutputConfig(), 0b11);
    // Equal trees mean that no edit is pending: the snapshot holds what was last read.
    EXPECT_TRUE (d.settings.isEquivalentTo (d.snapshot));
    EXPECT_EQ (countSent (instrument(), EPT_SetConfigAndChannelMap), 1u);

    d.settings.setProperty ("id", juce::int64 (0xABCDEF12), nullptr);
    EXPECT_EQ (d.getUidString(), "0x00000000ABCDEF12");
    // The id is stored as a signed 64-bit value but shown unsigned, so -1 must print as sixteen F
    // digits.
    d.settings.setProperty ("id", juce::int64 (-1), nullptr);
    EXPECT_EQ (d.getUidString(), "0xFFFFFFFFFFFFFFFF");

    // Destruction closes the file and gives the reference back.
    device.reset();
    EXPECT_EQ (record->device->referenceCount, 1);
    EXPECT_FALSE (record->device->isOpen());
    EXPECT_EQ (fake.openHandles (id), 0);
}

TEST_F (DeviceModel, NamesFromTheDriver)
{
    struct Case
    {
        std::array<uint8_t, 32> bytes;
        std::string expected;
    };
    std::array<uint8_t, 32> full;
    // Fills all 32 bytes without a terminating zero, so reading the name must stop at the end of
    // the array.
    std::memcpy (full.data(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
    auto accented = FakeUsbControl::nameBytes ("Caf_ Korrim");
    // A byte outside ASCII before the terminator rejects the whole name, and the model's name
    // "Korrim" is used instead of a partly readable one.
    accented[3] = 0xE9;
    auto afterEnd = FakeUsbControl::nameBytes ("Studio");
    afterEnd[10] = 0xE9; // after the terminating zero: not part of the text
    const Case cases[] = {
        { full, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" },
        { accented, "Korrim" },
        { afterEnd, "Studio" },
        { FakeUsbControl::nameBytes (""), "Korrim" },
    };
    for (const Case& c : cases)
    {
        auto k = korrim();
        k.name = c.bytes;
        EXPECT_EQ (make (k).getName(), c.expected);
        // The device goes first because it still holds a reference to the record's USB device and
        // gives it back in its destructor.
        device.reset();
        record.reset();
    }
    auto k = korrim();
    // A failed name request falls back to the model's name, just as an empty name does. It does
    // not make the read fail, unlike the requests in AFailedReadKeepsTheWholeTree.
    k.failingCodes = { EPT_GetDeviceName };
    EXPECT_EQ (make (k).getName(), "Korrim");
}

TEST_F (DeviceModel, ProductStringsMatchExactly)
{
    // The product id comes from the product string, compared exactly: a different case or one
    // trailing space already gives 0.
    struct Case
    {
        const char* productString;
        uint32_t productId;
    };
    const Case cases[] = {
        { "Zandorix Vessik", 4 },
        { "Zandorix Ombrel", 6 },
        { "Zandorix Korrim", 8 },
        { "Zandorix Vessik MKII", 14 },
        { "Zandorix Korrim MKII", 16 },
        { "Zandorix Ardelon", 10 },
        { "Zandorix Ardelon MKII", 22 },
        { "Zandorix Brenvik", 12 },
        { "Zandorix Faltrum", 20 },
        { "Zandorix Faltrum Keys", 28 },
        { "zandorix faltrum keys", 0 },
        { "Zandorix Vessik ", 0 },
        { "", 0 },
    };
    for (const Case& c : cases)
    {
        auto i = korrim();
        i.productName = c.productString;
        make (i);
        EXPECT_EQ (device->productId, c.productId) << c.productString;
        device.reset();
        record.reset();
    }
    auto i = korrim();
    // The escape ends after E9 because m is not a hexadecimal digit, so the string holds one byte
    // outside ASCII.
    i.productName = "Zandorix Korr\xE9m";
    EXPECT_EQ (make (i).productId, 0u);
}

TEST_F (DeviceModel, AnUnknownModelOrAPartialReadWritesNothingBack)
{
    auto unknown = korrim();
    unknown.productName = "zandorix korrim";
    make (unknown);
    EXPECT_EQ (device->productId, 0u);
    // With product id 0 the configuration must not be sent, although the record opened normally.
    EXPECT_EQ (countSent (instrument(), EPT_SetConfigAndChannelMap), 0u);
    device.reset();
    record.reset();

    auto noOs = korrim();
    // Makes both the uid and the OS version unreadable, since both are vendor requests. On a first
    // read there is no older tree to keep, so settings stays invalid.
    noOs.vendorRequestsFail = true;
    make (noOs);
    EXPECT_FALSE (device->valid);
    EXPECT_FALSE (device->settings.isValid());
    EXPECT_EQ (countSent (instrument(), EPT_SetConfigAndChannelMap), 0u);
}

// A failed open must leave the reference count alone, at construction and again at destruction.
// Releasing a reference that was never taken would bring the count to 0 while the record still
// uses the device.
TEST_F (DeviceModel, ARecordThatDoesNotOpenIsNotHeld)
{
    auto k = korrim();
    k.controlOpenFails = true;
    auto& d = make (k);
    EXPECT_FALSE (d.valid);
    EXPECT_FALSE (d.isOpen());
    EXPECT_EQ (d.productId, 0u);
    EXPECT_EQ (record->device->referenceCount, 1);
    // Without a settings tree getName() gives its default, while getAsciiName() gives the text
    // that getDeviceTypeName() has for product id 0.
    EXPECT_EQ (d.getName(), "N/A");
    EXPECT_EQ (d.getAsciiName(), "Undefined");
    EXPECT_FALSE (d.writeName());
    EXPECT_FALSE (d.writeChannelConfig());
    device.reset();
    EXPECT_EQ (record->device->referenceCount, 1);
}

TEST_F (DeviceModel, AFailedReadKeepsTheWholeTree)
{
    auto& d = make (korrim());
    // A deep copy is needed: a plain ValueTree copy shares its data with the original, and the
    // comparison below would then always succeed.
    const juce::ValueTree before = d.settings.createCopy();
    struct Failure
    {
        const char* what;
        std::function<void (FakeUsbControl::Instrument&)> set;
    };
    const Failure failures[] = {
        { "config", [] (auto& i) { i.failingCodes = { EPT_GetCurrentConfig }; } },
        { "map", [] (auto& i) { i.failingCodes = { EPT_GetChannelMap }; } },
        { "os", [] (auto& i) { i.vendorRequestsFail = true; } },
        { "size", [] (auto& i) { i.dispatchWrongSize = true; } },
    };
    for (const Failure& f : failures)
    {
        auto& i = instrument();
        // The new name can be read even though another request fails. It must still not appear,
        // which shows that refresh() replaces the tree as a whole or not at all.
        i.name = FakeUsbControl::nameBytes ("Changed");
        f.set (i);
        d.refresh();
        EXPECT_TRUE (d.settings.isEquivalentTo (before)) << f.what;
        EXPECT_EQ (d.getName(), "My Korrim") << f.what;
        // The faults are cleared so that the next row tests its own failure alone.
        i.failingCodes.clear();
        i.vendorRequestsFail = false;
        i.dispatchWrongSize = false;
    }
    EXPECT_TRUE (log.contains (spdlog::level::err, "Error reading device config!"));
    EXPECT_TRUE (log.contains (spdlog::level::err, "Error reading channel map!"));
}

TEST_F (DeviceModel, OsVersionAndUidFromShortOrOddAnswers)
{
    struct Case
    {
        std::array<uint8_t, 16> os;
        int replyLength;
        int version;
        std::string name;
        uint64_t uid;
    };
    std::array<uint8_t, 16> unterminated;
    // Four version digits and twelve name characters fill the 16 bytes, so there is no terminator
    // and the name must end with the array.
    std::memcpy (unterminated.data(), "0042ABCDEFGHIJKL", 16);
    auto nonAscii = FakeUsbControl::osVersionBytes ("0200", "Beta\xF0");
    // The version is read up to the first non-digit: "0125" gives 125, "12x4" gives 12 and "abcd"
    // gives 0. The uid arrives lowest byte first, so the four bytes 01 02 03 04 make 0x04030201. A
    // name with a byte outside ASCII becomes empty.
    const Case cases[] = {
        { FakeUsbControl::osVersionBytes ("0125", "  OS 1.25  "), -1, 125, "OS 1.25", 0x0807060504030201ull },
        { unterminated, -1, 42, "ABCDEFGHIJKL", 0x0807060504030201ull },
        { nonAscii, -1, 200, "", 0x0807060504030201ull },
        { FakeUsbControl::osVersionBytes ("12x4", "X"), -1, 12, "X", 0x0807060504030201ull },
        { FakeUsbControl::osVersionBytes ("abcd", "X"), -1, 0, "X", 0x0807060504030201ull },
        // Four bytes delivered: the rest counts as zero.
        { FakeUsbControl::osVersionBytes ("0300", "Late"), 4, 300, "", 0x04030201ull },
    };
    for (const Case& c : cases)
    {
        auto k = korrim (0x0807060504030201ull);
        k.osVersion = c.os;
        k.vendorReplyLength = c.replyLength;
        make (k);
        EXPECT_EQ (device->getOsVersion(), c.version);
        EXPECT_EQ (device->getOsName(), c.name);
        EXPECT_EQ (device->getUid(), c.uid);
        device.reset();
        record.reset();
    }
}

TEST_F (DeviceModel, RenameSendsAtMost31AsciiCharacters)
{
    auto& d = make (korrim());
    struct Case
    {
        juce::String name;
        std::string sent;
        bool ok;
        std::string nameAfter;
    };
    // The rows run in order on one device, and the blank row expects the name left by the row
    // before it. Forty digits are cut to 31, and the accented letter is dropped and the outer
    // spaces trimmed to give "Caf Bar".
    const Case cases[] = {
        { "Studio A", "Studio A", true, "Studio A" },
        { juce::String ("0123456789012345678901234567890123456789"), "0123456789012345678901234567890", true,
          "0123456789012345678901234567890" },
        { juce::String::fromUTF8 ("  Caf\xc3\xa9 Bar "), "Caf Bar", true, "Caf Bar" },
        // Blank: nothing is left to send, the driver refuses and the name stays.
        { juce::String ("   "), "", false, "Caf Bar" },
        // Empty: the model's name.
        { juce::String(), "Korrim", true, "Korrim" },
    };
    for (const Case& c : cases)
    {
        // Clearing the log makes front() the rename request itself, ahead of the requests sent by
        // the reload that follows.
        instrument().dispatched.clear();
        d.settings.setProperty ("name", c.name, nullptr);
        EXPECT_EQ (d.writeName(), c.ok);
        ASSERT_FALSE (instrument().dispatched.empty());
        const auto& sent = instrument().dispatched.front();
        EXPECT_EQ (sent.first, uint32_t (EPT_SetDeviceName));
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (sent.second.data())), c.sent);
        // The last of the 32 bytes stays zero, which is why 31 characters is the limit.
        EXPECT_EQ (sent.second[31], 0);
        EXPECT_EQ (d.getName(), c.nameAfter) << "reloaded from the instrument";
        EXPECT_TRUE (d.settings.isEquivalentTo (d.snapshot));
    }
    // Refused by the instrument: the old name comes back.
    instrument().nameTransferFails = true;
    d.settings.setProperty ("name", "Other", nullptr);
    // The request is accepted here and only the transfer to the instrument fails, so the result is
    // true. The reload is what brings the old name back. With a failing code, below, the request
    // itself is refused and the result is false.
    EXPECT_TRUE (d.writeName());
    EXPECT_EQ (d.getName(), "Korrim");
    instrument().nameTransferFails = false;
    instrument().failingCodes = { EPT_SetDeviceName };
    d.settings.setProperty ("name", "Other", nullptr);
    EXPECT_FALSE (d.writeName());
    EXPECT_EQ (d.getName(), "Korrim");
}

// The block holds 64 signed values, 0 to 31 for inputs and 32 to 63 for outputs. A level is the
// magnitude divided by 2^31, so -(1 << 30) gives 0.5 and -(1 << 28) gives 0.125.
TEST_F (DeviceModel, LevelsAreFullScaleAtTwoToThe31)
{
    auto& d = make (korrim());
    auto& i = instrument();
    i.levels[0] = -(1 << 30);
    // INT32_MIN has no positive counterpart in 32 bits, so its magnitude must be taken in a wider
    // type or in floating point to reach 1.0.
    i.levels[1] = INT32_MIN;
    i.levels[2] = INT32_MAX;
    i.levels[31] = 1 << 29;
    i.levels[32] = 1 << 30;
    i.levels[63] = -(1 << 28);
    d.updateLevels();
    EXPECT_FLOAT_EQ (d.getInputLevel (0), 0.5f);
    EXPECT_FLOAT_EQ (d.getInputLevel (1), 1.0f);
    EXPECT_NEAR (d.getInputLevel (2), 1.0f, 1e-6);
    EXPECT_FLOAT_EQ (d.getInputLevel (31), 0.25f);
    EXPECT_FLOAT_EQ (d.getOutputLevel (0), 0.5f);
    EXPECT_FLOAT_EQ (d.getOutputLevel (31), 0.125f);
    // Without a range check, input 32 would read output 0 and output -1 would read input 31, both
    // of which hold levels here.
    for (int channel : { -1, 32, 64, INT32_MIN })
    {
        EXPECT_EQ (d.getInputLevel (channel), 0.0f);
        EXPECT_EQ (d.getOutputLevel (channel), 0.0f);
    }
    // The driver cleared its block; a failed read keeps the levels and logs.
    d.updateLevels();
    EXPECT_EQ (d.getInputLevel (0), 0.0f);
    i.levels[0] = 1 << 30;
    fake.unplug (id);
    d.updateLevels();
    EXPECT_TRUE (log.contains (spdlog::level::err, "readLevelInfoEx() returned false"));
}

TEST_F (DeviceModel, MasksFromTheMapOrFromTheCounts)
{
    // A selectable model: the map entries, unknown codes and fillers ignored.
    auto k = korrim();
    // The first 8 map entries are inputs and the next 8 outputs. The counts set below are both 4,
    // which would give 0b1111, so the masks expected here can come only from the map.
    const uint32_t inputs[8] = { 160, 161, 135, 254, 255, 999, 0x80000080u, 128 };
    const uint32_t outputs[8] = { 70, 71, 7, 254, 255, 255, 255, 255 };
    std::memcpy (k.map, inputs, sizeof inputs);
    std::memcpy (k.map + 8, outputs, sizeof outputs);
    k.config[1] = 4;
    k.config[3] = 4;
    auto& d = make (k);
    // A bit is the entry's index in the table: 160, 161, 128 and 135 sit at 0, 1, 2 and 9.
    EXPECT_EQ (d.getInputConfig(), 0b1000000111);
    // Output codes 70, 71 and 7 sit at indexes 2, 3 and 11.
    EXPECT_EQ (d.getOutputConfig(), 0b100000001100);
    device.reset();
    record.reset();

    // A count-based model; a count of 32 or more sets every bit.
    struct Case
    {
        uint32_t inputs, outputs;
        int inputMask, outputMask;
    };
    // A count of n sets the lowest n bits: 5 gives 0b11111 and 31 gives 0x7FFFFFFF. From 32 on the
    // mask is -1, since shifting a 32-bit value by its full width is undefined.
    const Case cases[] = {
        { 2, 2, 0b11, 0b11 }, { 0, 0, 0, 0 }, { 5, 1, 0b11111, 0b1 }, { 32, 40, -1, -1 }, { 0xFFFFFFFF, 31, -1, 0x7FFFFFFF }
    };
    for (const Case& c : cases)
    {
        auto f = faltrum();
        f.config[1] = c.inputs;
        f.config[3] = c.outputs;
        f.maxInputs = 0; // the format table refuses every write
        make (f);
        EXPECT_EQ (device->getInputConfig(), c.inputMask) << c.inputs;
        EXPECT_EQ (device->getOutputConfig(), c.outputMask) << c.outputs;
        device.reset();
        record.reset();
    }
}

TEST_F (DeviceModel, ListenersHearReloads)
{
    auto& d = make (korrim());
    struct Listener : TandemlinkDevice::Listener
    {
        int calls = 0;
        void deviceChanged() override { ++calls; }
    } a, b;
    d.addListener (&a);
    // Adding a listener twice registers it once, and a null listener is ignored, so one reload
    // gives one call to each.
    d.addListener (&a);
    d.addListener (nullptr);
    d.addListener (&b);
    d.reload();
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 1);
    d.removeListener (&a);
    d.reload();
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 2);
}

namespace
{
// Stubs the pure hardware side so that the getters of TandemlinkDevice can be tested without a
// record or driver.
struct EmptyDevice : TandemlinkDevice
{
    void refresh() override {}
    bool writeChannelConfig() override { return true; }
    bool writeName() override { return true; }
    bool isOpen() override { return false; }
    float getInputLevel (int) override { return 0.0f; }
    float getOutputLevel (int) override { return 0.0f; }
};
} // namespace

// A tree without properties: every getter gives its default.
TEST (DeviceModelDefaults, MissingPropertiesGiveTheDefaults)
{
    EmptyDevice d;
    // The tree is valid but empty, so each getter must fall back to its own default. Note that the
    // bit depths differ: 24 for input and 16 for output.
    d.settings = juce::ValueTree (d.settingsType);
    EXPECT_EQ (d.getName(), "N/A");
    EXPECT_EQ (d.getUid(), 0u);
    EXPECT_EQ (d.getUidString(), "0x0000000000000000");
    EXPECT_EQ (d.getOsVersion(), 0);
    EXPECT_EQ (d.getOsName(), "N/A");
    EXPECT_EQ (d.getInputBitDepth(), 24);
    EXPECT_EQ (d.getOutputBitDepth(), 16);
    EXPECT_EQ (d.getInputConfig(), 0);
    EXPECT_EQ (d.getOutputConfig(), 0);
}
