// The synthesizers' device interface against the simulated instrument in this process: what each
// notification reads or changes, how each reply lands in the model, the command bytes, the full
// read on opening, the project image and the interface's end.
#include "VessikInterfaceRig.h"

#include "storage_common/StorageOutput.h"
#include "vessik_model/VessikParameterIds.h"
#include "vessik_model/VessikReadRequests.h"
#include "vessik_storage/VessikSerializer.h"
#include "zandorix/LogCapture.h"

#include "../../tests/LateRecordInterface.h"
#include "../../tests/TestObjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

using namespace Vessik;
using vessiktest::InterfaceRig;
using vessiktest::waitUntil;

namespace
{
using Bytes = std::vector<uint8_t>;

// Lays two words out as eight bytes, high byte first: be32 (300, 1) gives 00 00 01 2C 00 00 00 01.
// Reads and the commands with two operands are compared with this form, so the order of a and b
// matters as much as their values.
Bytes be32 (uint32_t a, uint32_t b)
{
    return { uint8_t (a >> 24), uint8_t (a >> 16), uint8_t (a >> 8), uint8_t (a),
             uint8_t (b >> 24), uint8_t (b >> 16), uint8_t (b >> 8), uint8_t (b) };
}

// Writes v high byte first, so 0x1000 becomes 10 00. The writes go through at(), so an offset past
// the end of the record throws instead of changing memory outside it.
void putBe16 (Bytes& b, size_t at, uint16_t v)
{
    b.at (at) = uint8_t (v >> 8);
    b.at (at + 1) = uint8_t (v);
}

// Copies the characters without a terminator. A short name ends only where the buffer already
// holds a zero, and a name of 16 characters fills its field up to the next one. Nothing checks the
// length, so the caller must leave room for at plus the length of the name.
void putName (Bytes& b, size_t at, const char* name) { std::memcpy (b.data() + at, name, std::strlen (name)); }

/** A 4-byte modulation slot in device order: depth, track, destination number. */
void putSlot (Bytes& b, size_t at, int16_t depth, uint8_t track, uint8_t destination)
{
    // The cast keeps the bits of a negative depth: -0x100 becomes 0xFF00 and goes out as FF 00.
    // The model shows the same depth shifted up by 32768, here as 32512.
    putBe16 (b, at, static_cast<uint16_t> (depth));
    b.at (at + 2) = track;
    b.at (at + 3) = destination;
}

// An id the object refuses is recorded as a failure with its name, but the test goes on, because
// EXPECT_TRUE does not return. The start value of v keeps the result defined in that case.
int valueOf (const MachineDataObject& o, const juce::Identifier& id)
{
    int v = -999999;
    EXPECT_TRUE (o.getValue (id, v)) << id.toString();
    return v;
}

// Works as valueOf does, for text: a refused id is recorded as a failure and the caller goes on
// with whatever s then holds.
juce::String textOf (const MachineDataObject& o, const juce::Identifier& id)
{
    juce::String s;
    EXPECT_TRUE (o.getStringValue (id, s)) << id.toString();
    return s;
}

/** Notifications are handled in order: once a later active-kit report is seen, the earlier ones are done. */
void passNotifications (InterfaceRig& rig)
{
    // Markers stay within the kit numbers a report can carry.
    static int marker = 100;
    // The marker runs through 101 to 126 and then starts again at 101, so two calls in a row never
    // wait for the same index. A repeated marker would satisfy the wait before the new report was
    // handled. The kit numbers the tests report themselves (0, 5, 7, 127 and -1) lie outside this
    // range.
    marker = marker >= 126 ? 101 : marker + 1;
    const int expected = marker;
    rig.device.emitNotification (42, 0, 0, static_cast<uint16_t> (expected));
    // A failed ASSERT leaves only this helper, not the test that called it. That is why the
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE (waitUntil ([&] { return rig.vessik->getActiveKitIndex() == expected; }));
}

// Counts the callbacks of the recall state. The members are atomic because the callbacks may run
// on another thread than the test that polls them. A test must remove the listener before its end:
// it is declared after the rig, so it is destroyed while the rig's state still exists.
struct RecallListener : TotalRecallState::Listener
{
    // Keeps a reference to the state, because the callback needs its lock; the state must outlive
    // the listener.
    explicit RecallListener (TotalRecallState& s) : state (s) {}
    void onTotalRecallActiveChanged() override
    {
        // Another thread cannot take the lock while a listener is called.
        lockedDuringCall =
            !std::async (std::launch::async, [this] { return state.lock.tryEnter() ? (state.lock.exit(), true) : false; }).get();
        // Counted last: a test that sees the count rise can then read the flag this same call has
        // set.
        ++active;
    }
    void onTotalRecallSessionIdChanged() override { ++sessions; }
    void onTotalRecallProjectDataChanged() override { ++images; }
    void onTotalRecallProjectTransferFailed() override { ++failures; }
    TotalRecallState& state;
    std::atomic<bool> lockedDuringCall { false };
    std::atomic<int> active { 0 }, sessions { 0 }, images { 0 }, failures { 0 };
};
} // namespace

// For each row the instrument sends one notification, and the test waits until the read has
// arrived and the job is done. The number of reads must then have grown by exactly one, so a
// second read for the same notification would fail the row.
TEST (VessikInterface, EachNotificationPostsItsOneRead)
{
    InterfaceRig rig;
    struct Case
    {
        uint8_t code;
        uint16_t track, value;
        uint8_t dataType;
        uint16_t argument;
        uint32_t first;
    };
    // For code 38 the value is a library position and its bank is the value divided by 256, held
    // at 15: 255 gives 0, 300 gives 1, 4095 gives 15, and 4096, which would give 16, gives 15 too.
    // Codes 7 and 9 share one read, as do 10 and 12. Code 16 takes its macro from the value and
    // puts it in the argument alone, so its first payload word stays 0; codes 4 and 6 put the
    // track in both.
    const Case cases[] = {
        { 4, 2, 0, 4, 2, 2 },       { 6, 1, 0, 6, 1, 1 },       { 7, 0, 0, 9, 4, 4 },   { 9, 0, 0, 9, 4, 4 },     { 10, 0, 0, 12, 5, 5 },
        { 12, 0, 0, 12, 5, 5 },     { 13, 0, 0, 13, 0, 0 },     { 15, 0, 0, 15, 0, 0 }, { 16, 0, 3, 16, 3, 0 },   { 16, 0, 9, 16, 9, 0 },
        { 21, 0, 0, 21, 0, 0 },     { 24, 0, 0, 24, 0, 0 },     { 36, 0, 0, 36, 0, 0 }, { 38, 0, 300, 38, 1, 0 }, { 38, 0, 255, 38, 0, 0 },
        { 38, 0, 4096, 38, 15, 0 }, { 38, 0, 4095, 38, 15, 0 }, { 40, 0, 0, 40, 0, 0 }, { 41, 0, 0, 41, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "code " << int (c.code) << " value " << c.value);
        const size_t before = rig.reads().size();
        rig.device.emitNotification (c.code, c.track, 0, c.value);
        // settle() alone could return at once, before the notification has been handled, since
        // nothing would be pending yet. Waiting for the new read first rules that out.
        ASSERT_TRUE (waitUntil ([&] { return rig.reads().size() > before; }));
        ASSERT_TRUE (rig.settle());
        const auto reads = rig.reads();
        ASSERT_EQ (reads.size(), before + 1);
        EXPECT_EQ (reads.back().dataType, c.dataType);
        EXPECT_EQ (reads.back().argument, c.argument);
        EXPECT_EQ (reads.back().payload, be32 (c.first, 0));
    }
}

