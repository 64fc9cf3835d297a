/*
 * Follows a RemoteDeviceClient through listing, selecting, opening, exchanging audio and data, and
 * closing, using the rig's fake master and slave. A test builds a rig, calls startListed() and
 * then selects the uid, which asks the master for connection data and opens the device before it
 * returns. From there audio blocks pass through shared memory and data frames through a socket,
 * and the rig's listener and the slave's counters show what arrived. Results that depend on the
 * fakes or on reader threads are awaited, whereas effects of the client's own calls are checked at
 * once. Several tests then disturb the link through notices, odd counts or a restart.
 */
#include "EngineLinkRig.h"

#include <gtest/gtest.h>

using namespace tltest;

namespace
{
// The variable exists to make the registration run during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
}

TEST (RemoteDeviceClient, OpeningBeforeStartIsRefused)
{
    LogCapture log;
    EngineLinkRig rig;
    EXPECT_FALSE (rig.client->openDevice());
    EXPECT_TRUE (log.contains ("Device is not initialized."));
    // Sending is refused as well, since the client has not been started and holds no open
    // connection.
    EXPECT_FALSE (rig.client->sendAsyncData (reinterpret_cast<const uint8_t*> ("x"), 1));
}

TEST (RemoteDeviceClient, AnInstrumentIsListedSelectedOpenedAndItsAudioFlows)
{
    EngineLinkRig rig;
    ASSERT_TRUE (rig.startListed());
    EXPECT_EQ (rig.client->getDeviceList()->getDeviceName (rig.uid).value_or (""), "Korrim");

    rig.client->setSelectedDeviceUID (rig.uid);
    // Checked without a wait: selecting opens the device within the call.
    ASSERT_TRUE (rig.client->isDeviceOpen());
    EXPECT_EQ (rig.listener.opened, 1);
    EXPECT_EQ (rig.client->getSyncSampleWidth(), 2); // productId 8
    // The slave counts its connections on its own side, which may lag behind the client's open.
    ASSERT_TRUE (waitUntil ([&] { return rig.slave->numAsyncConnections() == 1 && rig.slave->numAudioConnections() == 1; }, 2000));

    // Blocks flow through the shared memory: the listener sees the engine's inputs and its
    // answer reaches the engine; the latency field is 0 until measured.
    ASSERT_TRUE (waitUntil ([&] { return rig.slave->blocksAnswered() >= 10; }, 3000));
    EXPECT_TRUE (rig.listener.inputsAsExpected);
    EXPECT_EQ (rig.listener.lastFrames, 128);
    EXPECT_EQ (rig.client->getBufferSize(), 128u);
    EXPECT_EQ (rig.client->getDeviceLatency(), 0);
    EXPECT_EQ (rig.listener.streaming, 1);
    const auto outputs = rig.slave->lastOutputs();
    ASSERT_EQ (outputs.size(), 2u);
    // Checks channel 1, sample 5, rather than the very first sample, so swapped channels or a
    // shifted block would show.
    EXPECT_FLOAT_EQ (outputs[1][5], -FakeSlave::inputSample (1, 5));
    EXPECT_EQ (rig.listener.lastSyncWidth, 2);
    EXPECT_EQ (rig.listener.lastSyncCapacity, 512);
    ASSERT_FALSE (rig.slave->lastSyncArea().empty());
    // The mark written by prepareSyncBlock has to come back to the engine's side of the shared
    // memory.
    EXPECT_EQ (rig.slave->lastSyncArea()[0], 0xEC);

    rig.slave->setLatency (300);
    ASSERT_TRUE (waitUntil ([&] { return rig.client->getDeviceLatency() == 300; }, 2000));
    // A change of latency makes the client call startStreaming again, so the count goes from 1 to
    // 2.
    EXPECT_EQ (rig.listener.streaming, 2);

    // Closing stops the exchange: the attached byte drops at once, the sockets close.
    EXPECT_EQ (rig.slave->attachedByte(), 1);
    const auto t0 = std::chrono::steady_clock::now();
    rig.client->closeDevice();
    // Read directly after closeDevice() returns, with no wait: the byte has to be cleared within
    // the call, and the call itself has to stay under 150 ms.
    EXPECT_EQ (rig.slave->attachedByte(), 0);
    EXPECT_LT (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (150));
    EXPECT_FALSE (rig.client->isDeviceOpen());
    EXPECT_EQ (rig.listener.closed, 3); // one per connection that was open
    // The slave notices the closed sockets a little later, so its counts are awaited.
    EXPECT_TRUE (waitUntil ([&] { return rig.slave->numAsyncConnections() == 0 && rig.slave->numAudioConnections() == 0; }, 2000));
}

