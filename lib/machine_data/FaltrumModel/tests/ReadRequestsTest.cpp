// The typed reads and their jobs, against a simulated data port that answers from records the
// simulator writes independently of the storage code.

#include "TestStreams.h"

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_model/FaltrumReadRequests.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "ipc/JobExecutor.h"
#include "machine_data/RecordHelpers.h"
#include "sim_dataport/DataPortInstrument.h"
#include "sim_faltrum/SimFaltrumRecords.h"
#include "sim_faltrum_device/FaltrumDevice.h"
#include "storage_common/StorageOutput.h"
#include "support/TestUtil.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace
{
using namespace Faltrum;
using SimFaltrum::Kind;
using SimFaltrum::Order;
using tltest::waitUntil;

/** The interface, keeping a copy of what each handler was given. */
class RecordingInterface : public FaltrumInterface
{
public:
    using FaltrumInterface::FaltrumInterface;

    // The copy is made under the lock, the base class is called without it, and the counter goes
    // up last. Whoever sees the new count therefore knows that the kit has already been applied to
    // the objects.
    void onKitReceived (const kit_t& k) override
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            kit = k;
        }
        FaltrumInterface::onKitReceived (k);
        ++kits;
    }
    // Keeps the track the handler was given, to show that it survived the way from the
    // notification through the read.
    void onSoundReceived (int track, const sound_t& s) override
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            soundTrack = track;
        }
        FaltrumInterface::onSoundReceived (track, s);
        ++sounds;
    }
    void onFxSetupReceived (const fxParams_t& f) override
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            fx = f;
        }
        FaltrumInterface::onFxSetupReceived (f);
        ++fxSetups;
    }
    // Counts without keeping a copy; the tests look at the settings objects instead.
    void onSettingsReceived (const projectSettings_t& s) override
    {
        FaltrumInterface::onSettingsReceived (s);
        ++settingsRecords;
    }
    void onKitVoiceConfigReceived (const kitVoiceConfigStorage_t& c) override
    {
        FaltrumInterface::onKitVoiceConfigReceived (c);
        ++voiceConfigs;
    }
    // The track comes from the received record and not from the notification, so it shows that the
    // record's own track field was decoded.
    void onSoundSetupReceived (const TlAsyncSoundSetupData& s) override
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            setupTrack = s.track;
        }
        FaltrumInterface::onSoundSetupReceived (s);
        ++setups;
    }

    // Guards the copies while jobs write them. The tests read them without the lock, which relies
    // on settle() having seen the last job finish.
    std::mutex mutex;
    std::optional<kit_t> kit;
    std::optional<fxParams_t> fx;
    // -1 means that no sound or sound setup has been received yet, as 0 is a valid track.
    int soundTrack = -1;
    int setupTrack = -1;
    std::atomic<int> kits { 0 }, sounds { 0 }, fxSetups { 0 }, settingsRecords { 0 }, voiceConfigs { 0 }, setups { 0 };
};

// Joins the worker to the simulated instrument: bytes written by the IO processor are handed to
// the instrument on the same thread, and its answers return through the sender that ReadWorld
// installs.
class Loop : public IpcAsyncOutputStream::AsyncInterface
{
public:
    bool sendAsyncData (const uint8_t* bytes, int count) override
    {
        instrument.receive (bytes, static_cast<size_t> (count));
        return true;
    }
    TlSim::DataPortInstrument instrument;
};

// The full read path with real threads. A notification posts a job, the job queues a read at the
// worker, the IO processor writes it to the instrument, and the answer travels back to the waiting
// job, which calls the handler of the interface.
struct ReadWorld
{
    ReadWorld()
    {
        // Installed before any thread starts, so there is no moment at which a request could be
        // answered without a receiver.
        loop.instrument.setSender ([this] (const std::vector<uint8_t>& b)
                                   { worker.getIoProcessor().handlePartialAsyncData (b.data(), static_cast<int> (b.size())); });
        worker.getIoProcessor().startThread();
        // The worker is started once the IO processor is running, so its first request already
        // finds the processor's thread at work.
        waitUntil ([this] { return worker.getIoProcessor().isThreadRunning(); });
        worker.startThread();
    }
    // Stops in the opposite order to the data flow's set-up: first the jobs, which use the worker,
    // then the worker, which uses the IO processor. The members are destroyed after that, with no
    // thread left to touch them.
    ~ReadWorld()
    {
        executor.shutdownJobs (2000);
        worker.stopThread (5000);
        worker.getIoProcessor().stopThread (5000);
    }

