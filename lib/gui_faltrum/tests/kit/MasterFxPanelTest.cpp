/*
 * Tests the master page and the input sends page, which share one fixture because both are built
 * from a processor and take the same setup calls. Instrument values go into the rig's Fx object
 * and show after a tick; edits change that object at once and reach the instrument as realtime
 * writes. The tests cover layout at normal and very small sizes, limits, the highlight that
 * restarts on a change and fades with the timer, the absence of a right-click menu, and golden
 * pictures.
 */
#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "KitTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/MasterFxPanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;

namespace
{
// Page can be any type that is built from the processor alone and has setParameterIds, setHue and
// stopTimer. The last tick of the constructor brings the kit's values into the controls.
template <typename Page>
struct PageFixture
{
    PageFixture (int width, int height) : rig (startedFaltrumRig())
    {
        page = std::make_unique<Page> (rig->processor());
        page->setSize (width, height);
        page->setParameterIds();
        page->setHue (13); // as the kit tab gives both pages
        page->stopTimer(); // the tests fade the highlights tick by tick
        rig->tick();
    }

    Fx& effects() { return rig->kit().getFx(); }
    // Sets the value as the instrument would and polls, so the controls can be read straight
    // afterwards.
    void data (const juce::Identifier& id, int value) { fromInstrument (*rig, effects(), id, value); }

    // Has to come before the page: members are destroyed in reverse order, and the page was built
    // on the rig's processor.
    std::unique_ptr<FaltrumEditorRig> rig;
    std::unique_ptr<Page> page;
};

/** A right press on a control, as the control and the page (listening to its children) get it. */
void rightClick (juce::Component& page, juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    const auto at = c.getLocalBounds().getCentre().toFloat();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::rightButtonModifier,
                              juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
    // The control gets the press first and the page then gets the same event in its own
    // coordinates. The release follows in the same way, so a menu opened on either one would be
    // caught.
    c.mouseDown (e);
    page.mouseDown (e.getEventRelativeTo (&page));
    c.mouseUp (e);
    page.mouseUp (e.getEventRelativeTo (&page));
}
} // namespace