// Covers two notifications that change the model without a read (42 and 39) and three that must
// leave it alone: an unknown code, a macro out of range and a call without data.
TEST (VessikInterface, NotificationsThatReadNothing)
{
    InterfaceRig rig;
    Zandorix::LogCapture log;
    RecallListener listener (rig.vessik->getTotalRecallState());
    rig.vessik->getTotalRecallState().addListener (&listener);
    auto& sound = rig.vessik->getKit().getSound (3);
    const auto name = textOf (sound, Sound_Name);

    rig.device.emitNotification (42, 0, 0, 7);
    ASSERT_TRUE (waitUntil ([&] { return rig.vessik->getActiveKitIndex() == 7; }));
    // Only the low byte of the word becomes the state: 0x0102 gives 2.
    rig.device.emitNotification (39, 0, 0, 0x0102);
    ASSERT_TRUE (waitUntil ([&] { return listener.active.load() == 1; }));
    EXPECT_EQ (rig.vessik->getTotalRecallState().getState(), 2);
    EXPECT_TRUE (listener.lockedDuringCall.load());

    rig.device.emitNotification (200, 0, 0, 0);
    // A macro above 9 (9 is the last one read): nothing posted, nothing changed.
    rig.device.emitNotification (16, 0, 0, 10);
    // This goes straight to the interface instead of through the instrument, with no data behind
    // it. The code is one that reads the kit record when it arrives in full.
    rig.vessik->onTlAsyncNotification (13, 0, nullptr);
    // That nothing happens cannot be waited for. The marker shows that the notifications before it
    // have been handled, and settle() then gives a job they might have posted the time to send its
    // read. Only after both does an empty list of reads mean anything.
    ASSERT_NO_FATAL_FAILURE (passNotifications (rig));
    ASSERT_TRUE (rig.settle());

    EXPECT_TRUE (rig.reads().empty());
    EXPECT_EQ (textOf (sound, Sound_Name), name);
    EXPECT_EQ (log.count ("Unhandled machine notification: 200"), 1u);
    EXPECT_EQ (log.count ("for macro 10 ignored"), 1u);
    rig.vessik->getTotalRecallState().removeListener (&listener);
}

// The two codes treat a track above 3 differently. A sound (4) is still taken, by track 3, while a
// sound setup (6) is dropped. In both cases the read goes out with the track as reported, even
// 0xFFFF.
TEST (VessikInterface, SoundAndSoundSetupNotificationsAboveTheLastTrackReadThatTrack)
{
    InterfaceRig rig;
    auto& kit = rig.vessik->getKit();
    // The name expected of each track. It is carried from row to row: after the second row track 3
    // must be called LAST, and the two setup rows must leave it so.
    juce::String names[4];
    for (int t = 0; t < 4; ++t)
        names[t] = textOf (kit.getSound (t), Sound_Name);
    const auto soundNamed = [] (const char* name)
    {
        auto sound = SimVessik::defaultSound();
        putName (sound, 12, name);
        return sound;
    };
    // The record names the same track that the read asked for, so a comparison of the two finds no
    // difference; only the range of the track can be the reason to drop it.
    const auto setupOfTrack = [] (uint16_t track)
    {
        Bytes setup (129, 0);
        putBe16 (setup, 0, track);
        putName (setup, 6, "WRONG");
        return setup;
    };
    struct Case
    {
        uint8_t code;
        uint16_t track;
        Bytes served;         // what the instrument answers the read with
        const char* landsOn3; // the name the sound of track 3 then has; null: every sound keeps its own
    };
    const Case cases[] = {
        // The sound of a track above the last lands on the last.
        { 4, 4, soundNamed ("FOUR"), "FOUR" },
        { 4, 0xFFFF, soundNamed ("LAST"), "LAST" },
        // A sound setup of a track above the last is left alone.
        { 6, 4, setupOfTrack (4), nullptr },
        { 6, 0xFFFF, setupOfTrack (0xFFFF), nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "code " << int (c.code) << " track " << c.track);
        // The code serves as the data type too, because codes 4 and 6 each read the record of
        // their own number.
        rig.device.setRecord (c.code, c.track, c.served);
        const size_t before = rig.reads().size();
        rig.device.emitNotification (c.code, c.track, 0, 0);
        // Each row has its own pair of code and track, so the count for that pair starts at 0 and
        // must reach 1.
        ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (c.code, c.track) == 1; }));
        ASSERT_TRUE (rig.settle());
        const auto reads = rig.reads();
        ASSERT_EQ (reads.size(), before + 1);
        EXPECT_EQ (reads.back().payload, be32 (c.track, 0));
        // Only a row that lands has a change to wait for. For the others the loop below compares
        // the four names, so a record that landed on any track would show.
        if (c.landsOn3 != nullptr)
        {
            names[3] = c.landsOn3;
            ASSERT_TRUE (waitUntil ([&] { return textOf (kit.getSound (3), Sound_Name) == names[3]; }));
        }
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (textOf (kit.getSound (t), Sound_Name), names[t]) << "track " << t;
    }
}