    void notify (uint8_t code, uint16_t track = 0)
    {
        faltrum.onTlAsyncNotification (code, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { track, 0, 0 }));
    }
    // Waits up to ten seconds for both the jobs and the pending reads to reach zero. The job is
    // posted within notify(), so calling this straight afterwards can't succeed before the work
    // has begun.
    bool settle()
    {
        return waitUntil ([this] { return executor.getNumJobs() == 0 && worker.getNumPendingReadRequests() == 0; }, 10000);
    }
    std::vector<TlSim::PortTransaction> reads() { return loop.instrument.receivedWithCommand (TlAsync::cmdRead); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    StorageOutputCapture quiet;
    Loop loop;
    TlAsyncDataWorker worker { &loop };
    JobExecutor executor { 2 };
    RecordingInterface faltrum { &worker, &executor };
};

// A record as the device would serve it, optionally brought to another length. A length of 0 keeps
// the natural size. Added bytes are 0xA5 and not zero, so that bytes read from beyond the record
// can be told from zero padding.
SimFaltrum::Bytes deviceRecord (Kind kind, uint32_t version, size_t length = 0)
{
    auto b = SimFaltrum::makeRecord (kind, version, Order::device);
    if (length != 0)
        b.resize (length, 0xA5);
    return b;
}

// The payload of a read, high bytes first: be32Pair (2, 0) gives 00 00 00 02 00 00 00 00.
std::vector<uint8_t> be32Pair (uint32_t a, uint32_t b)
{
    return { uint8_t (a >> 24), uint8_t (a >> 16), uint8_t (a >> 8), uint8_t (a),
             uint8_t (b >> 24), uint8_t (b >> 16), uint8_t (b >> 8), uint8_t (b) };
}

// Whether a sound is accepted depends on the length that its own version requires, not on that of
// the newest layout.
TEST (FaltrumReads, SoundAnswersByLengthAndVersion)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        size_t length;
        bool handled;
    };
    // Version 4 needs 302 bytes: 301 is refused, and 400 is accepted with the excess ignored.
    // Version 1 is complete with 283 bytes although it is shorter than 302, while 250 falls short
    // of it.
    const Case cases[] = {
        { "version 4, whole", 4, 302, true },      { "version 4, 200 bytes (padded, then dropped)", 4, 200, false },
        { "version 4, 301 bytes", 4, 301, false }, { "version 1, 283 bytes (padded to 302 and lifted)", 1, 283, true },
        { "version 0, 283 bytes", 0, 283, true },  { "version 2, 282 bytes", 2, 282, true },
        { "version 1, 250 bytes", 1, 250, false }, { "version 4, 400 bytes (cut)", 4, 400, true },
    };
    for (const auto& c : cases)
    {
        // Declared before the world so that it is still there while the world's threads run and
        // stop.
        Zandorix::LogCapture log;
        ReadWorld w;
        w.loop.instrument.setObject (TlAsync::dtTrackSound, 2, deviceRecord (Kind::sound, c.version, c.length));
        w.notify (TlAsync::dtTrackSound, 2);
        ASSERT_TRUE (w.settle()) << c.what;
        EXPECT_EQ (w.faltrum.sounds.load(), c.handled ? 1 : 0) << c.what;
        // The track is compared just for handled answers, since a dropped one never reaches the
        // handler and leaves -1.
        if (c.handled)
            EXPECT_EQ (w.faltrum.soundTrack, 2) << c.what;
        else
            EXPECT_TRUE (log.contains (spdlog::level::warn, "dropped")) << c.what;
        const auto reads = w.reads();
        // One read even for a refused answer: a record that is too short is not asked for again.
        ASSERT_EQ (reads.size(), 1u) << c.what;
        EXPECT_EQ (reads[0].dataType, 4);
        EXPECT_EQ (reads[0].argument, 2);
        EXPECT_EQ (reads[0].payload, be32Pair (2, 0));
    }
}

