/*
 * Runs an ArdelonInterface against a simulated instrument, joined by the Rig, and checks both
 * directions of the traffic. Commands and edits are judged by the telegrams that reach the
 * device's port; answers and notifications are judged by what then stands in the sound, the
 * settings and the sound pool. The traffic is asynchronous, so an expected effect is awaited with
 * waitUntil, and settle comes before most checks that something did not happen. Faulty answers and
 * an instrument that stays silent are covered too. The last test looks at the simulated instrument
 * alone.
 */
#include "ArdelonRig.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include "zandorix/ByteOrder.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace ardelontest;
using namespace Ardelon;

TEST (ArdelonInterface, PresetCommandsOnTheWire)
{
    Rig rig;
    struct Case
    {
        const char* what;
        // The operations hold the rig by reference, so the rig is declared before the table and
        // outlives it.
        std::function<bool()> operation;
        uint8_t command;
        uint16_t argument;
    };
    // Reload and load share command 0x43 and differ only in the argument: 0xFFFF, which is -1 in
    // 16 bits, means the current preset, and 0 to 127 name a slot.
    const Case cases[] = {
        { "reload", [&] { return rig.ardelon->reloadCurrentPreset(); }, 0x43, 0xFFFF },
        { "save", [&] { return rig.ardelon->savePresetToSlot (5); }, 0x44, 5 },
        { "remove", [&] { return rig.ardelon->removePreset (9); }, 0x42, 9 },
        { "load", [&] { return rig.ardelon->loadPresetFromSlot (127); }, 0x43, 127 },
    };
    uint32_t lastSeq = 0;
    for (const auto& c : cases)
    {
        // Needed because 0x43 occurs twice in the table. Without clearing, front() in the load
        // case would return the earlier reload telegram with argument 0xFFFF.
        rig.device.port().clearReceived();
        ASSERT_TRUE (c.operation()) << c.what;
        // A true result says only that the command was accepted; the telegram reaches the port
        // later.
        ASSERT_TRUE (waitUntil ([&] { return !rig.device.port().receivedWithCommand (c.command).empty(); })) << c.what;
        const auto t = rig.device.port().receivedWithCommand (c.command).front();
        EXPECT_EQ (t.dataType, 3) << c.what;
        EXPECT_EQ (t.argument, c.argument) << c.what;
        EXPECT_TRUE (t.payload.empty()) << c.what;
        EXPECT_EQ (t.packetCount, 1u) << c.what;
        // Starting from 0, this requires a first number of at least 1 and a higher one for each
        // further command, whatever its kind.
        EXPECT_GT (t.seqNr, lastSeq) << c.what;
        lastSeq = t.seqNr;
    }
    // Slots outside the list are refused before anything is sent (-1 would read as the reload).
    rig.device.port().clearReceived();
    EXPECT_FALSE (rig.ardelon->loadPresetFromSlot (-1));
    // 128 is the first number past the last slot, 127.
    EXPECT_FALSE (rig.ardelon->savePresetToSlot (128));
    EXPECT_FALSE (rig.ardelon->removePreset (-1));
    EXPECT_TRUE (rig.device.port().received().empty());
}

