// Zazoz Uzaver end to end: the drum machine's processor on the fake engine against the simulated
// drum machine, whose user answers on its display.
#include "KorrimRig.h"

#include "plugin_base/State/ZazozUzaverText.h"

#include <gtest/gtest.h>

using SimKorrim::TotalRecallUser;

namespace tltest
{
namespace
{
constexpr uint8_t kTotalRecallCommand = 0x50;

struct Command
{
    uint8_t code;
    uint32_t value;
    bool operator== (const Command& o) const { return code == o.code && value == o.value; }
};

std::ostream& operator<< (std::ostream& os, const Command& c) { return os << "{" << (int) c.code << ", " << c.value << "}"; }

std::vector<Command> totalRecallCommands (KorrimRig& rig)
{
    std::vector<Command> out;
    for (const auto& t : rig.device.port().receivedWithCommand (kTotalRecallCommand))
        if (t.payload.size() == 5)
            out.push_back ({ t.payload[0],
                             (uint32_t) t.payload[1] << 24 | (uint32_t) t.payload[2] << 16 | (uint32_t) t.payload[3] << 8 | t.payload[4] });
    return out;
}

size_t projectWrites (KorrimRig& rig)
{
    size_t n = 0;
    for (const auto& t : rig.device.port().receivedWithCommand (0x10))
        n += t.dataType == 27 ? 1 : 0;
    return n;
}

juce::MemoryBlock storedProject (SynthPluginState& state)
{
    juce::MemoryBlock block;
    state.getTotalRecallData (block);
    return block;
}

juce::MemoryBlock toBlock (const std::vector<uint8_t>& bytes) { return juce::MemoryBlock (bytes.data(), bytes.size()); }

std::vector<uint8_t> pattern (size_t size, int seed)
{
    std::vector<uint8_t> bytes (size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t) ((i * 31 + (size_t) seed) % 251);
    return bytes;
}

/** Runs one tick of the notices and tells whether the Zazoz Uzaver notice is shown. */
bool noticeShown (KorrimRig& rig)
{
    EXPECT_TRUE (deliverPostedMessages());
    rig.processor->getNotificationManager().timerCallback();
    return rig.processor->getTotalRecallNotification()->isVisible();
}

void storeSession (SynthPluginState& state, int id, const std::vector<uint8_t>& project)
{
    state.setInt (StateIds::TotalRecallSessionId, id);
    state.setTotalRecallData (toBlock (project));
}
} // namespace

TEST (TotalRecallManager, SessionIdentifiersAndStateTable)
{
    EXPECT_EQ (TotalRecallManager::makeSessionId (0), 0u);
    EXPECT_EQ (TotalRecallManager::makeSessionId (1), 384748u);
    EXPECT_EQ (TotalRecallManager::makeSessionId (1700000000000), 0xE4FB801Du);
    EXPECT_EQ ((int32_t) TotalRecallManager::makeSessionId (1700000000000), -453279715);

    const juce::String confused = "Confused about the Zazoz Uzaver state";
    const juce::String toMachine = "Transferring Zazoz Uzaver data from plugin to the machine. This may take a couple of seconds.";
    const juce::String fromMachine = "Synchronizing Zazoz Uzaver data from the machine to plugin. This may take a couple of seconds.";
    struct Row
    {
        int state;
        juce::String text;
        bool shown;
    };
    const Row rows[] = {
        { 0, confused, false },
        { 1, confused, false },
        { 2, "Zazoz Uzaver is now active and synchronized!", false },
        { 3, "You have aborted the Zazoz Uzaver Operation from the machine LCD display. Please try again.", false },
        { 4, confused, false },
        { 5, "Waiting for the device to confirm new Zazoz Uzaver session on the machine LCD display.", true },
        { 6, "Setting up a new Zazoz Uzaver session. This may take a couple of seconds.", true },
        { 7, confused, false },
        { 8, "Waiting for the device to accept the Zazoz Uzaver (needs user input on the device).", true },
        { 9, toMachine, true },
        { 10, fromMachine, true },
        { 11, toMachine, true },
        { 12, fromMachine, true },
        { 13, confused, false },
        { 255, confused, false },
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (TotalRecallManager::getStateText ((uint8_t) r.state), r.text) << r.state;
        EXPECT_EQ (TotalRecallManager::isShownState ((uint8_t) r.state), r.shown) << r.state;
    }
}

TEST (TotalRecallE2E, NewSessionIsConfirmedOnTheInstrumentAndItsProjectLandsInTheState)
{
    KorrimRig rig;
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto manager = rig.processor->getTotalRecallManager();
    EXPECT_FALSE (noticeShown (rig));
    EXPECT_EQ (rig.processor->getTotalRecallStatusText(), "Confused about the Zazoz Uzaver state");

    // The user waits before confirming: the notice asks for the confirmation on the instrument.
    rig.device.setTotalRecallUser (TotalRecallUser::waits);
    manager->setClock ([] { return (juce::int64) 1700000000000; });
    manager->startSession();
    ASSERT_TRUE (waitUntil ([&] { return manager->getState() == 5; }, 5000));
    EXPECT_EQ (totalRecallCommands (rig), (std::vector<Command> { { 4, 0xE4FB801D } }));
    EXPECT_EQ (rig.state->getInt (StateIds::TotalRecallSessionId, 0), -453279715);
    EXPECT_FALSE (manager->hasSession()) << "the identifier counts once the instrument reports it";
    EXPECT_TRUE (noticeShown (rig));

    // Confirmed: the identifier arrives, the project is read and the session is active.
    rig.device.answerTotalRecall (TotalRecallUser::accepts);
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));
    EXPECT_EQ (manager->getSessionId(), 0xE4FB801Du);
    EXPECT_EQ (totalRecallCommands (rig), (std::vector<Command> { { 4, 0xE4FB801D }, { 12, 0xE4FB801D } }));
    ASSERT_TRUE (waitUntil ([&] { return storedProject (*rig.state) == toBlock (rig.device.record (27)); }, 5000));
    EXPECT_GT (rig.state->getInt64 (StateIds::TotalRecallTimestamp, 0), 0);
    EXPECT_EQ (rig.processor->getTotalRecallStatusText(), "Zazoz Uzaver is now active and synchronized!");
    EXPECT_FALSE (noticeShown (rig));

    // The project lands in the chunk a new instance restores.
    juce::MemoryBlock chunk;
    rig.processor->getStateInformation (chunk);
    SynthPluginState restored;
    ASSERT_TRUE (restored.restoreFromChunk (chunk.getData(), chunk.getSize()));
    EXPECT_EQ (storedProject (restored), toBlock (rig.device.record (27)));
    EXPECT_EQ (restored.getInt (StateIds::TotalRecallSessionId, 0), -453279715);

    // Stopped from the panel: the instrument ends the session and the manager follows.
    manager->stopSession();
    ASSERT_TRUE (waitUntil (
        [&] { return manager->getState() == 0 && !manager->hasSession() && rig.state->getInt (StateIds::TotalRecallSessionId, -1) == 0; },
        5000));
    EXPECT_EQ (totalRecallCommands (rig).back(), (Command { 3, 0 }));
}