// Calls decode directly, since the interface hides the padded container of an answer that it
// drops.
TEST (FaltrumReads, PaddingHappensBeforeTheVersionDispatch)
{
    // 200 bytes of a version 4 sound are read as the same bytes with 102 zeros behind them.
    const auto bytes = deviceRecord (Kind::sound, 4, 200);
    auto r = ReadRequestTraits<Received<soundStorageContainer_t>>::decode (bytes.data(), int (bytes.size()));
    ASSERT_NE (r, nullptr);
    // Decoding succeeds even for a short record; the complete flag is what tells the caller to
    // drop it.
    EXPECT_FALSE (r->complete);
    EXPECT_EQ (r->container.header.version, 4u);
    // The expected container is built from the same 200 bytes with the zeros added by hand, 302 in
    // all, and compared byte by byte.
    auto padded = bytes;
    padded.resize (302, 0);
    const auto expected = makeSoundStorageContainer (padded.data(), padded.size());
    EXPECT_EQ (std::memcmp (r->container.raw, expected->raw, sizeof expected->raw), 0);
    // A negative length reads as nothing at all.
    auto none = ReadRequestTraits<Received<kitStorageContainer_t>>::decode (bytes.data(), -5);
    // The result is an empty record marked incomplete, not a null pointer. Taken as an unsigned
    // size, -5 would be an enormous length.
    ASSERT_NE (none, nullptr);
    EXPECT_FALSE (none->complete);
}

// Serves the same kit in three lengths and expects identical results, then one that is too short.
TEST (FaltrumReads, KitUsesItsFirst2560BytesAndSetsTheName)
{
    auto record = deviceRecord (Kind::kit, 7);
    // The name is 16 bytes long and starts behind the four-byte header. It is cleared first so
    // that nothing of the simulator's own name remains after the six letters.
    std::memset (record.data() + 4, 0, 16);
    std::memcpy (record.data() + 4, "MY KIT", 6);

    std::optional<kit_t> exact;
    // 2560 comes first because its result is the reference for the other two. 3000 adds 440 bytes
    // of 0x5A that must be ignored, and 2298 is the shortest length accepted, with the last 262
    // bytes missing.
    for (const size_t length : { size_t (2560), size_t (3000), size_t (2298) })
    {
        ReadWorld w;
        auto answer = record;
        answer.resize (length, 0x5A);
        w.loop.instrument.setObject (TlAsync::dtKit, 0, answer);
        w.notify (TlAsync::dtKit);
        ASSERT_TRUE (w.settle()) << length;
        ASSERT_EQ (w.faltrum.kits.load(), 1) << length;
        // Copied out for the comparisons below, which set the values in the objects against the
        // record that the handler was given.
        const kit_t got = *w.faltrum.kit;
        if (!exact)
            exact = got;
        else
            EXPECT_EQ (std::memcmp (&*exact, &got, sizeof got), 0) << length;
        EXPECT_EQ (w.reads().at (0).payload, be32Pair (0, 0));

        // What the handler applied.
        auto& kit = w.faltrum.getKit();
        juce::String name;
        ASSERT_TRUE (kit.getStringValue (Kit_Name, name));
        EXPECT_EQ (name, "MY KIT");
        int level = 0;
        kit.getValue (Kit_TrackLevel2, level);
        // The record may hold a value outside the parameter's range, so the expectation is limited
        // to 0 to 32512 in the same way as the object's value.
        EXPECT_EQ (level, juce::jlimit (0, 32512, int (got.trackLevel[1])));
        int master = 0;
        kit.getFx().getValue (FX_MasterLevel, master);
        // The master level is effect parameter 47 of the kit record.
        EXPECT_EQ (master, juce::jlimit (0, 32512, int (got.fxParams.params[47])));
        int steal = -1;
        kit.getValue (Kit_VoiceAllocationVoiceSteal, steal);
        EXPECT_EQ (steal, got.voiceConfig.voiceSteal);
    }

    // Shorter than version 7's 2298 bytes: dropped.
    Zandorix::LogCapture log;
    ReadWorld w;
    // 2000 bytes still hold the header, which is why the message can name the version and the
    // length it expected.
    auto shortKit = record;
    shortKit.resize (2000);
    w.loop.instrument.setObject (TlAsync::dtKit, 0, shortKit);
    w.notify (TlAsync::dtKit);
    ASSERT_TRUE (w.settle());
    EXPECT_EQ (w.faltrum.kits.load(), 0);
    EXPECT_TRUE (log.contains (spdlog::level::warn, "Kit of version 7 answered with 2000 bytes, 2298 expected; dropped"));
}

