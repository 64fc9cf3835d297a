/*
 * Tests the synth buttons through their state, their geometry helpers and their drawing. The combo
 * tests swap the real popup for a scripted answer, so a menu can be opened, inspected and answered
 * without a user; one test leaves the real menu in place and closes it from a timer. A mouse press
 * on the combo marks it open at once but posts the menu, so those tests pump messages before they
 * look at the outcome. The drawing tests read single pixels or recorded drawing operations, and
 * the last test compares whole images with stored ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "GraphTestSupport.h"
#include "gui_machine/MenuRunner.h"
#include "gui_synth/SynthButtons.h"
#include "gui_synth/SynthGallery.h"

using graphtest::ChangeCounter;

namespace
{
// Builds a single, undragged click at (5, 5) that can be passed straight to mouseDown, so the
// component needs no window. The component is both the event's target and its originator.
juce::MouseEvent clickOn (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> pos (5.0f, 5.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos,
                             now, 1, false);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

/** Answers every menu with `answer` and keeps what each menu held. */
struct MenuAnswer
{
    // A copy of what matters in a menu item, so it can be examined after the menu itself has gone.
    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
        juce::String glyph; // of a curve option
    };

    explicit MenuAnswer (int a)
        : answer (a),
          runner (
              [this] (juce::PopupMenu& menu)
              {
                  ++shown;
                  items.clear();
                  for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                  {
                      const auto& item = it.getItem();
                      // A curve entry carries its tick and glyph in a custom component. For a
                      // plain item such as "OFF" the cast gives null, and the tick is read from
                      // the item itself with an empty glyph.
                      auto* option = dynamic_cast<VelButtonCombo::FontPopupOption*> (item.customComponent.get());
                      items.push_back ({ item.itemID, item.text, option != nullptr ? option->ticked : item.isTicked,
                                         option != nullptr ? option->glyph : juce::String() });
                  }
                  return answer;
              })
    {
    }

    // The item id handed back as the user's choice; 0 is how a popup menu reports that it was
    // dismissed.
    int answer;
    int shown = 0;
    std::vector<Item> items;
    // Declared last so that it is built after the fields its callback writes and destroyed before
    // them. The callback captures this, so the object must stay where it was created.
    ScopedMenuRunner runner;
};
} // namespace

//==============================================================================
TEST (VelButtonCombo, MenuItemsChoiceAndDismissal)
{
    VelButtonCombo combo;
    combo.setSize (60, 28);
    EXPECT_EQ (combo.value, 0);
    ChangeCounter changes (combo);
    {
        // Item ids are the value plus one, because 0 is taken by dismissal. The answer 3 therefore
        // selects value 2.
        MenuAnswer menu (3);
        combo.showMenu();
        ASSERT_EQ (menu.items.size(), 4u);
        EXPECT_EQ (menu.items[0].text, "OFF");
        const char* glyphs[] = { "", "m", "n", "o" };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (menu.items[(size_t) i].id, i + 1);
            EXPECT_EQ (menu.items[(size_t) i].glyph, glyphs[i]);
            EXPECT_EQ (menu.items[(size_t) i].ticked, i == 0) << i; // value 0 ticks "OFF"
        }
        EXPECT_EQ (combo.value, 2);
        EXPECT_FALSE (combo.menuOpen);
        EXPECT_EQ (changes.delivered(), 1);

        combo.showMenu(); // the current value's curve is ticked
        EXPECT_EQ (menu.items[2].ticked, true);
        EXPECT_EQ (menu.items[0].ticked, false);
        // The answer is still 3, so the value stays at 2, yet picking the current entry again
        // sends another change message.
        EXPECT_EQ (changes.delivered(), 2);
    }
    {
        // A dismissed menu must leave the value alone and send nothing, so the count stays at 2.
        MenuAnswer dismissed (0);
        combo.showMenu();
        EXPECT_EQ (combo.value, 2);
        EXPECT_EQ (changes.delivered(), 2);
    }
}

