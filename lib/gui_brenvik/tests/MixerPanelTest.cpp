// The kit tab's "MIXER" on the sampler's rig: strips, their encodings both ways, resets, layout, hue.
#include "KitPageFixture.h"

#include "brenvik_model/BrenvikDataObject.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/MixerPanel.h"
#include "gui_brenvik/TrackIds.h"

namespace tltest
{
namespace
{
using namespace Brenvik;

// The fixture builds the panel from the rig's processor at 596 by 242, the size the exact bounds
// in the layout test are worked out from.
struct Mixer : KitPageFixture<MixerPanel>
{
    Mixer() : KitPageFixture ([] (BrenvikAudioProcessor& p) { return std::make_unique<MixerPanel> (p); }, { 0, 0, 596, 242 }) {}
    BVChannelComponent& strip (int i) { return *page->strips[(size_t) i]; }
    Settings& settings() { return rig.model().getSettings(); }
};
} // namespace

TEST (BrenvikMixer, TrackLevelIdentifiers)
{
    // Tracks count from 0 in code but from 1 in the stored names, so track 0 gives Kit_TrackLevel1
    // and track 7 gives Kit_TrackLevel8.
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (getTrackLevelId (t).toString(), "Kit_TrackLevel" + juce::String (t + 1));
    // One below the range, the first past it and one far past it must give a null identifier
    // rather than a name no kit parameter carries.
    for (int t : { -1, 8, 16 })
        EXPECT_TRUE (getTrackLevelId (t).isNull()) << t;
}

// One strip draws on three data objects: its track mute lives in the settings, its level and
// pattern mute in the kit, and its pan in the track's own sound. That is why the pan identifier is
// the same for each strip while the others carry the track number.
TEST (BrenvikMixer, StripsNamesAndBindings)
{
    Mixer m;
    ASSERT_EQ (m.page->strips.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        auto& s = m.strip (i);
        EXPECT_EQ (s.getComponentID(), "MixerChannel");
        EXPECT_EQ (s.getName(), juce::String (i));
        EXPECT_EQ (s.name.getText(), juce::String (i + 1));
        EXPECT_EQ (s.levelId, getTrackLevelId (i));
        EXPECT_EQ (s.trackMuteId.toString(), "Settings_TrackMute" + juce::String (i + 1));
        EXPECT_EQ (s.patternMuteId.toString(), "Kit_PatternTrackMute" + juce::String (i + 1));
        EXPECT_EQ (s.panId, Sound_AmpPan);
        EXPECT_EQ (s.trackMute.getButtonText(), "Mute");
        EXPECT_EQ (s.patternMute.onColour, juce::Colour (0xffc4b4c4));
        // Compared with a freshly built button, so the test follows a change of the button's
        // default colour. Only the pattern mute has a colour fixed here.
        EXPECT_EQ (s.trackMute.onColour, MuteButton().onColour) << "the track mute keeps the button's own";
    }
}

// Checks the decoding from stored value to control. Level is the value shifted right by 8, pan is
// that minus 64, and a mute is on from 129 upwards.
TEST (BrenvikMixer, ValuesFromTheInstrumentSetTheControlsWithoutWritingBack)
{
    Mixer m;
    auto& s = m.strip (2);
    struct Case
    {
        const char* what;
        int value;
        bool muteOn;
        double pan, level;
    };
    // The same number goes to all four parameters, so each row checks three decodings at once. For
    // example 16384 >> 8 is 64, which gives level 64 and pan 64 - 64 = 0, while 129 >> 8 is still
    // 0 although the mutes are already on.
    const Case cases[] = {
        { "128 is still off", 128, false, -64.0, 0.0 },
        { "256 is on", 256, true, -63.0, 1.0 },
        { "129 is on", 129, true, -64.0, 0.0 },
        { "0", 0, false, -64.0, 0.0 },
        { "centre pan, level 64", 16384, true, 0.0, 64.0 },
        { "the top", 32512, true, 63.0, 127.0 },
    };
    // Marks the position in the sent traffic before the first change, so that the check at the end
    // covers both loops.
    const auto from = m.sentSoFar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each value arrives through the object that owns its parameter; sending the pan to the
        // kit instead of track 2's sound would not be the route the strip is bound to.
        m.fromInstrument (m.settings(), getTrackMuteId (2), c.value);
        m.fromInstrument (m.kit(), getPatternTrackMuteId (2), c.value);
        m.fromInstrument (m.kit().getSound (2), Sound_AmpPan, c.value);
        m.fromInstrument (m.kit(), getTrackLevelId (2), c.value);
        EXPECT_EQ (s.trackMute.getToggleState(), c.muteOn);
        EXPECT_EQ (s.patternMute.getToggleState(), c.muteOn);
        EXPECT_EQ (s.pan.getValue(), c.pan);
        EXPECT_EQ (s.level.getValue(), c.level);
    }
    // Values the data objects would not hold, handed to the strip as they come.
    for (const auto& c : { Case { "negative", -256, false, -64.0, 0.0 }, Case { "above 32767", 40000, true, 63.0, 127.0 },
                           Case { "far below", -2000000, false, -64.0, 0.0 } })
    {
        SCOPED_TRACE (c.what);
        // Calling the handler directly bypasses the data objects, so the strip itself has to limit
        // the result. 40000 >> 8 is 156, which ends at level 127 and pan 63; -256 >> 8 is -1,
        // which ends at level 0 and pan -64.
        s.onDataChanged (&m.settings(), s.trackMuteId, c.value);
        s.onDataChanged (&m.kit(), s.patternMuteId, c.value);
        s.onDataChanged (&m.kit().getSound (2), s.panId, c.value);
        s.onDataChanged (&m.kit(), s.levelId, c.value);
        EXPECT_EQ (s.trackMute.getToggleState(), c.muteOn);
        EXPECT_EQ (s.patternMute.getToggleState(), c.muteOn);
        EXPECT_EQ (s.pan.getValue(), c.pan);
        EXPECT_EQ (s.level.getValue(), c.level);
    }
    EXPECT_EQ (m.strip (3).level.getValue(), Mixer::valueOf (m.kit(), getTrackLevelId (3)) >> 8) << "each strip its own track";
    // Track 5's level is a parameter that neither loop touched, so it cannot be confused with an
    // echo of the values fed to track 2.
    EXPECT_TRUE (m.nothingSentSince (from, m.kit(), getTrackLevelId (5), 77 << 8));
}