TEST (FaltrumReads, EffectSetupOfVersion0IsLifted)
{
    auto v0 = deviceRecord (Kind::fxSetup, 0);
    // Parameter 24 in two-byte steps behind the four-byte header, high byte first: 0x03E8 is 1000.
    // After the lift parameter 47 must read 25600, so this old value must not turn up there.
    v0[4 + 2 * 24] = 0x03; // the pattern volume slot before the lift
    v0[4 + 2 * 24 + 1] = 0xE8;
    ReadWorld w;
    // The notification and the record have different data types, and the record is asked for with
    // argument 8, which also forms the first number of the payload.
    w.loop.instrument.setObject (TlAsync::dtFxSetupRecord, 8, v0);
    w.notify (TlAsync::dtFxSetup);
    ASSERT_TRUE (w.settle());
    ASSERT_EQ (w.faltrum.fxSetups.load(), 1);
    EXPECT_EQ (w.faltrum.fx->params[47], 25600); // "Pattern Volume"
    const auto reads = w.reads();
    ASSERT_EQ (reads.size(), 1u);
    EXPECT_EQ (reads[0].argument, 8);
    EXPECT_EQ (reads[0].payload, be32Pair (8, 0));

    // Left open, decided: the effect setup is applied as the kit's effects are.
    int master = 0;
    w.faltrum.getKit().getFx().getValue (FX_MasterLevel, master);
    // Equals parameter 47 of the lifted record, which shows that the handler passed it on to the
    // kit's effect object.
    EXPECT_EQ (master, 25600);
}

// Three different reads are under way at once on two executor threads, so each answer has to find
// its own request.
TEST (FaltrumReads, VoiceConfigurationSettingsAndSoundSetup)
{
    ReadWorld w;
    w.loop.instrument.setObject (TlAsync::dtKitVoiceConfig, 0, deviceRecord (Kind::voiceConfig, 0));
    w.loop.instrument.setObject (TlAsync::dtFmSettingsRecord, 0, deviceRecord (Kind::projectSettings, 5));
    auto setup = deviceRecord (Kind::soundSetup, 0);
    // The track is stored high byte first, so 0 and 1 mean track 1, matching the argument under
    // which the record is served.
    setup[0] = 0;
    setup[1] = 1; // the record's track
    w.loop.instrument.setObject (TlAsync::dtSoundSetup, 1, setup);
    w.notify (TlAsync::dtKitVoiceConfig);
    w.notify (TlAsync::dtFmSettingsRecord);
    w.notify (TlAsync::dtSoundSetup, 1);
    ASSERT_TRUE (w.settle());
    EXPECT_EQ (w.faltrum.voiceConfigs.load(), 1);
    EXPECT_EQ (w.faltrum.settingsRecords.load(), 1);
    EXPECT_EQ (w.faltrum.setups.load(), 1);
    EXPECT_EQ (w.faltrum.setupTrack, 1);
}