TEST (RemoteDeviceClient, DataPortBytesCrossTheAsynchronousConnectionBothWays)
{
    EngineLinkRig rig;
    ASSERT_TRUE (rig.startListed());
    rig.client->setSelectedDeviceUID (rig.uid);
    ASSERT_TRUE (rig.client->isDeviceOpen());
    ASSERT_TRUE (waitUntil ([&] { return rig.slave->numAsyncConnections() == 1; }, 2000));

    {
        IpcAsyncOutputStream out (*rig.client);
        // 2500 bytes are written one by one and arrive as frames of 1023, 1023 and 454 bytes, the
        // last of them sent by flush().
        for (int i = 0; i < 2500; ++i)
            ASSERT_TRUE (out.writeByte ((uint8_t) i));
        ASSERT_TRUE (out.flush());
    }
    ASSERT_TRUE (rig.slave->waitForFramesFromEditor (3, 2000));
    const auto sent = rig.slave->framesFromEditor();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].size(), 1023u);
    EXPECT_EQ (sent[1].size(), 1023u);
    EXPECT_EQ (sent[2].size(), 454u);

    // A handler at the slave can answer each frame at once, as a simulated instrument would.
    rig.slave->setFromEditorHandler (
        [&] (const std::vector<uint8_t>& f)
        {
            if (f.size() == 2 && f[0] == 0x20)
                rig.slave->deliverToEditor ({ 0x21, f[1] });
        });
    const uint8_t request[] = { 0x20, 0x07 };
    ASSERT_TRUE (rig.client->sendAsyncData (request, 2));
    ASSERT_TRUE (waitUntil ([&] { return !rig.listener.frames().empty(); }, 2000));
    EXPECT_EQ (rig.listener.frames()[0], (std::vector<uint8_t> { 0x21, 0x07 }));
    // Removed before the next part, which is about frames the test sends itself.
    rig.slave->setFromEditorHandler (nullptr);
    {
        // The reply above is cleared so that the counts below start from zero. The lock is needed
        // because the reader may add frames at any time.
        std::lock_guard<std::mutex> l (rig.listener.lock);
        rig.listener.asyncFrames.clear();
    }

    ASSERT_TRUE (rig.slave->deliverToEditor ({ 0xE1, 0x02, 0x03 }));
    // A frame of length 0 carries nothing; a frame above the limit is dropped without being held;
    // both leave the stream in step for the next frame.
    ASSERT_TRUE (rig.slave->deliverRawToEditor ({ 0x79, 0xa3, 0x71, 0x36, 0, 0, 0, 0 }));
    std::vector<uint8_t> big = { 0x79, 0xa3, 0x71, 0x36, 0x70, 0x11, 0x01, 0x00 }; // 70000 bytes
    // The length bytes 70 11 01 00 read as 0x00011170, which is 70000. The payload is sent in
    // full, because the reader has to pass over exactly that many bytes to find the next header.
    big.resize (8 + 70000, 0xAA);
    ASSERT_TRUE (rig.slave->deliverRawToEditor (big));
    ASSERT_TRUE (rig.slave->deliverToEditor ({ 0x04 }));
    ASSERT_TRUE (waitUntil ([&] { return rig.listener.frames().size() >= 2; }, 2000));
    const auto got = rig.listener.frames();
    // Exactly two: neither the empty frame nor the oversized one may show up.
    ASSERT_EQ (got.size(), 2u);
    EXPECT_EQ (got[0], (std::vector<uint8_t> { 0xE1, 0x02, 0x03 }));
    EXPECT_EQ (got[1], (std::vector<uint8_t> { 0x04 }));
    EXPECT_TRUE (rig.client->isDeviceOpen());
}