// Checks the opposite direction: a control moved by the user must change the data object and also
// reach the instrument, encoded as value << 8 with pan offset by 64.
TEST (BrenvikMixer, ControlsWriteWhatTheInstrumentReceives)
{
    Mixer m;
    auto& s = m.strip (4);
    // Both mutes start off, whatever the simulated instrument holds.
    m.fromInstrument (m.settings(), getTrackMuteId (4), 0);
    // The mute cases click a toggle, so their expected 256 and then 0 hold only from a known off
    // state.
    m.fromInstrument (m.kit(), getPatternTrackMuteId (4), 0);
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<MachineDataObject&()> object;
        juce::Identifier id;
        int expected;
    };
    // The order of the rows matters. The second track mute click expects 0 because the first
    // turned it on, and the double click starts from pan 63, set three rows of pan earlier on, so
    // the reset to (0 + 64) << 8 = 16384 is a real change.
    const Case cases[] = {
        { "pan to 0", [&] { s.pan.setValue (0.0, juce::sendNotificationSync); },
          [&]() -> MachineDataObject& { return m.kit().getSound (4); }, Sound_AmpPan, 16384 },
        { "pan to the left", [&] { s.pan.setValue (-64.0, juce::sendNotificationSync); },
          [&]() -> MachineDataObject& { return m.kit().getSound (4); }, Sound_AmpPan, 0 },
        { "pan to the right", [&] { s.pan.setValue (63.0, juce::sendNotificationSync); },
          [&]() -> MachineDataObject& { return m.kit().getSound (4); }, Sound_AmpPan, 127 << 8 },
        { "level", [&] { s.level.setValue (90.0, juce::sendNotificationSync); }, [&]() -> MachineDataObject& { return m.kit(); },
          getTrackLevelId (4), 90 << 8 },
        { "track mute on", [&] { s.trackMute.triggerClick(); }, [&]() -> MachineDataObject& { return m.settings(); }, getTrackMuteId (4),
          256 },
        { "track mute off", [&] { s.trackMute.triggerClick(); }, [&]() -> MachineDataObject& { return m.settings(); }, getTrackMuteId (4),
          0 },
        { "pattern mute on", [&] { s.patternMute.triggerClick(); }, [&]() -> MachineDataObject& { return m.kit(); },
          getPatternTrackMuteId (4), 256 },
        { "pan reset by a double click", [&] { doubleClick (s.pan); }, [&]() -> MachineDataObject& { return m.kit().getSound (4); },
          Sound_AmpPan, 16384 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Taken afresh for each case, because the first and last rows expect the same pan value
        // and the early one must not satisfy the later check.
        const auto from = m.sentSoFar();
        c.act();
        EXPECT_TRUE (tltest::deliverPostedMessages()); // button clicks arrive as messages
        EXPECT_TRUE (Mixer::holds (c.object(), c.id, c.expected)) << Mixer::valueOf (c.object(), c.id);
        EXPECT_TRUE (m.instrumentReceived (c.object(), c.id, c.expected, from));
    }
    EXPECT_EQ (m.strip (3).pan.getValue(), (Mixer::valueOf (m.kit().getSound (3), Sound_AmpPan) >> 8) - 64) << "strip 3 untouched";
}

