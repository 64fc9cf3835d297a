/*
 * Checks how the house buttons react to clicks and what they draw. The click helper calls a
 * button's mouse handlers directly, and RenderHarness records one paint as a list of drawing
 * operations whose order, colours and bounds the tests inspect. A recording shows the button as it
 * was at that moment, so size, hue and toggle state are set first and a new recording is taken
 * after each change. Expected colours are literal ARGB values or shades read from the shared
 * look-and-feel's hue rows.
 */
#include <gtest/gtest.h>

#include "../GuiTestEnvironment.h"
#include "ControlsTestSupport.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/IconFontButtons.h"
#include "gui_harness/RenderHarness.h"

using RenderHarness::DrawOp;
using juce::Colour;
using juce::Rectangle;

namespace
{
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

// Sends a press and a release at the same point, with the modifiers telling which mouse button is
// held. The calls are direct, so toggle state and listeners are up to date when this returns.
void click (juce::Button& b, juce::ModifierKeys mods)
{
    b.setVisible (true);                         // a hidden button takes no press
    auto& c = static_cast<juce::Component&> (b); // the button's handlers are protected
    c.mouseDown (mouseEventOn (b, { 5, 5 }, mods));
    c.mouseUp (mouseEventOn (b, { 5, 5 }, mods));
}

TEST (ActionButtons, RightClickNeitherTogglesNorClicks)
{
    juce::Component parent;
    parent.setSize (100, 40);
    ActionButton action ("Go");
    LabeledOnOffButton onOff ("Sync");
    // The casts give the list a single element type, as the two buttons share only a base class.
    for (juce::Button* b : { (juce::Button*) &action, (juce::Button*) &onOff })
    {
        parent.addAndMakeVisible (*b);
        b->setBounds (0, 0, 60, 24);
        // Lets the toggle state reveal a press that got through, next to the listener's count.
        b->setClickingTogglesState (true);
        ClickCounter counter;
        b->addListener (&counter);
        click (*b, rightButton());
        EXPECT_FALSE (b->getToggleState());
        EXPECT_EQ (counter.clicks, 0);
        // The left click proves that the button and listener are wired up; without it, the zero
        // count after the right click could simply mean that nothing works.
        click (*b, leftButton());
        EXPECT_TRUE (b->getToggleState());
        EXPECT_EQ (counter.clicks, 1);
        // The buttons outlive the counter, which dies at the end of each pass, so the button must
        // forget it first or it would be left with a dangling pointer.
        b->removeListener (&counter);
    }
}

TEST (ActionButtons, ColorfulHueColours)
{
    ColorfulActionButton b ("Choice", "");
    b.setHue (20); // outside the palette: row 14
    const auto bright = houseLookAndFeel().getHueShades (14).bright;
    // Setting the hue writes the button's colour ids, so the derived colour can be read back
    // before any painting. The alpha 0x57 is 87 of 255, about a third.
    EXPECT_EQ (b.findColour (ActionButton::textColourId), bright.withAlpha ((juce::uint8) 0x57));
    EXPECT_EQ (b.findColour (ActionButton::textOnColourId).getARGB(), 0xfff0f0f0u);
    EXPECT_TRUE (b.findColour (ActionButton::backgroundColourId).isTransparent());
    EXPECT_TRUE (b.findColour (ActionButton::outlineOnColourId).isTransparent());

    b.setBounds (0, 0, 60, 20);
    const auto rec = RenderHarness::recordComponent (b);
    ASSERT_FALSE (rec.fills().empty());
    // The background id is transparent, yet the first fill has the row's darkest shade, so the hue
    // supplies this fill directly.
    EXPECT_EQ (rec.fills()[0].colour, houseLookAndFeel().getHueShades (14).darkest);
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    EXPECT_EQ (glyphs[0].colour, bright.withAlpha ((juce::uint8) 0x57));
}

TEST (ActionButtons, FontActionButtonTextAreaAndColours)
{
    // The text area is inset equally on opposite sides. Insets of 2 and 4 turn 40 x 20 into 36 x
    // 12, and insets of 1 and 3 turn 40 x 10 into 38 x 4.
    EXPECT_EQ (FontActionButton::textArea (40, 20, 14.0f), Rectangle<int> (2, 4, 36, 12));
    EXPECT_EQ (FontActionButton::textArea (40, 10, 2.4f), Rectangle<int> (1, 3, 38, 4));

    FontActionButton b ("+");
    b.setBounds (0, 0, 40, 20);
    b.setHue (5);
    // Colours set after the hue win for the background and the glyph, while the outline still
    // follows the hue. The fills checked below show both in one paint.
    b.setColour (ActionButton::backgroundColourId, Colour (0xff101010));
    b.setColour (ActionButton::textColourId, Colour (0xff202020));
    auto rec = RenderHarness::recordComponent (b);
    EXPECT_NEAR (b.font.getHeightInPoints(), 14.0f, 0.01f);
    auto fills = rec.fills();
    ASSERT_GE (fills.size(), 3u);
    EXPECT_EQ (fills[1].colour.getARGB(), 0xff101010u);
    EXPECT_EQ (fills[2].colour, houseLookAndFeel().getHueShades (5).bright.withAlpha ((juce::uint8) 0x57)); // outline
    auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 1u);
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xff202020u);

    // Disabling takes precedence over the explicit text colour: the glyph turns 0xff808080 instead
    // of 0xff202020.
    b.setEnabled (false);
    glyphs = RenderHarness::recordComponent (b).opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 1u);
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xff808080u);
}