// A settings answer shorter than the fields of its layout is refused as the other records are:
// the mutes, solos and the active track the objects hold stay.
TEST (FaltrumReads, ShortSettingsAnswerIsDropped)
{
    const struct
    {
        size_t length;
        // 11687 is the shortest length accepted and 11686 misses it by one byte. With 4 bytes
        // there is little more than the version, which the message still reports as 5.
        bool handled;
    } cases[] = { { 11776, true }, { 11687, true }, { 11686, false }, { 5000, false }, { 4, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        Zandorix::LogCapture log;
        ReadWorld w;
        auto& settings = w.faltrum.getSettings();
        // Two values set beforehand as markers. A short answer padded with zeros and applied
        // anyway would overwrite them with 0, so finding 256 and 768 afterwards shows that the
        // record was refused as a whole.
        ASSERT_TRUE (settings.setValueFromMachine (Settings_TrackMute2, 256, false));
        ASSERT_TRUE (settings.setValueFromMachine (Settings_ActiveEditTrack, 768, false));
        auto record = deviceRecord (Kind::projectSettings, 5);
        record.resize (c.length);
        w.loop.instrument.setObject (TlAsync::dtFmSettingsRecord, 0, record);
        w.notify (TlAsync::dtFmSettingsRecord);
        ASSERT_TRUE (w.settle());
        EXPECT_EQ (w.faltrum.settingsRecords.load(), c.handled ? 1 : 0);
        if (!c.handled)
        {
            EXPECT_TRUE (log.contains (spdlog::level::warn, "Settings of version 5 answered with " + std::to_string (c.length) +
                                                                " bytes, 11687 expected; dropped"));
            int v = 0;
            settings.getValue (Settings_TrackMute2, v);
            EXPECT_EQ (v, 256);
            settings.getValue (Settings_ActiveEditTrack, v);
            EXPECT_EQ (v, 768);
        }
    }
}

// A job that is told to stop while it waits for an answer must end without reporting either a
// result or a failure, since the objects its callbacks use may be going away.
TEST (FaltrumReads, StoppedJobCallsNeitherCallback)
{
    ReadWorld w;
    // The instrument takes the request but gives no answer, so the job stays in its wait.
    w.loop.instrument.setSilent (true);
    std::atomic<int> results { 0 }, failures { 0 };
    w.executor.addJob ("UpdateKit",
                       [&] (juce::ThreadPoolJob* job)
                       {
                           startReadRequestHelper<Received<kitStorageContainer_t>> (
                               job, &w.worker, 0, 0, TlAsync::dtKit, 0,
                               [&] (std::shared_ptr<Received<kitStorageContainer_t>>) { ++results; }, [&] { ++failures; });
                       });
    // The read has to be out before the job is stopped; otherwise the test might stop a job that
    // had not begun to wait.
    ASSERT_TRUE (waitUntil ([&] { return !w.reads().empty(); }));
    w.executor.shutdownJobs (3000);
    // No job is left, so neither counter can still change when it is read below.
    EXPECT_EQ (w.executor.getNumJobs(), 0);
    EXPECT_EQ (results.load(), 0);
    EXPECT_EQ (failures.load(), 0);
}

// Time that moves just when the test sets it, so that timeouts of two minutes pass at once. It is
// atomic because the job's thread may use the worker while the test changes it.
class ManualClock : public TlAsyncDataWorker::Clock
{
public:
    int64_t nowMs() override { return now.load(); }
    std::atomic<int64_t> now { 5'000'000 };
};

// The read is sent once and repeated three times. The worker's cycles are run by the test, so each
// step of the clock is followed by exactly one cycle.
TEST (FaltrumReads, UnansweredReadFailsAfterFourSends)
{
    Zandorix::LogCapture log;
    juce::ScopedJuceInitialiser_GUI juceInit;
    ManualClock clock;
    RecordingSink sink;
    TlAsyncDataWorker worker { &sink, &clock };
    std::atomic<int> results { 0 }, failures { 0 };
    std::thread job (
        [&]
        {
            // There is no job to ask whether it should stop, so the helper returns only when its
            // read is answered or given up.
            startReadRequestHelper<Received<soundStorageContainer_t>> (
                nullptr, &worker, 1, 0, TlAsync::dtTrackSound, 1, [&] (std::shared_ptr<Received<soundStorageContainer_t>>) { ++results; },
                [&] { ++failures; });
        });
    // Destroying a thread that is still joinable ends the program, and a failed ASSERT leaves the
    // test early. This object is declared after the worker and the thread, so it is destroyed
    // first. It drops the pending read before joining, because the join would otherwise wait for
    // an answer that never comes.
    struct Joiner
    {
        TlAsyncDataWorker& w;
        std::thread& t;
        ~Joiner()
        {
            w.clearPendingReadRequests(); // breaks the promise should the test stop early
            if (t.joinable())
                t.join();
        }
    } joiner { worker, job };
    // Counts sound reads in the whole recording, so the number includes the first send as well as
    // the repeats.
    auto readsSent = [&]
    {
        size_t n = 0;
        for (const auto& p : splitPackets (sink.sentBytes()))
            n += p.header.command == TlAsync::cmdRead && p.header.dataType == TlAsync::dtTrackSound ? 1 : 0;
        return n;
    };
    // The request is queued by the other thread at some unknown moment, so cycles are run until it
    // has been written.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            worker.runCycle();
            return readsSent() == 1;
        }));
    const int64_t start = clock.now.load();
    // Sent at the start, the read goes out again at 30, 60 and 90 seconds, which makes four sends.
    // At 120 seconds it is given up, not sent a fifth time.
    for (int64_t t : { 30'000, 60'000, 90'000, 120'000 })
    {
        clock.now = start + t;
        worker.runCycle();
    }
    // The callback runs on the job's thread, some time after the cycle that gave up the read, so
    // the result has to be waited for.
    ASSERT_TRUE (waitUntil ([&] { return failures.load() + results.load() > 0; }));
    EXPECT_EQ (results.load(), 0);
    EXPECT_EQ (failures.load(), 1);
    EXPECT_EQ (log.count ("Warning: Read request discarded (too many retries)"), 1u);
    EXPECT_TRUE (log.contains (spdlog::level::err, "Error: "));
    EXPECT_EQ (readsSent(), 4u);
}