TEST (RemoteDeviceClient, CountsTheAsyncFramesItHandsToTheDataSocketAndNoRefusedOne)
{
    EngineLinkRig rig;
    const uint8_t frame[] = { 0x20, 0x07, 0x01 };
    EXPECT_FALSE (rig.client->sendAsyncData (frame, 3)); // not initialized
    ASSERT_TRUE (rig.startListed());
    EXPECT_FALSE (rig.client->sendAsyncData (frame, 3)); // not open
    // Both refusals so far, before the start and before the open, must leave the counter
    // untouched.
    EXPECT_EQ (rig.client->getNumAsyncFramesSent(), 0u);

    rig.client->setSelectedDeviceUID (rig.uid);
    ASSERT_TRUE (rig.client->isDeviceOpen());
    ASSERT_TRUE (waitUntil ([&] { return rig.slave->numAsyncConnections() == 1; }, 2000));

    for (int count : { 3, 1, 2 })
        ASSERT_TRUE (rig.client->sendAsyncData (frame, count));
    // A negative length is refused even on an open device and is not counted.
    EXPECT_FALSE (rig.client->sendAsyncData (frame, -1));
    EXPECT_EQ (rig.client->getNumAsyncFramesSent(), 3u);
    ASSERT_TRUE (rig.slave->waitForFramesFromEditor (3, 2000));
    // The two ends count independently, so equal numbers mean that no counted frame was lost on
    // the way.
    EXPECT_EQ (rig.slave->numFramesReceivedFromEditor(), rig.client->getNumAsyncFramesSent());

    rig.client->closeDevice();
    EXPECT_FALSE (rig.client->sendAsyncData (frame, 3));
    // Closing does not reset the counter, and the send refused after it adds nothing.
    EXPECT_EQ (rig.client->getNumAsyncFramesSent(), 3u);
}

