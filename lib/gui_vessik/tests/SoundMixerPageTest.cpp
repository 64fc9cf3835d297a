/*
 * Runs a sound's mixer page against a simulated instrument and checks both directions: a value
 * reported by the device must move the right control, and a user's move must be stored in device
 * units on the right object. The fixture holds the rig and one page bound to the third track; each
 * test reports or sets a value, then reads the control or the stored parameter. Levels are stored
 * as the shown number times 256, pan has a further offset of 64, and the velocity curve is stored
 * as a plain index. The track level belongs to the kit and the other tested parameters to the
 * sound, so binding has to cover two objects. Menus, reset, wheel preference, layout and a
 * reference picture are covered by the later tests.
 */
#include "SoundPageFixture.h"

#include "GuiTestEnvironment.h"
#include "gui_vessik/SoundMixerPanel.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
/** Track 3's mixer page (track index 2), bound as the track tab binds it; the tests run the fade steps. */
struct MixerFixture : SoundPageFixture
{
    // The base is built first, so the rig and kit exist here. The member sound must stay declared
    // before page, because the page's constructor is given its address.
    MixerFixture() : sound (kit().getSound (2)), page (rig->processor(), &sound)
    {
        page.setBounds (0, 0, 600, 120);
        // With its own timer running, the page could take fade steps whenever messages are pumped,
        // and the exact highlight values checked below would depend on timing.
        page.stopTimer();
        // Four ids belong to the sound and the last one to the kit. The digit in Kit_TrackLevel3
        // counts from one, so it goes with getSound (2).
        page.setParameterIds (Sound_FxChorusSend, Sound_FxDelaySend, Sound_FxReverbSend, Sound_AmpVolume, Kit_TrackLevel3);
        rig->tick();
    }
    using SoundPageFixture::report;
    // This overload would hide the base's three-argument report, which the track level test needs
    // for the kit; the using line keeps both visible.
    void report (const juce::Identifier& id, int v) { SoundPageFixture::report (sound, id, v); }
    int written (const juce::Identifier& id) { return valueOf (sound, id); }
    Vessik::Sound& sound;
    SoundMixerPanel page;
};

// The bounds are in the parent's coordinates, so for a direct child of the page the result can be
// passed straight to the page's hit test and to pressAt.
juce::Point<int> centre (const juce::Component& c) { return c.getBounds().getCentre(); }
} // namespace

TEST (SoundMixerPage, BindingWatchesBothObjectsAndSetsTheRegisteredDefaults)
{
    MixerFixture f;
    EXPECT_EQ (f.page.trackIndex, 2);
    // A subclass can read the ids list from inside; the inherited constructors let it be bound
    // exactly like the real page.
    struct Probe : SoundMixerPanel
    {
        using SoundMixerPanel::SoundMixerPanel;
        const std::vector<juce::Identifier>& watched() const { return ids; }
    } probe (f.rig->processor(), &f.sound);
    probe.setParameterIds (Sound_FxChorusSend, Sound_FxDelaySend, Sound_FxReverbSend, Sound_AmpVolume, Kit_TrackLevel3);
    // Comparing vectors also compares order: first the four sound ids passed in, then three that
    // the page adds itself. The fifth id passed in must be absent.
    const std::vector<juce::Identifier> order = { Sound_FxChorusSend,    Sound_FxDelaySend, Sound_FxReverbSend, Sound_AmpVolume,
                                                  Sound_VelocityVolMode, Sound_AccentLevel, Sound_AmpPan };
    EXPECT_EQ (probe.watched(), order) << "the track level is watched on the kit";

    // Turns a registered default into the number a control shows, for example 25600 / 256 = 100.
    // The integer division drops the low byte, and an id without a default fails the expectation.
    const auto registered = [] (MachineDataObject& o, const juce::Identifier& id)
    {
        int v = 0;
        EXPECT_TRUE (o.getDefaultValue (id, v)) << id.toString();
        return (double) (v / 256);
    };
    // Pan is given as a literal because its shown value is shifted: the stored default 16384 is 64
    // steps of 256, and 64 - 64 = 0.
    const struct
    {
        juce::Slider* control;
        double expected;
    } cases[] = {
        { &f.page.chorusSlider, registered (f.sound, Sound_FxChorusSend) },
        { &f.page.delaySlider, registered (f.sound, Sound_FxDelaySend) },
        { &f.page.reverbSlider, registered (f.sound, Sound_FxReverbSend) },
        { &f.page.ampVolumeKnob, registered (f.sound, Sound_AmpVolume) },
        { &f.page.trackLevelKnob, registered (f.kit(), Kit_TrackLevel3) },
        { &f.page.panKnob, 0.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.control->isDoubleClickReturnEnabled()) << c.control->getName();
        EXPECT_EQ (c.control->getDoubleClickReturnValue(), c.expected) << c.control->getName();
    }
}

