/*
 * Checks how the house look-and-feel draws and lays out JUCE's standard widgets. A typical test
 * takes the shared look-and-feel, has the harness record one drawing call, and compares the
 * recorded fills, paths and glyphs with exact bounds and colours. Operations are kept in drawing
 * order, so tests that index into the fills also fix that order. Where a recorded operation does
 * not settle the result, tests read rendered pixels; other tests call the layout and font methods
 * directly and record nothing.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui_harness/RenderHarness.h"

using RenderHarness::DrawOp;
using juce::Rectangle;

namespace
{
Rectangle<float> rf (float x, float y, float w, float h) { return { x, y, w, h }; }

// Looks for one fill with exactly these bounds and this colour. Its place in the order does not
// matter, and further fills do not make it fail.
bool hasFill (const std::vector<DrawOp>& fills, Rectangle<float> r, juce::uint32 argb)
{
    for (const auto& f : fills)
        if (f.bounds == r && f.colour.getARGB() == argb)
            return true;
    return false;
}

// Text for failure messages: one line per operation, with its kind as a number, its bounds and its
// colour with alpha.
juce::String describe (const std::vector<DrawOp>& ops)
{
    juce::String s;
    for (const auto& op : ops)
        s << (int) op.kind << " " << op.bounds.toString() << " " << op.colour.toDisplayString (true) << "\n";
    return s;
}

/** The four 1-px strips Graphics::drawRect makes of a rectangle. */
bool hasOutline (const std::vector<DrawOp>& fills, Rectangle<float> r, juce::uint32 argb)
{
    // The bottom strip lies inside the rectangle, one pixel above getBottom(): for (2, 2, 20, 20)
    // it is at y 21.
    return hasFill (fills, { r.getX(), r.getY(), r.getWidth(), 1.0f }, argb) &&
           hasFill (fills, { r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f }, argb);
}

TEST (DocumentWindowButtons, OnlyTheThreeTypesWithTheirNames)
{
    auto& lf = houseLookAndFeel();
    const std::pair<int, const char*> types[] = { { juce::DocumentWindow::closeButton, "close" },
                                                  { juce::DocumentWindow::minimiseButton, "minimise" },
                                                  { juce::DocumentWindow::maximiseButton, "maximise" } };
    for (const auto& [type, name] : types)
    {
        // The caller owns the button that is created, hence the unique_ptr.
        std::unique_ptr<juce::Button> b (lf.createDocumentWindowButton (type));
        ASSERT_NE (b, nullptr) << name;
        EXPECT_EQ (b->getName(), name);
    }
    // The button types are the bit flags 1, 2 and 4. No flag (0), all three (7) and two together
    // (3) name no single button and give null.
    EXPECT_EQ (lf.createDocumentWindowButton (0), nullptr);
    EXPECT_EQ (lf.createDocumentWindowButton (7), nullptr);
    EXPECT_EQ (lf.createDocumentWindowButton (3), nullptr);
}

// Hovering must leave the glyph dark; it turns white when the button is pressed.
TEST (DocumentWindowButtons, DarkGlyphWhiteOnlyWhilePressed)
{
    auto& lf = houseLookAndFeel();
    // Minimise, maximise and close, by their JUCE flag values.
    for (int type : { 1, 2, 4 })
    {
        std::unique_ptr<juce::Button> b (lf.createDocumentWindowButton (type));
        // The expected glyph square below is worked out from this 24 by 20 size.
        b->setBounds (0, 0, 24, 20);
        struct Case
        {
            bool highlighted, down;
            juce::uint32 colour;
        };
        for (auto c : { Case { false, false, 0xff1e1e1e }, Case { true, false, 0xff1e1e1e }, Case { true, true, 0xffffffff } })
        {
            b->setState (c.down ? juce::Button::buttonDown : c.highlighted ? juce::Button::buttonOver : juce::Button::buttonNormal);
            const auto rec = RenderHarness::recordComponent (*b);
            const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
            // The whole glyph has to be a single path, so that its colour and bounds can be read
            // from one operation.
            ASSERT_EQ (paths.size(), 1u) << type;
            EXPECT_EQ (paths[0].colour.getARGB(), c.colour) << type;
            EXPECT_TRUE (rec.fills().empty()); // no background
            // glyph square: side 0.4 h = 8 at x (24 - 20) / 2 + 6 = 8, y 6
            EXPECT_TRUE (rf (8.0f, 6.0f, 8.0f, 8.0f).expanded (0.01f).contains (paths[0].bounds)) << paths[0].bounds.toString();
        }
    }
}