// A knob turned on the instrument reports a code, a track, a parameter number and a value. Each
// row checks that the value reaches the one parameter meant, and the second half checks that
// numbers without a parameter of their own change nothing.
TEST (VessikInterface, ParameterNotificationsSetOneValueOfTheirObject)
{
    InterfaceRig rig;
    auto& v = *rig.vessik;
    struct Case
    {
        uint8_t code;
        uint16_t track;
        std::function<MachineDataObject&()> object;
        juce::Identifier id;
        int value;
    };
    // The object is given as a function and looked up when its row runs. The rows for tracks 4 and
    // 0xFFFF both land on the pan of track 3, so they need different values: 44 * 256 is already
    // there when the second sends 46 * 256.
    const Case cases[] = {
        { 5, 2, [&]() -> MachineDataObject& { return v.getKit().getSound (2); }, Sound_AmpPan, 40 * 256 },
        // A sound parameter of a track above 3 is one of track 3.
        { 5, 4, [&]() -> MachineDataObject& { return v.getKit().getSound (3); }, Sound_AmpPan, 44 * 256 },
        { 5, 0xFFFF, [&]() -> MachineDataObject& { return v.getKit().getSound (3); }, Sound_AmpPan, 46 * 256 },
        { 8, 4, [&]() -> MachineDataObject& { return v.getKit().getFx(); }, FX_DelayFeedback, 50 * 256 },
        { 11, 5, [&]() -> MachineDataObject& { return v.getKit().getCv(); }, CV_CvFine2, 60 * 256 },
        { 14, 1, [&]() -> MachineDataObject& { return v.getKit(); }, Kit_TrackLevel2, 70 * 256 },
        { 14, 4, [&]() -> MachineDataObject& { return v.getKit(); }, Kit_TrackLevelFx, 80 * 256 },
        // Registered without a track: found by its number whatever the track word says.
        { 14, 7, [&]() -> MachineDataObject& { return v.getKit(); }, Kit_Performance3Value, 90 * 256 },
        { 25, 2, [&]() -> MachineDataObject& { return v.getSettings(); }, Settings_TrackMute3, Settings::mutedValue },
        { 25, 0, [&]() -> MachineDataObject& { return v.getSettings(); }, Settings_ActiveEditTrack, 3 },
        // The "None" rows are parameters of their own numbers.
        { 5, 1, [&]() -> MachineDataObject& { return v.getKit().getSound (1); }, Sound_None, 33 * 256 },
        { 8, 4, [&]() -> MachineDataObject& { return v.getKit().getFx(); }, FX_None, 34 * 256 },
        { 11, 5, [&]() -> MachineDataObject& { return v.getKit().getCv(); }, CV_None, 35 * 256 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        auto& object = c.object();
        int transmit = 0;
        // The number sent is asked of the object itself, so the row names only the id and the test
        // does not depend on the numbering.
        ASSERT_TRUE (object.getTransmitNumber (c.id, transmit));
        // If the value were already there, the wait below would succeed without the notification
        // having done anything.
        ASSERT_NE (valueOf (object, c.id), c.value);
        rig.device.turnKnob (c.code, c.track, static_cast<uint16_t> (transmit), static_cast<uint16_t> (c.value));
        ASSERT_TRUE (waitUntil ([&] { return valueOf (object, c.id) == c.value; }));
    }

    // A level for track 5 and a mute for track 9 name no parameter: the first registration of the
    // number (track 1's) is left alone.
    auto& kit = v.getKit();
    int levelNumber = 0, muteNumber = 0;
    ASSERT_TRUE (kit.getTransmitNumber (Kit_TrackLevel1, levelNumber));
    ASSERT_TRUE (v.getSettings().getTransmitNumber (Settings_TrackMute1, muteNumber));
    // Read after the loop above, which has changed other levels and mutes, so that the comparison
    // at the end covers only the knobs turned from here on.
    const int level = valueOf (kit, Kit_TrackLevel1), mute = valueOf (v.getSettings(), Settings_TrackMute1);
    rig.device.turnKnob (14, 5, static_cast<uint16_t> (levelNumber), 1234);
    rig.device.turnKnob (25, 9, static_cast<uint16_t> (muteNumber), 256);
    // Object ids that name no parameter of their object (360 has no row; 58 is a row the sound does
    // not register; 61 is a sound row, neither an effect nor a CV one) leave the "None" parameters too.
    auto& sound = v.getKit().getSound (0);
    auto& fx = v.getKit().getFx();
    auto& cv = v.getKit().getCv();
    // The loop above has already set two of these: FX_None stands at 34 * 256 and CV_None at 35 *
    // 256. The values sent below differ from those, so a number that wrongly fell back to "None"
    // would show.
    const int soundNone = valueOf (sound, Sound_None), fxNone = valueOf (fx, FX_None), cvNone = valueOf (cv, CV_None);
    rig.device.turnKnob (5, 0, 360, 1594);
    rig.device.turnKnob (5, 0, 58, 1292);
    rig.device.turnKnob (8, 4, 61, 1111);
    rig.device.turnKnob (11, 5, 61, 2222);
    // The six knobs are expected to change nothing, so there is no value to wait for; the marker
    // behind them shows that they have been handled.
    ASSERT_NO_FATAL_FAILURE (passNotifications (rig));
    EXPECT_EQ (valueOf (kit, Kit_TrackLevel1), level);
    EXPECT_EQ (valueOf (v.getSettings(), Settings_TrackMute1), mute);
    EXPECT_EQ (valueOf (sound, Sound_None), soundNone);
    EXPECT_EQ (valueOf (fx, FX_None), fxNone);
    EXPECT_EQ (valueOf (cv, CV_None), cvNone);
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.reads().empty());
}

using LateKitInterface = LateRecordInterface<VessikInterface, kit_t>;

// Guards against an older record undoing a newer change. The kit record is held back after it has
// arrived, a knob notification is applied meanwhile, and then the record is let go. The turned
// value must survive in the model and at the host, while the rest of the record is still taken.
TEST (VessikInterface, AKnobTurnedWhileTheOpeningKitRecordWaitsToBeAppliedStaysTurned)
{
    // Filled by the factory while the rig is being built. The rig owns the object, so the pointer
    // is good only for as long as rig.vessik holds it.
    LateKitInterface* late = nullptr;
    InterfaceRig rig (8,
                      [&] (TlAsyncDataWorker* w, JobExecutor* e)
                      {
                          auto made = std::make_unique<LateKitInterface> (w, e);
                          late = made.get();
                          return made;
                      });
    auto& sound = rig.vessik->getKit().getSound (1);
    testobjects::LoopbackHostParameter host (sound, Sound_AmpPan);
    sound.bindHostParameter (Sound_AmpPan, &host);
    int transmit = 0;
    ASSERT_TRUE (sound.getTransmitNumber (Sound_AmpPan, transmit));
    const int turned = 40 * 256;
    ASSERT_NE (valueOf (sound, Sound_AmpPan), turned);

    // The kit record is answered first; the knob is turned after the answer and its notification
    // is applied while the record waits.
    rig.vessik->updateAllFromMachineAsync();
    // The record must have arrived before the knob is turned, or the answer could already contain
    // the new value. The limit of 20 seconds turns a missing record into a failure instead of an
    // endless wait.
    ASSERT_EQ (late->arrived.get_future().wait_for (std::chrono::seconds (20)), std::future_status::ready);
    rig.device.turnKnob (5, 1, static_cast<uint16_t> (transmit), static_cast<uint16_t> (turned));
    // The turned value must be in the model before the record is let go. Without this wait the
    // record might be applied first, and the test would pass without having shown anything.
    ASSERT_TRUE (waitUntil ([&] { return valueOf (sound, Sound_AmpPan) == turned; }));
    late->letGo.set_value();
    ASSERT_TRUE (rig.settle());

    EXPECT_EQ (valueOf (sound, Sound_AmpPan), turned);
    float normalised = 0.0f;
    ASSERT_TRUE (sound.getNormalisedValue (Sound_AmpPan, normalised));
    // The host is checked by the last value it received. A record that pushed its old pan to the
    // host would leave that value last, even if the model itself were right.
    ASSERT_FALSE (host.received.empty());
    EXPECT_FLOAT_EQ (host.received.back(), normalised);
    // The rest of the record is taken: the sound's name, which no notification told of.
    EXPECT_EQ (textOf (sound, Sound_Name), juce::String (SimVessik::VessikDevice::initialSoundName (0, 1)).toUpperCase());
}

