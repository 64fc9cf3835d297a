/*
 * Checks how the house look-and-feel and its widgets paint, mostly by recording draw operations
 * and comparing their bounds, colours and fonts. Tests that record a component go through the
 * widget's own paint, so a background it fills itself comes first; tests that call the
 * look-and-feel directly see only that drawing. Order therefore matters wherever a test reads
 * index 0, the first operation recorded. Widgets use the default look-and-feel installed by the
 * test environment, except in the last test, which attaches a stock one.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/CustomComboBox.h"
#include "gui_machine/CustomTabButton.h"
#include "gui_machine/FontButton.h"
#include "gui_machine/HouseFonts.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/StaticPanel.h"

using RenderHarness::DrawOp;
using juce::Rectangle;

namespace
{
Rectangle<float> rf (float x, float y, float w, float h) { return { x, y, w, h }; }

// Bounds and colour must match exactly, with no tolerance, so expected rectangles have to be the
// very ones the drawing code passes.
bool hasFill (const std::vector<DrawOp>& fills, Rectangle<float> r, juce::uint32 argb)
{
    for (const auto& f : fills)
        if (f.bounds == r && f.colour.getARGB() == argb)
            return true;
    return false;
}

// Recognises an outline by its top and bottom edges, each a fill one pixel high. For (0, 0, 60,
// 24) it looks for 60 x 1 strips at y 0 and y 23.
bool hasOutline (const std::vector<DrawOp>& fills, Rectangle<float> r, juce::Colour c)
{
    return hasFill (fills, { r.getX(), r.getY(), r.getWidth(), 1.0f }, c.getARGB()) &&
           hasFill (fills, { r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f }, c.getARGB());
}

// Forces the hover or press state before recording, so no mouse events are needed.
RenderHarness::Recording paintButtonIn (juce::Button& b, juce::Button::ButtonState state)
{
    b.setState (state);
    return RenderHarness::recordComponent (b);
}

struct ActionCase
{
    bool toggled;
    juce::Button::ButtonState state;
    juce::Colour fill;
    juce::Colour outline;
    juce::uint32 text;
};

TEST (ActionButtonDrawing, StatesFillOutlineAndText)
{
    // Alpha 0x57 is 87 of 255, so the hue shows at about a third of full strength.
    const auto hueOutline = juce::Colour (0xff2dbc95).withAlpha ((juce::uint8) 0x57); // hue 5 bright
    const ActionCase cases[] = {
        { false, juce::Button::buttonNormal, juce::Colour (0xff1e1e1e), hueOutline, 0xfff0f0f0 },
        { false, juce::Button::buttonOver, juce::Colour (0xff1e1e1e), hueOutline, 0xfff0f0f0 }, // hover alone: as normal
        // pressed while hovered: 10% darker than pressed alone (which the framework never reports without hover)
        { false, juce::Button::buttonDown, juce::Colour (0xfff0f0f0).withMultipliedBrightness (0.9f), hueOutline, 0xff2dbc95 },
        { true, juce::Button::buttonNormal, juce::Colour (0xfff0f0f0), juce::Colour (0xff646464), 0xff2dbc95 },
    };

    ActionButton button ("Go", "tip");
    button.setBounds (0, 0, 60, 24);
    button.setHue (5); // sets the on-text colour to the hue's bright shade
    EXPECT_EQ (button.findColour (ActionButton::textOnColourId).getARGB(), 0xff2dbc95u);

    for (const auto& c : cases)
    {
        // The trace number packs the case: the last digit is the button state and 10 is added when
        // toggled, so 2 is pressed and untoggled, 10 is toggled at rest.
        SCOPED_TRACE ((int) c.state + (c.toggled ? 10 : 0));
        // Without a notification, the toggle changes only what is painted and runs no click
        // handlers.
        button.setToggleState (c.toggled, juce::dontSendNotification);
        const auto rec = paintButtonIn (button, c.state);
        const auto fills = rec.fills();
        ASSERT_GE (fills.size(), 2u);
        EXPECT_EQ (fills[0].colour.getARGB(), 0xff1e1e1eu); // the button's own background
        // The state's fill lies one pixel inside the outline on each side: 60 - 2 = 58 wide and 24
        // - 2 = 22 high.
        EXPECT_TRUE (hasFill (fills, rf (1, 1, 58, 22), c.fill.getARGB()));
        EXPECT_TRUE (hasOutline (fills, rf (0, 0, 60, 24), c.outline));
        const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
        // One glyph per letter of "Go"; the assertion also guards the index below.
        ASSERT_EQ (glyphs.size(), 2u);
        EXPECT_EQ (glyphs[0].colour.getARGB(), c.text);
    }
}

TEST (ActionButtonDrawing, PressedAndHoveredIsDarkerThanPressedAlone)
{
    auto& lf = houseLookAndFeel();
    ActionButton button ("Go");
    button.setBounds (0, 0, 60, 24);
    // Calling the look-and-feel directly allows pressed without hover, which the button itself
    // does not report. The two flags are hover, then pressed. The button's own background is
    // bypassed, so the first fill here is already the state's fill.
    const auto downOnly = RenderHarness::record (60, 24, [&] (juce::Graphics& g) { lf.drawActionButton (g, button, false, true); });
    const auto both = RenderHarness::record (60, 24, [&] (juce::Graphics& g) { lf.drawActionButton (g, button, true, true); });
    EXPECT_EQ (downOnly.fills()[0].colour.getARGB(), 0xfff0f0f0u);
    // Each channel of 0xf0, 240, drops to about 216.
    EXPECT_EQ (both.fills()[0].colour, juce::Colour (0xfff0f0f0).withMultipliedBrightness (0.9f));
}

TEST (ActionButtonDrawing, DisabledTextIsGreyWhateverItsColours)
{
    ActionButton button ("Go");
    button.setBounds (0, 0, 60, 24);
    // Red and blue stand for the off and on text colours. Neither can be mistaken for the expected
    // grey, so a leak of either one into the disabled state fails the test.
    button.setColour (ActionButton::textColourId, juce::Colours::red);
    button.setColour (ActionButton::textOnColourId, juce::Colours::blue);
    button.setEnabled (false);
    for (bool toggled : { false, true })
    {
        button.setToggleState (toggled, juce::dontSendNotification);
        for (const auto& gl : paintButtonIn (button, juce::Button::buttonNormal).opsOfKind (DrawOp::Kind::glyph))
            EXPECT_EQ (gl.colour.getARGB(), 0xff808080u);
    }
}

TEST (ActionButton, RightClickDoesNothing)
{
    ActionButton button ("Go");
    button.setClickingTogglesState (true);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    struct Clicker : ActionButton
    {
        using ActionButton::internalClickCallback;
    };
    auto& clicker = static_cast<Clicker&> (button);
    // Calls the callback directly, so neither a mouse nor a message loop is involved. A right
    // click must change neither the count nor the toggle state.
    clicker.internalClickCallback (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.getToggleState());
    // The same route with the left button does count and toggle, which shows that the earlier zero
    // came from the button used and not from a callback that never runs.
    clicker.internalClickCallback (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getComponentID(), "Button");
    EXPECT_TRUE (button.isOpaque());
}

struct FontSizeCase
{
    // A fixed height above 0 is used as it stands; 0 or less means the size is worked out from w
    // and h.
    int w, h, fixed;
    float expectedSize;
};

// The size from bounds is the smaller of width less two margins and height less two margins and
// the bottom inset, held at 0 or above. With margin 4 and inset 3, a 12 x 40 button gives min(12 -
// 8, 40 - 8 - 3) = min(4, 29) = 4, while 6 x 6 gives -2 and -5, hence 0.
TEST (FontButtonDrawing, GlyphSizeFromBoundsOrFixedHeight)
{
    const FontSizeCase cases[] = {
        { 24, 24, -1, 13.0f },                                               // min(24 - 8, 24 - 8 - 3)
        { 24, 24, 10, 10.0f }, { 100, 50, 10, 10.0f }, { 24, 24, 0, 13.0f }, // 0 and below: from the bounds
        { 24, 24, -7, 13.0f }, { 6, 6, -1, 0.0f },                           // smaller than twice the margin
        { 40, 10, -1, 0.0f },                                                // 10 - 8 - 3 < 0
        { 12, 40, -1, 4.0f },
    };
    for (const auto& c : cases)
    {
        // Starts at a value no case expects, so a paint that never asks for a font fails even
        // where the expected size is 0.
        float asked = -1.0f;
        FontButton button (juce::String::charToString ((juce::juce_wchar) 0xf044),
                           [&asked] (float size)
                           {
                               // Captures the size the button requests while painting; the test
                               // checks this request, not the glyph's drawn height.
                               asked = size;
                               return getFontAwesome (size);
                           });
        button.fixedFontHeight = c.fixed;
        button.setBounds (0, 0, c.w, c.h);
        // The recording is dropped: painting is needed only to make the button call its font
        // function.
        RenderHarness::recordComponent (button);
        EXPECT_EQ (asked, c.expectedSize) << c.w << "x" << c.h << " fixed " << c.fixed;
    }
}

struct FontColourCase
{
    bool enabled, toggled;
    juce::Button::ButtonState state;
    juce::Colour background, glyph;
};

// Two choices combine. Being pressed or toggled selects the "on" pair of background and glyph
// colours; then the glyph alone is shaded, lighter for hover and darker for press. Disabling
// replaces that shading with 70 % brightness but still lets the pressed state pick the "on" pair.
// For example, an off glyph of 0x80, 128 per channel, becomes about 164 when hovered and about 90
// when disabled.
TEST (FontButtonDrawing, ColourIdsAndStateShading)
{
    const juce::Colour off (0xff808080), on (0xff40c0ff), bgOff (0xff101010), bgOn (0xff303030);
    const FontColourCase cases[] = {
        { true, false, juce::Button::buttonNormal, bgOff, off },
        { true, false, juce::Button::buttonOver, bgOff, off.brighter (0.4f) },
        { true, false, juce::Button::buttonDown, bgOn, on.darker (0.4f) },
        { true, true, juce::Button::buttonNormal, bgOn, on },
        // disabled: 70 % brightness, no hover or press reaction
        { false, false, juce::Button::buttonOver, bgOff, off.withMultipliedBrightness (0.7f) },
        { false, false, juce::Button::buttonDown, bgOn, on.withMultipliedBrightness (0.7f) },
    };
    for (const auto& c : cases)
    {
        // Read the trace number by digits: hundreds for enabled, tens for toggled, units for the
        // button state. 101 is enabled, untoggled and hovered.
        SCOPED_TRACE ((int) c.state + 10 * (int) c.toggled + 100 * (int) c.enabled);
        // A new button for each case keeps colours, state and enablement from carrying over.
        FontButton button ("x", getFontZandorix);
        button.setColour (FontButton::textColourId, off);
        button.setColour (FontButton::textOnColourId, on);
        button.setColour (FontButton::backgroundColourId, bgOff);
        button.setColour (FontButton::backgroundOnColourId, bgOn);
        button.setBounds (0, 0, 24, 24);
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        const auto rec = paintButtonIn (button, c.state);
        ASSERT_FALSE (rec.fills().empty());
        EXPECT_EQ (rec.fills()[0].bounds, rf (0, 0, 24, 24));
        EXPECT_EQ (rec.fills()[0].colour, c.background);
        const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
        ASSERT_EQ (glyphs.size(), 1u);
        EXPECT_EQ (glyphs[0].colour, c.glyph);
    }
}

TEST (FontButtonDrawing, ConstructionDefaultsAndMissingFontFunction)
{
    // Calling an empty std::function throws std::bad_function_call, so painting has to get by
    // without asking for a font. The text given here also serves as the tooltip, while the name is
    // fixed.
    FontButton button ("s", {});
    EXPECT_EQ (button.getName(), "FontAwesome");
    EXPECT_EQ (button.getTooltip(), "s");
    EXPECT_EQ (button.getButtonText(), "s");
    EXPECT_EQ (button.bottomInset, 3);
    EXPECT_EQ (button.margin, 4);
    EXPECT_EQ (button.fixedFontHeight, -1);
    EXPECT_EQ (button.justification, 36);
    button.setBounds (0, 0, 20, 20);
    const auto rec = RenderHarness::recordComponent (button); // must not throw: background only
    EXPECT_EQ (rec.fills().size(), 1u);
    EXPECT_TRUE (rec.opsOfKind (DrawOp::Kind::glyph).empty());
}

TEST (CustomTabButtonDrawing, OnAndOffColoursAndFont)
{
    CustomTabButton tab ("Mixer", "");
    tab.setBounds (0, 0, 80, 24);
    for (bool on : { false, true })
    {
        tab.setToggleState (on, juce::dontSendNotification);
        const auto rec = paintButtonIn (tab, juce::Button::buttonNormal);
        ASSERT_FALSE (rec.fills().empty());
        EXPECT_EQ (rec.fills()[0].colour.getARGB(), on ? 0xff1e1e1eu : 0xff2b2b2bu);
        const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
        // One glyph for each letter of "Mixer".
        ASSERT_EQ (glyphs.size(), 5u);
        EXPECT_EQ (glyphs[0].colour.getARGB(), on ? 0xfff0f0f0u : 0xff646464u);
        EXPECT_EQ (glyphs[0].font.getTypefaceName(), "Grotesk Text 75");
        // Both states share one typeface name; only the selected tab is bold.
        EXPECT_EQ (glyphs[0].font.isBold(), on);
    }
    // highlighted text is brighter by 0.4
    tab.setToggleState (false, juce::dontSendNotification);
    // Brightening by 0.4 closes part of the gap to white: 0x64 is 100, and 255 - 155 / 1.4 gives
    // about 144.
    const auto hover = paintButtonIn (tab, juce::Button::buttonOver);
    EXPECT_EQ (hover.opsOfKind (DrawOp::Kind::glyph)[0].colour, juce::Colour (0xff646464).brighter (0.4f));
}

TEST (CustomSectionTabButtonDrawing, TopBandUnpaintedAndShortButtonsFillNothing)
{
    CustomSectionTabButton tab ("Kit");
    for (bool on : { false, true })
    {
        tab.setBounds (0, 0, 60, 30);
        tab.setToggleState (on, juce::dontSendNotification);
        // Painted as hovered on purpose: the colours expected below are the plain ones, so any
        // reaction to hover would fail.
        const auto rec = paintButtonIn (tab, juce::Button::buttonOver);
        ASSERT_FALSE (rec.fills().empty());
        // The fill starts 4 pixels down and covers the remaining 30 - 4 = 26.
        EXPECT_EQ (rec.fills()[0].bounds, rf (0, 4, 60, 26));
        EXPECT_EQ (rec.fills()[0].colour.getARGB(), on ? 0xff1e1e1eu : 0xff2b2b2bu);
        // Row 2 lies inside the top band and must stay fully transparent, so whatever is behind
        // the tab shows through.
        EXPECT_EQ (rec.pixel (30, 2).getAlpha(), 0);
        for (const auto& gl : rec.opsOfKind (DrawOp::Kind::glyph))
            EXPECT_EQ (gl.colour.getARGB(), on ? 0xfff0f0f0u : 0x57f0f0f0u); // no hover change
    }
    // At these heights nothing is left below the 4-pixel band: 4 - 4 is 0 and 2 - 4 is negative.
    // Neither may turn into a fill.
    for (int h : { 4, 2, 0 })
    {
        // Drawing goes straight to a canvas 4 pixels high, so there are pixels to inspect even
        // when the button's height is 0.
        tab.setBounds (0, 0, 60, h);
        const auto rec = RenderHarness::record (
            60, 4, [&] (juce::Graphics& g) { houseLookAndFeel().drawCustomSectionTabButton (g, tab, false, false); });
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ (rec.pixel (30, y).getAlpha(), 0) << h;
    }
}

TEST (StaticPanelDrawing, BodyHeadingAndOutline)
{
    Zandorix::StaticPanel panel;
    panel.setHeadingText ("Filter");
    panel.setBounds (0, 0, 120, 80);
    const auto rec = RenderHarness::record (120, 80, [&] (juce::Graphics& g) { houseLookAndFeel().drawStaticPanel (g, panel, true); });
    const auto fills = rec.fills();
    // The body gives up one pixel at the left and right, 120 - 2 = 118, but keeps the full height.
    EXPECT_TRUE (hasFill (fills, rf (1, 0, 118, 80), 0xff1e1e1e));
    EXPECT_TRUE (hasFill (fills, rf (1, 0, 118, 24), 0xff2b2b2b));
    EXPECT_TRUE (hasOutline (fills, rf (0, 0, 120, 80), juce::Colour (0xff646464)));

    // The heading is normally 24 high; here min(24, 10) leaves a band of 10, which covers the
    // whole panel height.
    panel.setSize (120, 10); // heading band limited to the panel
    const auto small = RenderHarness::record (120, 10, [&] (juce::Graphics& g) { houseLookAndFeel().drawStaticPanel (g, panel, false); });
    EXPECT_TRUE (hasFill (small.fills(), rf (1, 0, 118, 10), 0xff2b2b2b));
    EXPECT_EQ (panel.getComponentID(), "StaticPanel");
}

TEST (CallOutBoxDrawing, ShadowCachedFillAndTwoStrokes)
{
    juce::Component content;
    CustomCallOutBox box (content, { 100.0f, 0.0f });
    box.setBounds (0, 0, 200, 120);
    EXPECT_EQ (houseLookAndFeel().getCallOutBoxBorderSize (box), 20);
    // The content sits 24 in from each side, 4 more than the border size: 200 - 48 = 152 and 120 -
    // 48 = 72.
    EXPECT_EQ (content.getBounds(), Rectangle<int> (24, 24, 152, 72));

    // Starts as a null image, so the first draw has to create the shadow and store it here through
    // the reference.
    juce::Image cache;
    const auto rec = RenderHarness::record (
        200, 120, [&] (juce::Graphics& g) { houseLookAndFeel().drawCallOutBoxBackground (box, g, box.getOutline(), cache); });
    ASSERT_TRUE (cache.isValid());
    EXPECT_EQ (cache.getBounds(), Rectangle<int> (200, 120));
    ASSERT_EQ (rec.opsOfKind (DrawOp::Kind::drawImage).size(), 1u);
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    // The body comes first, then the outline stroked twice in the same colour; strokes are
    // recorded as filled paths.
    ASSERT_EQ (paths.size(), 3u);
    EXPECT_EQ (paths[0].colour.getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (paths[1].colour.getARGB(), 0xff646464u);
    EXPECT_EQ (paths[2].colour.getARGB(), 0xff646464u);
    // A thicker stroke reaches further outside the same outline, so the bounds reveal which of the
    // two was drawn first.
    EXPECT_GT (paths[1].bounds.getWidth(), paths[2].bounds.getWidth()); // 2 px, then 1 px

    // the cached shadow is reused
    const auto* before = cache.getPixelData();
    RenderHarness::record (200, 120,
                           [&] (juce::Graphics& g) { houseLookAndFeel().drawCallOutBoxBackground (box, g, box.getOutline(), cache); });
    // Compares the identity of the pixel data, not its content: a shadow rendered again into a new
    // image would look the same but fail here.
    EXPECT_EQ (cache.getPixelData(), before);
}

// The layout switches between heights 17 and 18. The lower box gets an even border of 4, the
// taller one 8 at the left, 1 at the right and none above or below. The label spans the full
// height, and 120 - 98 = 22 pixels of width stay free beside it.
TEST (CustomComboBoxDrawing, LabelBordersByHeight)
{
    juce::CustomComboBox box;
    juce::Label label;
    auto& lf = houseLookAndFeel();
    box.setSize (120, 17);
    lf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), Rectangle<int> (0, 0, 98, 17));
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (4));
    box.setSize (120, 18);
    lf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0, 8, 0, 1));
    EXPECT_EQ (label.getFont().getTypefaceName(), "Grotesk Text 75");
    // This differs from the font just set on the label: positioning the text applies the 75 face,
    // while the look-and-feel's combo box font is the 55 face.
    EXPECT_EQ (lf.getComboBoxFont (box).getTypefaceName(), "Grotesk Text 55");

    // The function hands back a raw pointer that the caller owns, so it goes into a unique_ptr at
    // once.
    std::unique_ptr<juce::Label> textBox (lf.createComboBoxTextBox (box));
    ASSERT_NE (dynamic_cast<SmallLabel*> (textBox.get()), nullptr);
    EXPECT_EQ (textBox->getText(), "");
    EXPECT_EQ (textBox->getFont().getTypefaceName(), "Grotesk Text 55");
}

TEST (CustomComboBoxDrawing, DrawsLikeTheFrameworkBoxWithItsOwnColours)
{
    juce::CustomComboBox box;
    box.addItem ("One", 1);
    box.setSelectedId (1);
    // The colour is set on this box alone; a red outline proves that the drawing looks it up
    // through the box and does not use a fixed house colour.
    box.setColour (juce::ComboBox::buttonColourId, juce::Colours::red);
    box.setBounds (0, 0, 100, 20);
    const auto rec = RenderHarness::recordComponent (box);
    EXPECT_TRUE (hasOutline (rec.fills(), rf (0, 0, 100, 20), juce::Colours::red));
    EXPECT_EQ (box.getText(), "One");
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 4u); // the arrow and "One"
}

TEST (HouseDrawingHelpers, FillAndButtonText)
{
    auto& lf = houseLookAndFeel();
    const juce::Colour c (0xff406080);
    const auto plain = RenderHarness::record (10, 10,
                                              [&] (juce::Graphics& g) {
                                                  // The flags are hover, then pressed. Hover alone
                                                  // must leave the colour untouched; only both
                                                  // together darken it to 90 %, taking a channel of
                                                  // 0x80 from 128 to about 115.
                                                  lf.fillButtonBackground (g, { 0, 0, 10, 10 }, c, true, false);
                                              });
    EXPECT_EQ (plain.fills()[0].colour, c);
    const auto both = RenderHarness::record (10, 10,
                                             [&] (juce::Graphics& g) {
                                                 lf.fillButtonBackground (g, { 0, 0, 10, 10 }, c, true, true);
                                             });
    EXPECT_EQ (both.fills()[0].colour, c.withMultipliedBrightness (0.9f));

    juce::TextButton button ("ab");
    button.setBounds (0, 0, 40, 20);
    const auto font = lf.houseFont ("Grotesk Text 55");
    const auto hl = RenderHarness::record (
        40, 20, [&] (juce::Graphics& g) { lf.drawHouseButtonText (g, button, font, c, true, juce::Justification::centred); });
    EXPECT_EQ (hl.opsOfKind (DrawOp::Kind::glyph)[0].colour, c.brighter (0.4f));
    // Hover is still passed as true below, so the grey result shows that being disabled overrides
    // both the given colour and the hover brightening.
    button.setEnabled (false);
    const auto off = RenderHarness::record (
        40, 20, [&] (juce::Graphics& g) { lf.drawHouseButtonText (g, button, font, c, true, juce::Justification::centred); });
    EXPECT_EQ (off.opsOfKind (DrawOp::Kind::glyph)[0].colour.getARGB(), 0xff808080u);
}

// A stock LookAndFeel_V4 has none of the house drawing methods, so each widget must cope when its
// look-and-feel is not the house one. Its paint may then leave at most a flat background and no
// text.
TEST (OtherLookAndFeel, HouseWidgetsDrawNothingAndNeverCrash)
{
    juce::LookAndFeel_V4 other;
    juce::Component content;
    ActionButton action ("a");
    CustomTabButton tab ("t");
    CustomSectionTabButton section ("s");
    FontButton font ("x", getFontAwesome);
    Zandorix::StaticPanel panel;
    CustomCallOutBox callout (content, { 0, 0 });
    juce::CustomComboBox combo;
    juce::Component* widgets[] = { &action, &tab, &section, &font, &panel, &callout, &combo };
    for (auto* w : widgets)
    {
        w->setLookAndFeel (&other);
        w->setBounds (0, 0, 50, 24);
        // the widget's own paint, without children (a panel's heading label paints with any look-and-feel)
        const auto rec = RenderHarness::record (50, 24, [w] (juce::Graphics& g) { static_cast<juce::Component*> (w)->paint (g); });
        // at most the widget's own flat background (the action button's), never house drawing
        EXPECT_LE (rec.fills().size(), w == &action ? 1u : 0u);
        EXPECT_TRUE (rec.opsOfKind (DrawOp::Kind::glyph).empty());
        // Has to run while the stock look-and-feel is still attached. The hue is stored all the
        // same, as the check after the loop shows, but no hue colour is applied to the text.
        if (w == &action)
            action.setHue (3); // no house colours to set: stays inert
        // Returns the widget to the default look-and-feel. The colour check after the loop depends
        // on this, since findColour asks the look-and-feel for colours not set on the component
        // itself.
        w->setLookAndFeel (nullptr);
    }
    EXPECT_EQ (action.hue, 3);
    EXPECT_EQ (action.findColour (ActionButton::textOnColourId).getARGB(), 0xff1e1e1eu);
}
} // namespace