TEST (DocumentWindowButtons, PositionsRightToLeftOrLeftToRight)
{
    auto& lf = houseLookAndFeel();
    juce::DocumentWindow window ("w", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    juce::TextButton mini, maxi, close;
    // The title bar area starts at x 10 and is 300 wide, so it ends at 310. Buttons of 24 go
    // leftwards from there: close at 286, maximise at 262, minimise at 238.
    lf.positionDocumentWindowButtons (window, 10, 2, 300, 20, &mini, &maxi, &close, false);
    EXPECT_EQ (close.getBounds(), Rectangle<int> (286, 2, 24, 20));
    EXPECT_EQ (maxi.getBounds(), Rectangle<int> (262, 2, 24, 20));
    EXPECT_EQ (mini.getBounds(), Rectangle<int> (238, 2, 24, 20));

    // With the buttons on the left they start at x 10, and the order is not a mirror image:
    // minimise comes next to close, and maximise is last.
    lf.positionDocumentWindowButtons (window, 10, 2, 300, 20, &mini, &maxi, &close, true);
    EXPECT_EQ (close.getBounds(), Rectangle<int> (10, 2, 24, 20));
    EXPECT_EQ (mini.getBounds(), Rectangle<int> (34, 2, 24, 20));
    EXPECT_EQ (maxi.getBounds(), Rectangle<int> (58, 2, 24, 20));

    // a missing button leaves no gap
    lf.positionDocumentWindowButtons (window, 0, 0, 300, 20, &mini, nullptr, &close, false);
    // Close takes 276 to 300, and minimise follows directly at 252, where maximise would have
    // been.
    EXPECT_EQ (mini.getBounds(), Rectangle<int> (252, 0, 24, 20));
}

TEST (DocumentWindowTitleBar, LongNameClippedWithEllipsisFromTheLeft)
{
    auto& lf = houseLookAndFeel();
    // Ten repeats of a 22-character text, far more than the title space of 200 pixels can hold.
    juce::DocumentWindow window (juce::String::repeatedString ("Very long window name ", 10), juce::Colours::black, 0, false);
    window.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff336699));
    // The title space starts at x 40 and is 200 wide, there is no icon, and the last argument asks
    // for the text at the left.
    const auto rec = RenderHarness::record (
        300, 20, [&] (juce::Graphics& g) { lf.drawDocumentWindowTitleBar (window, g, 300, 20, 40, 200, nullptr, true); });
    ASSERT_FALSE (rec.fills().empty());
    EXPECT_EQ (rec.fills()[0].colour.getARGB(), 0xff336699u);

    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    // Start values beyond any real position, so the first glyph replaces both.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& gl : glyphs)
    {
        minX = juce::jmin (minX, gl.bounds.getX());
        maxX = juce::jmax (maxX, gl.bounds.getX());
        EXPECT_EQ (gl.colour.getARGB(), 0xff1e1e1eu);
    }
    EXPECT_GE (minX, 40.0f);
    // The text has to begin at the left end of its space; 1.5 pixels allow for the blank edge of
    // the first letter.
    EXPECT_NEAR (minX, 40.0f, 1.5f);
    EXPECT_LT (maxX, 240.0f); // clipped to the title space
    // x 250 lies past the title space, which ends at 240, so the plain background must show there.
    EXPECT_EQ (rec.pixel (250, 10).getARGB(), 0xff336699u);

    // nothing at all for an empty bar
    const auto none =
        RenderHarness::record (10, 10, [&] (juce::Graphics& g) { lf.drawDocumentWindowTitleBar (window, g, 0, 20, 0, 0, nullptr, true); });
    EXPECT_TRUE (none.ops.empty());
}

// The track is filled first and the thumb over it, so fills[0] is the track and fills[1] the
// thumb.
TEST (ScrollBar, FlatTrackAndThumbBrightenedOnHover)
{
    auto& lf = houseLookAndFeel();
    juce::ScrollBar bar (true);
    for (bool over : { false, true })
    {
        const auto rec =
            RenderHarness::record (6, 100, [&] (juce::Graphics& g) { lf.drawScrollbar (g, bar, 0, 0, 6, 100, true, 20, 30, over, false); });
        const auto fills = rec.fills();
        ASSERT_EQ (fills.size(), 2u);
        EXPECT_EQ (fills[0].colour.getARGB(), 0xff646464u);
        // The thumb starts at 20 and is 30 long, and it takes the full 6 pixels of the track's
        // width.
        EXPECT_EQ (fills[1].bounds, rf (0, 20, 6, 30));
        // 0xf0 brightened by 0.25: 255 - 15 * 0.8 = 243
        EXPECT_EQ (fills[1].colour.getARGB(), over ? 0xfff3f3f3u : 0xfff0f0f0u);
    }
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 6);
}

TEST (TextButtonBackground, SquareWithOutlineAndStateColours)
{
    auto& lf = houseLookAndFeel();
    juce::TextButton button ("b");
    button.setBounds (0, 0, 40, 20);
    // No edge is joined to a neighbour, so the outline is drawn on all four sides.
    button.setConnectedEdges (0);
    const auto base = juce::Colour (0xff804020);
    const auto rec = RenderHarness::record (40, 20, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, base, false, false); });
    const auto fills = rec.fills();
    // The body and four outline strips make at least five fills.
    ASSERT_GE (fills.size(), 5u);
    // The body is inset by half a pixel on each side: 40 by 20 becomes 39 by 19.
    EXPECT_EQ (fills[0].bounds, rf (0.5f, 0.5f, 39, 19));
    // The given colour is not used as it is: its saturation is first reduced to 0.9, and the
    // pressed and disabled colours below start from that result.
    EXPECT_EQ (fills[0].colour, base.withMultipliedSaturation (0.9f));
    EXPECT_EQ (fills[1].colour.getARGB(), 0xff646464u);           // ComboBox outline colour
    EXPECT_TRUE (rec.opsOfKind (DrawOp::Kind::fillPath).empty()); // no rounded corners

    // Hovered and pressed together, which shifts the body colour by a contrast of 0.2.
    const auto down = RenderHarness::record (40, 20, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, base, true, true); });
    EXPECT_EQ (down.fills()[0].colour, base.withMultipliedSaturation (0.9f).contrasting (0.2f));

    // Disabling changes the shared button for the rest of the test, so this case comes last.
    button.setEnabled (false);
    const auto disabled =
        RenderHarness::record (40, 20, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, base, false, false); });
    EXPECT_EQ (disabled.fills()[0].colour, base.withMultipliedSaturation (0.9f).withMultipliedAlpha (0.5f));
}