// Serves hand-built records and checks where each byte lands. Each wait is for a value from the
// end of its record, as the sign that the reply has been applied.
TEST (VessikInterface, KitAndSoundSetupReplies)
{
    InterfaceRig rig;
    auto& kit = rig.vessik->getKit();
    Bytes kitSetup (23, 0);
    // The name has exactly 16 characters, so no zero separates it from the flags at byte 16. A
    // reader that searched for a terminator would run on into them.
    putName (kitSetup, 0, "SIXTEEN CHARS OK");
    // The bytes follow the order of the checks below, with the main mask before the effect mask.
    // The main mask is a signed byte, so 0xFF reads as -1, while 0x20 and 0x40 give 32 and 64.
    const uint8_t flags[7] = { 3, 2, 1, 0x20, 0x40, 0xFF, 5 };
    std::memcpy (kitSetup.data() + 16, flags, 7);
    rig.device.setRecord (15, 0, kitSetup);
    rig.device.emitNotification (15, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return valueOf (kit, Kit_VoiceMuteFromFxMask) == 5; }));
    EXPECT_EQ (textOf (kit, Kit_Name), "SIXTEEN CHARS OK");
    EXPECT_EQ (valueOf (kit, Kit_PolyGroup), 3);
    EXPECT_EQ (valueOf (kit, Kit_PolyMode), 2);
    EXPECT_EQ (valueOf (kit, Kit_PolyUseTrackSounds), 1);
    EXPECT_EQ (valueOf (kit, Kit_PolyUnisonDetune), 32);
    EXPECT_EQ (valueOf (kit, Kit_PolyUnisonPanSpread), 64);
    EXPECT_EQ (valueOf (kit, Kit_VoiceMuteFromMainMask), -1);

    // The record holds the track at 0, the tags at 2, the name at 6, five single bytes from 22 and
    // then the modulation. Each modulation group has five slots of four bytes, so slot E starts 16
    // bytes into its group. For aftertouch that is 109 + 16 = 125, and its four bytes end the
    // record at 128.
    Bytes setup (129, 0);
    putBe16 (setup, 0, 2);
    const uint8_t tags[4] = { 0x81, 0x22, 0x33, 0x44 };
    std::memcpy (setup.data() + 2, tags, 4);
    putName (setup, 6, "PAD");
    const uint8_t bytes[5] = { 1, 1, 2, 3, 0 }; // drift, portamento, legato, velocity volume, resonance boost
    std::memcpy (setup.data() + 22, bytes, 5);
    putSlot (setup, 27, 0x1000, 0, 7);       // velocity A
    setup[48] = 1;                           // velocity bipolar
    putSlot (setup, 49 + 4, -0x100, 0, 9);   // pitch bend B
    putSlot (setup, 109 + 16, -0x100, 0, 5); // aftertouch E
    rig.device.setRecord (6, 2, setup);
    rig.device.emitNotification (6, 2, 0, 0);
    auto& sound = kit.getSound (2);
    ASSERT_TRUE (waitUntil ([&] { return valueOf (sound, getSoundAftertouchDestinationId (4)) == 5 * 256; }));
    // The first tag byte has its top bit set, so the value is negative as an int. The cast
    // compares the 32 bits as they were sent.
    EXPECT_EQ (static_cast<uint32_t> (valueOf (sound, Sound_Tags)), 0x81223344u);
    EXPECT_EQ (textOf (sound, Sound_Name), "PAD");
    EXPECT_EQ (valueOf (sound, Sound_OscillatorDrift), 1);
    EXPECT_EQ (valueOf (sound, Sound_PortamentoMode), 1);
    EXPECT_EQ (valueOf (sound, Sound_LegatoMode), 2);
    EXPECT_EQ (valueOf (sound, Sound_VelocityVolMode), 3);
    EXPECT_EQ (valueOf (sound, Sound_ResonanceBoost), 0);
    // A depth is signed in the record and shifted up by 32768 in the model: 0x1000 becomes 4096 +
    // 32768 = 36864. A destination number is multiplied by 256, so 7 becomes 1792.
    EXPECT_EQ (valueOf (sound, getSoundVelocityDepthId (0)), 0x1000 + 32768);
    EXPECT_EQ (valueOf (sound, getSoundVelocityDestinationId (0)), 7 * 256);
    EXPECT_EQ (valueOf (sound, Sound_VelocityBipolar), 1);
    EXPECT_EQ (valueOf (sound, getSoundPitchBendDepthId (1)), 32768 - 0x100);
    EXPECT_EQ (valueOf (sound, getSoundPitchBendDestinationId (1)), 9 * 256);
    EXPECT_EQ (valueOf (sound, getSoundAftertouchDepthId (4)), 32768 - 0x100);

    // A setup naming track 4, asked for track 3: ignored as a whole.
    auto& other = kit.getSound (3);
    const auto otherName = textOf (other, Sound_Name);
    // Here the request is for a valid track and the answer disagrees with it. The tags, modes and
    // slots from above stay in the record, with only the track and the name changed.
    putBe16 (setup, 0, 4);
    putName (setup, 6, "WRONG");
    rig.device.setRecord (6, 3, setup);
    rig.device.emitNotification (6, 3, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (6, 3) == 1; }));
    ASSERT_TRUE (rig.settle());
    // Each track is looked at, since the record could be misplaced by the track it names as well
    // as by the one asked for.
    for (int t = 0; t < 4; ++t)
        EXPECT_NE (textOf (kit.getSound (t), Sound_Name), "WRONG") << t;
    EXPECT_EQ (textOf (other, Sound_Name), otherName);
}