TEST (ArdelonInterface, EditsAndTheNameOnTheWire)
{
    Rig rig;
    auto& sound = rig.ardelon->getSound();
    // Edits made through setValueFromGui2 travel to the instrument, each as a short change of
    // type, object id and value.
    ASSERT_TRUE (sound.setValueFromGui2 (Preset_FilterFrequency, 20000));
    ASSERT_TRUE (rig.ardelon->getSettings().setValueFromGui2 (Settings_Tempo, 30000));
    ASSERT_TRUE (waitUntil ([&] { return rig.device.realtimeChanges().size() >= 2; }));
    const auto changes = rig.device.realtimeChanges();
    // The search leaves the order of arrival open. Type 4 addresses the preset and type 7 the
    // settings; 28 is the filter frequency's id on the wire, not its storage index 13.
    EXPECT_NE (std::find (changes.begin(), changes.end(), SimArdelon::RealtimeChange { 4, 28, 20000 }), changes.end());
    EXPECT_NE (std::find (changes.begin(), changes.end(), SimArdelon::RealtimeChange { 7, 101, 30000 }), changes.end());

    sound.setValueFromGui2 (Preset_Name, juce::String ("ABCDE"));
    // The name doesn't travel as a realtime change like the numbers do, but as a write with a
    // payload, so it is collected separately.
    ASSERT_TRUE (waitUntil ([&] { return !rig.device.receivedWrites().empty(); }));
    const auto write = rig.device.receivedWrites().back();
    EXPECT_EQ (write.command, 0x10);
    EXPECT_EQ (write.dataType, 5);
    EXPECT_EQ (write.argument, 0);
    ASSERT_EQ (write.payload.size(), 32u);
    EXPECT_EQ (std::memcmp (write.payload.data(), "ABCDE", 5), 0);
    // The whole 32-byte field is sent, with 27 zeros after the five letters, so no tail of a
    // longer name can survive on the instrument.
    for (std::size_t i = 5; i < 32; ++i)
        EXPECT_EQ (write.payload[i], 0);
    EXPECT_TRUE (waitUntil ([&] { return rig.device.currentPreset().name == "ABCDE"; }));
}

TEST (ArdelonInterface, UpdateAllReadsWhatWasNotPushed)
{
    // The first pass has nothing pushed and expects the preset to be read; the second marks it as
    // pushed and expects that read to be left out.
    for (bool pushed : { false, true })
    {
        Rig rig;
        SimArdelon::Settings s;
        s.tempo = 36000;
        s.midiChannel = -1;
        // The second argument is the record version, here and for the preset below. Sending
        // version 1 takes the answers through the upgrade before they reach the data objects.
        rig.device.setSettings (s, 1);
        auto preset = SimArdelon::distinctPreset ("FROM DEVICE");
        rig.device.setCurrentPreset (preset, 1);
        std::array<std::string, SimArdelon::numSlots> names;
        if (pushed)
            rig.ardelon->setPresetPushed();
        rig.device.storeSlot (3, SimArdelon::distinctPreset ("THIRD"));
        rig.ardelon->updateAll();
        ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (6) == 1 && rig.readsOf (8) == 1; }));
        // Settling first makes the count below final. Without it, a count of 0 for the preset
        // could just mean that the read hadn't gone out yet.
        ASSERT_TRUE (rig.settle());
        EXPECT_EQ (rig.readsOf (3), pushed ? 0u : 1u);
        auto& sound = rig.ardelon->getSound();
        juce::String name;
        sound.getStringValue (Preset_Name, name);
        if (pushed)
        {
            // Only the mark was set and no values were sent, so the sound still has its initial
            // name. That proves the device's preset was not applied.
            EXPECT_EQ (name, "NEW PRESET");
            continue;
        }
        // A version 1 preset: the filter pan and the second destinations take their defaults.
        EXPECT_EQ (name, "FROM DEVICE");
        EXPECT_EQ (rig.value (sound, Preset_FilterFrequency), preset.value[13]);
        EXPECT_EQ (rig.value (sound, Preset_FilterFrequencyPan), 16384);
        EXPECT_EQ (rig.value (sound, Preset_EnvDest2), 3840);
        const auto image = sound.getPresetImage();
        ASSERT_TRUE (image.has_value());
        EXPECT_EQ (image->value[7], preset.value[7]); // a gate value
        EXPECT_EQ (rig.value (rig.ardelon->getSettings(), Settings_Tempo), 36000);
        EXPECT_EQ (rig.value (rig.ardelon->getSettings(), Settings_MidiChannel), -1);
        EXPECT_TRUE (waitUntil ([&] { return rig.ardelon->getSoundPool().getEntries()[3].name == "THIRD"; }));
    }
}