// Calls the handler directly. Tracks 4 and 7 lie beyond the kit's four sounds, so they must
// neither be applied nor wrap round or be limited to one of these.
TEST (FaltrumReads, SoundReadForAMidiTrackChangesNothing)
{
    ReadWorld w;
    int before = 0;
    w.faltrum.getKit().getSound (3).getValue (Sound_FmAlgorithm, before);
    sound_t sound {};
    initSound (&sound);
    for (auto& p : sound.params)
        p = 512;
    w.faltrum.onSoundReceived (4, sound);
    w.faltrum.onSoundReceived (7, sound);
    for (int t = 0; t < 4; ++t)
    {
        int v = 0;
        w.faltrum.getKit().getSound (t).getValue (Sound_FmAlgorithm, v);
        EXPECT_EQ (v, before) << t;
    }
}

} // namespace

// Returns the text that the readers print for a given device state; an empty text means that all
// values were within range.
TEST (FaltrumReads, ANewInstrumentsRecordsReadWithoutAWarningThePatternProjectsDoNot)
{
    // Every record the interface reads and range-checks, through the readers the update messages
    // use, on this thread so that their messages are captured.
    const auto warningsOf = [] (const SimFaltrum::FaltrumDevice& device)
    {
        // A new capture for each call, so the warnings of one project don't appear in the text of
        // the next.
        StorageOutputCapture out;
        // The traits object is passed just for its type, which selects the record to decode. Its
        // decode is static, as the interface's own reads use it.
        const auto decode = [&] (auto traits, uint8_t dataType, uint16_t argument)
        {
            const auto bytes = device.servedRecord (dataType, argument);
            return decltype (traits)::decode (bytes.data(), int (bytes.size()));
        };
        // The order matters: the completeness check comes first, then the upgrade changes the
        // container in place, and after that its v7 layout can be read. The resulting kit is
        // thrown away, as just the messages count.
        auto kit = decode (ReadRequestTraits<Received<kitStorageContainer_t>> {}, SimFaltrum::kitRecord, 0);
        EXPECT_TRUE (kit && kit->complete && Serializer::upgradeKit (&kit->container) &&
                     Serializer::readKit (std::make_unique<kit_t>().get(), &kit->container.v7));
        // The same steps for each of the four tracks, ending in the v4 layout.
        for (uint16_t track = 0; track < 4; ++track)
        {
            auto sound = decode (ReadRequestTraits<Received<soundStorageContainer_t>> {}, SimFaltrum::trackSound, track);
            EXPECT_TRUE (sound && sound->complete && Serializer::upgradeSound (&sound->container) &&
                         Serializer::readSound (std::make_unique<sound_t>().get(), &sound->container.v4));
        }
        auto fx = decode (ReadRequestTraits<Received<fxSetupStorageContainer_t>> {}, SimFaltrum::fxSetupRecord, 8);
        EXPECT_TRUE (fx && fx->complete && Serializer::readFxParams (std::make_unique<fxParams_t>().get(), &fx->container.v1));
        // This record is decoded without the Received wrapper, so there is no complete flag to
        // check; a null pointer stands for failure.
        auto voices = decode (ReadRequestTraits<kitVoiceConfigStorage_t> {}, SimFaltrum::voiceConfig, 0);
        EXPECT_TRUE (voices && Serializer::readKitVoiceConfig (std::make_unique<kitVoiceConfigStorage_t>().get(), voices.get()));
        auto settings = decode (ReadRequestTraits<Received<projectSettingsStorage_v5_t>> {}, SimFaltrum::settingsRecord, 0);
        EXPECT_TRUE (settings && settings->complete &&
                     Serializer::readSettings (std::make_unique<projectSettings_t>().get(), &settings->container));
        return out.text();
    };

    SimFaltrum::FaltrumDevice device;
    EXPECT_EQ (warningsOf (device), "");
    device.serveProject (SimFaltrum::Project::pattern);
    const auto pattern = warningsOf (device);
    // Shows that the capture does see range warnings. Without it, the empty texts for the new
    // instrument would prove little.
    EXPECT_NE (pattern.find ("WARNING: 'src->"), std::string::npos) << pattern;
    device.serveProject (SimFaltrum::Project::initial);
    // Going back to the initial project must silence the warnings again, so they depend on the
    // served data and not on something left over from the reading before.
    EXPECT_EQ (warningsOf (device), "");
}