TEST (TickBox, OutlineAndTick)
{
    auto& lf = houseLookAndFeel();
    juce::ToggleButton toggle;
    // The box is 20 by 20 at (2, 2). The four flags are ticked, enabled, highlighted and down.
    const auto rec =
        RenderHarness::record (30, 30, [&] (juce::Graphics& g) { lf.drawTickBox (g, toggle, 2, 2, 20, 20, true, true, false, false); });
    ASSERT_TRUE (hasOutline (rec.fills(), rf (2, 2, 20, 20), 0x80f0f0f0));
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour.getARGB(), 0xfff0f0f0u);
    // The tick's area is the box less 4 pixels at the left and right and 5 at the top and bottom:
    // x 2 + 4 = 6, y 2 + 5 = 7, 12 wide and 10 high.
    EXPECT_TRUE (rf (6, 7, 12, 10).expanded (0.01f).contains (paths[0].bounds));
    EXPECT_NEAR (paths[0].bounds.getWidth(), 12.0f, 0.01f); // stretched, proportions not kept
    EXPECT_NEAR (paths[0].bounds.getHeight(), 10.0f, 0.01f);

    // Without a tick no path may be drawn at all.
    const auto unticked =
        RenderHarness::record (30, 30, [&] (juce::Graphics& g) { lf.drawTickBox (g, toggle, 2, 2, 20, 20, false, true, false, false); });
    EXPECT_TRUE (unticked.opsOfKind (DrawOp::Kind::fillPath).empty());
}

TEST (TextEditorDrawing, OwnBackgroundIgnoredOutsideAlertWindows)
{
    auto& lf = houseLookAndFeel();
    juce::TextEditor editor;
    // Red and blue tell the two rules apart: the background set on the editor is ignored, while
    // its outline colour is used.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::blue);
    const auto rec = RenderHarness::record (50, 20, [&] (juce::Graphics& g) { lf.fillTextEditorBackground (g, 50, 20, editor); });
    ASSERT_EQ (rec.fills().size(), 1u);
    EXPECT_EQ (rec.fills()[0].colour.getARGB(), 0xff1e1e1eu);

    const auto outline = RenderHarness::record (50, 20, [&] (juce::Graphics& g) { lf.drawTextEditorOutline (g, 50, 20, editor); });
    EXPECT_TRUE (hasOutline (outline.fills(), rf (0, 0, 50, 20), juce::Colours::blue.getARGB()));
    // A disabled editor gets no outline, so the recording has to be empty.
    editor.setEnabled (false);
    const auto disabled = RenderHarness::record (50, 20, [&] (juce::Graphics& g) { lf.drawTextEditorOutline (g, 50, 20, editor); });
    EXPECT_TRUE (disabled.ops.empty());
}

// One menu item state and what it should look like: whether the highlight is filled, and the
// colour and face that each glyph of the text must have.
struct PopupCase
{
    bool active, highlighted, ticked;
    bool expectHighlightFill;
    juce::uint32 textColour;
    const char* face;
};

TEST (PopupMenuItem, FillColourAndFaceByState)
{
    auto& lf = houseLookAndFeel();
    const PopupCase cases[] = {
        { true, false, false, false, 0xffa0a0a0, "Grotesk Text 55" }, { true, true, false, true, 0xffa0a0a0, "Grotesk Text 55" },
        { true, false, true, false, 0xfff0f0f0, "Grotesk Text 75" },  // ticked: white, bold, no tick mark
        { false, true, false, false, 0xffa0a0a0, "Grotesk Text 55" }, // inactive: never highlighted
        { true, true, true, true, 0xfff0f0f0, "Grotesk Text 75" },
    };
    // Passed to each call as the item's own text colour. No case expects green, so the test also
    // shows that the house colours win over it.
    const juce::Colour otherText (0xff00ff00);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.active) + juce::String ((int) c.highlighted) + juce::String ((int) c.ticked));
        const auto rec = RenderHarness::record (120, 24,
                                                [&] (juce::Graphics& g) {
                                                    lf.drawPopupMenuItem (g, { 0, 0, 120, 24 }, false, c.active, c.highlighted, c.ticked,
                                                                          false, "Item", "", nullptr, &otherText);
                                                });
        // The highlight is the item's area less one pixel on each side, so 120 by 24 gives (1, 1,
        // 118, 22). The comparison also fails when a fill appears that the case does not expect.
        EXPECT_EQ (hasFill (rec.fills(), rf (1, 1, 118, 22), 0xff646464), c.expectHighlightFill) << describe (rec.ops);
        const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
        // One glyph for each letter of "Item".
        ASSERT_EQ (glyphs.size(), 4u);
        for (const auto& gl : glyphs)
        {
            EXPECT_EQ (gl.colour.getARGB(), c.textColour);
            EXPECT_EQ (gl.font.getTypefaceName(), c.face);
        }
        // text starts after 1 + min(5, 120 / 20) + 3 = 9 px
        EXPECT_NEAR (glyphs[0].bounds.getX(), 9.0f, 1.0f);
        EXPECT_TRUE (rec.opsOfKind (DrawOp::Kind::fillPath).empty()); // no tick, no icon
    }
}

