/*
 * Checks the data objects of an ArdelonInterface inside the process, with no instrument attached.
 * One path goes inwards: a preset, a settings record or a preset list is applied whole, and its
 * fields are then read back one by one through their identifiers. The other goes back: single
 * edits to the sound must show up in the preset image, which exists only once a preset has been
 * applied. The registration order is pinned as well, because the lookups and the host's list are
 * built on it.
 */
#include "ardelon_model/ArdelonInterface.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
using namespace Ardelon;

struct Objects
{
    // Declared before the interface, so JUCE's message manager is set up first and torn down last,
    // after everything that may still post to it.
    juce::ScopedJuceInitialiser_GUI juceInit;
    ArdelonInterface ardelon { nullptr, nullptr };
};

TEST (ArdelonDataObjects, RegistrationFollowsTheTableRows)
{
    Objects o;
    auto& sound = o.ardelon.getSound();
    const auto ids = sound.getIds();
    ASSERT_EQ (ids.size(), 44u);                // 43 numbers and the name
    EXPECT_EQ (sound.getMaxStringLength(), 32); // the other instruments' texts hold 16
    std::size_t n = 0;
    // n walks the registered identifiers in step with the table, so a missing or swapped
    // registration shows at the first row where the two part. The name is not among these rows,
    // which is why the count above is one higher than the numbers.
    for (const auto& p : presetParameterIds)
    {
        SCOPED_TRACE (p.id->toString());
        EXPECT_EQ (ids[n++], *p.id);
        const auto& row = getParameter (p.logicalId);
        int number = -1, destination = -1, transmit = -1, def = -1;
        EXPECT_TRUE (sound.getParameterNumber (*p.id, number));
        EXPECT_EQ (number, p.logicalId);
        // The modulation destination is the row's storage index, the same number that indexes
        // preset_t::value. The filter frequency, for example, is destination 13 and is read from
        // value[13].
        EXPECT_TRUE (sound.getModulationDestination (*p.id, destination));
        EXPECT_EQ (destination, row.getStorageIndex());
        EXPECT_TRUE (sound.getTransmitNumber (*p.id, transmit));
        EXPECT_EQ (transmit, row.getTlId());
        EXPECT_TRUE (sound.getDefaultValue (*p.id, def));
        EXPECT_EQ (def, row.getRange().defaultValue);
        EXPECT_EQ (sound.getDisplayName (*p.id), juce::String (row.getLongName()));
        EXPECT_EQ (sound.getSecondaryText (*p.id), juce::String (row.getSectionName()));
        EXPECT_EQ (sound.getExtraFlag (*p.id, 0), row.isLfoDestination());
        EXPECT_EQ (sound.getExtraFlag (*p.id, 1), row.isEnvDestination());
        EXPECT_EQ (sound.getExtraFlag (*p.id, 2), row.isControlInDestination());
    }
    // 34 of the 43 numbers are left once Preset_None and the eight control voltage and expression
    // parameters are taken out.
    const auto automatable = sound.getAutomatableIds (0);
    ASSERT_EQ (automatable.size(), 34u);
    EXPECT_EQ (automatable.front(), Preset_DistCircuitSelect);
    EXPECT_EQ (automatable.back(), Preset_LfoDepth2);
    EXPECT_EQ (sound.findIdByModulationDestination (13), Preset_FilterFrequency);
    // Storage indices 6 to 9 hold values without an identifier. The lookup answers them with the
    // object's own none identifier, as opposed to a null one.
    EXPECT_EQ (sound.findIdByModulationDestination (7), Preset_None); // a gate value: no identifier
    EXPECT_EQ (sound.getNoneId(), Preset_None);
    juce::String name;
    EXPECT_TRUE (sound.getStringValue (Preset_Name, name));
    EXPECT_EQ (name, "NEW PRESET");

    auto& settings = o.ardelon.getSettings();
    const auto settingIds = settings.getIds();
    ASSERT_EQ (settingIds.size(), 36u);
    for (std::size_t i = 0; i < settingIds.size(); ++i)
        EXPECT_EQ (settingIds[i], *settingsParameterIds[i].id);
    // The settings offer nothing to the host, and their none identifier is null, whereas the sound
    // registers a real Preset_None.
    EXPECT_TRUE (settings.getAutomatableIds (0).empty());
    EXPECT_TRUE (settings.getNoneId().isNull());
}