TEST (FaltrumMasterFxPanel, LayoutControlsAndTooltips)
{
    PageFixture<MasterFxPanel> f (96, 172);
    auto& p = *f.page;
    // On the full-size page the controls have their preferred widths. The small sizes further down
    // show how they give way.
    EXPECT_EQ (p.overdriveLabel.getBounds(), Rectangle<int> (10, 8, 72, 16));
    EXPECT_EQ (p.overdrive.getBounds(), Rectangle<int> (10, 24, 72, 58));
    EXPECT_EQ (p.volumeLabel.getBounds(), Rectangle<int> (8, 90, 72, 16));
    EXPECT_EQ (p.volume.getBounds(), Rectangle<int> (8, 106, 72, 54));
    EXPECT_EQ (p.overdriveLabel.getText(), "Overdrive");
    EXPECT_EQ (p.volumeLabel.getText(), "Pattern Volume");
    EXPECT_EQ (p.volumeLabel.getJustificationType(), juce::Justification (juce::Justification::centredTop));
    EXPECT_EQ (p.volume.name, "Volume");
    EXPECT_EQ (p.overdrive.getTooltip(), "Master Overdrive.");
    EXPECT_EQ (p.volume.getTooltip(), "Final mix volume.");
    EXPECT_EQ (p.overdrive.getMaximum(), 32512.0);
    EXPECT_EQ (p.overdrive.getInterval(), 0.01);
    EXPECT_EQ (p.volume.getMaximum(), 127.0);

    int d = 0;
    ASSERT_TRUE (f.effects().getDefaultValue (FX_MasterLevel, d));
    // The knob works in whole units, so its default is the stored value shifted down by eight
    // bits. The overdrive slider uses the stored value as it is.
    EXPECT_EQ (p.volume.getDoubleClickReturnValue(), d >> 8);
    ASSERT_TRUE (f.effects().getDefaultValue (FX_MasterOverdrive, d));
    EXPECT_EQ (p.overdrive.getDoubleClickReturnValue(), d);

    // The knob's wheel follows the shared preference.
    f.rig->preferences->setSliderMouseWheel (true);
    // Waited for and not read at once. Switching the preference off again afterwards shows that
    // the knob follows both ways.
    EXPECT_TRUE (waitUntil ([&] { return p.volume.isScrollWheelEnabled(); }));
    f.rig->preferences->setSliderMouseWheel (false);
    EXPECT_TRUE (waitUntil ([&] { return !p.volume.isScrollWheelEnabled(); }));

    // A small page shrinks the controls, never below nothing.
    p.setSize (40, 60);
    // The overdrive column keeps a margin of 8: 40 - 10 - 8 = 22 wide, and the slider is 60 - 24 -
    // 8 = 28 high. The volume label starts at 90, below the page's edge at 60, so its height is 0
    // and not negative.
    EXPECT_EQ (p.overdriveLabel.getBounds(), Rectangle<int> (10, 8, 22, 16));
    EXPECT_EQ (p.overdrive.getBounds(), Rectangle<int> (10, 24, 22, 28));
    EXPECT_EQ (p.volumeLabel.getBounds(), Rectangle<int> (8, 90, 24, 0));
    EXPECT_EQ (p.volume.getBounds(), Rectangle<int> (8, 106, 24, 0));
    p.setSize (0, 0);
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

TEST (FaltrumMasterFxPanel, DeviceValuesWritesAndHighlights)
{
    PageFixture<MasterFxPanel> f (96, 172);
    auto& p = *f.page;
    // Taken before the first instrument value, so the count further down shows whether any of them
    // was sent back.
    const auto before = f.rig->numRealtimeWrites();
    struct Case
    {
        const juce::Identifier& id;
        int value;
        // The expected value of each control, or -1 where the case does not look at that control.
        double overdrive, knob;
    };
    // Overdrive passes through unchanged up to 32512, while level is divided by 256, so 100 << 8
    // gives 100. Values outside the range stop at the ends: 1 << 24 gives 127 and -512 gives 0.
    const Case cases[] = {
        { FX_MasterOverdrive, 32512, 32512, -1 }, { FX_MasterOverdrive, 16384, 16384, -1 }, { FX_MasterOverdrive, 999999, 32512, -1 },
        { FX_MasterOverdrive, -3, 0, -1 },        { FX_MasterLevel, 100 << 8, -1, 100 },    { FX_MasterLevel, 1 << 24, -1, 127 },
        { FX_MasterLevel, -512, -1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " = " + juce::String (c.value));
        f.data (c.id, c.value);
        if (c.overdrive >= 0)
        {
            EXPECT_EQ (p.overdrive.getValue(), c.overdrive);
        }
        if (c.knob >= 0)
        {
            EXPECT_EQ (p.volume.getValue(), c.knob);
        }
    }
    // Returns to a value inside the range after the extreme ones: 16384 / 256 is shown as 64.00.
    f.data (FX_MasterOverdrive, 16384);
    EXPECT_EQ (p.overdrive.getTextFromValue (p.overdrive.getValue()), "64.00");
    EXPECT_EQ (p.overdrive.getTextFromValue (32512), "127.00");

    // A changed value restarts the highlight; the same value again does not; the timer fades it.
    f.data (FX_MasterOverdrive, 20000);
    // The value went from 16384 to 20000, which is a change, and the stopped timer has not yet
    // taken anything off.
    EXPECT_EQ (p.overdrive.highlight, 1.0f);
    p.timerCallback();
    EXPECT_NEAR (p.overdrive.highlight, 1.0f - 1.0f / 30.0f, 1e-6);
    // A level no restart would leave behind, so both a restart and a stray fade would show.
    p.overdrive.highlight = 0.25f;
    p.volume.highlight = 0.25f;
    // Makes the next tick deliver every value again although none has changed.
    p.markAllDirty();
    f.rig->tick();
    EXPECT_EQ (p.overdrive.highlight, 0.25f);
    EXPECT_EQ (p.volume.highlight, 0.25f);
    // 0.25 - 40 / 30 is about -1.08: the fade runs on past zero instead of stopping there, and
    // below zero means finished.
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    EXPECT_LT (p.overdrive.highlight, 0.0f);
    EXPECT_LT (p.volume.highlight, 0.0f);

    // Nothing went back to the instrument; the user's edits do.
    p.volume.setValue (127, juce::sendNotificationSync);
    // 127 * 256 = 32512, and the kit has it before the instrument does.
    EXPECT_EQ (valueOf (f.effects(), FX_MasterLevel), 32512);
    EXPECT_EQ (p.volume.highlight, 1.0f);
    ASSERT_TRUE (instrumentReceived (*f.rig, before, f.effects(), FX_MasterLevel, 32512));
    // Counted only after the wait, and from the very start of the test: the single write is the
    // edit just made.
    EXPECT_EQ (f.rig->realtimeWrites (before).size(), 1u);
    p.overdrive.setValue (12345.67, juce::sendNotificationSync);
    // The fraction is dropped, not rounded, as 12345.67 would otherwise have become 12346.
    EXPECT_EQ (valueOf (f.effects(), FX_MasterOverdrive), 12345);
    EXPECT_EQ (p.overdrive.highlight, 1.0f);
}

TEST (FaltrumInputSendsPanel, LayoutControlsAndTooltips)
{
    PageFixture<InputSendsPanel> f (152, 172);
    auto& p = *f.page;
    EXPECT_EQ (p.chorusLabel.getBounds(), Rectangle<int> (10, 8, 72, 16));
    EXPECT_EQ (p.chorusSend.getBounds(), Rectangle<int> (10, 26, 72, 56));
    EXPECT_EQ (p.delayLabel.getBounds(), Rectangle<int> (82, 8, 72, 16));
    EXPECT_EQ (p.delaySend.getBounds(), Rectangle<int> (82, 25, 72, 56));
    EXPECT_EQ (p.reverbLabel.getBounds(), Rectangle<int> (8, 90, 72, 16));
    EXPECT_EQ (p.reverbSend.getBounds(), Rectangle<int> (16, 107, 56, 56));
    // The three labels are held to the same id and justification, so they look alike on the page.
    for (auto* label : { &p.chorusLabel, &p.delayLabel, &p.reverbLabel })
    {
        EXPECT_EQ (label->getComponentID(), "ParameterLabel");
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredTop));
    }
    EXPECT_EQ (p.chorusSend.getTooltip(), "Chorus send for the Input signal.");
    EXPECT_EQ (p.delaySend.getTooltip(), "Delay send for the Input signal.");
    EXPECT_EQ (p.reverbSend.getTooltip(), "Reverb send for the Input signal.");
    const std::pair<juce::Slider*, const juce::Identifier*> sends[] = { { &p.chorusSend, &FX_MasterChorusSend },
                                                                        { &p.delaySend, &FX_MasterDelaySend },
                                                                        { &p.reverbSend, &FX_MasterReverbSend } };
    for (const auto& [s, id] : sends)
    {
        // Each send covers the full stored range, so its double-click value is the stored default
        // without conversion.
        EXPECT_EQ (s->getMaximum(), 32512.0);
        EXPECT_EQ (s->getInterval(), 0.01);
        int d = 0;
        ASSERT_TRUE (f.effects().getDefaultValue (*id, d));
        EXPECT_EQ (s->getDoubleClickReturnValue(), d) << id->toString();
    }

    // With less than 56 pixels below the label the cube moves up by half the shortfall.
    p.setSize (152, 160);
    // At a height of 160 the cube is 11 pixels short of its 56, and 11 / 2 is 5 in whole numbers,
    // so its top moves from 107 to 102.
    EXPECT_EQ (p.reverbSend.getY(), 107 - 11 / 2);
    p.setSize (30, 40);
    // The margin of 8 again: 30 - 10 - 8 = 12 wide and 40 - 26 - 8 = 6 high.
    EXPECT_EQ (p.chorusSend.getBounds(), Rectangle<int> (10, 26, 12, 6));
    EXPECT_EQ (p.reverbSend.getWidth(), 14);
    p.setSize (0, 0);
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