TEST (SoundMixerPage, ControlsBothWays)
{
    MixerFixture f;
    auto& p = f.page;
    // {control, identifier, device value, shown value, value set to, value written}
    const struct
    {
        juce::Slider* control;
        const juce::Identifier* id;
        // In each row setTo differs from shown, since a slider set to the value it already has
        // sends no change. Pan converts as device / 256 - 64: 32512 gives 127 - 64 = 63, and
        // setting 62 stores (62 + 64) * 256 = 32256.
        int device, shown, setTo, writtenValue;
    } cases[] = {
        { &p.panKnob, &Sound_AmpPan, 16384, 0, -64, 0 },
        { &p.panKnob, &Sound_AmpPan, 0, -64, 0, 16384 },
        { &p.panKnob, &Sound_AmpPan, 32512, 63, 63 - 1, 32256 },
        { &p.accentKnob, &Sound_AccentLevel, 25600, 100, 127, 32512 },
        { &p.chorusSlider, &Sound_FxChorusSend, 12800, 50, 60, 15360 },
        { &p.delaySlider, &Sound_FxDelaySend, 2560, 10, 0, 0 },
        { &p.reverbSlider, &Sound_FxReverbSend, 32512, 127, 1, 256 },
        { &p.ampVolumeKnob, &Sound_AmpVolume, 256, 1, 100, 25600 },
    };
    for (const auto& c : cases)
    {
        f.report (*c.id, c.device);
        EXPECT_EQ ((int) c.control->getValue(), c.shown) << c.id->toString() << " " << c.device;
        // The synchronous notification runs the page's listener before setValue returns, so the
        // stored value can be read on the next line without pumping messages.
        c.control->setValue (c.setTo, juce::sendNotificationSync);
        EXPECT_EQ (f.written (*c.id), c.writtenValue) << c.id->toString() << " " << c.setTo;
    }
    // The last pan row left the knob at 62, so this is a real change, up to the top of the range:
    // (63 + 64) * 256 = 32512.
    p.panKnob.setValue (63, juce::sendNotificationSync);
    EXPECT_EQ (f.written (Sound_AmpPan), 32512);

    // A device send lights its slider; a user move lights it again.
    for (int i = 0; i < 40; ++i)
        p.fadeSliderHighlights();
    // A step takes 1/30 off a highlight, so 40 steps are enough to use up one that starts at 1. A
    // spent highlight rests below zero and no longer counts in the returned number.
    ASSERT_LT (p.chorusSlider.highlight, 0.0f);
    EXPECT_EQ (p.fadeSliderHighlights(), 0);
    f.report (Sound_FxChorusSend, 40 << 8);
    EXPECT_EQ ((int) p.chorusSlider.getValue(), 40);
    EXPECT_FLOAT_EQ (p.chorusSlider.highlight, 1.0f);
    EXPECT_EQ (p.fadeSliderHighlights(), 1);
    EXPECT_NEAR (p.chorusSlider.highlight, 1.0f - 1.0f / 30.0f, 1e-6);
    // The rows above left the delay slider at 0 and the accent knob at 127, so both moves from
    // here on are real changes and must relight.
    p.delaySlider.setValue (30, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.delaySlider.highlight, 1.0f);
    p.accentKnob.setValue (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.accentKnob.highlight, 1.0f);
}