// These setups hold parameter values as well as modulation slots, but the replies may change only
// the modulation. The CV part also covers answers of the wrong length and an unknown version.
TEST (VessikInterface, EffectAndCvSetupsGiveOnlyTheirModulation)
{
    InterfaceRig rig;
    Zandorix::LogCapture log;
    auto& fx = rig.vessik->getKit().getFx();
    auto& cv = rig.vessik->getKit().getCv();

    auto fxRecord = SimVessik::defaultFxSetup();
    // The offsets below hold for this layout only. A record of another size stops the test here,
    // not in a confusing comparison later.
    ASSERT_EQ (fxRecord.size(), 260u);
    // The parameter is found through its modulation destination 0, which belongs to the slot at
    // byte 4 of the record.
    const auto fxParam = fx.findIdByModulationDestination (0);
    ASSERT_FALSE (fxParam.isNull());
    const int fxParamBefore = valueOf (fx, fxParam);
    // The record offers the current value plus 512, so the check at the end can tell whether it
    // was taken.
    putBe16 (fxRecord, 4, static_cast<uint16_t> (fxParamBefore + 512)); // parameter slot 0: not taken
    putSlot (fxRecord, 156, 0x0100, 4, 3);                              // velocity A
    fxRecord[177] = 1;                                                  // bipolar
    putSlot (fxRecord, 178 + 8, 0x0110, 4, 11);                         // pitch bend C
    putSlot (fxRecord, 238 + 16, 0x0200, 4, 4);                         // aftertouch E
    rig.device.setRecord (9, 4, fxRecord);
    // The record was stored under 9 with argument 4, and this code reads that one as well.
    rig.device.emitNotification (7, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return valueOf (fx, getFxAftertouchDepthId (4)) == 0x0200 + 32768; }));
    EXPECT_EQ (valueOf (fx, getFxAftertouchDestinationId (4)), 4 * 256);
    EXPECT_EQ (valueOf (fx, getFxVelocityDepthId (0)), 0x0100 + 32768);
    EXPECT_EQ (valueOf (fx, getFxVelocityDestinationId (0)), 3 * 256);
    EXPECT_EQ (valueOf (fx, getFxPitchBendDestinationId (2)), 11 * 256);
    EXPECT_EQ (valueOf (fx, FX_VelocityBipolar), 1);
    EXPECT_EQ (valueOf (fx, fxParam), fxParamBefore);

    // The CV setup: 148 velocity, 170 pitch bend, 190 mod wheel, 210 breath, 230 aftertouch.
    auto cvRecord = SimVessik::defaultCvSetup();
    ASSERT_EQ (cvRecord.size(), 252u);
    putSlot (cvRecord, 148, 0x0300, 5, 2);
    putSlot (cvRecord, 190 + 4, 0x0310, 5, 6);
    putSlot (cvRecord, 230, 0x0400, 5, 5);
    putSlot (cvRecord, 230 + 16, 0x0500, 5, 6);
    struct Case
    {
        const char* what;
        size_t length;
        int lastDepth, lastDestination;
    };
    // Short: zero-padded (aftertouch E lies past byte 240); long: cut at 252.
    const Case cases[] = { { "240 bytes", 240, 32768, 0 }, { "300 bytes", 300, 0x0500 + 32768, 6 * 256 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto answer = cvRecord;
        // This shortens the record or lengthens it with 0xEE. The filler is not zero, so bytes
        // wrongly taken from beyond the record could not pass for padding.
        answer.resize (c.length, 0xEE);
        rig.device.setRecord (12, 5, answer);
        // Both rows read the same record, so the wait counts from here instead of from zero.
        const size_t before = rig.readsOf (12);
        rig.device.emitNotification (10, 0, 0, 0);
        ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (12) == before + 1; }));
        ASSERT_TRUE (rig.settle());
        EXPECT_EQ (valueOf (cv, getCvVelocityDepthId (0)), 0x0300 + 32768);
        EXPECT_EQ (valueOf (cv, getCvVelocityDestinationId (0)), 2 * 256);
        EXPECT_EQ (valueOf (cv, getCvModWheelDestinationId (1)), 6 * 256);
        EXPECT_EQ (valueOf (cv, getCvAftertouchDepthId (0)), 0x0400 + 32768);
        EXPECT_EQ (valueOf (cv, getCvAftertouchDepthId (4)), c.lastDepth);
        EXPECT_EQ (valueOf (cv, getCvAftertouchDestinationId (4)), c.lastDestination);
        // Set it back apart from the answer, so the next case shows its own effect.
        cv.setValueFromMachine (getCvAftertouchDepthId (4), 1, false);
        cv.setValueFromMachine (getCvAftertouchDestinationId (4), 256, false);
    }

    // A version no converter knows: nothing delivered, one line, the old values stay.
    auto unknown = cvRecord;
    // The refused record also carries a new velocity depth, 0x0700. Without it the final check
    // could not tell a refusal from a record that was taken but held the old values.
    unknown[3] = 77;
    putSlot (unknown, 148, 0x0700, 5, 9);
    rig.device.setRecord (12, 5, unknown);
    rig.device.emitNotification (12, 0, 0, 0);
    // A refusal changes no value in the model, so the log line is what there is to wait for.
    ASSERT_TRUE (waitUntil ([&] { return log.contains ("Refused CV setup"); }));
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (log.count ("Refused CV setup"), 1u);
    EXPECT_EQ (valueOf (cv, getCvVelocityDepthId (0)), 0x0300 + 32768);
}

// Serves the kit names, the sound pool and one library bank as raw tables and checks how their
// entries are split and placed.
TEST (VessikInterface, ListingReplies)
{
    InterfaceRig rig;
    auto& v = *rig.vessik;

    // 2048 bytes are 128 names of 16 bytes each. Entry 3 is filled to its last byte and entry 4
    // follows at once, which shows that a full name stops at its own end.
    Bytes names (2048, 0);
    putName (names, 0, "KIT A");
    putName (names, 3 * 16, "FULLSIXTEENBYTES");
    putName (names, 4 * 16, "NEXT");
    rig.device.setRecord (41, 0, names);
    rig.device.emitNotification (41, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return v.getKitNames().size() == 128; }));
    auto list = v.getKitNames();
    EXPECT_EQ (list[0], "KIT A");
    EXPECT_EQ (list[3], "FULLSIXTEENBYTES");
    EXPECT_EQ (list[4], "NEXT");
    EXPECT_EQ (list[5], "");

    // A listing cut short: what is there is read, the rest is empty.
    Bytes shortNames (34, 0);
    putName (shortNames, 0, "SHORT");
    putName (shortNames, 16, "ABCDEFGHIJKLMNOPQR"); // 18 bytes, entry 1 full and two of entry 2
    rig.device.setRecord (41, 0, shortNames);
    rig.device.emitNotification (41, 0, 0, 0);
    // The size is already 128 from the first listing, so it cannot show that the second has
    // arrived. The first name can.
    ASSERT_TRUE (waitUntil ([&] { return v.getKitNames()[0] == "SHORT"; }));
    list = v.getKitNames();
    ASSERT_EQ (list.size(), 128);
    EXPECT_EQ (list[1], "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (list[2], "QR");
    EXPECT_EQ (list[3], "");

    // 3072 bytes are 128 entries of 24: the slot at 0, a flag at 1, a four-byte value at 4 and the
    // name at 8. A slot of 0xFF marks entry 0 as unused. The value bytes 0, 0, 1, 2 give 1 * 256 +
    // 2 = 258.
    Bytes pool (3072, 0);
    pool[0] = 0xFF;
    pool[24] = 1;
    pool[25] = 1;
    const uint8_t value[4] = { 0, 0, 1, 2 };
    std::memcpy (pool.data() + 24 + 4, value, 4);
    putName (pool, 24 + 8, "POOL ONE");
    rig.device.setRecord (36, 0, pool);
    rig.device.emitNotification (36, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return v.getSoundPool().getEntry (1).name == "POOL ONE"; }));
    EXPECT_FALSE (v.getSoundPool().getEntry (0).used);
    const auto one = v.getSoundPool().getEntry (1);
    EXPECT_TRUE (one.used);
    EXPECT_TRUE (one.flag);
    EXPECT_EQ (one.slot, 1);
    EXPECT_EQ (one.value, 258);

    // A bank is 256 entries of 24 bytes.
    Bytes bank (6144, 0);
    // The position at byte 2 decides where an entry goes in the library, not its place in the
    // bank: the first entry written below lands at 517.
    const auto entry = [&] (int i, uint8_t slot, uint16_t position, const char* name)
    {
        bank[size_t (i) * 24] = slot;
        putBe16 (bank, size_t (i) * 24 + 2, position);
        putName (bank, size_t (i) * 24 + 8, name);
    };
    entry (0, 0, 517, "B2");
    entry (1, 0xFF, 518, "GONE");
    // Position 5000 lies beyond the library and is held at 4095. The entry above it has a name,
    // but its slot of 0xFF makes it unused all the same.
    entry (2, 3, 5000, "FAR");
    rig.device.setRecord (38, 2, bank);
    // Position 600 lies in bank 600 / 256 = 2, the bank stored one line above.
    rig.device.emitNotification (38, 0, 0, 600);
    ASSERT_TRUE (waitUntil ([&] { return v.getSoundLibrary().getEntry (4095).name == "FAR"; }));
    EXPECT_EQ (rig.readsOf (38, 2), 1u);
    EXPECT_TRUE (v.getSoundLibrary().getEntry (517).used);
    EXPECT_EQ (v.getSoundLibrary().getEntry (517).name, "B2");
    EXPECT_FALSE (v.getSoundLibrary().getEntry (518).used);
    EXPECT_TRUE (v.getSoundLibrary().getEntry (4095).used);
    EXPECT_EQ (v.getSoundLibrary().getEntry (4095).position, 4095);
}