TEST (FaltrumInputSendsPanel, DeviceValuesAndWrites)
{
    PageFixture<InputSendsPanel> f (152, 172);
    auto& p = *f.page;
    const auto before = f.rig->numRealtimeWrites();
    // Pointers to the common slider type let one loop test all three sends, including their
    // highlight.
    const std::tuple<DrawnRotarySlider*, const juce::Identifier*, const char*> sends[] = {
        { &p.chorusSend, &FX_MasterChorusSend, "Chorus" },
        { &p.delaySend, &FX_MasterDelaySend, "Delay" },
        { &p.reverbSend, &FX_MasterReverbSend, "Reverb" },
    };
    for (const auto& [s, id, name] : sends)
    {
        SCOPED_TRACE (name);
        for (const auto& [value, shown] :
             { std::pair<int, const char*> { 32512, "127.00" }, { 16384, "64.00" }, { 70000, "127.00" }, { -100, "0.00" } })
        {
            // 70000 stops at 32512 and reads 127.00, while -100 stops at 0.
            f.data (*id, value);
            EXPECT_EQ (s->getTextFromValue (s->getValue()), shown) << value;
        }
        // The loop above ended at 0, so 5000 is a change and restarts the highlight.
        f.data (*id, 5000);
        EXPECT_EQ (s->highlight, 1.0f);
        s->highlight = 0.5f;
        // Delivers the same 5000 once more. The highlight must stay at the half set above, and
        // only the timer call may lower it.
        p.markAllDirty();
        f.rig->tick();
        EXPECT_EQ (s->highlight, 0.5f);
        p.timerCallback();
        EXPECT_NEAR (s->highlight, 0.5f - 1.0f / 30.0f, 1e-6);
    }
    p.reverbSend.setValue (1000, juce::sendNotificationSync); // a sentinel: nothing before it went out
    ASSERT_TRUE (instrumentReceived (*f.rig, before, f.effects(), FX_MasterReverbSend, 1000));
    // Covers all three passes of the loop, since the starting point was taken before it.
    EXPECT_EQ (f.rig->realtimeWrites (before).size(), 1u);

    // Goes through the slider's text box as a user would: 64 * 256 = 16384 is stored, and the edit
    // lights the control.
    typeInto (p.chorusSend, "64");
    EXPECT_EQ (valueOf (f.effects(), FX_MasterChorusSend), 16384);
    EXPECT_EQ (p.chorusSend.highlight, 1.0f);
    p.delaySend.setValue (300.99, juce::sendNotificationSync);
    // 300.99 is cut to 300, where rounding would have given 301.
    EXPECT_EQ (valueOf (f.effects(), FX_MasterDelaySend), 300);
}