TEST (VelButtonCombo, MouseDownOpensOnlyAnEnabledClosedComboOnALeftClick)
{
    MenuAnswer menu (2);
    auto combo = std::make_unique<VelButtonCombo>();
    combo->setSize (60, 28);
    ChangeCounter changes (*combo);

    // A right click is ignored completely: the flag stays clear, and pumping the messages shows
    // that no menu was posted either.
    combo->mouseDown (clickOn (*combo, right));
    EXPECT_FALSE (combo->menuOpen);
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (menu.shown, 0);

    combo->mouseDown (clickOn (*combo, left));
    // The flag is set inside mouseDown, before the menu appears. That is what blocks the second
    // click below and turns the arrow round already.
    EXPECT_TRUE (combo->menuOpen);
    EXPECT_EQ (combo->arrowGlyph(), (juce::juce_wchar) 0xf106);
    combo->mouseDown (clickOn (*combo, left)); // already open: nothing more is posted
    ASSERT_TRUE (tltest::waitUntil ([&] { return menu.shown > 0; }));
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (menu.shown, 1);
    EXPECT_FALSE (combo->menuOpen);
    EXPECT_EQ (combo->arrowGlyph(), (juce::juce_wchar) 0xf107);
    // The answer 2 maps to value 1, and closing the menu has cleared the flag and restored the
    // arrow.
    EXPECT_EQ (combo->value, 1);
    EXPECT_EQ (changes.delivered(), 1);

    juce::Component parent;
    parent.addAndMakeVisible (*combo);
    // In JUCE a component counts as disabled when its parent is, so the combo must refuse the
    // click although its own flag was not touched.
    parent.setEnabled (false);
    combo->mouseDown (clickOn (*combo, left));
    EXPECT_FALSE (combo->menuOpen);
    parent.setEnabled (true);
    parent.removeChildComponent (combo.get());

    // Deleted before the posted call runs: no menu.
    auto doomed = std::make_unique<VelButtonCombo>();
    doomed->setSize (60, 28);
    doomed->mouseDown (clickOn (*doomed, left));
    EXPECT_TRUE (doomed->menuOpen);
    // The posted call has to notice that its combo is gone; the menu count staying at 1 shows that
    // it gave up.
    doomed.reset();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (menu.shown, 1);
}

// Without a test runner the framework's own menu shows (a modal loop); closing it unanswered changes nothing.
TEST (VelButtonCombo, RealMenuShowsTheCurveOptionsAndClosesUnanswered)
{
    VelButtonCombo combo;
    combo.setBounds (100, 100, 60, 28);
    combo.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    combo.setVisible (true);
    ASSERT_TRUE (tltest::waitUntil ([&] { return combo.isShowing(); }));
    ChangeCounter changes (combo);

    int options = 0, menuWidth = 0;
    bool closed = false;
    // Runs from a timer while showMenu is blocked in its modal loop. It looks through the desktop
    // windows for the menu, tries again after 50 ms if no curve option is there yet, and otherwise
    // closes the menu so that showMenu can return.
    std::function<void()> look = [&]
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = juce::Desktop::getInstance().getComponent (i); window != &combo)
            {
                int found = 0;
                // Held in a std::function because a lambda cannot call itself by name.
                std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
                {
                    found += dynamic_cast<VelButtonCombo::FontPopupOption*> (&c) != nullptr ? 1 : 0;
                    for (auto* child : c.getChildren())
                        walk (*child);
                };
                walk (*window);
                if (found > 0)
                    options = found, menuWidth = window->getWidth();
            }
        if (options == 0)
        {
            juce::Timer::callAfterDelay (50, look);
            return;
        }
        closed = juce::PopupMenu::dismissAllActiveMenus();
    };
    // The timer has to be started before showMenu, which does not return until the menu is closed.
    juce::Timer::callAfterDelay (50, look);
    combo.value = 1;
    combo.showMenu();
    // "OFF" is a plain item, so three of the four entries are curve options. The menu must be at
    // least as wide as the 60 px combo.
    EXPECT_EQ (options, 3);
    EXPECT_GE (menuWidth, 60);
    EXPECT_TRUE (closed);
    EXPECT_EQ (combo.value, 1);
    EXPECT_FALSE (combo.menuOpen);
    EXPECT_EQ (changes.delivered(), 0);
    combo.removeFromDesktop();
}

TEST (VelButtonCombo, ArrowAreaAndTexts)
{
    VelButtonCombo combo;
    // The arrow takes the right-hand 26 px, so at a width of 60 it starts at 34. A combo narrower
    // than that gives its whole width to the arrow instead of a negative start.
    for (const auto& c : { std::pair<int, juce::Rectangle<int>> { 60, { 34, 0, 26, 28 } }, { 20, { 0, 0, 20, 28 } } })
    {
        combo.setSize (c.first, 28);
        EXPECT_EQ (combo.arrowArea(), c.second);
    }
    VelButtonCombo::FontPopupOption option ("n", true);
    int w = 0, h = 0;
    option.getIdealSize (w, h);
    EXPECT_EQ (w, 30);
    EXPECT_EQ (h, 28);

    combo.setSize (60, 28);
    const auto image = RenderHarness::snapshot (combo, 60, 28);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff646464u); // the frame
    EXPECT_EQ (image.getPixelAt (59, 27).getARGB(), 0xff646464u);
}