TEST (TotalRecallE2E, DeclinedNewSessionLeavesNoSession)
{
    KorrimRig rig;
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto manager = rig.processor->getTotalRecallManager();
    rig.device.setTotalRecallUser (TotalRecallUser::declines);
    manager->startSession();
    ASSERT_TRUE (waitUntil ([&] { return manager->getState() == 3; }, 5000));
    EXPECT_FALSE (manager->isActive());
    EXPECT_FALSE (noticeShown (rig));
    EXPECT_EQ (totalRecallCommands (rig).size(), 1u);
}

TEST (TotalRecallE2E, StoredProjectIsOfferedBackWhenTheInstrumentConnects)
{
    // The DAW project holds session 1234 with a project of 100,000 bytes.
    const auto project = pattern (100000, 7);
    LogCapture log;
    KorrimRig rig (HostType::Reaper, true, [&] (SynthPluginState& s) { storeSession (s, 1234, project); });
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto manager = rig.processor->getTotalRecallManager();

    // The user accepts on the instrument: the plug-in's project replaces the instrument's.
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));
    EXPECT_EQ (totalRecallCommands (rig), (std::vector<Command> { { 7, 1234 }, { 11, 1234 } }));
    EXPECT_EQ (projectWrites (rig), 1u) << "one transaction carries the whole project";
    EXPECT_EQ (toBlock (rig.device.record (27)), toBlock (project));
    EXPECT_TRUE (
        log.contains (spdlog::level::debug, "TotalRecallManager::runStateMachine: Zazoz Uzaver accepted. Sending project to machine"));
    EXPECT_TRUE (log.contains (spdlog::level::debug, "Got project data from settings! Size=100000"));

    // Once the instrument is gone the live session is forgotten, the stored one stays.
    rig.master->setDevices ({});
    rig.master->pushDetached (rig.uid);
    ASSERT_TRUE (waitUntil ([&] { return !rig.processor->getDeviceClient().isDeviceOpen(); }, 10000));
    ASSERT_TRUE (waitUntil ([&] { return manager->getState() == 0 && !manager->hasSession(); }, 5000));
    EXPECT_EQ (rig.state->getInt (StateIds::TotalRecallSessionId, 0), 1234);
    EXPECT_EQ (storedProject (*rig.state), toBlock (project));
}