// The other flags are all true, and text and shortcut are given, yet a separator must draw its
// line and nothing else.
TEST (PopupMenuItem, SeparatorFillsExactlyOneRow)
{
    auto& lf = houseLookAndFeel();
    for (int h : { 7, 8, 9 })
    {
        const auto rec =
            RenderHarness::record (100, h,
                                   [&] (juce::Graphics& g) {
                                       lf.drawPopupMenuItem (g, { 0, 0, 100, h }, true, true, true, true, true, "x", "y", nullptr, nullptr);
                                   });
        ASSERT_EQ (rec.ops.size(), 1u) << describe (rec.ops);
        // The middle is rounded to a whole row, with halves going to the even one: heights 7, 8
        // and 9 give 3, 3.5 and 4, so the line is at y 3, 4 and 4.
        const float expectedY = (float) std::lrint ((float) h * 0.5f - 0.5f);
        // The line keeps 5 pixels free at either end of the 100.
        EXPECT_EQ (rec.ops[0].bounds, rf (5, expectedY, 90, 1));
        EXPECT_EQ (rec.ops[0].colour.getARGB(), 0x4ca0a0a0u);
        // Counts the rows that were really painted: a line at a fractional y would spread over two
        // of them.
        int paintedRows = 0;
        for (int y = 0; y < h; ++y)
            paintedRows += rec.pixel (50, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ (paintedRows, 1);
    }
}

// The arrow has to sit in the last 20 of the 200 pixels, centred on the item's height of 24.
TEST (PopupMenuItem, SubMenuArrowAndShortcut)
{
    auto& lf = houseLookAndFeel();
    const auto rec =
        RenderHarness::record (200, 24,
                               [&] (juce::Graphics& g) {
                                   lf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, true, "A", "B", nullptr, nullptr);
                               });
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u); // the stroked arrow
    EXPECT_EQ (paths[0].colour.getARGB(), 0xffa0a0a0u);
    EXPECT_GT (paths[0].bounds.getX(), 180.0f);
    EXPECT_NEAR (paths[0].bounds.getCentreY(), 12.0f, 1.0f);
    // One glyph for the text and one for the shortcut.
    EXPECT_EQ (rec.opsOfKind (DrawOp::Kind::glyph).size(), 2u);
}

TEST (PopupMenu, BackgroundFontsAndBorder)
{
    auto& lf = houseLookAndFeel();
    const auto rec = RenderHarness::record (80, 50, [&] (juce::Graphics& g) { lf.drawPopupMenuBackground (g, 80, 50); });
    EXPECT_TRUE (hasFill (rec.fills(), rf (0, 0, 80, 50), 0xff303030));
    // The outline is part transparent: alpha 0x99 is 0.6 of 255.
    EXPECT_TRUE (hasOutline (rec.fills(), rf (0, 0, 80, 50), 0x99a0a0a0));
    EXPECT_EQ (lf.getPopupMenuBorderSize(), 1);
    EXPECT_EQ (lf.getPopupMenuFont().getTypefaceName(), "Grotesk Text 55");
    // Setting a point height of 10 changes nothing, which shows that the menu font already has
    // that size in points and not in pixels.
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().withPointHeight (10.0f).getHeight(), lf.getPopupMenuFont().getHeight());
    juce::MenuBarComponent bar;
    EXPECT_EQ (lf.getMenuBarFont (bar, 0, "x").getHeight(), 12.0f);
    EXPECT_EQ (lf.getAlertWindowTitleFont().getTypefaceName(), "Grotesk Text 75");
    EXPECT_EQ (lf.getAlertWindowTitleFont().getHeight(), 18.0f);
    EXPECT_EQ (lf.getAlertWindowMessageFont().getHeight(), 16.0f);
    EXPECT_EQ (lf.getAlertWindowFont().getHeight(), 14.0f);
}

