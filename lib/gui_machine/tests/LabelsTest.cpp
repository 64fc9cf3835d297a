/*
 * Checks the house labels, the name editor with its input filter, and the text box. The filter is
 * tried first alone and then inside a real text editor, where the length it is told of includes
 * text about to be replaced. Painting is compared as recorded operations, in which fills and
 * glyphs keep their order, under the house look and under a plain framework look. Mouse handling
 * is tested with a hand-made event and a parent that counts what reaches it. One test changes the
 * global default look and has to put it back, because components in other tests depend on it.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui_machine/Labels.h"
#include "gui_harness/RenderHarness.h"

using RenderHarness::DrawOp;
using juce::Rectangle;

namespace
{
// A juce::String made straight from a char pointer does not read it as UTF-8, so the accented
// letters in the tables have to pass through this wrapper.
juce::String utf8 (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); }

// One call of the filter: the length already in the field, the typed text and what may be
// inserted. Both strings are UTF-8 and are converted before the comparison.
struct FilterCase
{
    int currentLength;
    const char* input; // UTF-8
    const char* expected;
};

TEST (SoundNameInputFilter, Table)
{
    // The limit is 16 characters in total, so the room left is 16 minus the current length: 6 at
    // length 10, 1 at length 15. At 16 or beyond, such as 20, nothing is let through. Lower case
    // is turned into upper case, and characters outside the set are dropped without a replacement.
    const FilterCase cases[] = {
        { 0, "a", "A" },
        { 0, "\xc3\xa9", "" },         // é is not in the set
        { 0, "\xc3\x9f", "\xc3\x9f" }, // ß stays ß
        { 0, "\xc3\xb8", "\xc3\x98" }, // ø becomes Ø
        { 0, "\xc3\xa4\xc3\xa5\xc3\xa6\xc3\xa7\xc3\xb1\xc3\xb6\xc3\xbc", "\xc3\x84\xc3\x85\xc3\x86\xc3\x87\xc3\x91\xc3\x96\xc3\x9c" },
        { 0, "hello world!", "HELLO WORLD!" },
        { 0, "a*b.c/d", "ABCD" }, // asterisk, full stop and slash dropped
        { 0, "~!@#$%^&()_+-= 9", "~!@#$%^&()_+-= 9" },
        { 0, "0123456789", "0123456789" },
        { 0, "tab\there\nnew", "TABHERENEW" },
        { 10, "ABCDEFGHIJKLMNOPQRST", "ABCDEF" }, // 20 allowed into 10: the first 6
        { 15, "xyz", "X" },
        { 16, "a", "" }, // full
        { 20, "a", "" },
        { 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP" },
        { 0, "", "" },
        { 0, "\xe2\x82\xac\xc3\x85", "\xc3\x85" }, // € dropped, Å kept
    };
    SoundNameInputFilter filter;
    for (const auto& c : cases)
        EXPECT_EQ (filter.filter (c.currentLength, utf8 (c.input)), utf8 (c.expected)) << c.input << " @" << c.currentLength;
}

TEST (SoundNameInputFilter, InAnEditorTheSelectionCountsTowardsTheLimit)
{
    juce::TextEditor editor;
    // The second argument hands the filter over to the editor, which deletes it.
    editor.setInputFilter (new SoundNameInputFilter(), true);
    editor.insertTextAtCaret ("hello world!");
    EXPECT_EQ (editor.getText(), "HELLO WORLD!");

    editor.setText ("ABCDEFGHIJKLMNOP", false); // 16, set directly
    // The range covers positions 2, 3 and 4, the letters C, D and E. The editor still holds 16
    // characters when the filter is asked, so the room is 0 and the x is dropped, yet the
    // selection is deleted and 13 letters remain.
    editor.setHighlightedRegion ({ 2, 5 });
    editor.insertTextAtCaret ("x");
    // the selection is replaced by nothing: the limit counts the selected characters
    EXPECT_EQ (editor.getText(), "ABFGHIJKLMNOP");

    editor.setText ("ABCDEFGHIJ", false);
    // The caret goes to the end so that the new text is appended. Ten characters are there and 20
    // are typed, so the first six, KLMNOP, fill the field up to 16.
    editor.moveCaretToEnd();
    editor.insertTextAtCaret ("klmnopqrstuvwxyz0123");
    EXPECT_EQ (editor.getText(), "ABCDEFGHIJKLMNOP");
}

TEST (LabelNameEditor, OpensOnSingleClickWithFilterBorderAndColours)
{
    LabelNameEditor name;
    EXPECT_EQ (name.getName(), "Edit");
    EXPECT_TRUE (name.isEditableOnSingleClick());
    EXPECT_FALSE (name.isEditableOnDoubleClick());
    EXPECT_FALSE (name.doesLossOfFocusDiscardChanges());
    EXPECT_TRUE (name.isOpaque());
    // The order is top, left, bottom, right: 7 above and 4 to the left. The editor must have the
    // same border as the label, or the text would jump when editing starts.
    EXPECT_EQ (name.getBorderSize(), juce::BorderSize<int> (7, 4, 0, 0));
    EXPECT_EQ (name.getJustificationType(), juce::Justification::topLeft);
    EXPECT_EQ (name.getFont().getTypefaceName(), "Grotesk Text 55");
    EXPECT_EQ (name.findColour (juce::Label::backgroundWhenEditingColourId).getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (name.findColour (juce::Label::textWhenEditingColourId).getARGB(), 0xfff0f0f0u);

    name.setBounds (0, 0, 150, 24);
    name.showEditor();
    auto* editor = name.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBorder(), juce::BorderSize<int> (7, 4, 0, 0));
    // The text goes through the filter that the label gave its editor: upper case is applied, and
    // the asterisk disappears without leaving a gap.
    editor->insertTextAtCaret (utf8 ("kick \xc3\xb8 *1"));
    EXPECT_EQ (editor->getText(), utf8 ("KICK \xc3\x98 1"));
    // False means that the edited text is kept, so it moves into the label. The editor is deleted
    // here, and its pointer must not be used afterwards.
    name.hideEditor (false);
    EXPECT_EQ (name.getText(), utf8 ("KICK \xc3\x98 1"));
}

TEST (LabelNameEditor, PaintsHouseColoursAndOutline)
{
    LabelNameEditor name;
    name.setText ("SNARE", juce::dontSendNotification);
    name.setBounds (0, 0, 100, 24);
    const auto rec = RenderHarness::recordComponent (name);
    const auto fills = rec.fills();
    ASSERT_GE (fills.size(), 2u);
    EXPECT_EQ (fills[0].colour.getARGB(), 0xff1e1e1eu);
    // The background is filled twice in the same colour: the label fills itself because it is
    // opaque, and the look fills it again. The label's own fill is the one that remains under a
    // look other than the house one.
    EXPECT_EQ (fills[1].colour.getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (name.findColour (juce::Label::outlineColourId).getARGB(), 0xff646464u);
    EXPECT_EQ (fills.back().colour.getARGB(), 0xff646464u);
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 5u);
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xfff0f0f0u);
    // The tolerance allows for the space a glyph keeps at its left side, so the first letter need
    // not start exactly at the border of 4.
    EXPECT_NEAR (glyphs[0].bounds.getX(), 4.0f, 1.5f); // left border 4
}

TEST (HouseLabel, DisabledTextAtHalfAlphaAndEditedDisabledOutlineInBackground)
{
    auto& lf = houseLookAndFeel();
    juce::Component parent;
    SmallLabel label ("Cutoff");
    parent.addAndMakeVisible (label);
    label.setBounds (0, 0, 80, 16);
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);

    const juce::Colour bg (0xff102030), text (0xffe0e0e0);
    // Everything is captured by reference, so each call records the label in its state at that
    // moment. The same lambda therefore serves the plain, disabled and edited cases.
    auto paint = [&] { return RenderHarness::record (80, 16, [&] (juce::Graphics& g) { lf.drawHouseLabel (g, label, bg, text); }); };

    auto rec = paint();
    EXPECT_EQ (rec.fills()[0].colour, bg);
    EXPECT_EQ (rec.opsOfKind (DrawOp::Kind::glyph)[0].colour, text);
    EXPECT_EQ (rec.fills().back().colour, juce::Colours::red);

    // Disabling the parent is enough, since a component counts as enabled only if its parents are
    // too. Text and outline drop to half alpha, while the label's own flag stays untouched.
    parent.setEnabled (false);
    rec = paint();
    EXPECT_EQ (rec.opsOfKind (DrawOp::Kind::glyph)[0].colour, text.withMultipliedAlpha (0.5f));
    EXPECT_EQ (rec.fills().back().colour, juce::Colours::red.withMultipliedAlpha (0.5f));

    // The parent is enabled again first, so that editing is seen in the enabled state before the
    // two conditions are combined.
    label.setEditable (true);
    parent.setEnabled (true);
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    rec = paint();
    // While the editor is open the label draws no text of its own, as it would show up behind the
    // text being typed.
    EXPECT_TRUE (rec.opsOfKind (DrawOp::Kind::glyph).empty());
    EXPECT_EQ (rec.fills().back().colour, juce::Colours::red);

    parent.setEnabled (false);
    rec = paint();
    const auto fills = rec.fills();
    // Five fills are one background and the four sides of the outline. All have the background
    // colour, so the outline is still painted but cannot be seen.
    ASSERT_EQ (fills.size(), 5u); // background, then the outline in the background colour
    for (const auto& f : fills)
        EXPECT_EQ (f.colour, bg);
    label.hideEditor (true);
}

TEST (SmallLabel, HouseFieldsAndNeverSqueezed)
{
    SmallLabel label ("A long caption that does not fit");
    EXPECT_EQ (label.getName(), "");
    // A minimum scale of 1 forbids narrowing the letters, so text that is too long has to be
    // shortened.
    EXPECT_EQ (label.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int>());
    EXPECT_FALSE (label.isOpaque());
    EXPECT_EQ (label.getFont().getTypefaceName(), "Grotesk Text 55");
    // The size of 10 is a point height, which the font converts to its own height unit. Comparing
    // with a plain 10 would be wrong, so the expected value takes the same conversion.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), juce::Font ("Grotesk Text 55", 10.0f, 0).withPointHeight (10.0f).getHeight());
    EXPECT_FALSE (label.getBounds().isEmpty()); // starts filling the display's user area

    label.setBounds (0, 0, 40, 14);
    const auto rec = RenderHarness::recordComponent (label);
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    // shortened, not squeezed: the glyph advance stays that of the unscaled font
    const auto wide = RenderHarness::record (400, 14,
                                             [&] (juce::Graphics& g)
                                             {
                                                 // The label is widened inside the callback and stays
                                                 // at 400 afterwards, so the narrow recording has to
                                                 // be made before this.
                                                 label.setSize (400, 14);
                                                 label.paintEntireComponent (g, true);
                                             });
    const auto wideGlyphs = wide.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_GT (wideGlyphs.size(), glyphs.size());
    // The distance between the first two letters is compared, not their positions, so only a
    // change in letter width would show.
    EXPECT_NEAR (glyphs[1].bounds.getX() - glyphs[0].bounds.getX(), wideGlyphs[1].bounds.getX() - wideGlyphs[0].bounds.getX(), 0.01f);
}

TEST (Labels, ColourIdsAndFacesPerKind)
{
    LargeLabel large ("Track");
    EXPECT_EQ (large.getFont().getTypefaceName(), "Grotesk Text 65");
    EXPECT_EQ (large.getJustificationType(), juce::Justification::topLeft);
    large.setBounds (0, 0, 200, 60);
    large.setColour (LargeLabel::textColourId, juce::Colours::yellow);
    const auto lr = RenderHarness::recordComponent (large);
    // A transparent background is still recorded as a fill, so the first fill exists and only its
    // alpha tells that nothing is visible.
    EXPECT_EQ (lr.fills()[0].colour.getAlpha(), 0);
    EXPECT_EQ (lr.opsOfKind (DrawOp::Kind::glyph)[0].colour, juce::Colours::yellow);

    SmallLabel small ("x");
    small.setBounds (0, 0, 20, 10);
    small.setColour (SmallLabel::backgroundColourId, juce::Colours::blue);
    small.setColour (SmallLabel::textColourId, juce::Colours::green);
    const auto sr = RenderHarness::recordComponent (small);
    EXPECT_EQ (sr.fills()[0].colour, juce::Colours::blue);
    EXPECT_EQ (sr.opsOfKind (DrawOp::Kind::glyph)[0].colour, juce::Colours::green);

    SneakyLabel sneaky;
    sneaky.setText ("1.5", juce::dontSendNotification);
    sneaky.setBounds (0, 0, 30, 12);
    sneaky.setColour (SneakyLabel::textColourId, juce::Colours::orange);
    const auto kr = RenderHarness::recordComponent (sneaky);
    EXPECT_EQ (kr.fills()[0].colour.getAlpha(), 0);
    EXPECT_EQ (kr.opsOfKind (DrawOp::Kind::glyph)[0].colour, juce::Colours::orange);
}

TEST (Labels, OtherLookAndFeelPaintsNothingExceptTheHeading)
{
    juce::LookAndFeel_V4 other;
    SmallLabel small ("a");
    LargeLabel large ("b");
    SneakyLabel sneaky;
    LabelNameEditor name;
    // The three kinds leave painting to the house look and record nothing under another one. Each
    // look is cleared again because the labels go on living after the loop.
    for (juce::Label* l : std::initializer_list<juce::Label*> { &small, &large, &sneaky })
    {
        l->setLookAndFeel (&other);
        l->setBounds (0, 0, 40, 20);
        EXPECT_TRUE (RenderHarness::recordComponent (*l).ops.empty());
        l->setLookAndFeel (nullptr);
    }
    name.setLookAndFeel (&other);
    name.setBounds (0, 0, 40, 20);
    EXPECT_EQ (RenderHarness::recordComponent (name).ops.size(), 1u); // its opaque fill only
    name.setLookAndFeel (nullptr);

    PanelHeadingLabel heading ("Heading text");
    heading.setLookAndFeel (&other);
    heading.setBounds (0, 0, 100, 20);
    // The heading does not depend on the house look: its text appears under the plain one as well.
    EXPECT_FALSE (RenderHarness::recordComponent (heading).opsOfKind (DrawOp::Kind::glyph).empty());
    heading.setLookAndFeel (nullptr);
}

TEST (PanelHeadingLabel, HalfAlphaInADisabledPanel)
{
    juce::Component panel;
    PanelHeadingLabel heading ("Filter");
    EXPECT_EQ (heading.getName(), "Heading");
    EXPECT_EQ (heading.getFont().getTypefaceName(), "Grotesk Text 65");
    panel.addAndMakeVisible (heading);
    heading.setBounds (0, 0, 100, 20);
    auto rec = RenderHarness::recordComponent (heading);
    EXPECT_EQ (rec.fills()[0].colour.getAlpha(), 0);                                  // 0x200110A
    EXPECT_EQ (rec.opsOfKind (DrawOp::Kind::glyph)[0].colour.getARGB(), 0xff646464u); // 0x2001109
    // The panel is disabled, not the heading, which follows its parent. The grey of the text stays
    // the same and only its alpha is halved.
    panel.setEnabled (false);
    rec = RenderHarness::recordComponent (heading);
    EXPECT_EQ (rec.opsOfKind (DrawOp::Kind::glyph)[0].colour, juce::Colour (0xff646464).withMultipliedAlpha (0.5f));
}

// Stands in for the parent control. It counts the mouse events it receives and keeps the last
// position just as it arrived, which shows whether the sender converted it.
struct MouseSpy : juce::Component
{
    int downs = 0, drags = 0, ups = 0;
    juce::Point<float> lastPosition;
    void mouseDown (const juce::MouseEvent& e) override
    {
        ++downs;
        lastPosition = e.position;
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        ++drags;
        lastPosition = e.position;
    }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
};

TEST (SneakyLabel, PressAndDragGoToTheKnobDoubleClickEdits)
{
    MouseSpy knob;
    SneakyLabel label;
    knob.addAndMakeVisible (label);
    knob.setBounds (0, 0, 60, 60);
    label.setBounds (10, 40, 40, 12);
    // A single click does not open the editor, a double click does, and losing the focus keeps the
    // typed text.
    label.setEditable (false, true, false);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The event is made by hand at 5, 3 and names the label as its component, so no real mouse or
    // window is needed.
    const juce::MouseEvent e (source, { 5.0f, 3.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &label, &label, juce::Time::getCurrentTime(),
                              { 5.0f, 3.0f }, juce::Time::getCurrentTime(), 1, false);
    label.mouseDown (e);
    label.mouseDrag (e);
    label.mouseUp (e);
    EXPECT_EQ (knob.downs, 1);
    EXPECT_EQ (knob.drags, 1);
    EXPECT_EQ (knob.ups, 1);
    // The label sits at 10, 40, so a converted position would be 15, 43. The parent gets 5, 3 and
    // must not treat it as its own coordinates; the distance between press and drag is unaffected.
    EXPECT_EQ (knob.lastPosition, juce::Point<float> (5.0f, 3.0f)); // unchanged, relative to the label
    EXPECT_FALSE (label.isBeingEdited());

    // The call goes through Component, where the method is public; being virtual, it still reaches
    // the label's own version.
    static_cast<juce::Component&> (label).mouseDoubleClick (e);
    ASSERT_TRUE (label.isBeingEdited());
    EXPECT_FALSE (label.getCurrentTextEditor()->isPopupMenuEnabled());
    label.hideEditor (true);
}

TEST (TextBox, HouseColoursAndFontOnlyWithTheHouseLook)
{
    // Built while the house look is the default, which is when the box takes its colours and font.
    TextBox box;
    EXPECT_EQ (box.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (box.findColour (juce::TextEditor::outlineColourId).getARGB(), 0xff646464u);
    EXPECT_EQ (box.findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0xff646464u);
    EXPECT_EQ (box.findColour (juce::TextEditor::highlightColourId).getARGB(), 0xff646464u);
    EXPECT_EQ (box.findColour (juce::TextEditor::highlightedTextColourId).getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (box.findColour (juce::TextEditor::shadowColourId).getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (box.findColour (juce::TextEditor::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (box.getFont().getTypefaceName(), "Grotesk Text 55");
    EXPECT_FLOAT_EQ (box.getFont().getHeight(), 18.0f);

    juce::LookAndFeel_V4 other;
    juce::LookAndFeel::setDefaultLookAndFeel (&other);
    {
        TextBox plain;
        // No colour was set on the box itself, so under another look it falls back to that look's
        // own colours.
        EXPECT_FALSE (plain.isColourSpecified (juce::TextEditor::textColourId));
        EXPECT_NE (plain.getFont().getTypefaceName(), "Grotesk Text 55");
    }
    // The default look is shared by the whole process, and the other one ends with this test.
    // Without this line, later tests would build their components without the house look.
    juce::LookAndFeel::setDefaultLookAndFeel (&houseLookAndFeel());
}
} // namespace