TEST (TotalRecallE2E, InstrumentThatKeepsItsOwnProjectSendsItToThePlugin)
{
    KorrimRig rig (HostType::Reaper, true, [&] (SynthPluginState& s) { storeSession (s, 77, pattern (3000, 1)); });
    rig.device.setTotalRecallUser (TotalRecallUser::keepsOwnProject);
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto manager = rig.processor->getTotalRecallManager();
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));
    EXPECT_EQ (totalRecallCommands (rig), (std::vector<Command> { { 7, 77 }, { 12, 77 } }));
    EXPECT_EQ (projectWrites (rig), 0u);
    ASSERT_TRUE (waitUntil ([&] { return storedProject (*rig.state) == toBlock (rig.device.record (27)); }, 5000));
}

TEST (TotalRecallE2E, RecallNeedsAStoredProjectAndTheFeature)
{
    struct Case
    {
        const char* what;
        int storedId;
        juce::String storedText;
        bool feature;
        std::vector<Command> expected;
    };
    const Case cases[] = {
        // "0." decodes to nothing: accepted, the session is ended instead of sending a project.
        { "stored text of no bytes", 55, "0.", true, { { 7, 55 }, { 3, 0 } } },
        { "no stored text", 55, "", true, {} },
        { "no stored identifier", 0, ZazozUzaverText::encode (toBlock (pattern (10, 0))), true, {} },
        { "feature switched off", 55, ZazozUzaverText::encode (toBlock (pattern (10, 0))), false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KorrimRig rig (HostType::Reaper, true,
                       [&] (SynthPluginState& s)
                       {
                           s.setInt (StateIds::TotalRecallSessionId, c.storedId);
                           s.setString (StateIds::TotalRecallDataCompressed, c.storedText);
                       });
        rig.preferences->totalRecall = c.feature;
        ASSERT_TRUE (rig.waitUntilOpenAndRead());
        if (!c.expected.empty())
        {
            ASSERT_TRUE (waitUntil ([&] { return totalRecallCommands (rig).size() >= c.expected.size(); }, 5000));
        }
        EXPECT_TRUE (rig.waitUntilIdle());
        EXPECT_EQ (totalRecallCommands (rig), c.expected);
        EXPECT_EQ (projectWrites (rig), 0u);
    }
}

TEST (TotalRecallE2E, SaveResyncsAnActiveSessionOnlyWhenSyncOnSaveIsSet)
{
    KorrimRig rig (HostType::Reaper, true, [&] (SynthPluginState& s) { storeSession (s, 99, pattern (500, 3)); });
    rig.device.setTotalRecallUser (TotalRecallUser::keepsOwnProject);
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto manager = rig.processor->getTotalRecallManager();
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));
    ASSERT_TRUE (waitUntil ([&] { return storedProject (*rig.state) == toBlock (rig.device.record (27)); }, 5000));
    const auto commandsBefore = totalRecallCommands (rig).size();

    // The project changes on the instrument; the flag was never written: the save keeps the old copy.
    const auto edited = pattern (6000, 9);
    rig.device.setRecord (27, 0, edited);
    juce::MemoryBlock chunk;
    rig.processor->getStateInformation (chunk);
    EXPECT_EQ (totalRecallCommands (rig).size(), commandsBefore);
    EXPECT_NE (storedProject (*rig.state), toBlock (edited));

    // Sync on save: the save asks for the project first and the chunk carries the new one.
    rig.state->setBool (StateIds::SyncOnSave, true);
    LogCapture log;
    rig.processor->getStateInformation (chunk);
    EXPECT_TRUE (log.contains (spdlog::level::debug, "SynthAudioProcessor::getStateInformation: Re-syncing zazoz uzaver "
                                                     "image due to sync-on-save option."));
    EXPECT_TRUE (log.contains (spdlog::level::debug, "Zazoz uzaver auto-sync was successfully performed prior to plugin save state."));
    EXPECT_EQ (totalRecallCommands (rig).back(), (Command { 12, 99 }));
    SynthPluginState restored;
    ASSERT_TRUE (restored.restoreFromChunk (chunk.getData(), chunk.getSize()));
    EXPECT_EQ (storedProject (restored), toBlock (edited));

    // A transfer from the instrument is running: no session is active meanwhile, so neither a save nor
    // the panel re-syncs.
    rig.processor->getKorrimInterface().getTotalRecallState().setState (12);
    ASSERT_EQ (manager->getState(), 12);
    const auto duringTransfer = totalRecallCommands (rig);
    rig.processor->getStateInformation (chunk);
    manager->resync();
    EXPECT_TRUE (rig.waitUntilIdle());
    EXPECT_EQ (totalRecallCommands (rig), duringTransfer);
}