// The curve index is stored without the factor of 256. Menu ids start at one because 0 means
// dismissed, so answering 3 stores 2.
TEST (SoundMixerPage, VelocityCurveIsWrittenPlain)
{
    MixerFixture f;
    {
        ScopedMenuRunner answer ([] (juce::PopupMenu&) { return 3; });
        f.page.velocityCombo.showMenu();
    }
    // The menu's answer is handled in a posted message, so nothing is stored until the queue has
    // been delivered.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (f.written (Sound_VelocityVolMode), 2);
    f.report (Sound_VelocityVolMode, 1);
    EXPECT_EQ (f.page.velocityCombo.value, 1);
    {
        ScopedMenuRunner dismissed ([] (juce::PopupMenu&) { return 0; });
        f.page.velocityCombo.showMenu();
    }
    // The queue is emptied before the check so that a late write would be seen; the value must
    // still be the 1 reported above.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (f.written (Sound_VelocityVolMode), 1) << "a dismissed menu writes nothing";
}

TEST (SoundMixerPage, TrackLevelLivesOnTheKit)
{
    MixerFixture f;
    auto& level = f.page.trackLevelKnob;
    level.setValue (90, juce::sendNotificationSync);
    // The knob's 90 is stored as 23040 on the kit, and the first track's level is read as well to
    // catch a write to the wrong index.
    EXPECT_EQ (valueOf (f.kit(), Kit_TrackLevel3), 90 << 8);
    EXPECT_NE (valueOf (f.kit(), Kit_TrackLevel1), 90 << 8);
    EXPECT_FLOAT_EQ (level.highlight, 1.0f);
    f.report (f.kit(), Kit_TrackLevel3, 33 << 8);
    EXPECT_EQ ((int) level.getValue(), 33);
    f.report (f.kit(), Kit_TrackLevel1, 70 << 8);
    EXPECT_EQ ((int) level.getValue(), 33) << "another track's level";
}

TEST (SoundMixerPage, MouseWheelPreferenceReachesAllButTheChorusSlider)
{
    MixerFixture f;
    // The chorus slider doesn't follow the preference, so its initial state is kept and must stay
    // the same through every switch.
    const bool chorusOwn = f.page.chorusSlider.isScrollWheelEnabled();
    // Three alternating values give at least two real changes, whatever the preference was at the
    // start.
    for (bool on : { true, false, true })
    {
        f.rig->preferences->setSliderMouseWheel (on);
        // The preference arrives later, so one slider is watched as the signal. If the wait runs
        // out, the expectations below report it.
        waitUntil ([&] { return f.page.reverbSlider.isScrollWheelEnabled() == on; }, 2000);
        for (auto* s : { static_cast<juce::Slider*> (&f.page.panKnob), static_cast<juce::Slider*> (&f.page.accentKnob),
                         static_cast<juce::Slider*> (&f.page.ampVolumeKnob), static_cast<juce::Slider*> (&f.page.trackLevelKnob),
                         static_cast<juce::Slider*> (&f.page.delaySlider), static_cast<juce::Slider*> (&f.page.reverbSlider) })
            EXPECT_EQ (s->isScrollWheelEnabled(), on) << s->getName();
        EXPECT_EQ (f.page.chorusSlider.isScrollWheelEnabled(), chorusOwn);
    }
}