// Checks the order as well as the set of reads made on opening: six single records, then the
// library banks 0 to 15, which makes 22.
TEST (VessikInterface, OpeningReadsTwentyTwoRecordsInOrder)
{
    InterfaceRig rig (1); // one job thread: the reads leave in the order of the jobs
    rig.device.setRecord (42, 0, { 0xFF });
    rig.vessik->updateAllFromMachineAsync();
    // The wait accepts more than 22 reads and settle() lets late ones arrive. The comparison of
    // the whole list then fails on one too many as well as on one in the wrong place.
    ASSERT_TRUE (waitUntil ([&] { return rig.reads().size() >= 22; }, 20000));
    ASSERT_TRUE (rig.settle (20000));
    std::vector<std::pair<int, int>> expected = { { 13, 0 }, { 41, 0 }, { 42, 0 }, { 24, 0 }, { 21, 0 }, { 36, 0 } };
    for (int bank = 0; bank < 16; ++bank)
        expected.push_back ({ 38, bank });
    std::vector<std::pair<int, int>> seen;
    for (const auto& t : rig.reads())
        seen.push_back ({ t.dataType, t.argument });
    EXPECT_EQ (seen, expected);
    EXPECT_EQ (rig.vessik->getActiveKitIndex(), -1);
    EXPECT_EQ (textOf (rig.vessik->getKit(), Kit_Name), juce::String (SimVessik::VessikDevice::initialKitName (0)));
    EXPECT_EQ (textOf (rig.vessik->getKit().getSound (3), Sound_Name), juce::String (SimVessik::VessikDevice::initialSoundName (0, 3)));
    ASSERT_EQ (rig.vessik->getKitNames().size(), 128);
    EXPECT_EQ (rig.vessik->getKitNames()[1], juce::String (SimVessik::VessikDevice::initialKitName (1)));
}

TEST (VessikInterface, TheActiveKitReadsAsOneSignedByteFromANotificationAndFromARead)
{
    InterfaceRig rig;
    // Only the low byte counts, and it is signed: 0x00FF gives -1 just as 0xFFFF does, while 127
    // is the highest index a report can give.
    const std::pair<uint16_t, int> reports[] = { { 5, 5 }, { 0xFFFF, -1 }, { 127, 127 }, { 0x00FF, -1 }, { 0, 0 } };
    for (const auto& [word, index] : reports)
    {
        SCOPED_TRACE (word);
        ASSERT_NO_FATAL_FAILURE (passNotifications (rig)); // a marker index first, so that each report is a change
        rig.device.emitNotification (42, 0, 0, word);
        EXPECT_TRUE (waitUntil ([&] { return rig.vessik->getActiveKitIndex() == index; }));
    }

    // The same byte read: the same index.
    rig.device.setRecord (42, 0, { 0xFF });
    rig.vessik->updateAllFromMachineAsync();
    // The last report left the index at 0, so -1 shows that the byte was read from the record.
    EXPECT_TRUE (waitUntil ([&] { return rig.vessik->getActiveKitIndex() == -1; }, 20000));
    ASSERT_TRUE (rig.settle (20000));
}

// Once the executor is shut down it takes no more jobs. The interface must accept that silently:
// no read, nothing pending and no log line, whether the job comes from a call or from a
// notification.
TEST (VessikInterface, ARefusingExecutorDropsTheJobsWithoutAMessage)
{
    InterfaceRig rig;
    rig.executor->shutdownJobs (1000);
    // The capture starts after the shutdown, so lines logged by the shutdown itself are not
    // counted.
    Zandorix::LogCapture log;
    rig.vessik->updateAllFromMachineAsync();
    // The empty pointer means that no caller waits to be signalled.
    rig.vessik->updateProjectFromMachineAsync ({});
    rig.device.emitNotification (13, 0, 0, 0);
    // The active kit is set from the report without a job, so the marker still gets through and
    // shows that the notification before it has been handled.
    ASSERT_NO_FATAL_FAILURE (passNotifications (rig));
    EXPECT_EQ (rig.executor->getNumJobs(), 0);
    EXPECT_EQ (rig.worker->getNumPendingReadRequests(), 0);
    EXPECT_TRUE (rig.reads().empty());
    EXPECT_TRUE (log.entries().empty());
}