// The level's double click value comes from the kit's default for that track, in slider steps,
// with 100 as the fallback.
TEST (BrenvikMixer, LevelResetsToTheKitsDefaultOrTo100)
{
    Mixer m;
    int levelDefault = 0;
    ASSERT_TRUE (m.kit().getDefaultValue (getTrackLevelId (1), levelDefault));
    auto& s = m.strip (1);
    EXPECT_EQ (s.level.getDoubleClickReturnValue(), levelDefault >> 8);
    // Moves the slider away first; otherwise a double click that did nothing could pass when the
    // level already stood at its default.
    s.level.setValue (3.0, juce::sendNotificationSync);
    doubleClick (s.level);
    EXPECT_EQ (s.level.getValue(), levelDefault >> 8);
    // The slider holds whole steps, so the low byte of the default is lost on the way back. A
    // default of 25700 would reset to 100 and be stored as 25600, hence the shift down and up.
    EXPECT_EQ (Mixer::valueOf (m.kit(), getTrackLevelId (1)), (levelDefault >> 8) << 8);

    // A level the kit has no default for keeps 100.
    BVChannelComponent lone (m.rig.processor(), 0, "1");
    // Only the level identifier is unknown here, so the 100 below comes from the fallback, while
    // pan still returns to its centre, 0.
    lone.setParameterIds ("Kit_NoSuchLevel", getTrackMuteId (0), Sound_AmpPan, getPatternTrackMuteId (0));
    EXPECT_EQ (lone.level.getDoubleClickReturnValue(), 100.0);
    EXPECT_EQ (lone.pan.getDoubleClickReturnValue(), 0.0);
}