// The Sound's registrations in order, and which of them the host sees: this order is the order of
// the host parameters.
TEST (ArdelonDataObjects, SoundRegistersItsFortyThreeNumbersInHostOrder)
{
    struct Row
    {
        const juce::Identifier* id;
        // True where the identifier is expected in getAutomatableIds (0).
        bool host;
    };
    // The position in this table is what counts. Counted from 0, Preset_FilterFrequency is
    // registration 9 but host parameter 8, because Preset_None is hidden from the host. A visible
    // row inserted ahead of it would push it and every later host parameter one place on.
    const Row rows[] = {
        { &Preset_None, false },
        { &Preset_DistCircuitSelect, true },
        { &Preset_DistDrive, true },
        { &Preset_DistWetLevel, true },
        { &Preset_DistDryWetMix, true },
        { &Preset_DistPresetVolume, true },
        { &Preset_EqualizerLow, true },
        { &Preset_EqualizerHigh, true },
        { &Preset_FilterMode, true },
        { &Preset_FilterFrequency, true },
        { &Preset_FilterFrequencyPan, true },
        { &Preset_FilterResonance, true },
        { &Preset_FilterDirt, true },
        { &Preset_EnvThreshold, true },
        { &Preset_EnvAttack, true },
        { &Preset_EnvRelease, true },
        { &Preset_EnvFilterDepth, true },
        { &Preset_EnvBase, true },
        { &Preset_EnvWidth, true },
        { &Preset_EnvMode, true },
        { &Preset_EnvDest1, true },
        { &Preset_EnvDepth1, true },
        { &Preset_EnvDest2, true },
        { &Preset_EnvDepth2, true },
        { &Preset_LfoWaveform, true },
        { &Preset_LfoSpeed, true },
        { &Preset_LfoMultiplier, true },
        { &Preset_LfoFilterDepth, true },
        { &Preset_LfoStartPhase, true },
        { &Preset_LfoFade, true },
        { &Preset_LfoMode, true },
        { &Preset_LfoDest1, true },
        { &Preset_LfoDepth1, true },
        { &Preset_LfoDest2, true },
        { &Preset_LfoDepth2, true },
        { &Preset_ControlVoltageDestA, false },
        { &Preset_ControlVoltageAmountA, false },
        { &Preset_ExpressionDestA, false },
        { &Preset_ExpressionAmountA, false },
        { &Preset_ControlVoltageDestB, false },
        { &Preset_ControlVoltageAmountB, false },
        { &Preset_ExpressionDestB, false },
        { &Preset_ExpressionAmountB, false },
    };
    Objects o;
    auto& sound = o.ardelon.getSound();
    const auto ids = sound.getIds();
    // An assertion that ends the test, since the loop below indexes ids by the row number and must
    // not run past its end.
    ASSERT_EQ (ids.size(), std::size (rows) + 1); // and the name
    std::vector<juce::Identifier> host;
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        EXPECT_EQ (ids[i], *rows[i].id) << "registration " << i + 1;
        if (rows[i].host)
            host.push_back (*rows[i].id);
    }
    // Comparing the whole vectors checks membership and order in one go: a hidden parameter that
    // became visible fails here just as two swapped ones do.
    const auto automatable = sound.getAutomatableIds (0);
    EXPECT_EQ (automatable, host);
}