// Sends each command once and compares what the instrument received, field by field and in the
// order of sending.
TEST (VessikInterface, CommandsCarryTheirBytes)
{
    InterfaceRig rig;
    auto& v = *rig.vessik;
    struct Case
    {
        std::function<bool()> send;
        uint8_t command, dataType;
        uint16_t argument;
        Bytes payload;
    };
    // With two operands the source comes first: saving track 2 to pool slot 7 sends (2, 7),
    // loading it back sends (7, 2). Commands with a single operand carry it in the argument and
    // have no payload.
    const Case cases[] = {
        { [&] { return v.saveTrackSoundToPool (2, 7); }, 0x44, 35, 0, be32 (2, 7) },
        { [&] { return v.loadPoolSoundToTrack (2, 7); }, 0x43, 35, 0, be32 (7, 2) },
        { [&] { return v.removePoolSound (5); }, 0x42, 35, 5, {} },
        { [&] { return v.saveTrackSoundToLibrary (1, 300); }, 0x44, 37, 0, be32 (1, 300) },
        { [&] { return v.loadLibrarySoundToTrack (1, 300); }, 0x43, 37, 0, be32 (300, 1) },
        { [&] { return v.copyPoolSoundToLibrary (3, 300); }, 0x45, 35, 0, be32 (3, 300) },
        { [&] { return v.copyLibrarySoundToPool (300, 3); }, 0x45, 37, 0, be32 (300, 3) },
        { [&] { return v.removeLibrarySound (4095); }, 0x42, 37, 4095, {} },
        { [&] {
             // The payload is one byte for the 12 and then the number, high byte first, five bytes
             // in all.
             return v.transmitTotalRecallRequest ({ 12, 0x11223344 });
         },
          0x50,
          0,
          0,
          { 0x0C, 0x11, 0x22, 0x33, 0x44 } },
        { [&] { return v.reloadKit(); }, 0x40, 13, 0, {} },
        { [&] { return v.saveKit(); }, 0x41, 13, 0, {} },
        { [&] { return v.clearKit(); }, 0x42, 13, 0, {} },
        { [&] { return v.loadKit (5); }, 0x43, 13, 5, {} },
        { [&] { return v.saveKitToSlot (127); }, 0x44, 13, 127, {} },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (c.send());
    // Refused before anything is sent.
    EXPECT_FALSE (v.loadKit (128));
    // These values lie just outside the ranges: kits and pool slots end at 127, tracks at 3 and
    // library positions at 4095. The table above sends 127 and 4095 as values that are still
    // accepted.
    EXPECT_FALSE (v.saveKitToSlot (-1));
    EXPECT_FALSE (v.saveTrackSoundToPool (4, 0));
    EXPECT_FALSE (v.removePoolSound (128));
    EXPECT_FALSE (v.removeLibrarySound (4096));

    ASSERT_TRUE (waitUntil ([&] { return rig.device.storageCommands().size() >= std::size (cases); }));
    const auto sent = rig.device.storageCommands();
    ASSERT_EQ (sent.size(), std::size (cases));
    for (size_t i = 0; i < sent.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (sent[i].channelByte, 0xE1);
        EXPECT_EQ (sent[i].command, cases[i].command);
        EXPECT_EQ (sent[i].dataType, cases[i].dataType);
        EXPECT_EQ (sent[i].argument, cases[i].argument);
        EXPECT_EQ (sent[i].payload, cases[i].payload);
        if (i > 0)
        {
            // The sequence numbers must rise from command to command but need not be consecutive.
            // The first has none before it to compare with.
            EXPECT_GT (sent[i].seqNr, sent[i - 1].seqNr);
        }
    }
}

// Follows the project image through four stages on one rig: a good transfer, a session id, an
// empty answer that is retried, and a read that fails. The counts of reads and images carry on
// from stage to stage, so a new transfer in the middle shifts the later numbers.
TEST (VessikInterface, ProjectImageAndSession)
{
    InterfaceRig rig;
    Zandorix::LogCapture log;
    RecallListener listener (rig.vessik->getTotalRecallState());
    rig.vessik->getTotalRecallState().addListener (&listener);

    // The event is shared with the job, so it stays alive for whichever of the two lets go last.
    auto done = std::make_shared<juce::WaitableEvent>();
    rig.vessik->updateProjectFromMachineAsync (done);
    // The signal comes after the image is stored and the listener told, which is why the checks
    // below need no wait of their own.
    ASSERT_TRUE (done->wait (10000));
    const auto image = rig.device.record (27);
    ASSERT_FALSE (image.empty());
    EXPECT_EQ (rig.vessik->getTotalRecallState().getProjectData(), juce::MemoryBlock (image.data(), image.size()));
    EXPECT_EQ (listener.images.load(), 1);
    EXPECT_TRUE (log.contains ("Machine zazoz uzaver image received! Size=" + std::to_string (image.size())));

    // The id is sent high byte first, so these four bytes read as 0xDEADBEEF.
    rig.device.setRecord (40, 0, { 0xDE, 0xAD, 0xBE, 0xEF });
    rig.device.emitNotification (40, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return listener.sessions.load() == 1; }));
    EXPECT_EQ (rig.vessik->getTotalRecallState().getSessionId(), 0xDEADBEEFu);

    // An empty answer is no image: the read stays pending and is sent again at its deadline, where
    // the instrument's real image is taken.
    rig.device.setAnswerFault (SimVessik::projectImage, SimVessik::AnswerFault::empty);
    auto retried = std::make_shared<juce::WaitableEvent>();
    rig.vessik->updateProjectFromMachineAsync (retried);
    ASSERT_TRUE (waitUntil ([&] { return log.contains (spdlog::level::err, "Could not handle response data!"); }));
    // One read from the first transfer and one from this one: the empty answer alone has not
    // caused a new read.
    EXPECT_EQ (rig.readsOf (27), 2u);
    EXPECT_EQ (rig.worker->getNumPendingReadRequests(), 1);
    EXPECT_EQ (listener.failures.load(), 0);
    // The fault must be gone before the clock moves, or the repeated read would get an empty
    // answer again.
    rig.device.setAnswerFault (SimVessik::projectImage, SimVessik::AnswerFault::none);
    // The clock moves on by 31 seconds and the worker is woken, so the retry comes without a real
    // wait.
    rig.passTimeout();
    ASSERT_TRUE (retried->wait (10000));
    EXPECT_EQ (rig.readsOf (27), 3u);
    EXPECT_EQ (listener.images.load(), 2);
    EXPECT_EQ (listener.failures.load(), 0);
    EXPECT_EQ (rig.vessik->getTotalRecallState().getProjectData(), juce::MemoryBlock (image.data(), image.size()));

    // An instrument that holds no image: the read fails once cleared, the caller is not signalled.
    rig.device.setRecord (27, 0, {});
    auto second = std::make_shared<juce::WaitableEvent>();
    rig.vessik->updateProjectFromMachineAsync (second);
    // The read must have reached the instrument first; clearing earlier could find nothing pending
    // to end.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (27) == 4; }));
    rig.worker->clearPendingReadRequests();
    ASSERT_TRUE (waitUntil ([&] { return listener.failures.load() == 1; }));
    EXPECT_TRUE (log.contains (spdlog::level::err, "Project transfer has failed!"));
    // A wait of 0 only asks whether the event is set. The failure has been reported by now, so a
    // signal that came with it would be seen.
    EXPECT_FALSE (second->wait (0));
    EXPECT_EQ (listener.images.load(), 2);
    // A failed transfer leaves the last good image in place.
    EXPECT_EQ (rig.vessik->getTotalRecallState().getProjectData().getSize(), image.size());
    rig.vessik->getTotalRecallState().removeListener (&listener);
}

// One thread copies the names over and over while 20 listings replace them. A copy must be either
// empty, as before the first listing, or complete with 128 names.
TEST (VessikInterface, KitNamesAreCopiedWhileTheListingIsSwappedIn)
{
    InterfaceRig rig;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::thread reader (
        [&]
        {
            while (!stop)
            {
                const auto names = rig.vessik->getKitNames();
                if (!names.isEmpty() && names.size() != 128)
                    ++torn;
            }
        });
    for (int i = 0; i < 20; ++i)
        rig.device.emitNotification (41, 0, 0, 0);
    // Each of the 20 notifications must cause its own read; they are not merged into fewer.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (41) == 20; }));
    ASSERT_TRUE (rig.settle());
    stop = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (rig.vessik->getKitNames()[2], juce::String (SimVessik::VessikDevice::initialKitName (2)));
}