TEST (FaltrumMasterAndInputSends, NoRightClickMenuAndPictures)
{
    // The runner counts menus and answers each with 0, so even an unexpected one could not block
    // the test.
    int menus = 0;
    ScopedMenuRunner runner (
        [&menus] (juce::PopupMenu&)
        {
            ++menus;
            return 0;
        });
    // Each fixture has its own rig, so the two pages share no kit values.
    PageFixture<MasterFxPanel> master (96, 172);
    PageFixture<InputSendsPanel> sends (152, 172);
    for (auto* page : std::initializer_list<juce::Component*> { master.page.get(), sends.page.get() })
    {
        // The page's own background is pressed first, then its direct children one by one.
        rightClick (*page, *page);
        for (auto* c : page->getChildren())
            rightClick (*page, *c);
    }
    // A menu might be opened from a posted message, so the queue is emptied before counting.
    drainPostedMessages();
    EXPECT_EQ (menus, 0);

    master.data (FX_MasterOverdrive, 20000);
    master.data (FX_MasterLevel, 100 << 8);
    sends.data (FX_MasterChorusSend, 16384);
    sends.data (FX_MasterDelaySend, 8000);
    sends.data (FX_MasterReverbSend, 30000);
    // The casts give the list a single element type, because the knob and the rotary sliders are
    // different classes.
    for (auto* c : { (juce::Slider*) &master.page->overdrive, (juce::Slider*) &master.page->volume, (juce::Slider*) &sends.page->chorusSend,
                     (juce::Slider*) &sends.page->delaySend, (juce::Slider*) &sends.page->reverbSend })
    {
        // Each highlight is set to the faded state directly instead of by timer calls. A control
        // is one of the two types, so at most the cast that fits does anything.
        if (auto* d = dynamic_cast<DrawnRotarySlider*> (c))
            d->highlight = -1.0f;
        if (auto* k = dynamic_cast<BaseKnob*> (c))
            k->highlight = -1.0f;
    }
    const std::pair<juce::Component*, const char*> shots[] = { { master.page.get(), "FaltrumMasterFxPanel" },
                                                               { sends.page.get(), "FaltrumInputSendsPanel" } };
    for (const auto& [page, name] : shots)
    {
        // Drawn at the size the fixture gave the page, 96 x 172 or 152 x 172, so the golden files
        // depend on those sizes.
        const auto image = snapshotOnWindow (*page, page->getWidth(), page->getHeight());
        const auto result = RenderHarness::compareWithGolden (image, goldenFile (name), outputFile (name));
        EXPECT_TRUE (result.matches) << name << ": " << result.message;
    }
}
} // namespace tltest