TEST (TotalRecallE2E, UnexpectedStatesAndAZeroIdentifierTriggerNothing)
{
    KorrimRig rig;
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto manager = rig.processor->getTotalRecallManager();
    rig.device.setRecord (40, 0, { 0, 0, 0x30, 0x39 });
    rig.device.emitNotification (40, 0, 0, 0);
    ASSERT_TRUE (waitUntil (
        [&] { return manager->getSessionId() == 12345 && rig.state->getInt (StateIds::TotalRecallSessionId, 0) == 12345; }, 5000));

    for (int s : { 1, 4, 7, 13, 200 })
    {
        rig.device.setTotalRecallState ((uint8_t) s);
        ASSERT_TRUE (waitUntil ([&] { return manager->getState() == s; }, 5000)) << s;
        EXPECT_FALSE (noticeShown (rig)) << s;
    }
    EXPECT_TRUE (rig.waitUntilIdle());
    EXPECT_TRUE (totalRecallCommands (rig).empty());

    // The instrument reports no session: the state goes back to 0 and the plug-in state follows.
    rig.device.setTotalRecallState (2);
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 5000));
    rig.device.setRecord (40, 0, { 0, 0, 0, 0 });
    rig.device.emitNotification (40, 0, 0, 0);
    ASSERT_TRUE (waitUntil (
        [&] { return !manager->hasSession() && manager->getState() == 0 && rig.state->getInt (StateIds::TotalRecallSessionId, -1) == 0; },
        5000));
}
} // namespace tltest

namespace tltest
{
TEST (TotalRecallE2E, EveryConnectionOffersTheStoredSessionOnceAndDropsTheLastOnesReads)
{
    KorrimRig rig (HostType::Reaper, true, [&] (SynthPluginState& s) { storeSession (s, 4321, pattern (2000, 5)); });
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto manager = rig.processor->getTotalRecallManager();
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));

    // A read the instrument never answers is pending when it goes away: the close drops it.
    rig.device.port().queueReadFault (TlSim::ReadFault::silence);
    manager->resync();
    ASSERT_TRUE (waitUntil ([&] { return rig.processor->getWorker().getNumPendingReadRequests() == 1; }, 5000));
    rig.master->setDevices ({});
    rig.master->pushDetached (rig.uid);
    ASSERT_TRUE (waitUntil ([&] { return !rig.processor->getDeviceClient().isDeviceOpen(); }, 10000));
    EXPECT_TRUE (waitUntil ([&] { return rig.processor->getWorker().getNumPendingReadRequests() == 0; }, 2000));

    // Back again: one more offer, accepted as before.
    rig.master->setDevices ({ DeviceDescription { rig.uid, 8, "Korrim", 112, 0, 0 } });
    rig.master->pushAttached (rig.uid);
    ASSERT_TRUE (rig.waitUntilOpenAndRead()) << "open " << rig.processor->getDeviceClient().isDeviceOpen() << ", connections "
                                             << rig.slave->numAsyncConnections() << ", pending "
                                             << rig.processor->getWorker().getNumPendingReadRequests();
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));
    int offers = 0;
    for (const auto& c : totalRecallCommands (rig))
        offers += c == Command { 7, 4321 } ? 1 : 0;
    EXPECT_EQ (offers, 2);
}
} // namespace tltest

namespace tltest
{
TEST (TotalRecallE2E, FeatureSwitchedOffSendsOnlyTheStop)
{
    KorrimRig rig;
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto manager = rig.processor->getTotalRecallManager();
    rig.device.setRecord (40, 0, { 0, 0, 0, 9 });
    rig.device.emitNotification (40, 0, 0, 0);
    rig.device.setTotalRecallState (2);
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 5000));

    rig.preferences->totalRecall = false;
    EXPECT_FALSE (manager->isActive());
    manager->startSession();
    manager->resync();
    manager->recallSession (9);
    manager->stopSession();
    ASSERT_TRUE (waitUntil ([&] { return !totalRecallCommands (rig).empty(); }, 5000));
    EXPECT_TRUE (rig.waitUntilIdle());
    EXPECT_EQ (totalRecallCommands (rig), (std::vector<Command> { { 3, 0 } }));
}
} // namespace tltest