// A switch's direction, state and size, with the bounds expected for the whole track and for the
// knob inside it.
struct SwitchCase
{
    bool vertical, on;
    int w, h;
    Rectangle<int> track, knob;
};

// The track is 24 long and 9 wide, and the knob fills half its length. On is the upper half when
// vertical and the right half when horizontal. The track sits at the bottom or right end: 120 - 24
// = 96, and 40 - 24 = 16. When the button is shorter than the track, the track is centred and
// sticks out on both sides: (10 - 24) / 2 = -7, and (16 - 24) / 2 = -4.
TEST (LabeledOnOffButton, SwitchGeometry)
{
    const SwitchCase cases[] = {
        { true, true, 100, 16, { 45, -4, 9, 24 }, { 45, -4, 9, 12 } }, { true, false, 100, 16, { 45, -4, 9, 24 }, { 45, 8, 9, 12 } },
        { true, true, 100, 40, { 45, 16, 9, 24 }, { 45, 16, 9, 12 } }, { false, true, 120, 20, { 96, 5, 24, 9 }, { 108, 5, 12, 9 } },
        { false, false, 120, 20, { 96, 5, 24, 9 }, { 96, 5, 12, 9 } }, { false, false, 10, 20, { -7, 5, 24, 9 }, { -7, 5, 12, 9 } },
    };
    for (const auto& c : cases)
    {
        LabeledOnOffButton b ("Sync");
        b.vertical = c.vertical;
        b.setToggleState (c.on, juce::dontSendNotification);
        b.setSize (c.w, c.h);
        EXPECT_EQ (b.trackBounds(), c.track) << c.vertical << c.on << c.w;
        EXPECT_EQ (b.knobBounds(), c.knob) << c.vertical << c.on << c.w;
    }
}