// Decodes both records of each track from the same device and compares them field by field. The
// sound has to be upgraded and read first, while the setup record is used as decoded.
TEST (FaltrumReads, ANewInstrumentsSoundSetupsCarryTheirSoundsValues)
{
    // The editor shows a track's sound and its sound setup record side by side: the two agree.
    SimFaltrum::FaltrumDevice device;
    for (uint16_t track = 0; track < 4; ++track)
    {
        SCOPED_TRACE (track);
        const auto soundBytes = device.servedRecord (SimFaltrum::trackSound, track);
        const auto setupBytes = device.servedRecord (SimFaltrum::soundSetup, track);
        auto in = ReadRequestTraits<Received<soundStorageContainer_t>>::decode (soundBytes.data(), int (soundBytes.size()));
        auto setup = ReadRequestTraits<TlAsyncSoundSetupData>::decode (setupBytes.data(), int (setupBytes.size()));
        ASSERT_TRUE (in && in->complete && setup);
        auto sound = std::make_unique<sound_t>();
        ASSERT_TRUE (Serializer::upgradeSound (&in->container) && Serializer::readSound (sound.get(), &in->container.v4));
        EXPECT_EQ (setup->track, track);
        // A name may fill all 16 bytes without a terminator, so its length is limited before the
        // strings are built.
        EXPECT_EQ (std::string (setup->name, strnlen (setup->name, 16)), std::string (sound->name, strnlen (sound->name, 16)));
        EXPECT_EQ (setup->tags, sound->tags);
        // Each pair widens both sides to int, so fields of different types can share one table.
        // The portamento amount is cast to an unsigned byte first: in a signed 8-bit field, a
        // stored 200 would widen to -56 and not match.
        const std::pair<int, int> fields[] = {
            { setup->keyScalingA, sound->keyScalingA },
            { setup->keyScalingB1, sound->keyScalingB1 },
            { setup->keyScalingB2, sound->keyScalingB2 },
            { setup->velocityVolMode, sound->velocityVolMode },
            { setup->filterKeyTracking, sound->filterKeytracking1 },
            { setup->pitchBendDepth, sound->pitchbend_depth },
            { setup->transpose, sound->transpose },
            { setup->arpDefaultMode, sound->defaultArpMode },
            { setup->arpDefaultSpeed, sound->defaultArpSpeed },
            { setup->arpDefaultRange, sound->defaultArpRange },
            { setup->arpDefaultNoteLength, sound->defaultArpNoteLen },
            { setup->arpPatternLength, sound->arpPattern.length },
            { setup->arpPatternMask, sound->arpPattern.mask },
            { setup->playMode, sound->playMode },
            { setup->monoNotePriority, sound->mono_note_priority },
            { (uint8_t) setup->portamentoAmount, sound->portamentoAmount },
            { setup->portamentoType, sound->portamentoType },
            { setup->portamentoStyle, sound->portamentoStyle },
            { setup->portamentoSlope, sound->portamentoSlope },
            { setup->portamentoGating, sound->portamentoGating },
        };
        // The number in the message is the row in the table counted from 0, so field 5 is the
        // pitch bend depth.
        for (size_t i = 0; i < std::size (fields); ++i)
            EXPECT_EQ (fields[i].first, fields[i].second) << "field " << i;
        // The pattern's 16 note bytes are an array and can't go into the table of pairs.
        EXPECT_EQ (std::memcmp (setup->arpPatternNotes, sound->arpPattern.notes, 16), 0);
    }
}