TEST (ArdelonInterface, NotificationsFromTheInstrument)
{
    Rig rig;
    rig.ardelon->updateAll();
    // The initial reads must be finished before any knob is turned: an answer arriving late would
    // overwrite the turned values and upset the read counts taken further down.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (3) == 1 && rig.readsOf (6) == 1 && rig.readsOf (8) == 1; }));
    ASSERT_TRUE (rig.settle());
    auto& sound = rig.ardelon->getSound();
    auto& settings = rig.ardelon->getSettings();

    struct Case
    {
        uint8_t type;
        uint16_t objectId;
        // The raw 16 bits as sent; whether they are read as signed depends on the parameter they
        // reach.
        uint16_t value;
        MachineDataObject* object;
        const juce::Identifier* id;
        int expected;
    };
    // The same 16 bits mean different numbers by parameter. 0xEA84 is 60036 unsigned and 60036 -
    // 65536 = -5500 signed, while a tempo of 36000 read as signed would come out as -29536.
    const Case values[] = {
        { 4, 28, 20000, &sound, &Preset_FilterFrequency, 20000 }, { 4, 53, 1000, &sound, &Preset_FilterFrequencyPan, 1000 },
        { 7, 108, 0xFFFF, &settings, &Settings_MidiChannel, -1 }, // signed: "OFF", not "CH16"
        { 7, 101, 36000, &settings, &Settings_Tempo, 36000 },     // unsigned
        { 7, 102, 0xFFFF, &settings, &Settings_Preset, -1 },      { 7, 122, 0xEA84, &settings, &Settings_CvZeroA, -5500 },
    };
    for (const auto& c : values)
    {
        rig.device.turnKnob (c.type, c.objectId, c.value);
        EXPECT_TRUE (waitUntil ([&] { return rig.value (*c.object, *c.id) == c.expected; })) << c.id->toString();
    }

    // Object ids without an identifier change nothing visible.
    rig.device.turnKnob (4, 16, 123); // no row
    rig.device.turnKnob (4, 201, 1);  // a settings row, not the preset's
    rig.device.turnKnob (7, 20, 5);   // a preset row, not the settings'
    rig.device.turnKnob (4, 28, 300); // a marker: the earlier ones were handled before it
    ASSERT_TRUE (waitUntil ([&] { return rig.value (sound, Preset_FilterFrequency) == 300; }));
    // Preset_None is a registered parameter, so a failed lookup that ended in it could have stored
    // the 123 there. Its value must still be 0.
    EXPECT_EQ (rig.value (sound, Preset_None), 0);
    EXPECT_EQ (rig.value (settings, Setting_FxActiveOnChannels), 0);

    // 3 and 6 read again, 8 reads the list again; any other type is logged only.
    const struct
    {
        uint8_t type;
        uint8_t reads;
    } rereads[] = { { 3, 3 }, { 6, 6 }, { 8, 8 } };
    for (const auto& r : rereads)
    {
        // Counted from the present number, since updateAll has already read each of the three
        // once.
        const auto n = rig.readsOf (r.reads);
        rig.device.emitNotification (r.type, 0, 0, 0);
        EXPECT_TRUE (waitUntil ([&] { return rig.readsOf (r.reads) == n + 1; })) << int (r.type);
    }
    Zandorix::LogCapture log;
    // Counts the reads of every type together, so that an unhandled notification can't trigger one
    // unnoticed.
    const auto reads = rig.device.port().receivedWithCommand (0x20).size();
    rig.device.emitNotification (9, 0, 0, 0);
    // 5 is the data type the name is written with, yet as a notification it is as unknown as 9.
    rig.device.emitNotification (5, 0, 0, 0);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.device.port().receivedWithCommand (0x20).size(), reads);
    EXPECT_TRUE (waitUntil ([&] { return log.contains (spdlog::level::err, "Unhandled machine notification: 9"); }));
    EXPECT_TRUE (waitUntil ([&] { return log.contains (spdlog::level::err, "Unhandled machine notification: 5"); }));
    // Called directly with a null payload. With a payload, type 3 would start a read of the
    // preset, so an unchanged read count shows that the missing payload is noticed first.
    rig.ardelon->onTlAsyncNotification (3, 0, nullptr); // without payload: nothing
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.device.port().receivedWithCommand (0x20).size(), reads);
}