TEST (LabeledOnOffButton, ColoursAndHalfAlphaWhenDisabled)
{
    juce::Component parent;
    LabeledOnOffButton b ("Sync");
    parent.addAndMakeVisible (b);
    b.setSize (120, 20);
    b.setHue (3);
    const auto& shades = houseLookAndFeel().getHueShades (3);

    b.setToggleState (true, juce::dontSendNotification);
    auto fills = RenderHarness::recordComponent (b).fills();
    ASSERT_GE (fills.size(), 3u);
    EXPECT_EQ (fills[0].colour.getARGB(), 0xff1e1e1eu);
    // The track and then the knob are drawn last, so they are counted from the end, whatever
    // number of fills comes before them.
    EXPECT_EQ (fills[fills.size() - 2].colour, shades.dark);
    EXPECT_EQ (fills.back().colour, shades.bright);

    b.setToggleState (false, juce::dontSendNotification);
    // Disabling the parent is enough, because a component counts as enabled only if its parents
    // are too. The button's own flag stays untouched.
    parent.setEnabled (false);
    const auto rec = RenderHarness::recordComponent (b);
    fills = rec.fills();
    const auto off = Colour (0xfff0f0f0);
    // Each channel is 240 * 0.71428573 = 171.4, cut to 171. The off knob is darkened first, and
    // its alpha is halved in the comparison below.
    const auto knobOff = Colour ((juce::uint8) (240 * 0.71428573f), (juce::uint8) (240 * 0.71428573f), (juce::uint8) (240 * 0.71428573f),
                                 (juce::uint8) 0xff);
    EXPECT_EQ (fills[fills.size() - 2].colour, Colour (0xff434343).withMultipliedAlpha (0.5f));
    EXPECT_EQ (fills.back().colour, knobOff.withMultipliedAlpha (0.5f));
    EXPECT_EQ (off.getAlpha(), 0xff);
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    EXPECT_EQ (glyphs[0].colour.getAlpha(), 0xff); // the text keeps full alpha
}

TEST (SceneButton, ToggleBackgroundAndNoText)
{
    SceneButton b (3);
    b.setSize (80, 40);
    b.setTrackText ("BD");
    b.setNameText ("KICK");
    b.setValueText ("100");
    // All three texts are set, yet no glyph may be recorded, neither here nor after the toggle.
    auto rec = RenderHarness::recordComponent (b);
    EXPECT_TRUE (rec.opsOfKind (DrawOp::Kind::glyph).empty());
    ASSERT_FALSE (rec.fills().empty());
    EXPECT_EQ (rec.fills()[0].colour.getARGB(), 0xff1e1e1eu);

    // The test never turns on toggling by click, so the button must have done so itself.
    click (b, leftButton());
    EXPECT_TRUE (b.getToggleState());
    rec = RenderHarness::recordComponent (b);
    EXPECT_TRUE (rec.opsOfKind (DrawOp::Kind::glyph).empty());
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour.getARGB(), 0xff2dbce6u);
    EXPECT_EQ (paths[0].bounds, Rectangle<float> (0, 0, 80, 40));
}

TEST (OtherTextButtons, PreviewAndToggleDefaults)
{
    PreviewButton preview;
    EXPECT_FALSE (preview.getWantsKeyboardFocus());
    EXPECT_TRUE (preview.getTooltip().startsWith ("Click and hold this button to preview the sample."));
    preview.setSize (20, 20);
    const auto rec = RenderHarness::recordComponent (preview);
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour.getARGB(), 0xfff0f0f0u);
    // Searches all operations, so the separator may come at any point in the paint. It is black at
    // alpha 0x33, a fifth, and starts at x = 19, the last pixel column of a button 20 wide.
    bool separator = false;
    for (const auto& op : rec.ops)
        separator = separator || (op.colour.getARGB() == 0x33000000u && op.bounds.getX() == 19.0f);
    EXPECT_TRUE (separator);

    TextToggleButton toggle ("Mute");
    EXPECT_EQ (toggle.getComponentID(), "selectorbtn");
    EXPECT_EQ (toggle.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff646464u);
    EXPECT_EQ (toggle.findColour (juce::TextButton::textColourOnId).getARGB(), 0xfff0f0f0u);
}

//==============================================================================
struct SizeProbe
{
    std::shared_ptr<std::vector<float>> sizes = std::make_shared<std::vector<float>>();
    FontButton::FontFunction function()
    {
        // Copied to a local so that the lambda captures the list itself and not this probe, and
        // stays valid without it.
        auto s = sizes;
        return [s] (float size)
        {
            s->push_back (size);
            // The size is noted before it is raised to at least 1, so the test sees the button's
            // real request, which can be 0.
            return getFontAwesome (juce::jmax (1.0f, size));
        };
    }
};