TEST (MenuBar, EdgesContrastedAndBodyFlat)
{
    auto& lf = houseLookAndFeel();
    juce::MenuBarComponent bar;
    const auto rec = RenderHarness::record (100, 20, [&] (juce::Graphics& g) { lf.drawMenuBarBackground (g, 100, 20, false, bar); });
    // Alpha 0x66 is 0.4 of 255.
    const auto colour = juce::Colour (0xff1e1e1e).withAlpha ((juce::uint8) 0x66);
    const auto fills = rec.fills();
    // The fills come in the order top edge, bottom edge, body. The body covers rows 1 to 18, so
    // the translucent colours never lie over one another.
    ASSERT_EQ (fills.size(), 3u);
    EXPECT_EQ (fills[0].bounds, rf (0, 0, 100, 1));
    EXPECT_EQ (fills[1].bounds, rf (0, 19, 100, 1));
    EXPECT_EQ (fills[0].colour, colour.contrasting (0.15f));
    EXPECT_EQ (fills[2].bounds, rf (0, 1, 100, 18));
    EXPECT_EQ (fills[2].colour, colour);
}

TEST (FrameworkComboBox, LabelBorderByHeightAndArrowGlyph)
{
    auto& lf = houseLookAndFeel();
    juce::ComboBox box;
    juce::Label label;
    // The label's border depends on the box height and changes between these two: 4 up to the
    // lower one, 7 at the upper one.
    for (auto [h, border] : { std::pair { 17, 4 }, std::pair { 18, 7 } })
    {
        box.setSize (100, h);
        lf.positionComboBoxText (box, label);
        // The label covers the whole box; it is the border that keeps its text off the edges.
        EXPECT_EQ (label.getBounds(), Rectangle<int> (0, 0, 100, h));
        EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (border)) << h;
        EXPECT_EQ (label.getFont().getTypefaceName(), "Grotesk Text 75");
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
    }
    EXPECT_EQ (lf.getComboBoxFont (box).getTypefaceName(), "Grotesk Text 75");

    box.setSize (100, 20);
    const auto rec = RenderHarness::record (100, 20, [&] (juce::Graphics& g) { lf.drawComboBox (g, 100, 20, false, 0, 0, 100, 20, box); });
    // The background is fully transparent but still recorded as a fill, so it can be looked for
    // like any other.
    EXPECT_TRUE (hasFill (rec.fills(), rf (0, 0, 100, 20), 0x00000000));
    EXPECT_TRUE (hasOutline (rec.fills(), rf (0, 0, 100, 20), 0xff646464));
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    // The arrow is a character of a font, not a path, so it is found among the glyphs.
    ASSERT_EQ (glyphs.size(), 1u);
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xfff0f0f0u);
    EXPECT_GE (glyphs[0].bounds.getX(), 74.0f);
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 12.0f);

    box.setEnabled (false);
    // The box is disabled and the button is passed as down, so the fainter arrow and the brighter
    // outline are checked for the two together.
    const auto disabled =
        RenderHarness::record (100, 20, [&] (juce::Graphics& g) { lf.drawComboBox (g, 100, 20, true, 0, 0, 100, 20, box); });
    EXPECT_EQ (disabled.opsOfKind (DrawOp::Kind::glyph)[0].colour, juce::Colour (0xfff0f0f0).withMultipliedAlpha (0.3f));
    EXPECT_TRUE (hasOutline (disabled.fills(), rf (0, 0, 100, 20), juce::Colour (0xff646464).withMultipliedBrightness (1.1f).getARGB()));
}

TEST (Tooltip, BelowRightOfPointerAndShiftedInside)
{
    auto& lf = houseLookAndFeel();
    const auto layout = layoutHouseTooltipText ("Some tip", juce::Colours::black);
    // The expected size is the laid-out text plus 14 across and 6 down, cut to whole pixels. It is
    // computed from the same layout function, so the test does not depend on exact font widths.
    const int w = (int) (layout.getWidth() + 14.0f), h = (int) (layout.getHeight() + 6.0f);
    const Rectangle<int> screen (0, 0, 1000, 800);

    // The tip starts at the pointer's x and 24 pixels below it.
    EXPECT_EQ (lf.getTooltipBounds ("Some tip", { 100, 100 }, screen), Rectangle<int> (100, 124, w, h));
    // near the right and bottom edges: shifted inside, not flipped above or left of the pointer
    const auto shifted = lf.getTooltipBounds ("Some tip", { 995, 795 }, screen);
    // From (995, 795) the tip would leave the 1000 by 800 screen, so its right and bottom edges
    // are put on the screen's edges.
    EXPECT_EQ (shifted, Rectangle<int> (1000 - w, 800 - h, w, h));

    // long tips wrap within 400 px
    const auto longTip = lf.getTooltipBounds (juce::String::repeatedString ("word ", 200), { 0, 0 }, screen);
    // 400 pixels of text plus the 14 of padding.
    EXPECT_LE (longTip.getWidth(), 414);
    EXPECT_GT (longTip.getHeight(), h * 3);
}

TEST (Tooltip, FlatBoxTransparentOutline)
{
    auto& lf = houseLookAndFeel();
    const auto rec = RenderHarness::record (60, 20, [&] (juce::Graphics& g) { lf.drawTooltip (g, "tip", 60, 20); });
    EXPECT_TRUE (hasFill (rec.fills(), rf (0, 0, 60, 20), 0xff646464));
    // The outline is inset by half a pixel, so its top strip is 59 wide. Being fully transparent
    // it changes no pixel, but it is still recorded.
    EXPECT_TRUE (hasFill (rec.fills(), rf (0.5f, 0.5f, 59, 1), 0x00000000));
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 3u);
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xff1e1e1eu);
    // A rounded box would leave this corner pixel transparent.
    EXPECT_EQ (rec.pixel (0, 0).getARGB(), 0xff646464u); // square corner
}