TEST (ArdelonInterface, PresetListChangesAndCommandsOfTheInstrument)
{
    Rig rig;
    rig.device.storeSlot (9, SimArdelon::distinctPreset ("NINE"));
    rig.ardelon->updatePresetListAsync();
    // Seeing "NINE" here gives the removal below its meaning: the entry's name is empty at the
    // start, so waiting for an empty name would otherwise succeed at once.
    ASSERT_TRUE (waitUntil ([&] { return rig.ardelon->getSoundPool().getEntries()[9].name == "NINE"; }));

    // A save on the instrument announces the list; the editor reads it again.
    rig.device.setCurrentPreset (SimArdelon::distinctPreset ("SAVED"));
    // Goes through the pool, as the list in the editor would. No read of the list is requested
    // here; the new name can only come from the instrument's announcement.
    ASSERT_TRUE (rig.ardelon->getSoundPool().savePreset (5));
    EXPECT_TRUE (waitUntil ([&] { return rig.ardelon->getSoundPool().getEntries()[5].name == "SAVED"; }));
    ASSERT_TRUE (rig.ardelon->removePreset (9));
    EXPECT_TRUE (waitUntil ([&] { return rig.ardelon->getSoundPool().getEntries()[9].name.isEmpty(); }));

    // A load announces the preset, which the editor reads, and the settings' current slot, without the
    // settings read again.
    ASSERT_TRUE (rig.ardelon->loadPresetFromSlot (5));
    juce::String name;
    // The call has to stand before the comparison, as it fills the name that is compared. So far
    // only the list has been read, so "SAVED" in the sound proves that the preset was fetched.
    EXPECT_TRUE (waitUntil ([&] { return rig.ardelon->getSound().getStringValue (Preset_Name, name) && name == "SAVED"; }));
    EXPECT_TRUE (waitUntil ([&] { return rig.value (rig.ardelon->getSettings(), Settings_Preset) == 5; }));
}