TEST (RemoteDeviceClient, EveryRefusedOpenLeavesTheClientClosedAndSaysWhy)
{
    struct Case
    {
        const char* name;
        EngineLinkRig::Setup setup;
        std::function<void (EngineLinkRig&)> arrange;
        const char* text;
        // Tells the refusals apart: version and audio clients are judged from the device list,
        // before the master is asked, while the others need its answer or come after it.
        bool requestSent;
    };
    EngineLinkRig::Setup base;
    EngineLinkRig::Setup oldOs = base;
    // One below the default of 112 in the setup.
    oldOs.protocol = 111;
    EngineLinkRig::Setup busy = base;
    busy.audioClients = 1;
    EngineLinkRig::Setup noShm = base;
    noShm.createSharedMemory = false;
    const Case cases[] = {
        { "protocol version", oldOs, nullptr, "Device is not running compatible OS Version for this version of Tandemlink.", false },
        { "audio clients", busy, nullptr, "Device is already streaming audio to another client!", false },
        { "port -1", base, [] (EngineLinkRig& r) { r.master->setConnectionData (r.uid, DeviceConnectionData::refused()); },
          "Device is not connected", true },
        { "no shared memory", noShm, nullptr, "Could not connect to shared memory!", true },
        { "audio port closed", base,
          [] (EngineLinkRig& r)
          {
              auto d = r.slave->connectionData();
              // A free port with nobody listening. The rest of the answer stays valid, so the open
              // gets as far as the audio connection before it fails.
              d.audioPort = findFreePortBlock (1);
              r.master->setConnectionData (r.uid, d);
          },
          "Could not connect to IPC server!", true },
        { "answer naming another block", base,
          [] (EngineLinkRig& r)
          {
              auto d = r.slave->connectionData();
              // Ports and all else are the slave's own, and just the block name differs, so the
              // name alone must cause the refusal.
              d.audioStreamId = "../TL0x1";
              r.master->setConnectionData (r.uid, d);
          },
          "Device connection request failed!", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LogCapture log;
        EngineLinkRig rig (c.setup);
        // Applied before the uid is selected, since selecting is what makes the client ask for the
        // connection data.
        if (c.arrange)
            c.arrange (rig);
        ASSERT_TRUE (rig.startListed());
        rig.client->setSelectedDeviceUID (rig.uid);
        EXPECT_FALSE (rig.client->isDeviceOpen());
        EXPECT_TRUE (log.contains (c.text));
        EXPECT_EQ (rig.master->countReceived (IpcMessageType::DeviceConnectionRequestMessage) > 0, c.requestSent);
        // Fully undone: no connection stays at the slave and nothing reports itself open.
        EXPECT_TRUE (waitUntil ([&] { return rig.slave->numAsyncConnections() == 0 && rig.slave->numAudioConnections() == 0; }, 2000));
        // A failed open may get as far as reporting some connections open. In that case closes
        // must have been reported too, and if nothing was opened, nothing may be closed.
        EXPECT_EQ (rig.listener.opened.load() > 0, rig.listener.closed.load() > 0);
        EXPECT_FALSE (rig.client->openDevice());
        // The second attempt must fail for the original reason. This text would mean that the
        // first attempt had left the client marked as open.
        EXPECT_FALSE (log.contains ("Device is already open."));
    }
}

TEST (RemoteDeviceClient, AnInstrumentOfAnotherProductIsNeverListed)
{
    LogCapture log;
    EngineLinkRig::Setup s;
    // Not among the served products 8 and 16.
    s.productId = 12;
    EngineLinkRig rig (s);
    // Returns without waiting for a listing, as the setup does not expect one.
    ASSERT_TRUE (rig.startListed());
    ASSERT_TRUE (waitUntil ([&] { return rig.master->countReceived (IpcMessageType::DeviceListRequestMessage) > 0; }, 2000));
    // The request has reached the master, but its answer may still be on the way. The pause gives
    // it time to be handled, so an empty list means filtered and not merely late.
    tltest::pumpMessages (50);
    EXPECT_TRUE (rig.client->getDeviceList()->getDeviceUids().empty());
    rig.client->setSelectedDeviceUID (rig.uid);
    EXPECT_FALSE (rig.client->isDeviceOpen());
    EXPECT_TRUE (log.contains ("Device with uid " + std::to_string (rig.uid) + " is not in our list."));
}

TEST (RemoteDeviceClient, SelectingTheSameUidDoesNothingAndZeroCloses)
{
    EngineLinkRig rig;
    ASSERT_TRUE (rig.startListed());
    rig.client->setSelectedDeviceUID (rig.uid);
    ASSERT_TRUE (rig.client->isDeviceOpen());
    rig.client->setSelectedDeviceUID (rig.uid);
    // Still the one request from the first selection: choosing the same uid again neither asks the
    // master nor reopens.
    EXPECT_EQ (rig.master->countReceived (IpcMessageType::DeviceConnectionRequestMessage), 1);
    EXPECT_TRUE (rig.client->isDeviceOpen());
    rig.client->setSelectedDeviceUID (0);
    EXPECT_FALSE (rig.client->isDeviceOpen());
    EXPECT_EQ (rig.master->countReceived (IpcMessageType::DeviceConnectionRequestMessage), 1);
}

TEST (RemoteDeviceClient, DetachingTheWantedInstrumentRefreshesAndClosesOnceAndAttachReopens)
{
    EngineLinkRig rig;
    ASSERT_TRUE (rig.startListed());
    rig.client->setSelectedDeviceUID (rig.uid);
    ASSERT_TRUE (rig.client->isDeviceOpen());
    const int listsBefore = rig.master->countReceived (IpcMessageType::DeviceListRequestMessage);

    rig.master->pushDetached (rig.uid);
    ASSERT_TRUE (waitUntil ([&] { return !rig.client->isDeviceOpen(); }, 3000));
    // One report for each of the three connections. A second close would push the count past 3.
    ASSERT_TRUE (waitUntil ([&] { return rig.listener.closed == 3; }, 1000));
    // Exactly one refresh per notice: a detach must not set off a series of list requests.
    EXPECT_EQ (rig.master->countReceived (IpcMessageType::DeviceListRequestMessage), listsBefore + 1);
    EXPECT_EQ (rig.slave->attachedByte(), 0);

    rig.master->pushAttached (rig.uid);
    // The uid stays wanted after the detach, so the attach notice alone reopens it without another
    // selection.
    ASSERT_TRUE (waitUntil ([&] { return rig.client->isDeviceOpen(); }, 3000));
    EXPECT_EQ (rig.listener.opened, 2);
    EXPECT_TRUE (waitUntil ([&] { return rig.slave->blocksAnswered() > 2; }, 2000));
}

TEST (RemoteDeviceClient, SyncIsPreparedOnlyWhenTheBlockFitsTheSyncArea)
{
    // 1024 frames: 2048 bytes at width 2 still get a sync block, 4096 bytes at width 4 do not. No
    // audio is exchanged for such a block, since a channel holds 512 frames.
    for (const int32_t product : { 8, 16 })
    {
        SCOPED_TRACE (product);
        EngineLinkRig::Setup s;
        s.productId = product;
        EngineLinkRig rig (s);
        ASSERT_TRUE (rig.startListed());
        rig.client->setSelectedDeviceUID (rig.uid);
        ASSERT_TRUE (rig.client->isDeviceOpen());
        ASSERT_TRUE (waitUntil ([&] { return rig.listener.audioBlocks > 0; }, 2000));
        // Set before the frame count, so that the first block of 1024 frames already finds room
        // for 1024 x 2 = 2048 bytes, which fills the area exactly.
        rig.slave->setSyncCapacity (2048);
        rig.slave->setFrames (1024);
        ASSERT_TRUE (waitUntil ([&] { return rig.client->getBufferSize() == 1024u; }, 2000));
        const int audioBefore = rig.listener.audioBlocks;
        const uint64_t answered = rig.slave->blocksAnswered();
        ASSERT_TRUE (waitUntil ([&] { return rig.slave->blocksAnswered() > answered + 3; }, 2000));
        // One block may have been under way when the count was taken. Beyond that the listener
        // must get no audio, even though the slave's blocks are still being answered.
        EXPECT_LE (rig.listener.audioBlocks - audioBefore, 1);
        // Product 8 gets its sync block at 1024 frames. Product 16 needs 1024 x 4 = 4096 bytes, so
        // its last sync call is still the one from the 128-frame blocks.
        if (product == 8)
        {
            EXPECT_EQ (rig.listener.lastSyncFrames, 1024);
            EXPECT_EQ (rig.listener.lastSyncCapacity, 2048);
        }
        else
            EXPECT_EQ (rig.listener.lastSyncFrames, 128);
    }
}

TEST (RemoteDeviceClient, CountsBeyondTheBlockFromTheEngineAreNotUsed)
{
    EngineLinkRig rig;
    ASSERT_TRUE (rig.startListed());
    rig.client->setSelectedDeviceUID (rig.uid);
    ASSERT_TRUE (rig.client->isDeviceOpen());
    ASSERT_TRUE (waitUntil ([&] { return rig.listener.audioBlocks > 0; }, 2000));
    const uint64_t answeredBeforeHook = rig.slave->blocksAnswered();
    // Overwrites the counts in the shared block with values far beyond what it can hold. The
    // client must not take them as sizes for reading or writing.
    rig.slave->setBlockHook (
        [] (SharedMemoryAudioData& d)
        {
            d.numInputChannels = 40;
            d.privateDataLength = 0xFFFFFFFF;
            d.syncCapacity = 0xFFFFFFFF;
        });
    // Counted from a block answered after the hook's first: every block answered without it is used.
    ASSERT_TRUE (waitUntil ([&] { return rig.slave->blocksAnswered() > answeredBeforeHook + 2; }, 2000));
    const int audioBefore = rig.listener.audioBlocks;
    const uint64_t answered = rig.slave->blocksAnswered();
    ASSERT_TRUE (waitUntil ([&] { return rig.slave->blocksAnswered() > answered + 5; }, 2000));
    // Blocks claiming 40 input channels are answered but not passed to the listener. The 1 allows
    // for a block that was under way.
    EXPECT_LE (rig.listener.audioBlocks - audioBefore, 1);
    // The sync call still takes place, with the claimed 0xFFFFFFFF cut down to 2048 bytes.
    EXPECT_EQ (rig.listener.lastSyncCapacity, 2048);
    EXPECT_TRUE (rig.client->isDeviceOpen());
}

TEST (RemoteDeviceClient, AfterTheEngineRestartsTheWantedInstrumentReopensOnItsOwn)
{
    EngineLinkRig rig;
    // With this the master reports its instruments to each new connection, so the returning engine
    // gives the client a reason to reopen.
    rig.master->setAnnounceDevicesOnConnect (true);
    ASSERT_TRUE (rig.startListed());
    rig.client->setSelectedDeviceUID (rig.uid);
    ASSERT_TRUE (rig.client->isDeviceOpen());

    rig.master->stop();
    rig.slave->stop();
    ASSERT_TRUE (waitUntil ([&] { return !rig.client->isDeviceOpen() && rig.listener.closed >= 1; }, 2000));
    // The slave's connections may end the device before the master's reader has seen its end.
    EXPECT_TRUE (waitUntil ([&] { return rig.messageConnection->getState() == 0; }, 2000)) << rig.messageConnection->getState();

    // The slave starts before the master, so its ports are already open when the master's
    // announcement makes the client connect to them.
    ASSERT_TRUE (rig.slave->start());
    ASSERT_TRUE (rig.master->start());
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE (waitUntil ([&] { return rig.client->isDeviceOpen(); }, 3000));
    // The message connection retries about once a second, so 1600 ms leaves room for one retry and
    // the reopening, but not for a second retry.
    EXPECT_LT (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (1600));
    EXPECT_TRUE (waitUntil ([&] { return rig.slave->blocksAnswered() > 2; }, 2000));
}

TEST (RemoteDeviceClient, TheEffectsProcessorExchangesTheFirstTwoStereoPairs)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        EngineLinkRig::Setup s;
        s.channels = 4;
        // Instrument channels 0 and 1 change places with 2 and 3, for input and output alike.
        s.options.swapFirstStereoPairs = true;
        s.options.standalone = standalone;
        EngineLinkRig rig (s);
        ASSERT_TRUE (rig.startListed());
        rig.client->setSelectedDeviceUID (rig.uid);
        ASSERT_TRUE (rig.client->isDeviceOpen());
        ASSERT_TRUE (waitUntil ([&] { return rig.slave->blocksAnswered() > 3; }, 3000));
        // As a plug-in only the first stereo pair is exchanged; it is the instrument's channels 3 and 4.
        EXPECT_EQ (rig.listener.lastInputs, standalone ? 4 : 2);
        // The listener's channel 0 is the instrument's channel 2, and its channel 1 is the
        // instrument's channel 3.
        EXPECT_FLOAT_EQ (rig.listener.firstSamples[0], FakeSlave::inputSample (2, 0));
        EXPECT_FLOAT_EQ (rig.listener.firstSamples[1], FakeSlave::inputSample (3, 0));
        if (standalone)
        {
            // Standalone also passes the second pair, so the listener's channel 2 holds the
            // instrument's channel 0.
            EXPECT_FLOAT_EQ (rig.listener.firstSamples[2], FakeSlave::inputSample (0, 0));
        }
        const auto out = rig.slave->lastOutputs();
        ASSERT_GE (out.size(), 4u);
        // The way back is swapped too: the listener negates its channel 0, which came from
        // instrument channel 2, and the result lands in output 2 again. Without the swap on output
        // it would be found in output 0.
        EXPECT_FLOAT_EQ (out[2][7], -FakeSlave::inputSample (2, 7));
    }
}