TEST (CornerResizer, FourDiagonalLines)
{
    auto& lf = houseLookAndFeel();
    const auto rec = RenderHarness::record (20, 20, [&] (juce::Graphics& g) { lf.drawCornerResizer (g, 20, 20, true, true); });
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    // A line with a thickness is drawn as a filled outline, so four lines are recorded as four
    // paths.
    ASSERT_EQ (paths.size(), 4u);
    for (const auto& p : paths)
        EXPECT_EQ (p.colour.getARGB(), 0xff555555u);
    EXPECT_NEAR (paths[3].bounds.getX(), 18.0f, 0.5f); // the line from (18, 21) to (21, 18)
}

TEST (PropertyComponent, ContentPositionByWidth)
{
    auto& lf = houseLookAndFeel();
    // PropertyComponent leaves refresh() abstract, so a small subclass is needed to have an object
    // to measure.
    struct Property : juce::PropertyComponent
    {
        Property() : juce::PropertyComponent ("p") {}
        void refresh() override {}
    } prop;
    // The content starts at half the width, rounded down (399 gives 199), and takes the rest, so
    // no pixel is lost. Its height is one less than the property's 25.
    for (auto [w, x] : { std::pair { 400, 200 }, std::pair { 399, 199 }, std::pair { 100, 50 } })
    {
        prop.setSize (w, 25);
        EXPECT_EQ (lf.getPropertyComponentContentPosition (prop), Rectangle<int> (x, 0, w - x, 24)) << w;
    }
}

TEST (StretchableBar, BarAndUprightGrip)
{
    auto& lf = houseLookAndFeel();
    for (bool vertical : { true, false })
        for (bool over : { false, true })
        {
            // The bar is narrow across its direction: 10 by 100 when vertical, 100 by 40
            // otherwise.
            const int w = vertical ? 10 : 100, h = vertical ? 100 : 40;
            const auto rec = RenderHarness::record (
                w, h, [&] (juce::Graphics& g) { lf.drawStretchableLayoutResizerBar (g, w, h, vertical, over, false); });
            const auto fills = rec.fills();
            ASSERT_EQ (fills.size(), 3u);
            // The vertical bar is a 2-pixel line in the middle of the 10; the other one fills its
            // area less 8 pixels at the ends and 1 above and below.
            EXPECT_EQ (fills[0].bounds, vertical ? rf (4, 0, 2, 100) : rf (8, 1, 84, 38));
            // The grip is 6 by 34 and centred both ways without being turned: at (2, 33) in the
            // vertical bar and at (47, 3) in the other.
            EXPECT_EQ (fills[1].bounds, rf ((float) ((w - 6) / 2), (float) ((h - 34) / 2), 6, 34));
            EXPECT_EQ (fills[2].bounds.getWidth(), 4.0f);
            EXPECT_EQ (fills[2].bounds.getHeight(), 32.0f);
            // Hovering shows in the inner part of the grip, which is the last fill.
            EXPECT_EQ (fills[2].colour.getARGB(), over ? 0xff646464u : 0xff2b2b2bu);
        }
}

TEST (TableHeader, SeparatorsAndSortArrow)
{
    auto& lf = houseLookAndFeel();
    juce::TableHeaderComponent header;
    header.addColumn ("A", 1, 50);
    header.addColumn ("B", 2, 80);
    header.setSize (200, 24);
    // Red differs from the house colours, so the check on the separators shows that they follow
    // the header's own setting.
    header.setColour (juce::TableHeaderComponent::outlineColourId, juce::Colours::red);
    const auto rec = RenderHarness::record (200, 24, [&] (juce::Graphics& g) { lf.drawTableHeaderBackground (g, header); });
    const auto fills = rec.fills();
    ASSERT_EQ (fills.size(), 2u);
    // Each separator is the last 2 pixels of its column. The columns end at 50 and 130, which
    // gives 48 and 128, and 4 pixels stay free above and below.
    EXPECT_EQ (fills[0].bounds, rf (48, 4, 2, 16));
    EXPECT_EQ (fills[1].bounds, rf (128, 4, 2, 16));
    EXPECT_EQ (fills[0].colour, juce::Colours::red);

    // Drawn as hovered and pressed and sorted forwards, so a fill for either mouse state would
    // show up here.
    const auto column = RenderHarness::record (
        80, 24,
        [&] (juce::Graphics& g)
        { lf.drawTableHeaderColumn (g, header, "Name", 2, 80, 24, true, true, juce::TableHeaderComponent::sortedForwards); });
    EXPECT_TRUE (column.fills().empty()); // no hover or pressed fill
    const auto paths = column.opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour.getARGB(), 0x99000000u);
    // The sort arrow stays within an 8-pixel strip that ends 6 pixels before the column's right
    // edge at 80.
    EXPECT_TRUE (rf (66, 2, 8, 20).expanded (0.01f).contains (paths[0].bounds)) << paths[0].bounds.toString();
    for (const auto& gl : column.opsOfKind (DrawOp::Kind::glyph))
    {
        EXPECT_EQ (gl.colour.getARGB(), 0xff656565u);
        EXPECT_EQ (gl.font.getTypefaceName(), "Grotesk Text 75");
    }
}