// Strips are 68 wide with a gap of 4, which gives the step of 72, and a margin of 10 leaves 242 -
// 20 = 222 for the height. The last strip starts at 10 + 72 * 7 = 514 and ends at 582.
TEST (BrenvikMixer, LayoutAtTheTabsSizeAndSmaller)
{
    Mixer m;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (m.strip (i).getBounds(), juce::Rectangle<int> (10 + 72 * i, 10, 68, 222)) << i;
    auto& s = m.strip (0);
    EXPECT_EQ (s.name.getBounds(), juce::Rectangle<int> (0, 0, 68, 24));
    EXPECT_EQ (s.trackMute.getBounds(), juce::Rectangle<int> (4, 29, 60, 22));
    EXPECT_EQ (s.patternMute.getBounds(), juce::Rectangle<int> (4, 61, 60, 22));
    EXPECT_EQ (s.pan.getBounds(), juce::Rectangle<int> (2, 90, 64, 16));
    // The 12 wide fader is centred in the strip: (68 - 12) / 2 = 28.
    EXPECT_EQ (s.level.getBounds(), juce::Rectangle<int> (28, 114, 12, 100));

    // Sizes too narrow, too low, smaller than both margins together, and empty: subtracting fixed
    // margins and heights must not leave any child with a negative size.
    for (const auto size : { juce::Point<int> (300, 242), juce::Point<int> (596, 60), juce::Point<int> (10, 10), juce::Point<int> (0, 0) })
    {
        m.page->setSize (size.x, size.y);
        expectNoNegativeSizes (*m.page, size.toString());
    }
    // The right margin ends the usable width at 290. The fourth strip starts at 226 and gets 290 -
    // 226 = 64 instead of 68, and nothing remains for the fifth.
    m.page->setSize (300, 242);
    EXPECT_EQ (m.strip (3).getBounds(), juce::Rectangle<int> (226, 10, 64, 222)) << "the fourth strip takes what is left";
    EXPECT_EQ (m.strip (4).getWidth(), 0);
}

TEST (BrenvikMixer, HueRepaintsTheStripsButNotThePanSliders)
{
    Mixer m;
    auto& lf = houseLookAndFeel();
    // Saved before the hue changes; the pan background comes from hue 9 and must stay so when the
    // strips turn to hue 3.
    const auto panColour = m.strip (0).pan.background;
    EXPECT_EQ (panColour, lf.getHueShades (9).darkest);
    m.page->setHue (3);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (m.strip (i).hue, 3);
        EXPECT_EQ (m.strip (i).pan.background, panColour);
    }
    auto& s = m.strip (0);
    const auto image = s.createComponentSnapshot (s.getLocalBounds(), true, 1.0f);
    // The point (66, 50) lies right of the mute buttons, which end at x 64, and left of the
    // outline at the strip's edge, so it shows the bare fill. Moving or widening a control may
    // cover it.
    EXPECT_EQ (image.getPixelAt (66, 50), lf.getHueShades (3).darkest) << "the strip's fill";
    EXPECT_EQ (image.getPixelAt (0, 100), juce::Colour (BVChannelComponent::outlineColour));
    EXPECT_EQ (image.getPixelAt (30, 22), juce::Colour (BVChannelComponent::outlineColour)) << "the line under the name";
    m.page->setHue (20);
    const auto fallback = s.createComponentSnapshot (s.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (fallback.getPixelAt (66, 50), lf.getHueShades (14).darkest) << "a hue above 15 reads entry 14";
}

TEST (BrenvikMixer, Picture)
{
    Mixer m;
    // Each strip from 1 to 4 gets a different state: track mute, pattern mute, pan hard left and
    // level at the top. A single picture then shows them side by side next to strips left alone.
    m.fromInstrument (m.settings(), getTrackMuteId (1), 256);
    m.fromInstrument (m.kit(), getPatternTrackMuteId (2), 256);
    m.fromInstrument (m.kit().getSound (3), Sound_AmpPan, 0);
    m.fromInstrument (m.kit(), getTrackLevelId (4), 127 << 8);
    m.page->setHue (9);
    expectMatchesGolden (*m.page, "BrenvikMixer");
}
} // namespace tltest