TEST (FontButtons, GlyphSizeFromBoundsOrFixedHeight)
{
    struct Case
    {
        int w, h, fixed;
        float expected;
    };
    // A fixed height of -1 means none, and the size then follows the shorter side: 40 x 24 gives
    // the same 13 as 24 x 24, and 12 x 40 gives only 4. It stops at 0 for 6 x 6. A fixed height of
    // 10 is used as it is, even when the button is just 10 high.
    const Case cases[] = { { 24, 24, -1, 13 }, { 24, 24, 10, 10 }, { 200, 10, 10, 10 },
                           { 6, 6, -1, 0 },    { 40, 24, -1, 13 }, { 12, 40, -1, 4 } };
    for (const auto& c : cases)
    {
        SizeProbe probe;
        FontButton b ("x", probe.function());
        b.fixedFontHeight = c.fixed;
        b.setSize (c.w, c.h);
        RenderHarness::recordComponent (b);
        // Constructing, sizing and painting together ask for a font exactly once, so the first
        // entry is the size that was drawn.
        ASSERT_EQ (probe.sizes->size(), 1u);
        EXPECT_EQ (probe.sizes->front(), c.expected) << c.w << "x" << c.h;
    }
}

TEST (FontButtons, EditButtonTogglesAndSwitchesColourIds)
{
    EditButton edit (4);
    edit.setSize (24, 24);
    EXPECT_EQ (edit.index, 4);
    // The icon's code point lies in the private use area, so it has to be built from its number.
    EXPECT_EQ (edit.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf044));
    click (edit, leftButton());
    EXPECT_TRUE (edit.getToggleState());
    auto glyphs = RenderHarness::recordComponent (edit).opsOfKind (DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xfff0f0f0u);
    click (edit, leftButton());
    EXPECT_FALSE (edit.getToggleState());
    glyphs = RenderHarness::recordComponent (edit).opsOfKind (DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xff787878u);
}

TEST (FontButtons, ColourfulButtonKeepsOffIdsWhileDownAndHuesClamp)
{
    ColourfulFontButton b ("s", getFontZandorix);
    b.setSize (24, 24);
    b.setHue (16);
    const auto& row = houseLookAndFeel().getHueShades (14);
    EXPECT_EQ (b.findColour (ColourfulFontButton::glyphOffColourId), row.bright.withAlpha ((juce::uint8) 0x57));
    // Pure green occurs in none of the hue's shades, so a glyph drawn with the on colour is easy
    // to tell apart.
    b.setColour (ColourfulFontButton::glyphOnColourId, Colour (0xff00ff00));

    auto& lf = houseLookAndFeel();
    // Calling paintButton directly passes the down flag without a real press, so the toggle state
    // stays off.
    const auto down = RenderHarness::record (24, 24, [&] (juce::Graphics& g) { b.paintButton (g, false, true); });
    ASSERT_FALSE (down.fills().empty());
    EXPECT_EQ (down.fills()[0].colour, row.darkest);
    auto glyphs = down.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    // Down darkens the off colour; the on colour (green) is not used.
    EXPECT_EQ (glyphs[0].colour.getGreen(), (juce::uint8) (row.bright.getGreen() * 0.71428573f));

    // Toggled on and not pressed, the glyph takes the on colour unchanged.
    b.setToggleState (true, juce::dontSendNotification);
    glyphs = RenderHarness::record (24, 24, [&] (juce::Graphics& g) { b.paintButton (g, false, false); }).opsOfKind (DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xff00ff00u);
    juce::ignoreUnused (lf);
}

TEST (FontButtons, TrashbinDefaults)
{
    TrashbinButton b;
    EXPECT_EQ (b.getButtonText(), "s");
    // With both backgrounds transparent the button must not claim to be opaque, or the parent
    // would skip painting the area behind it.
    EXPECT_FALSE (b.isOpaque());
    EXPECT_FALSE (b.getWantsKeyboardFocus());
    EXPECT_TRUE (b.findColour (FontButton::backgroundColourId).isTransparent());
    EXPECT_TRUE (b.findColour (FontButton::backgroundOnColourId).isTransparent());
}
} // namespace