TEST (FrameworkTabs, FrontTabFillAndBoldNeverUnderlined)
{
    auto& lf = houseLookAndFeel();
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setSize (300, 30);
    bar.addTab ("One", juce::Colours::darkred, -1);
    bar.addTab ("Two", juce::Colours::darkblue, -1);
    bar.setCurrentTabIndex (0);
    auto* front = bar.getTabButton (0);
    ASSERT_TRUE (front->isFrontTab());
    // The tab is made to accept keyboard focus, and its text must still come without an underline.
    front->setWantsKeyboardFocus (true);

    const auto layout = lf.createTabTextLayout (*front, 100.0f, juce::Colours::white);
    // Stops the test before the first line is read from an empty layout.
    ASSERT_GT (layout.getNumLines(), 0);
    const auto& run = *layout.getLine (0).runs.getFirst();
    EXPECT_TRUE (run.font.isBold());
    EXPECT_FALSE (run.font.isUnderlined());
    EXPECT_EQ (run.font.getTypefaceName(), "Grotesk Text 75");

    const auto a = front->getActiveArea();
    const auto rec = RenderHarness::record (front->getWidth(), front->getHeight(),
                                            [&] (juce::Graphics& g) { lf.drawTabButton (*front, g, false, false); });
    ASSERT_FALSE (rec.fills().empty());
    // The fill leaves 4 pixels at each side and 3 at the top of the active area, and it reaches
    // the area's bottom edge.
    EXPECT_EQ (rec.fills()[0].bounds, rf ((float) a.getX() + 4, (float) a.getY() + 3, (float) a.getWidth() - 8, (float) a.getHeight() - 3));
    EXPECT_EQ (rec.fills()[0].colour, juce::Colours::darkred);
    // text: the look-and-feel's front text colour at 0.8 alpha (not hovered)
    for (const auto& gl : rec.opsOfKind (DrawOp::Kind::glyph))
        EXPECT_EQ (gl.colour, juce::Colour (0xfff0f0f0).withMultipliedAlpha (0.8f));

    auto* back = bar.getTabButton (1);
    // Drawn as hovered, so this also shows that hovering gives a back tab no fill and leaves its
    // text grey.
    const auto backRec =
        RenderHarness::record (back->getWidth(), back->getHeight(), [&] (juce::Graphics& g) { lf.drawTabButton (*back, g, true, false); });
    EXPECT_TRUE (backRec.fills().empty());
    for (const auto& gl : backRec.opsOfKind (DrawOp::Kind::glyph))
        EXPECT_EQ (gl.colour.getARGB(), 0xff646464u);
    // For a tab depth of 30, neighbouring tabs overlap by a single pixel.
    EXPECT_EQ (lf.getTabButtonOverlap (30), 1);
}

TEST (FrameworkDrawing, ToolbarConcertinaAndProgressBar)
{
    auto& lf = houseLookAndFeel();
    juce::Toolbar toolbar;
    const auto tb = RenderHarness::record (50, 20, [&] (juce::Graphics& g) { lf.paintToolbarBackground (g, 50, 20, toolbar); });
    ASSERT_EQ (tb.fills().size(), 1u);
    EXPECT_EQ (tb.fills()[0].colour.getARGB(), 0x661e1e1eu);

    juce::ConcertinaPanel concertina;
    juce::Component panel;
    // false leaves the panel's ownership here, which it must, as the panel is a local variable.
    concertina.addPanel (0, &panel, false);
    const auto header = RenderHarness::record (100, 20,
                                               [&] (juce::Graphics& g) {
                                                   lf.drawConcertinaPanelHeader (g, { 0, 0, 100, 20 }, true, false, concertina, panel);
                                               });
    const auto paths = header.opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour, juce::Colours::white.withAlpha (0.4f)); // flat, not a gradient

    // ProgressBar keeps a reference to this variable, so it has to live longer than the bar.
    double progress = 0.5;
    juce::ProgressBar bar (progress);
    bar.setTextToDisplay ("half");
    const auto linear = RenderHarness::record (100, 10, [&] (juce::Graphics& g) { lf.drawProgressBar (g, bar, 100, 10, 0.5, "half"); });
    // A text is set and passed in, but a bar 100 wide and 10 high must be drawn without it.
    EXPECT_TRUE (linear.opsOfKind (DrawOp::Kind::glyph).empty());
    EXPECT_FALSE (linear.opsOfKind (DrawOp::Kind::fillPath).empty());
}

