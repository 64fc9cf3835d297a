// The engine's build of the driver object: init without a device, buffers through the direct
// creation with a context-first callback table, and the side-data streams.
#include "DriverRig.h"

#include "asio_common/AsioRegistry.h"

#include <tuple>

using namespace asio_driver;
using namespace asio_driver::testing;
using namespace asio_client;

// The header only declares this pointer. The program needs exactly one definition, so other test
// files sharing the rig must not repeat it.
asio_driver::testing::RecordingHost* asio_driver::testing::RecordingHost::current = nullptr;

namespace
{

struct EngineHost
{
    std::vector<int32_t> switches, messages;
    std::vector<void*> contexts;
    static void bufferSwitch (void* c, int32_t index, ASIOBool)
    {
        auto* h = static_cast<EngineHost*> (c);
        h->contexts.push_back (c);
        h->switches.push_back (index);
    }
    static void rate (void* c, ASIOSampleRate) { static_cast<EngineHost*> (c)->contexts.push_back (c); }
    static int32_t message (void* c, int32_t selector, int32_t, void*, double*)
    {
        auto* h = static_cast<EngineHost*> (c);
        h->contexts.push_back (c);
        h->messages.push_back (selector);
        return selector == kAsioLatenciesChanged ? 1 : 0;
    }
    // The table stores this object's address as the context, so a copied host would still report
    // to the original, and the host must outlive the buffers using it.
    EngineCallbacks table { this, bufferSwitch, rate, message, nullptr };
};

using EngineDriver = DriverRig;

TEST_F (EngineDriver, InitAnswersOneWithoutADeviceAndTheInterfaceRefusesBuffers)
{
    make();
    // A window handle of -1 puts the object in engine mode, where init answers 1 although no
    // device was added. bringUp() passes a null handle instead and goes through the ordinary
    // createBuffers.
    EXPECT_EQ (driver->init (reinterpret_cast<void*> (intptr_t (-1))), 1);
    EXPECT_TRUE (driver->isEngineMode());
    int32_t in = 0, out = 0;
    EXPECT_EQ (driver->getChannels (&in, &out), ASE_OK);
    ASIOBufferInfo one { 1, 0, {} };
    EXPECT_EQ (driver->createBuffers (&one, 1, 256, &host.callbacks), ASE_InvalidMode);
    EngineHost engine;
    SideStream a, b;
    // The side streams belong to the buffers, so there are none to hand out before
    // createBuffersDirect succeeds.
    EXPECT_FALSE (driver->getSideStreams (&a, &b));
    EXPECT_EQ (driver->createBuffersDirect (&one, 1, 256, nullptr), ASE_InvalidParameter);
    EXPECT_EQ (driver->createBuffersDirect (&one, 1, 256, &engine.table), ASE_OK);
    EXPECT_EQ (driver->start(), ASE_OK); // no device needed
    driver->stop();
}

TEST_F (EngineDriver, CallbacksGetTheContextFirst)
{
    addDevice();
    make();
    ASSERT_EQ (driver->init (reinterpret_cast<void*> (intptr_t (-1))), 1);
    // The engine picks the device itself.
    EXPECT_EQ (device(), nullptr);
    ASSERT_TRUE (driver->getDeviceManager()->selectDeviceAt (0));
    ASSERT_NE (device(), nullptr);
    EngineHost engine;
    ASIOBufferInfo infos[] = { { 1, 0, {} }, { 0, 0, {} } };
    ASSERT_EQ (driver->createBuffersDirect (infos, 2, 64, &engine.table), ASE_OK);
    ASSERT_EQ (driver->start(), ASE_OK);
    device()->clientBlock()->readPosition = 0;
    // 128 frames at a buffer size of 64 make two full buffers, so one serve call must switch to
    // half 0 and then half 1.
    offerFrames (128);
    driver->serveAvailableFrames (device()->availableFrames());
    EXPECT_EQ (engine.switches, (std::vector<int32_t> { 0, 1 }));
    driver->requestReset (true);
    EXPECT_EQ (engine.messages.back(), kAsioResetRequest);
    // contexts has gathered an entry from each callback so far, buffer switches and messages
    // alike, so this loop checks them together.
    for (void* c : engine.contexts)
        EXPECT_EQ (c, &engine);

    driver->stop();
}

TEST_F (EngineDriver, SideStreamsFollowTheDeviceGeneration)
{
    // Expected by product number: 12 has an incoming stream and 4 bytes per outgoing frame; 4 and
    // 0x7777 have no incoming stream and 2 bytes.
    const struct
    {
        uint16_t product;
        bool incoming;
        uint32_t outgoingBytes;
    } cases[] = { { 12, true, 4 }, { 4, false, 2 }, { 0x7777, false, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        // The old object is released before its device is erased. Clearing the devices then makes
        // the new one index 0 for selectDeviceAt.
        if (driver)
            driver->NonDelegatingRelease();
        driver = nullptr;
        fake.driver.devices.clear();
        FakeDevice& d = addDevice();
        d.data.idProduct = c.product;
        make();
        ASSERT_EQ (driver->init (reinterpret_cast<void*> (intptr_t (-1))), 1);
        ASSERT_TRUE (driver->getDeviceManager()->selectDeviceAt (0));
        EngineHost engine;
        ASIOBufferInfo infos[] = { { 1, 0, {} } };
        ASSERT_EQ (driver->createBuffersDirect (infos, 1, 128, &engine.table), ASE_OK);
        SideStream incoming, outgoing;
        ASSERT_TRUE (driver->getSideStreams (&incoming, &outgoing));
        EXPECT_EQ (incoming.halves[0] != nullptr, c.incoming);
        EXPECT_EQ (incoming.bytesPerFrame, c.incoming ? 4u : 0u);
        EXPECT_NE (outgoing.halves[0], nullptr);
        EXPECT_NE (outgoing.halves[1], outgoing.halves[0]);
        EXPECT_EQ (outgoing.bytesPerFrame, c.outgoingBytes);
        // Done before engine leaves scope, since the object that was given its callback table
        // lives on until the next pass or the destructor.
        driver->disposeBuffers();
        EXPECT_FALSE (driver->getSideStreams (&incoming, &outgoing));
    }
}

} // namespace

// The first-run format: only a device that never had a format stored and streams no outputs gets
// one, once; a stored choice at any rate is the user's.
TEST_F (EngineDriver, AFreshDeviceWithoutOutputsGetsTheFormatChosenFor48kOnce)
{
    struct Case
    {
        const char* name;
        uint32_t outputsStreamed;
        const char* storedRate; // a "Last_%d" subkey present before, or null
        bool chosen;
    };
    const Case cases[] = {
        { "fresh, no outputs", 0, nullptr, true },
        { "fresh, with outputs", 2, nullptr, false },
        { "a format stored at 48000", 0, "Last_48000", false },
        { "a format stored at another rate", 0, "Last_44100", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Same process and test name, so the same folder as the fixture's registry; the
        // constructor empties that folder, and no case sees the format stored by the one before.
        TempRegistry ownRegistry;
        InstalledDriver ownFake;
        FakeDevice& d = ownFake.driver.add ("\\\\?\\usb#vid_1935&pid_0008#7", 7);
        // The device can do two outputs even where it streams none, so there is a format with
        // outputs to choose.
        d.offer (2, 2, { 24 });
        d.state.channels = { 48000, 2, c.outputsStreamed, 0, 24, 24 };
        AudioSM::init (d.block->mAudio, 2, 0, 48000, 0);
        const std::string settingsPath = asio_common::AsioRegistry::getSettingsKeyPath();
        if (c.storedRate)
        {
            // Zero outputs stored: still nothing is chosen.
            asio_common::AsioRegistry stored ((settingsPath + "\\" + c.storedRate).c_str());
            ASSERT_TRUE (asio_common::AsioRegistry::ensureKey (stored.path()));
            // Only IN_CHA starts with I, so it gets 2 while OUT_CHA and CONFIG get 0.
            for (const char* v : { "IN_CHA", "OUT_CHA", "CONFIG" })
                stored.writeDword (v, v[0] == 'I' ? 2 : 0);
            stored.writeDword ("IN_RES", 24);
            stored.writeDword ("OUT_RES", 24);
        }
        QVAsioDriver* object = new QVAsioDriver (nullptr, nullptr);
        object->NonDelegatingAddRef();
        ASSERT_EQ (object->init (reinterpret_cast<void*> (intptr_t (-1))), 1);
        ASSERT_TRUE (object->getDeviceManager()->selectDeviceAt (0));
        StreamFormat f {};
        EXPECT_EQ (object->chooseFirstFormat (&f), c.chosen);
        asio_common::AsioRegistry last ((settingsPath + "\\Last_48000").c_str());
        int32_t outs = -1, ins = -1, outRes = -1;
        // True only if all three values exist; the chain stops at the first missing one, and the
        // variables after it keep -1.
        const bool stored =
            last.readDword ("OUT_CHA", &outs, -1) && last.readDword ("IN_CHA", &ins, -1) && last.readDword ("OUT_RES", &outRes, -1);
        if (c.chosen)
        {
            EXPECT_EQ (f.rate, 48000u);
            EXPECT_EQ (f.inChannels, 2u);
            EXPECT_EQ (f.outChannels, 2u);
            EXPECT_EQ (f.outRes, 24u);
            EXPECT_EQ (d.state.channels.outChannels, 2u) << "applied to the device";
            EXPECT_EQ (object->getStreamFormat().outChannels, 2u) << "the driver's own stream state follows";
            ASSERT_TRUE (stored);
            EXPECT_EQ (std::make_tuple (ins, outs, outRes), std::make_tuple (2, 2, 24));
            // By now Last_48000 holds a format and the device streams two outputs, so neither
            // condition for a first format is met.
            EXPECT_FALSE (object->chooseFirstFormat (&f)) << "chosen once";
        }
        else
        {
            EXPECT_EQ (d.state.channels.outChannels, c.outputsStreamed) << "the device's format stays";
            if (c.storedRate == nullptr)
                EXPECT_FALSE (stored);
            else if (std::string (c.storedRate) == "Last_48000")
            {
                // A stored zero counts as a choice and must not be raised to 2.
                EXPECT_EQ (outs, 0);
            }
        }
        // Released inside the pass, before ownFake and ownRegistry are destroyed.
        object->NonDelegatingRelease();
    }
}