//==============================================================================
TEST (ButtonWithArrow, DefaultsTextInsetsAndFrame)
{
    ButtonWithArrow button;
    EXPECT_EQ (button.getButtonText(), "None");
    EXPECT_EQ (button.findColour (0x2002031).getARGB(), 0xff1e1e1eu);
    EXPECT_TRUE (button.isOpaque());
    EXPECT_FALSE (button.isOpen());

    // The text inset is 4 px up to a height of 19 and 7.5 px above it: at height 20 the text is
    // 100 - 15 = 85 wide and 20 - 15 = 5 high. The 10 x 6 arrow is centred in a strip of width a
    // at the right, so its y is (h - 6) / 2. At 12 x 6 the strip shrinks to 12, giving x = (12 -
    // 10) / 2 = 1, and the text height 6 - 8 stops at 0.
    struct Case
    {
        int w, h;
        juce::Rectangle<float> text, arrow;
    } const cases[] = {
        { 100, 16, { 4.0f, 4.0f, 92.0f, 8.0f }, { 83.0f, 5.0f, 10.0f, 6.0f } },  // a = 24: 100 − 24 + 7
        { 100, 19, { 4.0f, 4.0f, 92.0f, 11.0f }, { 83.0f, 6.5f, 10.0f, 6.0f } }, // 19 px is not above 19
        { 100, 20, { 7.5f, 7.5f, 85.0f, 5.0f }, { 83.0f, 7.0f, 10.0f, 6.0f } },  // taller than 19
        { 12, 6, { 4.0f, 4.0f, 4.0f, 0.0f }, { 1.0f, 0.0f, 10.0f, 6.0f } },      // sizes not below 0; a = 12
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        button.setSize (c.w, c.h);
        EXPECT_EQ (button.textArea(), c.text);
        EXPECT_EQ (button.arrowBox(), c.arrow);
    }

    // The look-and-feel's frame colour is the background's, so it is drawn lighter.
    EXPECT_EQ (button.frameColour().getARGB(), 0xff646464u);
    // A colour set on the button itself is used unchanged. It is removed again so that the picture
    // below shows the default frame.
    button.setColour (0x2002030, juce::Colour (0xff00c000u));
    EXPECT_EQ (button.frameColour().getARGB(), 0xff00c000u);
    button.removeColour (0x2002030);

    button.setSize (100, 20);
    const auto image = RenderHarness::snapshot (button, 100, 20);
    EXPECT_EQ (image.getPixelAt (0, 10).getARGB(), 0xff646464u);
    EXPECT_EQ (image.getPixelAt (3, 10).getARGB(), 0xff1e1e1eu);

    const auto glyphs = RenderHarness::recordComponent (button).opsOfKind (RenderHarness::DrawOp::Kind::glyph);
    ASSERT_GE (glyphs.size(), 5u); // "None" and the arrow
    EXPECT_EQ (glyphs.front().font.getTypefaceName(), "Grotesk Text 75");
    // Checks for a 10 point font without assuming its pixel height: the height at one point, times
    // ten, must equal the height in use.
    EXPECT_NEAR (glyphs.front().font.withPointHeight (1.0f).getHeight() * 10.0f, glyphs.front().font.getHeight(), 1.0e-3f);
    EXPECT_EQ (glyphs.front().colour.getARGB(), 0xfff0f0f0u);
    EXPECT_GE (glyphs.front().bounds.getX(), 7.5f);

    button.setOpen (true);
    EXPECT_TRUE (button.isOpen());
}

//==============================================================================
TEST (OnOffButton, TrackAndKnobGeometry)
{
    OnOffButton toggle;
    toggle.setSize (28, 16);
    EXPECT_EQ (toggle.trackBounds(), juce::Rectangle<float> (1.0f, 1.0f, 26.0f, 14.0f));
    // The unit is half the height, rounded, and the knob travels from one unit inside the left
    // edge to one unit inside the right: 8 to 28 - 8 = 20.
    EXPECT_EQ (toggle.knobUnit(), 8.0f);
    EXPECT_EQ (toggle.knobCentre (0.0f), juce::Point<float> (8.0f, 8.0f));
    EXPECT_EQ (toggle.knobCentre (1.0f), juce::Point<float> (20.0f, 8.0f));
    // The base radius is half the unit. The first flag multiplies it by 1.35 and the second by
    // 0.8, and together they give 4 * 1.35 * 0.8 = 4.32.
    EXPECT_FLOAT_EQ (toggle.knobRadius (false, false), 4.0f);
    EXPECT_FLOAT_EQ (toggle.knobRadius (true, false), 5.4f);
    EXPECT_FLOAT_EQ (toggle.knobRadius (false, true), 3.2f);
    EXPECT_FLOAT_EQ (toggle.knobRadius (true, true), 4.32f);
    toggle.setSize (41, 11); // e = round(5.5) = 6
    EXPECT_EQ (toggle.knobUnit(), 6.0f);
    // An odd height shows the effect of the rounding: x is 41 - 6 = 35, and y is the unit 6, not
    // the exact middle 5.5.
    EXPECT_EQ (toggle.knobCentre (1.0f), juce::Point<float> (35.0f, 6.0f));
}