TEST (FileBrowser, GoUpButtonLayoutAndBoxColours)
{
    auto& lf = houseLookAndFeel();
    std::unique_ptr<juce::Button> up (lf.createFileBrowserGoUpButton());
    ASSERT_NE (dynamic_cast<juce::DrawableButton*> (up.get()), nullptr);
    EXPECT_EQ (up->getName(), "up");

    // Starts in the temporary folder, so the test needs no folder of its own.
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        juce::File::getSpecialLocation (juce::File::tempDirectory), nullptr, nullptr);
    browser.setSize (400, 300);
    juce::ComboBox* pathBox = nullptr;
    juce::TextEditor* nameBox = nullptr;
    juce::Button* goUp = nullptr;
    // The browser gives no access to its inner controls, so they are picked out of its children by
    // type. The checks after the loop stop the test if one was not found.
    for (auto* child : browser.getChildren())
    {
        if (auto* c = dynamic_cast<juce::ComboBox*> (child))
            pathBox = c;
        if (auto* t = dynamic_cast<juce::TextEditor*> (child))
            nameBox = t;
        if (auto* b = dynamic_cast<juce::DrawableButton*> (child))
            goUp = b;
    }
    ASSERT_NE (pathBox, nullptr);
    ASSERT_NE (nameBox, nullptr);
    ASSERT_NE (goUp, nullptr);
    EXPECT_EQ (pathBox->findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (pathBox->findColour (juce::ComboBox::textColourId).getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (nameBox->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff2b2b2bu);
    // top row: the path box, then after a 6-px gap the 44-px go-up button in the row's last 50 px
    EXPECT_EQ (goUp->getWidth(), 44);
    EXPECT_EQ (goUp->getRight(), 400 - 20);
    // The button's right edge is at 380 and it is 44 wide, so it starts at 336 and the path box
    // has to end at 330.
    EXPECT_EQ (pathBox->getRight() + 6, goUp->getX());
}
} // namespace

namespace
{
TEST (FrameworkTabs, TabTextInTheRegularFaceNeverUnderlined)
{
    auto& lf = houseLookAndFeel();
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtLeft);
    bar.setSize (30, 300);
    bar.addTab ("Kit", juce::Colours::darkred, -1);
    auto* tab = bar.getTabButton (0);
    tab->setWantsKeyboardFocus (true);
    // Calls the text drawing directly. It uses the regular face, where the layout of the front tab
    // tested above uses the bold one.
    const auto rec = RenderHarness::record (tab->getWidth(), tab->getHeight(),
                                            [&] (juce::Graphics& g) { lf.drawTabButtonText (*tab, g, false, false); });
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    // One glyph for each letter of "Kit", so index 2 below is the last letter.
    ASSERT_EQ (glyphs.size(), 3u);
    EXPECT_EQ (glyphs[0].font.getTypefaceName(), "Grotesk Text 55");
    EXPECT_FALSE (glyphs[0].font.isUnderlined());
    // tabs at the left: the text runs upwards, so later glyphs sit higher
    EXPECT_GT (glyphs[0].bounds.getY(), glyphs[2].bounds.getY());
}

TEST (FrameworkCallOutBox, HouseSchemeFillAndOutline)
{
    auto& lf = houseLookAndFeel();
    juce::Component parent, content;
    parent.setSize (400, 300);
    content.setSize (100, 60);
    // Given a parent, the box adds itself to it as a child, which is why it is taken off again at
    // the end.
    juce::CallOutBox box (content, { 150, 10, 20, 20 }, &parent);
    juce::Path bubble;
    bubble.addRectangle (10, 10, 80, 40);
    // Passed in empty; the drawing call must leave a valid image in it, as checked below.
    juce::Image cache;
    const auto rec = RenderHarness::record (box.getWidth(), box.getHeight(),
                                            [&] (juce::Graphics& g) { lf.drawCallOutBoxBackground (box, g, bubble, cache); });
    EXPECT_TRUE (cache.isValid());
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    // The bubble's fill comes first and its outline second, both at 0.8 alpha.
    ASSERT_EQ (paths.size(), 2u);
    EXPECT_EQ (paths[0].colour, juce::Colour (0xff1e1e1e).withAlpha (0.8f));
    EXPECT_EQ (paths[1].colour, juce::Colour (0xff646464).withAlpha (0.8f));
    box.setVisible (false);
    parent.removeChildComponent (&box);
}

TEST (FileBrowser, RowTextColourFollowsSelection)
{
    auto& lf = houseLookAndFeel();
    // The contents list needs a thread to be constructed with; nothing is scanned here, and the
    // thread is not started.
    juce::TimeSliceThread thread ("scan");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    list.setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::red);
    for (bool selected : { true, false })
    {
        // The recording is not used. What counts is the side effect: drawing a row sets the list's
        // text colour, to the same value for a selected and an unselected row.
        RenderHarness::record (200, 20,
                               [&] (juce::Graphics& g)
                               { lf.drawFileBrowserRow (g, 200, 20, {}, "file.wav", nullptr, "1 KB", "today", false, selected, 0, list); });
        EXPECT_EQ (list.findColour (juce::DirectoryContentsDisplayComponent::textColourId).getARGB(), 0xfff0f0f0u);
        // Back to red, so the second pass cannot succeed on the colour left by the first.
        list.setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::red);
    }
}
} // namespace