// Checks the end of an interface twice: one that goes while another on the same worker carries on,
// and one that goes while its job is still waiting for an answer.
TEST (VessikInterface, EndsWithoutAJobTouchingItAfterwards)
{
    InterfaceRig rig;
    // A second interface on the same worker, gone again: notifications reach only the first.
    {
        // Declared before the interface, so it is destroyed after it. Its jobs are shut down while
        // the interface still exists, the same order the rig keeps.
        JobExecutor otherJobs (2);
        VessikInterface other (rig.worker.get(), &otherJobs);
        otherJobs.shutdownJobs (1000);
    }
    rig.device.emitNotification (13, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (13) == 1; }));
    ASSERT_TRUE (rig.settle());
    // A second read here would mean that the interface now gone had still been told of the
    // notification.
    EXPECT_EQ (rig.readsOf (13), 1u);

    // A job waiting on a read that is never answered: the executor ends it, then the interface goes.
    rig.device.port().setSilent (true);
    rig.vessik->updateKitNameListingAsync();
    // Once the read has arrived, the job is waiting for an answer that the silent instrument does
    // not give.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (41) == 1; }));
    const auto start = std::chrono::steady_clock::now();
    // The job is allowed 100 ms to end, and the check below fails if the shutdown takes 2.5
    // seconds or more, as it would if the job sat out the 30 or so seconds of a read's time-out.
    rig.executor->shutdownJobs (100);
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (2500)); // the job heeds the stop
    EXPECT_EQ (rig.executor->getNumJobs(), 0);
    // The interface goes before the pending read is cleared, because the end of that read must
    // find no one to call.
    rig.vessik.reset();
    // The read's end and a late notification find nobody.
    rig.worker->clearPendingReadRequests();
    rig.device.port().setSilent (false);
    rig.device.emitNotification (41, 0, 0, 0);
    rig.device.emitNotification (5, 0, 1, 1);
    ASSERT_TRUE (waitUntil ([&] { return rig.worker->getNumPendingReadRequests() == 0; }));
}

// The actions are called on the pool and the library, not on the interface. Each must send its
// command and then ask for the listing it has changed.
TEST (VessikInterface, PoolAndLibraryActionsSendThenReadTheirListingAgain)
{
    InterfaceRig rig;
    auto& v = *rig.vessik;
    ASSERT_TRUE (v.getSoundPool().saveTrackSound (1, 9));
    ASSERT_TRUE (v.getSoundLibrary().saveTrackSound (0, 600));
    ASSERT_TRUE (v.getSoundLibrary().clearSlot (600));
    // The instrument may report the changes too; each action asks at least once itself.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (36) >= 1 && rig.readsOf (38, 2) >= 2; }));
    ASSERT_TRUE (rig.settle());
    const auto sent = rig.device.storageCommands();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[0].command, 0x44);
    EXPECT_EQ (sent[0].dataType, 35);
    EXPECT_EQ (sent[0].payload, be32 (1, 9));
    EXPECT_EQ (sent[1].command, 0x44);
    EXPECT_EQ (sent[1].dataType, 37);
    EXPECT_EQ (sent[1].payload, be32 (0, 600));
    EXPECT_EQ (sent[2].command, 0x42);
    EXPECT_EQ (sent[2].dataType, 37);
    EXPECT_EQ (sent[2].argument, 600);
    // The two counts together make up the whole list, so a read of another record or bank would
    // make the sum too small.
    EXPECT_EQ (rig.reads().size(), rig.readsOf (36) + rig.readsOf (38, 2)); // only the pool and bank 2
}

// Needs no rig: the records are taken straight from the simulated instrument and go through
// decoding, upgrading where there are older versions, and reading.
TEST (VessikInterface, ANewInstrumentsRecordsReadWithoutAWarningThePatternProjectsDoNot)
{
    // Every record the interface reads and range-checks, through the readers the update messages
    // use, on this thread so that their messages are captured.
    const auto warningsOf = [] (const SimVessik::VessikDevice& device)
    {
        StorageOutputCapture out;
        // The traits object is passed only for its type, which selects the decoder; its value is
        // not used.
        const auto decode = [&] (auto traits, uint8_t dataType, uint16_t argument)
        {
            const auto bytes = device.record (dataType, argument);
            return decltype (traits)::decode (bytes.data(), static_cast<int> (bytes.size()));
        };
        auto kit = decode (ReadRequestTraits<kitStorageContainer_t> {}, 13, 0);
        // The order is fixed by &&: a record that fails to decode is not upgraded, and one that
        // fails to upgrade is not read, because the reader takes the newest layout, here v10. The
        // result goes into a temporary that is dropped at the end of the line; only success and
        // the messages matter.
        EXPECT_TRUE (kit && Serializer::upgradeKit (kit.get()) && Serializer::readKit (std::make_unique<kit_t>().get(), &kit->v10));
        for (uint16_t track = 0; track < 4; ++track)
        {
            auto sound = decode (ReadRequestTraits<soundStorageContainer_t> {}, 4, track);
            EXPECT_TRUE (sound && Serializer::upgradeSound (sound.get()) &&
                         Serializer::readSound (std::make_unique<sound_t>().get(), &sound->v5));
        }
        auto fx = decode (ReadRequestTraits<fxSetupStorageContainer_t> {}, 9, 4);
        EXPECT_TRUE (fx && Serializer::upgradeFxSetup (fx.get()) &&
                     Serializer::readFxParams (std::make_unique<fxSetup_t>().get(), &fx->v4));
        auto cv = decode (ReadRequestTraits<cvSetupStorageContainer_t> {}, 12, 5);
        EXPECT_TRUE (cv && Serializer::upgradeCvSetup (cv.get()) &&
                     Serializer::readCvParams (std::make_unique<cvSetup_t>().get(), &cv->v5));
        // Twelve blocks are read here, although a notification for a macro above 9 is ignored.
        // These records have one layout and need no upgrade.
        for (uint16_t block = 0; block < 12; ++block)
        {
            auto perf = decode (ReadRequestTraits<perfParamStorage_v0_t> {}, 16, block);
            EXPECT_TRUE (perf && Serializer::readModulationBlock (std::make_unique<perfParam_t>().get(), perf.get()));
        }
        auto settings = decode (ReadRequestTraits<projectSettingsStorage_v5_t> {}, 24, 0);
        EXPECT_TRUE (settings && Serializer::readSettings (std::make_unique<projectSettings_t>().get(), settings.get()));
        auto globals = decode (ReadRequestTraits<projectGlobalsStorage_v11_t> {}, 21, 0);
        EXPECT_TRUE (globals && Serializer::readGlobals (std::make_unique<projectGlobals_t>().get(), globals.get()));
        return out.text();
    };

    SimVessik::VessikDevice device;
    EXPECT_EQ (warningsOf (device), "");
    device.serveProject (SimVessik::Project::pattern);
    const auto pattern = warningsOf (device);
    // This also proves the capture itself: if it saw no messages, the two empty results would mean
    // nothing.
    EXPECT_NE (pattern.find ("WARNING: 'src->"), std::string::npos) << pattern;
    device.serveProject (SimVessik::Project::initial);
    // The same device is switched back, so the warnings came from the pattern project and do not
    // stay with the device.
    EXPECT_EQ (warningsOf (device), "");
}