TEST (ArdelonDataObjects, ApplyPresetSetsValuesAndKeepsTheGateInTheImage)
{
    Objects o;
    auto& sound = o.ardelon.getSound();
    EXPECT_FALSE (sound.getPresetImage().has_value());
    // Before the first preset nothing is written into an image.
    sound.setValueFromMachine (Preset_EnvDepth2, 1000, false);
    EXPECT_FALSE (sound.getPresetImage().has_value());

    preset_t p {};
    std::strcpy (p.name, "FIRST");
    // Each index gets its own number, so a value read from the wrong place can't match by
    // accident. The largest, 46 * 256 = 11776, still fits the signed 16-bit field.
    for (int i = 1; i < 47; ++i)
        p.value[i] = static_cast<std::int16_t> (i * 256);
    sound.applyPreset (p);
    int v = 0;
    EXPECT_TRUE (sound.getValue (Preset_FilterFrequency, v));
    EXPECT_EQ (v, 13 * 256);
    EXPECT_TRUE (sound.getValue (Preset_ExpressionAmountB, v));
    EXPECT_EQ (v, 46 * 256);
    juce::String name;
    sound.getStringValue (Preset_Name, name);
    EXPECT_EQ (name, "FIRST");
    auto image = sound.getPresetImage();
    ASSERT_TRUE (image.has_value());
    // The gate values 1536 to 2304 have no identifier to be read by, so the image is the only
    // place that keeps them between receiving a preset and handing it on.
    for (int gate = 6; gate <= 9; ++gate)
        EXPECT_EQ (image->value[gate], gate * 256);

    // Edits reach the image: a value at its storage index, the name.
    sound.setValueFromMachine (Preset_EnvDepth2, 20000, false);
    sound.setStringValueFromMachine (Preset_Name, "RENAMED");
    // The image is fetched again after each edit, because the one taken earlier is a copy and
    // doesn't follow the sound. Index 36 held 36 * 256 = 9216 before the edit.
    image = sound.getPresetImage();
    EXPECT_EQ (image->value[36], 20000);
    EXPECT_STREQ (image->name, "RENAMED");

    // A shorter name leaves nothing of the longer one behind it: the field is zero to its end.
    sound.setStringValueFromMachine (Preset_Name, "AB");
    image = sound.getPresetImage();
    EXPECT_STREQ (image->name, "AB");
    // The string comparison stops at the first zero and would miss leftovers. Writing just "AB"
    // and its terminator over "RENAMED" would leave "AMED" in bytes 3 to 6.
    for (size_t i = 2; i < sizeof image->name; ++i)
        EXPECT_EQ (image->name[i], 0) << i;
}

TEST (ArdelonDataObjects, ImageCopiesAreAlwaysOneWholeState)
{
    Objects o;
    auto& sound = o.ardelon.getSound();
    preset_t p {};
    // Applied before the writers start, so the reader below finds an image from its first pass on.
    // All zeros also counts as one whole state.
    sound.applyPreset (p);
    // Two writers apply states whose values are all one number (within every row's range); a copy
    // must never mix two states.
    std::atomic<bool> stop { false };
    // The first writer produces 100 to 149 and the second 600 to 649. The ranges don't overlap, so
    // a copy that holds parts of both writers always contains unequal values, and successive
    // states of one writer differ too.
    const auto writer = [&] (int base)
    {
        for (int n = 0; !stop.load(); ++n)
        {
            preset_t state {};
            for (int i = 1; i < 47; ++i)
                state.value[i] = static_cast<std::int16_t> (base + n % 50);
            for (int i = 6; i <= 9; ++i)
                state.value[i] = 0; // noise gate values stay outside the registered ones
            sound.applyPreset (state);
        }
    };
    std::thread a (writer, 100), b (writer, 600);
    // Differences are counted and checked once at the end, as a torn copy could otherwise report
    // up to 41 failures by itself.
    int mixed = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const auto copy = sound.getPresetImage();
        ASSERT_TRUE (copy.has_value());
        for (int k = 1; k < 47; ++k)
            if (k < 6 || k > 9)
                mixed += copy->value[k] != copy->value[1] ? 1 : 0;
    }
    // The flag has to be set before the joins: the writers loop until they see it.
    stop.store (true);
    a.join();
    b.join();
    EXPECT_EQ (mixed, 0);
}