TEST (ArdelonInterface, HostileAnswersLeaveEveryValueUnchangedAndAreLogged)
{
    using SimArdelon::Fault;
    using TlSim::ReadFault;
    struct Case
    {
        const char* what;
        // Prepares the fault on the device before the read is requested.
        std::function<void (SimArdelon::ArdelonDevice&)> arm;
        const char* logged;
    };
    // The returned function keeps the fault by value, because it runs long after this call has
    // ended.
    const auto brokenPreset = [] (Fault f)
    {
        return [f] (SimArdelon::ArdelonDevice& d)
        { d.setRecord (3, 0, SimArdelon::breakRecord (SimArdelon::presetRecord (SimArdelon::distinctPreset ("BROKEN"), 3), f)); };
    };
    // The code tells which check refused the record: 1 the magic, 3 the version, 4 the CRC. Length
    // has no code of its own here: the short record fails as a bad CRC, and the 300 bytes of 0x5A
    // fail at the magic.
    const Case cases[] = {
        { "bad magic", brokenPreset (Fault::badMagic), "check code 1" },
        { "bad CRC", brokenPreset (Fault::littleEndianCrc), "check code 4" },
        { "short", brokenPreset (Fault::shortRecord), "check code 4" },
        { "long", [] (SimArdelon::ArdelonDevice& d) { d.setRecord (3, 0, SimArdelon::Bytes (300, 0x5A)); }, "check code 1" },
        { "version 4", brokenPreset (Fault::version4), "check code 3" },
        { "wrong data type", [] (SimArdelon::ArdelonDevice& d) { d.port().queueReadFault (ReadFault::wrongDataType); },
          "Wrong data type in read response!" },
    };
    for (const auto& c : cases)
    {
        // Created before the rig and so destroyed after it, which keeps the capture in place for
        // everything the rig logs. A new rig for each case also gives untouched initial values.
        Zandorix::LogCapture log;
        Rig rig;
        c.arm (rig.device);
        rig.ardelon->updatePresetAsync();
        // The log entry shows that the answer has been handled. Checked any earlier, the values
        // would be unchanged simply because nothing had arrived.
        ASSERT_TRUE (waitUntil ([&] { return log.contains (c.logged); })) << c.what;
        juce::String name;
        rig.ardelon->getSound().getStringValue (Preset_Name, name);
        EXPECT_EQ (name, "NEW PRESET") << c.what;
        EXPECT_EQ (rig.value (rig.ardelon->getSound(), Preset_FilterFrequency), 32512) << c.what;
        // With 32512 still in the filter frequency and no image, the record was refused as a whole
        // and not applied up to the damaged place.
        EXPECT_FALSE (rig.ardelon->getSound().getPresetImage().has_value()) << c.what;
    }

    // Broken settings are dropped as well.
    Zandorix::LogCapture log;
    Rig rig;
    SimArdelon::Settings s;
    s.tempo = 20000;
    // One value byte is altered after the record was built, so its CRC no longer fits. Had it been
    // applied, the tempo would not be the initial 14400.
    rig.device.setRecord (6, 0, SimArdelon::breakRecord (SimArdelon::settingsRecord (s, 2), Fault::changedValueByte));
    rig.ardelon->updateSettingsAsync();
    ASSERT_TRUE (waitUntil ([&] { return log.contains ("Settings from the instrument dropped, check code 4"); }));
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.value (rig.ardelon->getSettings(), Settings_Tempo), 14400);
}

TEST (ArdelonInterface, ASilentReadEndsWithinItsSliceWhenTheJobIsAskedToStop)
{
    Rig rig;
    rig.device.port().setSilent (true);
    rig.ardelon->updatePresetAsync();
    // Both conditions together mean that the request is out and its job is still waiting for the
    // answer, which is the state the shutdown has to interrupt.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (3) >= 1 && rig.executor->getNumJobs() == 1; }));
    const auto t0 = std::chrono::steady_clock::now();
    rig.executor->shutdownJobs (0); // no waiting for the pool: the job is asked to stop at once
    EXPECT_EQ (rig.executor->getNumJobs(), 0);
    // The waiting read has to notice the request to stop between two slices of its wait; sitting
    // out a longer timeout would break this limit.
    EXPECT_LT (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (2500));
}

} // namespace

// A new simulated instrument holds a preset a user would meet: every value its parameter accepts (lists
// within their entries, destinations naming targets, the name legible); the editor then shows it as
// the instrument has it.
TEST (ArdelonInterface, ANewInstrumentsPresetHoldsOnlyValuesItsParametersAccept)
{
    SimArdelon::ArdelonDevice device;
    const auto preset = device.currentPreset();
    EXPECT_EQ (preset.name, "INIT");
    int rows = 0;
    for (const auto& row : parameterTable)
    {
        if (row.getGroup() != groupPreset || row.getStorageIndex() < 1)
            continue;
        ++rows;
        const auto value = preset.value[(size_t) row.getStorageIndex()];
        // Validity and the two limits are checked separately, so a failure tells which of the
        // rules the value breaks.
        EXPECT_TRUE (row.isValid (value)) << row.getLongName() << " = " << value;
        EXPECT_GE (value, row.getRange().min) << row.getLongName();
        EXPECT_LE (value, row.getRange().max) << row.getLongName();
    }
    // Makes sure the filter above didn't skip rows: each value except index 0 has one, including
    // the gate values that have no identifier.
    EXPECT_EQ (rows, (int) SimArdelon::numPresetValues - 1);
}