TEST (SoundMixerPage, RightClickTargetsAndResetToDefault)
{
    MixerFixture f;
    auto& p = f.page;
    // A null identifier means that a right click there finds no target and opens no menu, as for
    // the accent knob, the kit's track level, the combo and a caption.
    const std::pair<juce::Point<int>, juce::Identifier> cases[] = {
        { centre (p.chorusSlider), Sound_FxChorusSend },
        { centre (p.delaySlider), Sound_FxDelaySend },
        { centre (p.reverbSlider), Sound_FxReverbSend },
        { centre (p.ampVolumeKnob), Sound_AmpVolume },
        { centre (p.panKnob), Sound_AmpPan },
        { centre (p.accentKnob), {} },
        { centre (p.trackLevelKnob), {} },
        { centre (p.velocityCombo), {} },
        { centre (p.chorusCaption), {} },
    };
    {
        MenuRecorder menus (p);
        for (const auto& [at, id] : cases)
        {
            EXPECT_EQ (p.findRightClickTarget (at), id) << at.toString();
            // Emptied for each point so that the count belongs to this press alone.
            menus.shown.clear();
            pressAt (p, at);
            ASSERT_EQ (menus.shown.size(), id.isNull() ? 0u : 1u) << at.toString() << " " << id.toString();
            if (!menus.shown.empty())
            {
                EXPECT_EQ (menus.shown[0].id, id);
            }
        }
    }

    // "Reset to default": the control goes to its double-click value through the edit path.
    int panDefault = 0;
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_AmpPan, panDefault));
    ASSERT_EQ (panDefault, 16384);
    // Moves the knob off its default first, to (20 + 64) * 256 = 21504, so that the reset has
    // something to undo.
    p.panKnob.setValue (20, juce::sendNotificationSync);
    {
        MenuRecorder reset (p, ModulationPopupMenu::resetItem);
        pressAt (p, centre (p.panKnob));
    }
    EXPECT_EQ ((int) p.panKnob.getValue(), 0);
    EXPECT_EQ (f.written (Sound_AmpPan), 16384);

    const double chorusDefault = p.chorusSlider.getDoubleClickReturnValue();
    // The default is read at run time, so a value that differs from it is chosen: 5, or 6 when the
    // default is 5. Otherwise the reset would have nothing to change.
    p.chorusSlider.setValue (chorusDefault == 5 ? 6 : 5, juce::sendNotificationSync);
    {
        MenuRecorder reset (p, ModulationPopupMenu::resetItem);
        pressAt (p, centre (p.chorusSlider));
    }
    EXPECT_EQ (f.written (Sound_FxChorusSend), (int) chorusDefault << 8);

    // Already there: nothing is written (a marker value set behind the page's back stays).
    f.sound.setValueFromGui2 (Sound_AmpPan, 16385);
    {
        // The knob is already at 0 after the earlier reset. The marker 16385 also lies in step 64,
        // which shows as 0, so a needless write of 16384 would be visible as a lost marker.
        MenuRecorder reset (p, ModulationPopupMenu::resetItem);
        pressAt (p, centre (p.panKnob));
    }
    EXPECT_EQ (f.written (Sound_AmpPan), 16385);
}

TEST (SoundMixerPage, Layout)
{
    MixerFixture f;
    auto& p = f.page;
    expectBounds (p.panKnob, { 8, 42, 73, 54 }, "Pan");
    expectBounds (p.panCaption, { 8, 22, 73, 20 }, "Pan caption");
    expectBounds (p.accentKnob, { 81, 42, 73, 54 }, "Accent");
    expectBounds (p.velocityCombo, { 177, 51, 52, 21 }, "velocity combo");
    expectBounds (p.chorusSlider, { 252, 42, 62, 57 }, "Chorus");
    expectBounds (p.delaySlider, { 314, 42, 62, 57 }, "Delay");
    expectBounds (p.reverbSlider, { 378, 42, 58, 57 }, "Reverb");
    expectBounds (p.ampVolumeKnob, { 438, 42, 62, 54 }, "Amp Volume");
    expectBounds (p.trackLevelKnob, { 500, 42, 62, 54 }, "Track Level");
    // With 40 pixels less height the slider shrinks from 57 to 30, and the last knob no longer
    // fits and ends with no width.
    p.setSize (400, 80);
    expectBounds (p.chorusSlider, { 202, 42, 62, 30 }, "lower and narrower Chorus");
    EXPECT_EQ (p.trackLevelKnob.getWidth(), 0);
    // The controls start at y = 42, so these heights leave nothing or 3 pixels below that edge;
    // sizes found by subtraction must stop at zero.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 20), juce::Point<int> (200, 45) })
    {
        p.setSize (size.x, size.y);
        for (auto* child : p.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString() << " " << child->getBounds().toString();
    }
}

TEST (SoundMixerPagePictures, TrackThreeMixer)
{
    MixerFixture f;
    // The values are set before the picture is taken. Pan at 30 steps is shown as 30 - 64 = -34,
    // so the knob is drawn well off centre.
    f.sound.setValueFromMachine (Sound_FxChorusSend, 64 << 8, false);
    f.sound.setValueFromMachine (Sound_FxReverbSend, 100 << 8, false);
    f.sound.setValueFromMachine (Sound_AmpPan, 30 << 8, false);
    f.page.setHue (13);
    const auto picture = pictureOf (f.page, *f.rig, 600, 120);
    // The pixel (4, 4) lies left of and above the controls, which start at x = 8, so it shows the
    // page's own background.
    EXPECT_LE (RenderHarness::channelDistance (picture.getPixelAt (4, 4), juce::Colour (0xff2b2b2b)), 4) << "no backdrop";
    expectMatchesGolden (picture, "VessikSoundMixerPanel");
}
} // namespace tltest