TEST (OnOffButton, DrawnOffOnAndDisabled)
{
    OnOffButton toggle;
    toggle.setHue (11);
    const auto shades = houseLookAndFeel().getHueShades (11);

    // The pixels at x = 8 and x = 20 are the two knob centres at this size, so switching the
    // button swaps which one shows the knob and which the track.
    const auto off = RenderHarness::snapshot (toggle, 28, 16);
    EXPECT_EQ (off.getPixelAt (8, 8).getARGB(), 0xfff0f0f0u);  // knob at t 0, colour 0x2000503
    EXPECT_EQ (off.getPixelAt (20, 8).getARGB(), 0xff646464u); // track, colour 0x2000501

    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = RenderHarness::snapshot (toggle, 28, 16);
    EXPECT_EQ (on.getPixelAt (20, 8), shades.bright); // knob at t 1 in colour 0
    EXPECT_EQ (on.getPixelAt (8, 8), shades.dark);    // track in colour 2

    toggle.setHue (15); // hue 15 takes the look-and-feel's own on colours
    const auto on15 = RenderHarness::snapshot (toggle, 28, 16);
    EXPECT_EQ (on15.getPixelAt (20, 8).getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (on15.getPixelAt (8, 8).getARGB(), 0xff646464u);

    toggle.setEnabled (false);
    const auto recording = RenderHarness::recordComponent (toggle);
    EXPECT_TRUE (recording.opsOfKind (RenderHarness::DrawOp::Kind::fillPath).empty()); // no knob
    for (const auto& fill : recording.fills())
        EXPECT_EQ (fill.colour.getARGB(), 0xff1e1e1eu); // colour 0x2000505: the outline only
    EXPECT_FALSE (recording.fills().empty());
    EXPECT_EQ (recording.pixel (14, 8).getAlpha(), 0); // inside the track nothing is drawn
}

TEST (TipRingComponent, ActiveFlagAndTriggerPolarityText)
{
    TipRingComponent jack;
    EXPECT_EQ (jack.hue, 9);
    EXPECT_FALSE (jack.active);
    EXPECT_FALSE (jack.isOpaque());
    jack.setActive (true);
    // Being opaque follows the active flag, since an inactive jack leaves what lies behind it
    // visible.
    EXPECT_TRUE (jack.active);
    EXPECT_TRUE (jack.isOpaque());

    // The values bracket the switch: 0.5 still reads as V-Trig, while 1.0 and anything tested
    // above it read as S-Trig.
    const std::pair<double, const char*> cases[] = { { 0.0, "V-Trig" }, { 0.5, "V-Trig" }, { 1.0, "S-Trig" }, { 5.0, "S-Trig" } };
    for (const auto& c : cases)
        EXPECT_EQ (triggerPolarityText (c.first), c.second) << c.first;
}

//==============================================================================
TEST (SynthControlsGallery, EveryEntryMatchesItsGolden)
{
    const char* const names[] = { "UniHighResKnob", "ConeSlider", "VelButtonCombo", "PerformanceKnob", "ButtonWithArrow", "OnOffButton" };
    // The count has to match as well as the names, so an entry added to the gallery fails here
    // until it is listed and has its image.
    ASSERT_EQ (SynthGallery::controlEntries().size(), std::size (names));
    for (const char* name : names)
    {
        SCOPED_TRACE (name);
        const auto* entry = SynthGallery::find (name);
        ASSERT_NE (entry, nullptr);
        auto component = entry->create();
        const auto image = RenderHarness::snapshot (*component, entry->width, entry->height);
        const juce::File out (TL_SYNTH_OUTPUT_DIR);
        const auto result =
            RenderHarness::compareWithGolden (image, juce::File (TL_SYNTH_GOLDEN_DIR).getChildFile (juce::String (name) + ".png"),
                                              out.getChildFile (juce::String (name) + "-diff.png"));
        EXPECT_TRUE (result.matches) << result.message;
    }
}