TEST (ArdelonDataObjects, SettingsApplyFromTheirStorageOffsets)
{
    Objects o;
    settings_t s {};
    // 36000 lies above the signed 16-bit maximum of 32767, while the -1 and -5500 below must keep
    // their sign. Together they show that each field is widened in its own way.
    s.tempo = 36000;
    s.midiChannel = -1;
    s.fxActiveOnChannels = 2;
    s.controlB[1] = -5500; // CV zero level of port B
    s.preset = 17;
    o.ardelon.getSettings().applySettings (s);
    auto& settings = o.ardelon.getSettings();
    int v = 0;
    settings.getValue (Settings_Tempo, v);
    EXPECT_EQ (v, 36000);
    settings.getValue (Settings_MidiChannel, v);
    EXPECT_EQ (v, -1);
    settings.getValue (Setting_FxActiveOnChannels, v);
    EXPECT_EQ (v, 2);
    settings.getValue (Settings_CvZeroB, v);
    EXPECT_EQ (v, -5500);
    settings.getValue (Settings_Preset, v);
    EXPECT_EQ (v, 17);
}

TEST (ArdelonDataObjects, ValuesPushedOnConnectionOutliveTheNextRecordOnly)
{
    // The record that answers the first read may have been taken before the push arrived.
    Objects o;
    auto& settings = o.ardelon.getSettings();
    settings.setValueFromMachine (Setting_FxActiveOnChannels, 2, false);
    // The identifier is held back from one record. The first record's 1 is ignored and the pushed
    // 2 stays, while the tempo of the same record is taken. The same record applied again then
    // sets 1, so later changes on the instrument aren't blocked for good.
    settings.keepPushedUntilNextRecord ({ Setting_FxActiveOnChannels });
    settings_t s {};
    s.fxActiveOnChannels = 1;
    s.tempo = 12000;
    settings.applySettings (s);
    int v = 0;
    settings.getValue (Setting_FxActiveOnChannels, v);
    EXPECT_EQ (v, 2);
    settings.getValue (Settings_Tempo, v);
    EXPECT_EQ (v, 12000);
    EXPECT_TRUE (settings.hasReportedActive());

    settings.applySettings (s);
    settings.getValue (Setting_FxActiveOnChannels, v);
    EXPECT_EQ (v, 1);
}

struct ListListener : SafeChangeListener
{
    void sourceUpdated (SafeChangeBroadcaster&) override
    {
        // Once a call has come in on another thread, the flag stays false whatever follows. It is
        // written before the count goes up, so whoever has seen the count also sees the flag.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++calls;
    }
    std::atomic<int> calls { 0 };
    bool onMessageThread = true;
};

TEST (ArdelonDataObjects, PresetListEntries)
{
    Objects o;
    ListListener listener;
    o.ardelon.getSoundPool().addChangeListener (&listener);
    TlAsyncPresetList list {};
    // Copied by length because the 32 letters leave no room for a terminator; strcpy would write a
    // 33rd byte.
    std::memcpy (list.names[0], "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
    std::strcpy (list.names[5], "FIVE");
    std::thread ([&] { o.ardelon.presetListReceived (list); }).join(); // as a job thread does
    EXPECT_TRUE (tltest::waitUntil ([&] { return listener.calls.load() >= 1; }));
    EXPECT_TRUE (listener.onMessageThread);
    // The listener is a local that dies before the pool does, so it has to be taken off the list
    // first.
    o.ardelon.getSoundPool().removeChangeListener (&listener);
    const auto entries = o.ardelon.getSoundPool().getEntries();
    ASSERT_EQ (entries.size(), 128u);
    EXPECT_EQ (entries[0].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ (entries[5].name, "FIVE");
    EXPECT_EQ (entries[1].name, "");
    // Holds for all 128 entries, including those with an empty name: an empty slot is still marked
    // used and is recognised by its name alone.
    for (const auto& e : entries)
    {
        EXPECT_TRUE (e.used);
        EXPECT_FALSE (e.flag);
        EXPECT_EQ (e.slot, -1);
        EXPECT_EQ (e.value, 0);
    }
}

} // namespace
