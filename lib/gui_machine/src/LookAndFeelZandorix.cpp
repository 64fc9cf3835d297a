/*
 * Gives the framework's widgets and the house components a common flat, dark appearance. The
 * constructor fills the colour table and the hue palette; the drawing methods then look colours up
 * by id, mostly through the component so that a colour set on it wins, and take most fonts from
 * houseFont. Font names are turned into the house typefaces by getTypefaceForFont. The framework's
 * and the house versions of combo boxes and tabs have separate overloads that share helpers for
 * the body, the text colour and the text rotation.
 */
#include "gui_machine/LookAndFeelZandorix.h"

#include <cmath>

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "gui_machine/FontButton.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/Icons.h"
#include "gui_machine/Labels.h"

using namespace juce;

namespace
{
using UI = LookAndFeel_V4::ColourScheme;

// One colour id with its default as packed alpha, red, green and blue, so 0x00000000 is fully
// transparent. Plain integers allow the house table to be constexpr.
struct ColourDefault
{
    int id;
    uint32 argb;
};

// House colour ids with their defaults.
constexpr ColourDefault houseColourDefaults[] = {
    // drum machine editor page
    { 0x2000001, 0xff1e1e1e },
    { 0x2000002, 0xfff0f0f0 },
    { 0x2000003, 0xfff0f0f0 },
    { 0x2000004, 0xfff0f0f0 },
    { 0x2000005, 0xff1e1e1e }, // knob indicator background
    { 0x2000006, 0xfff0f0f0 }, // knob value label
    { Zandorix::StaticPanel::backgroundColourId, 0xff1e1e1e },
    { Zandorix::StaticPanel::headingColourId, 0xff2b2b2b },
    { Zandorix::StaticPanel::outlineColourId, 0xff646464 },
    // synthesizer on/off button
    { 0x2000501, 0xff646464 },
    { 0x2000502, 0xff646464 },
    { 0x2000503, 0xfff0f0f0 },
    { 0x2000504, 0xfff0f0f0 },
    { 0x2000505, 0xff1e1e1e },
    { 0x2000506, 0x00000000 },
    // table rows and track strips
    { 0x2001030, 0xff1e1e1e },
    { 0x2001031, 0xff1e1e1e },
    { 0x2001032, 0xff1e1e1e },
    { 0x2001033, 0xff646464 },
    { 0x2001034, 0xfff0f0f0 },
    { 0x2001035, 0xfff0f0f0 },
    { PanelHeadingLabel::textColourId, 0xff646464 },
    { PanelHeadingLabel::backgroundColourId, 0x00000000 },
    { LargeLabel::textColourId, 0xfff0f0f0 },
    { SneakyLabel::textColourId, 0xfff0f0f0 },
    { SmallLabel::textColourId, 0xfff0f0f0 },
    { SmallLabel::backgroundColourId, 0x00000000 },
    { ActionButton::backgroundColourId, 0xff1e1e1e },
    { ActionButton::backgroundOnColourId, 0xfff0f0f0 },
    { ActionButton::outlineOnColourId, 0xff646464 },
    { ActionButton::textColourId, 0xfff0f0f0 },
    { ActionButton::textOnColourId, 0xff1e1e1e },
    { CustomTabButton::backgroundColourId, 0xff2b2b2b },
    { CustomTabButton::backgroundOnColourId, 0xff1e1e1e },
    { CustomTabButton::textColourId, 0xff646464 },
    { CustomTabButton::textOnColourId, 0xfff0f0f0 },
    // LED states
    { 0x2091239, 0xff808080 },
    { 0x209123a, 0xff2dbc95 },
    { 0x209123b, 0xffffff00 },
    { 0x209123c, 0xffffa500 },
    { 0x209123d, 0xffdf585e },
    // yes/no/cancel dialog
    { 0x20933a0, 0xff1e1e1e },
    { 0x20933a1, 0xfff0f0f0 },
    { 0x20933a2, 0xfff0f0f0 },
    // fade slider
    { 0x20b1012, 0xfff0f0f0 },
    { 0x20b1013, 0xff1e1e1e },
    { LabelNameEditor::backgroundColourId, 0xff1e1e1e },
    { LabelNameEditor::backgroundEditingColourId, 0xff1e1e1e },
    { LabelNameEditor::textColourId, 0xfff0f0f0 },
    { LabelNameEditor::textEditingColourId, 0xfff0f0f0 },
    { 0x2301293, 0xfff0f0f0 }, // preview button icon
    // labeled on/off button
    { 0x2306501, 0xfff0f0f0 },
    { 0x2306502, 0xfff0f0f0 },
    { 0x2306503, 0xff434343 },
    // scene and performance buttons, track strips
    { 0x23a9338, 0xff1e1e1e },
    { 0x23a9339, 0xff2dbce6 },
    { 0x23a933a, 0xfff0f0f0 },
    { 0x23a933b, 0xfff0f0f0 },
    // control panel separator lines
    { 0x2401000, 0xff2b2b2b },
    { 0x2401001, 0xff2b2b2b },
    // separated tabbed component
    { 0x20028101, 0xff1e1e1e },
    { 0x20028102, 0xff646464 },
    // bandwidth meter
    { 0x200b1001, 0xff1e1e1e },
    { 0x200b1002, 0xff2b2b2b },
    { 0x200b1003, 0xfff0f0f0 },
    { 0x200b1004, 0xffdf585e },
    { 0x200b1005, 0xffd7d7d7 },
    { 0x200b1006, 0xff787878 },
    // distortion graph
    { 0x20202020, 0xff1e1e1e },
    { 0x20202022, 0xfff0f0f0 },
    { 0x20202024, 0xfff0f0f0 },
    { FontButton::textColourId, 0xfff0f0f0 },
    { FontButton::textOnColourId, 0xfff0f0f0 },
    { FontButton::backgroundColourId, 0xff1e1e1e },
    { FontButton::backgroundOnColourId, 0xff1e1e1e },
    // colourful font button, radio button selector
    { 0x20206204, 0xfff0f0f0 },
    { 0x20206206, 0xff1e1e1e },
    { 0x20206207, 0xff1e1e1e },
    { 0x20206205, 0xfff0f0f0 },
    { CustomCallOutBox::backgroundColourId, 0xff1e1e1e },
    { CustomCallOutBox::outlineColourId, 0xff646464 },
    { CustomCallOutBox::innerOutlineColourId, 0xff646464 },
    { 0x23388877, 0xff646464 }, // disabled knob
};

// The row position is the hue number that getHueShades takes, so inserting or reordering rows
// changes the colour of whatever stores such a number. Counting from zero, row 14, which starts
// with 0xff6c869e, doubles as the fallback for numbers out of range, and the last row is fully
// transparent.
const HueShades paletteRows[LookAndFeelZandorix::numHues] = {
    { Colour (0xffdf575e), Colour (0xff8c4d5d), Colour (0xff65282f), Colour (0xff382729) },
    { Colour (0xfffb8469), Colour (0xff956455), Colour (0xff64423a), Colour (0xff362a27) },
    { Colour (0xffeb9f6a), Colour (0xff957a52), Colour (0xff655236), Colour (0xff3a332a) },
    { Colour (0xffffff6a), Colour (0xff979656), Colour (0xff666538), Colour (0xff3d3d2e) },
    { Colour (0xff93fe7b), Colour (0xff6e8d68), Colour (0xff476540), Colour (0xff303b2e) },
    { Colour (0xff2dbc95), Colour (0xff538a79), Colour (0xff296251), Colour (0xff263732) },
    { Colour (0xff4dbde8), Colour (0xff5c7d87), Colour (0xff375868), Colour (0xff273336) },
    { Colour (0xff9a85cd), Colour (0xff6c6abc), Colour (0xff49415a), Colour (0xff2a2734) },
    { Colour (0xffca95f3), Colour (0xff856e91), Colour (0xff564865), Colour (0xff2d2633) },
    { Colour (0xfff0f0f0), Colour (0xff646464), Colour (0xff2b2b2b), Colour (0xff1e1e1e) },
    { Colour (0xff96b7b2), Colour (0xff96b7b2), Colour (0xff424f4d), Colour (0xff262a29) },
    { Colour (0xffd6ab8b), Colour (0xffd6ab8b), Colour (0xff594b40), Colour (0xff2d2825) },
    { Colour (0xffc4b4c4), Colour (0xffc4b4c4), Colour (0xff534a53), Colour (0xff302d30) },
    { Colour (0xffc87474), Colour (0xffc87474), Colour (0xff553636), Colour (0xff2c2222) },
    { Colour (0xff6c869e), Colour (0xff6c869e), Colour (0xff3a4952), Colour (0xff282d30) },
    { Colour (0x00000000), Colour (0x00000000), Colour (0x00000000), Colour (0x00000000) },
};

// The nine values are matched by position to ColourScheme::UIColour: window, widget and menu
// background, outline, default text, default fill, highlighted text, highlighted fill and menu
// text.
const UI houseScheme { 0xff1e1e1e, 0xff1e1e1e, 0xff2b2b2b, 0xff646464, 0xfff0f0f0, 0xff646464, 0xfff0f0f0, 0xff646464, 0xfff0f0f0 };

/** Nearest integer, halves to even. */
int near (float v) { return (int) std::lrint (v); }

// These names are the keys handed to getHouseTypeface, so a changed spelling here would no longer
// match the lookup.
constexpr const char* regularFace = "Grotesk Text 55";
constexpr const char* mediumFace = "Grotesk Text 65";
constexpr const char* boldFace = "Grotesk Text 75";

/** Glyph button of a document window's title bar. */
class LookAndFeelZandorix_DocumentWindowButton : public Button
{
public:
    LookAndFeelZandorix_DocumentWindowButton (const String& name, Colour c, Path normal, Path toggled)
        : Button (name), colour (c), normalShape (std::move (normal)), toggledShape (std::move (toggled))
    {
    }

    void paintButton (Graphics& g, bool, bool isDown) override
    {
        // Only pressing changes the colour; the hover flag is ignored.
        g.setColour (isDown ? Colours::white : colour);
        const auto& shape = getToggleState() ? toggledShape : normalShape;
        const float h = (float) getHeight();
        const float side = jmax (0.0f, 0.4f * h);
        // The glyph square has a side of 0.4 of the height and is centred both ways. A button 36
        // wide and 30 high gives x = 3 + 9 = 12, y = 9 and a side of 12, leaving 12 on the left
        // and right and 9 above and below.
        const Rectangle<float> square (((float) getWidth() - h) * 0.5f + 0.3f * h, 0.3f * h, side, side);
        // Scaling to fit divides by the shape's size, so an empty shape or square is left out.
        // Shapes may use any coordinate range, since each is scaled here with its proportions
        // kept.
        if (!shape.isEmpty() && !square.isEmpty())
            g.fillPath (shape, shape.getTransformToScaleToFit (square, true));
    }

private:
    Colour colour;
    Path normalShape, toggledShape;
};

/** Tab text colour: the front or other tab text colour when the bar or the look-and-feel specifies it, else
    the tab background's contrasting colour; dimmed when disabled, slightly dimmed unless hovered or pressed. */
Colour tabTextColour (bool isFront, bool isEnabled, Component& bar, Colour tabBackground, bool isMouseOver, bool isMouseDown,
                      LookAndFeel& lf)
{
    const int id = isFront ? TabbedButtonBar::frontTextColourId : TabbedButtonBar::tabTextColourId;
    Colour col;
    // A colour set on the bar itself comes before the look-and-feel's, and the contrasting colour
    // is only the last resort.
    if (bar.isColourSpecified (id))
        col = bar.findColour (id);
    else if (lf.isColourSpecified (id))
        col = lf.findColour (id);
    else
        col = tabBackground.contrasting();

    // Being disabled outweighs hovering or pressing: the factor is then 0.3 in either case. It
    // multiplies the alpha the colour already has.
    const float alpha = isEnabled ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;
    return col.withMultipliedAlpha (alpha);
}

// Shorthand for the framework's tab buttons; the drawing code for house tab buttons calls the
// longer form directly.
Colour tabTextColour (const TabBarButton& button, bool isMouseOver, bool isMouseDown, LookAndFeel& lf)
{
    return tabTextColour (button.isFrontTab(), button.isEnabled(), button.getTabbedButtonBar(), button.getTabBackgroundColour(),
                          isMouseOver, isMouseDown, lf);
}

// Maps text laid out from the origin into the tab's area. The orientation is a plain int so that
// both tab bar types can use it, which relies on their enumerations having equal values.
AffineTransform textTransformFor (int orientation, Rectangle<float> area)
{
    switch (orientation)
    {
        case TabbedButtonBar::TabsAtLeft:
            // Text on the left runs upwards from the bottom left corner. For an area at (2, 10),
            // 20 wide and 80 high, the text origin lands on (2, 90) and the far corner (80, 20) of
            // the unrotated text on (22, 10).
            return AffineTransform::rotation (-MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
        case TabbedButtonBar::TabsAtRight:
            // Text on the right runs downwards, starting at the top right corner of the area.
            return AffineTransform::rotation (MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
        default: return AffineTransform::translation (area.getX(), area.getY());
    }
}

/** Transform that draws a tab's text horizontally into its (possibly rotated) text area. */
AffineTransform tabTextTransform (const TabBarButton& button, Rectangle<float> area)
{
    return textTransformFor ((int) button.getTabbedButtonBar().getOrientation(), area);
}
} // namespace

//==============================================================================
LookAndFeelZandorix::LookAndFeelZandorix() : colourScheme (houseScheme)
{
    // The common text size in points; houseFont and drawActionButton both read it.
    textPointHeight = 10.0f;
    std::copy (std::begin (paletteRows), std::end (paletteRows), palette.begin());
    setDefaultSansSerifTypefaceName (regularFace);

    // Fetches a scheme entry as the packed integer that the table below stores.
    const auto s = [this] (UI::UIColour c) { return colourScheme.getUIColour (c).getARGB(); };
    const uint32 windowBg = s (UI::windowBackground), widgetBg = s (UI::widgetBackground), menuBg = s (UI::menuBackground),
                 outline = s (UI::outline), text = s (UI::defaultText);

    // Grouped by value rather than by widget. The scheme colours are read here once, so a later
    // change to colourScheme does not alter the ids set from this table, although methods that ask
    // colourScheme directly would see it.
    const ColourDefault frameworkDefaults[] = {
        { TextButton::buttonColourId, widgetBg },
        { TextEditor::backgroundColourId, widgetBg },
        { PropertyComponent::backgroundColourId, widgetBg },
        { TextPropertyComponent::backgroundColourId, widgetBg },
        { BooleanPropertyComponent::backgroundColourId, widgetBg },
        { ListBox::backgroundColourId, widgetBg },
        { Slider::rotarySliderOutlineColourId, widgetBg },
        { ResizableWindow::backgroundColourId, windowBg },
        { AlertWindow::backgroundColourId, windowBg },
        { ProgressBar::backgroundColourId, widgetBg },
        { TooltipWindow::textColourId, widgetBg },
        { TabbedComponent::backgroundColourId, windowBg },
        { BubbleComponent::backgroundColourId, widgetBg },
        { CodeEditorComponent::backgroundColourId, widgetBg },
        { ColourSelector::backgroundColourId, widgetBg },
        { KeyMappingEditorComponent::backgroundColourId, widgetBg },

        { Slider::rotarySliderFillColourId, menuBg },
        { FileSearchPathListComponent::backgroundColourId, menuBg },
        { PopupMenu::backgroundColourId, 0xff303030 },

        { TextButton::buttonOnColourId, outline },
        { TextEditor::highlightColourId, outline },
        { TextEditor::outlineColourId, outline },
        { TextEditor::focusedOutlineColourId, outline },
        { CaretComponent::caretColourId, outline },
        { ScrollBar::backgroundColourId, outline },
        { ScrollBar::trackColourId, outline },
        { TreeView::dragAndDropIndicatorColourId, outline },
        { PopupMenu::highlightedBackgroundColourId, outline },
        { ComboBox::buttonColourId, outline },
        { ComboBox::outlineColourId, outline },
        { TextPropertyComponent::outlineColourId, outline },
        { BooleanPropertyComponent::outlineColourId, outline },
        { Slider::textBoxHighlightColourId, outline },
        { Slider::textBoxOutlineColourId, outline },
        { AlertWindow::outlineColourId, outline },
        { ProgressBar::foregroundColourId, outline },
        { TooltipWindow::backgroundColourId, outline },
        { TabbedButtonBar::tabTextColourId, outline },
        { TabbedButtonBar::frontOutlineColourId, outline },
        { Toolbar::separatorColourId, outline },
        { Toolbar::editingModeOutlineColourId, outline },
        { DrawableButton::backgroundOnColourId, outline },
        { GroupComponent::outlineColourId, outline },
        { BubbleComponent::outlineColourId, outline },
        { LassoComponent<int>::lassoFillColourId, outline },
        { LassoComponent<int>::lassoOutlineColourId, outline },
        { CodeEditorComponent::highlightColourId, outline },
        { CodeEditorComponent::lineNumberTextId, outline },

        { PopupMenu::textColourId, 0xffa0a0a0 },
        { PopupMenu::headerTextColourId, 0xffa0a0a0 },

        { TextButton::textColourOffId, text },
        { TextButton::textColourOnId, text },
        { ToggleButton::textColourId, text },
        { ToggleButton::tickColourId, text },
        { TextEditor::textColourId, text },
        { TextEditor::highlightedTextColourId, text },
        { Label::textColourId, text },
        { Label::textWhenEditingColourId, text },
        { ScrollBar::thumbColourId, text },
        { PopupMenu::highlightedTextColourId, text },
        { ComboBox::textColourId, text },
        { ComboBox::arrowColourId, text },
        { PropertyComponent::labelTextColourId, text },
        { TextPropertyComponent::textColourId, text },
        { ListBox::textColourId, text },
        { Slider::thumbColourId, text },
        { Slider::textBoxTextColourId, text },
        { DocumentWindow::textColourId, text },
        { AlertWindow::textColourId, text },
        { TabbedButtonBar::frontTextColourId, text },
        { Toolbar::labelTextColourId, text },
        { DrawableButton::textColourId, text },
        { DrawableButton::textColourOnId, text },
        { GroupComponent::textColourId, text },
        { DirectoryContentsDisplayComponent::textColourId, text },
        { CodeEditorComponent::defaultTextColourId, text },
        { ColourSelector::labelTextColourId, text },
        { KeyMappingEditorComponent::textColourId, text },
        { FileChooserDialogBox::titleTextColourId, text },

        { Slider::trackColourId, 0xffffffff },
        { MidiKeyboardComponent::whiteNoteColourId, 0xffffffff },

        { TabbedComponent::outlineColourId, 0xff000000 },
        { MidiKeyboardComponent::blackNoteColourId, 0xff000000 },
        { MidiKeyboardComponent::textLabelColourId, 0xff000000 },
        { MidiKeyboardComponent::upDownButtonArrowColourId, 0xff000000 },

        { TextEditor::shadowColourId, 0 },
        { Label::backgroundColourId, 0 },
        { Label::outlineColourId, 0 },
        { TreeView::backgroundColourId, 0 },
        { TreeView::linesColourId, 0 },
        { TreeView::selectedItemBackgroundColourId, 0 },
        { TreeView::oddItemsColourId, 0 },
        { TreeView::evenItemsColourId, 0 },
        { ComboBox::backgroundColourId, 0 },
        { ListBox::outlineColourId, 0 },
        { Slider::backgroundColourId, 0 },
        { TooltipWindow::outlineColourId, 0 },
        { DrawableButton::backgroundColourId, 0 },
        { MidiKeyboardComponent::shadowColourId, 0 },

        { Slider::textBoxBackgroundColourId, 0x001e1e1e },
        { ToggleButton::tickDisabledColourId, 0x80f0f0f0 },
        { TabbedButtonBar::tabOutlineColourId, 0x57646464 },
        { DirectoryContentsDisplayComponent::highlightColourId, 0x57646464 },
        { CodeEditorComponent::lineNumberBackgroundId, 0x80646464 },
        { Toolbar::backgroundColourId, 0x661e1e1e },
        { Toolbar::buttonMouseOverBackgroundColourId, 0xff4b4b4b },
        { Toolbar::buttonMouseDownBackgroundColourId, 0xff8f8f8f },
        { HyperlinkButton::textColourId, 0xff9090f5 },
        { MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 },
        { MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 },
        { MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 },
        { MidiKeyboardComponent::upDownButtonBackgroundColourId, 0xffd3d3d3 },
    };

    // The framework table goes in first, so an id present in both tables ends up with its house
    // value. Ids in neither table keep what the base class gave them.
    for (const auto& c : frameworkDefaults)
        setColour (c.id, Colour (c.argb));
    for (const auto& c : houseColourDefaults)
        setColour (c.id, Colour (c.argb));
}

LookAndFeelZandorix::~LookAndFeelZandorix() = default;

// Yields null when the component's effective look-and-feel, its own or one inherited from a parent
// or the default, is of another type. Callers have to test for that.
LookAndFeelZandorix* LookAndFeelZandorix::from (Component& c) { return dynamic_cast<LookAndFeelZandorix*> (&c.getLookAndFeel()); }

const HueShades& LookAndFeelZandorix::getHueShades (int hue) const noexcept
{
    // The cast to unsigned lets one comparison catch both ends: -1 becomes a huge number and falls
    // back to row 14, just as numHues itself does.
    return (unsigned) hue < (unsigned) numHues ? palette[(size_t) hue] : palette[14];
}

Font LookAndFeelZandorix::houseFont (const char* typefaceName) const
{
    // The height is passed twice because the constructor reads it as font height; withPointHeight
    // then sets the real size in points.
    return Font (typefaceName, textPointHeight, Font::plain).withPointHeight (textPointHeight);
}

// Resolves a font in three steps: first by its own name, then as the framework's default
// sans-serif placeholder, and last with the regular face for any other name. A font made from a
// height alone carries the placeholder name and so gets a house face too.
Typeface::Ptr LookAndFeelZandorix::getTypefaceForFont (const Font& font)
{
    const auto name = font.getTypefaceName();
    if (auto face = getHouseTypeface (name))
        return face;
    // The placeholder has no weight in its name, so the style decides. Any style containing
    // "Bold", such as "Bold Italic", selects the medium face.
    if (name == Font::getDefaultSansSerifFontName())
        return getHouseTypeface (font.getTypefaceStyle().contains ("Bold") ? mediumFace : regularFace);
    return getHouseTypeface (regularFace);
}

//==============================================================================
int LookAndFeelZandorix::getDefaultScrollbarWidth() { return 6; }

void LookAndFeelZandorix::drawScrollbar (Graphics& g, ScrollBar& bar, int x, int y, int width, int height, bool isScrollbarVertical,
                                         int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    // Fills the whole component, not just the given track rectangle, so no part of the bar is left
    // unpainted.
    g.fillAll (bar.findColour (ScrollBar::backgroundColourId));
    // Along the scrolling direction the thumb uses its own start and size; across it the thumb
    // spans the full thickness of the bar.
    const auto thumb =
        isScrollbarVertical ? Rectangle<int> (x, thumbStart, width, thumbSize) : Rectangle<int> (thumbStart, y, thumbSize, height);
    auto colour = bar.findColour (ScrollBar::thumbColourId);
    if (isMouseOver)
        colour = colour.brighter (0.25f);
    g.setColour (colour);
    g.fillRect (thumb);
}

void LookAndFeelZandorix::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour, bool isHighlighted,
                                                bool isDown)
{
    // Keyboard focus shows only as stronger saturation, which changes nothing on a pure grey
    // because its saturation is zero. A disabled button is drawn at half alpha.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    // Pressing is tested first, so a button both hovered and pressed gets the stronger contrast of
    // 0.2 and not an added 0.05.
    if (isDown)
        base = base.contrasting (0.2f);
    else if (isHighlighted)
        base = base.contrasting (0.05f);

    // The rectangle is inset by half a pixel on each side: a button 80 wide spans 0.5 to 79.5. The
    // clamp keeps the size from going negative on a button that has no area yet.
    const Rectangle<float> r (0.5f, 0.5f, jmax (0.0f, (float) button.getWidth() - 1.0f), jmax (0.0f, (float) button.getHeight() - 1.0f));
    g.setColour (base);
    g.fillRect (r);
    g.setColour (button.findColour (ComboBox::outlineColourId));
    g.drawRect (r, 1.0f);
}

// The last three flags (enabled, hovered, pressed) are ignored, so the box looks alike in all
// those states unless the component's own colours differ.
void LookAndFeelZandorix::drawTickBox (Graphics& g, Component& component, float x, float y, float w, float h, bool ticked, bool, bool, bool)
{
    g.setColour (component.findColour (ToggleButton::tickDisabledColourId));
    g.drawRect (Rectangle<float> (x, y, w, h), 1.0f);
    if (ticked)
    {
        const auto tick = getTickShape (0.75f);
        // The tick area is 8 narrower and 10 lower than the box: a 20 by 20 box leaves 12 by 10. A
        // box at most 8 wide or 10 high shows no tick. The tick is stretched to the area without
        // keeping its proportions.
        const Rectangle<float> area (x + 4.0f, y + 5.0f, w - 8.0f, h - 10.0f);
        if (!area.isEmpty())
        {
            g.setColour (component.findColour (ToggleButton::tickColourId));
            g.fillPath (tick, tick.getTransformToScaleToFit (area, false));
        }
    }
}

void LookAndFeelZandorix::fillTextEditorBackground (Graphics& g, int width, int height, TextEditor& editor)
{
    // Inside an alert window an editor gets a line along its bottom edge instead of a full frame.
    // drawTextEditorOutline has the same test and draws nothing there, so the two conditions must
    // change together.
    if (dynamic_cast<AlertWindow*> (editor.getParentComponent()) != nullptr)
    {
        g.setColour (editor.findColour (TextEditor::backgroundColourId));
        g.fillRect (0, 0, width, height);
        g.setColour (editor.findColour (TextEditor::outlineColourId));
        g.fillRect (0, height - 1, width, 1);
        return;
    }
    g.setColour (findColour (TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void LookAndFeelZandorix::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& editor)
{
    // Alert window editors already have their line from fillTextEditorBackground, and a disabled
    // editor gets no frame at all.
    if (dynamic_cast<AlertWindow*> (editor.getParentComponent()) != nullptr || !editor.isEnabled())
        return;
    // A read-only editor keeps the normal outline even with focus. The constructor gives both
    // outline ids the same colour, so focus becomes visible only where one of them is overridden.
    const bool focused = editor.hasKeyboardFocus (true) && !editor.isReadOnly();
    g.setColour (editor.findColour (focused ? TextEditor::focusedOutlineColourId : TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height);
}

void LookAndFeelZandorix::drawFileBrowserRow (Graphics& g, int width, int height, const File& file, const String& filename, Image* icon,
                                              const String& sizeText, const String& timeText, bool isDirectory, bool isItemSelected,
                                              int itemIndex, DirectoryContentsDisplayComponent& dcc)
{
    // The inherited drawing takes its text colour from the list, so this must come first. The list
    // has one such colour for all rows, which is why it is set again for each row drawn. The cast
    // is needed because the list type is not itself a Component.
    if (auto* list = dynamic_cast<Component*> (&dcc))
        list->setColour (DirectoryContentsDisplayComponent::textColourId,
                         colourScheme.getUIColour (isItemSelected ? UI::highlightedText : UI::menuText));
    LookAndFeel_V2::drawFileBrowserRow (g, width, height, file, filename, icon, sizeText, timeText, isDirectory, isItemSelected, itemIndex,
                                        dcc);
}

Button* LookAndFeelZandorix::createFileBrowserGoUpButton()
{
    // The caller receives ownership of the button. Its setImages makes its own copy of the
    // drawable, so the local image may go out of scope at the end.
    auto* goUp = new DrawableButton ("up", DrawableButton::ImageOnButtonBackground);
    Path arrow;
    // The line runs from y = 100 to y = 0, so the head is at the top and the arrow points up. The
    // three numbers are the shaft thickness, the head width and the head length.
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);
    DrawablePath image;
    image.setFill (Colour (0xff555555));
    image.setPath (arrow);
    goUp->setImages (&image);
    return goUp;
}

void LookAndFeelZandorix::layoutFileBrowserComponent (FileBrowserComponent& browser, DirectoryContentsDisplayComponent* list,
                                                      FilePreviewComponent* preview, ComboBox* pathBox, TextEditor* nameBox, Button* goUp)
{
    // The path box and the name box are optional, so each is tested before it is coloured.
    // Positions are left to the inherited layout, to which all pointers are passed on, null or
    // not.
    if (pathBox != nullptr)
    {
        pathBox->setColour (ComboBox::backgroundColourId, colourScheme.getUIColour (UI::menuBackground));
        pathBox->setColour (ComboBox::textColourId, colourScheme.getUIColour (UI::menuText));
        pathBox->setColour (ComboBox::arrowColourId, colourScheme.getUIColour (UI::menuText));
    }
    if (nameBox != nullptr)
    {
        nameBox->setColour (TextEditor::backgroundColourId, colourScheme.getUIColour (UI::menuBackground));
        nameBox->setColour (TextEditor::textColourId, colourScheme.getUIColour (UI::menuText));
    }
    LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, pathBox, nameBox, goUp);
}

// These three sizes are font heights, not points, unlike the sizes that houseFont sets.
Font LookAndFeelZandorix::getAlertWindowTitleFont() { return Font (boldFace, 18.0f, Font::plain); }
Font LookAndFeelZandorix::getAlertWindowMessageFont() { return Font (regularFace, 16.0f, Font::plain); }
Font LookAndFeelZandorix::getAlertWindowFont() { return Font (regularFace, 14.0f, Font::plain); }

void LookAndFeelZandorix::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.setColour (findColour (PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    // The cast selects the overload that takes alpha from 0 to 255; 0x99 is 153, or 60 percent.
    // The one pixel frame fits the border size that getPopupMenuBorderSize reports.
    g.setColour (findColour (PopupMenu::textColourId).withAlpha ((uint8) 0x99));
    g.drawRect (0, 0, width, height);
}

// The icon and the custom text colour are ignored. A ticked item is marked by a brighter colour
// and the bold face instead of a tick symbol.
void LookAndFeelZandorix::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                                             bool isTicked, bool hasSubMenu, const String& text, const String& shortcutKeyText,
                                             const Drawable*, const Colour*)
{
    if (isSeparator)
    {
        const auto r = area.reduced (5, 0);
        g.setColour (findColour (PopupMenu::textColourId).withAlpha ((uint8) 0x4c));
        // Puts the line in the middle row: a height of 9 gives offset 4. Even heights fall between
        // two rows and round to the even one, so 10 gives 4.5 and then 4, while 12 gives 5.5 and
        // then 6.
        g.fillRect (r.getX(), r.getY() + near ((float) r.getHeight() * 0.5f - 0.5f), jmax (0, area.getWidth() - 10), 1);
        return;
    }

    auto r = area.reduced (1);
    // An inactive item gets no highlight, even with the mouse over it.
    if (isHighlighted && isActive)
    {
        g.setColour (Colour (0xff646464));
        g.fillRect (r);
    }
    // The side margin is a twentieth of the width, at most 5: 60 wide gives 3, and from 100 up it
    // is 5.
    r.reduce (jmin (5, area.getWidth() / 20), 0);

    // This colour stays current for the submenu arrow, the text and the shortcut below.
    g.setColour (Colour (isTicked ? 0xfff0f0f0 : 0xffa0a0a0));

    if (hasSubMenu)
    {
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        // The arrow's strip is cut off the right side before any text is placed, so the item's
        // text ends to the left of it.
        const float x = (float) r.removeFromRight ((int) arrowH).getX();
        const float cy = (float) r.getCentreY();
        Path arrow;
        arrow.startNewSubPath (x, cy - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, cy);
        arrow.lineTo (x, cy + arrowH * 0.5f);
        g.strokePath (arrow, PathStrokeType (2.0f));
    }

    g.setFont (houseFont (isTicked ? boldFace : regularFace));
    r.removeFromRight (3);
    r.removeFromLeft (3);
    g.drawText (text, r, Justification::centredLeft, true);
    // The shortcut shares the rectangle of the item text and differs only in being right-aligned.
    if (shortcutKeyText.isNotEmpty())
        g.drawText (shortcutKeyText, r, Justification::centredRight, true);
}

Font LookAndFeelZandorix::getPopupMenuFont() { return houseFont (regularFace); }

void LookAndFeelZandorix::drawMenuBarBackground (Graphics& g, int width, int height, bool, MenuBarComponent& menuBar)
{
    // The alpha of 0x66 is 40 percent, so what lies behind the bar shows through.
    const auto colour = menuBar.findColour (TextButton::buttonColourId).withAlpha ((uint8) 0x66);
    Rectangle<int> r (width, height);
    g.setColour (colour.contrasting (0.15f));
    // The two edge lines are taken out of the rectangle before the rest is filled; with
    // translucent colours an overlap would show as a different shade.
    g.fillRect (r.removeFromTop (1));
    g.fillRect (r.removeFromBottom (1));
    g.setColour (colour);
    g.fillRect (r);
}

Font LookAndFeelZandorix::getMenuBarFont (MenuBarComponent&, int, const String&) { return Font (regularFace, 12.0f, Font::plain); }

int LookAndFeelZandorix::getPopupMenuBorderSize() { return 1; }

// Common body of both drawComboBox overloads. It takes a plain Component because the framework's
// and the house combo box are separate types, and it looks up the same framework colour ids for
// either of them.
void LookAndFeelZandorix::drawComboBoxBody (Graphics& g, Component& box, int width, int height, bool isButtonDown, bool isPopupShowing)
{
    g.setColour (box.findColour (ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    // The frame is drawn in the button colour id, 10 percent brighter while pressed.
    auto outline = box.findColour (ComboBox::buttonColourId);
    if (isButtonDown)
        outline = outline.withMultipliedBrightness (1.1f);
    g.setColour (outline);
    g.drawRect (0, 0, width, height);

    // The arrow is centred in a strip 26 wide at the right edge, or in the whole box when that is
    // narrower.
    const int arrowW = jmin (26, width);
    g.setColour (box.findColour (ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.setFont (getFontAwesome (12.0f));
    // Picks one of two glyphs from the icon font, depending on whether the popup is open. Both
    // depend on the font set just above; a text face would not show them.
    g.drawText (String::charToString ((juce_wchar) (isPopupShowing ? 0xf106 : 0xf107)), Rectangle<int> (width - arrowW, 0, arrowW, height),
                Justification::centred, false);
}

// The button rectangle supplied by the framework is ignored; drawComboBoxBody derives its arrow
// strip from the width.
void LookAndFeelZandorix::drawComboBox (Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, ComboBox& box)
{
    drawComboBoxBody (g, box, width, height, isButtonDown, box.isPopupActive());
}

Font LookAndFeelZandorix::getComboBoxFont (ComboBox&) { return houseFont (boldFace); }

void LookAndFeelZandorix::positionComboBoxText (ComboBox& box, Label& label)
{
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    // The border is equal on all four sides, so it also sets the left indent of the text: 7 for
    // boxes 18 or higher, 4 for lower ones.
    label.setBorderSize (BorderSize<int> (box.getHeight() > 17 ? 7 : 4));
    label.setFont (houseFont (boldFace));
    label.setJustificationType (Justification::centredLeft);
}

void LookAndFeelZandorix::drawCornerResizer (Graphics& g, int w, int h, bool, bool)
{
    const float fw = (float) w, fh = (float) h;
    const float thickness = jmin (fw, fh) * 0.05f;
    g.setColour (Colour (0xff555555));
    // Draws four diagonals, for i = 0, 0.3, 0.6 and 0.9, each shorter and nearer to the corner. At
    // 20 by 20 the second runs from (6, 21) to (21, 6), and the thickness is 1. The extra pixel
    // carries the ends past the edges, where they are clipped.
    for (float i = 0.0f; i < 1.0f; i += 0.3f)
        g.drawLine (fw * i, fh + 1.0f, fw + 1.0f, fh * i, thickness);
}

// The caller owns the returned button, and an unknown type yields null. The glyphs are drawn in
// unit coordinates because paintButton scales them to the button.
Button* LookAndFeelZandorix::createDocumentWindowButton (int buttonType)
{
    const Colour colour (0xff1e1e1e);
    constexpr float thickness = 0.15f;
    Path shape;

    if (buttonType == DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        // The same shape is passed twice because this button looks alike in both toggle states;
        // only the maximise button has a second glyph.
        return new LookAndFeelZandorix_DocumentWindowButton ("close", colour, shape, shape);
    }
    if (buttonType == DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new LookAndFeelZandorix_DocumentWindowButton ("minimise", colour, shape, shape);
    }
    if (buttonType == DocumentWindow::maximiseButton)
    {
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        Path outline;
        // The toggled glyph shows two overlapping squares. The first is left open between (45,
        // 100) and (100, 45), the corner that the second one covers. Its 0 to 100 range differs
        // from the plus above, which is harmless because each path is scaled separately.
        outline.startNewSubPath (45.0f, 100.0f);
        outline.lineTo (0.0f, 100.0f);
        outline.lineTo (0.0f, 0.0f);
        outline.lineTo (100.0f, 0.0f);
        outline.lineTo (100.0f, 45.0f);
        outline.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        Path toggled;
        // paintButton fills its shapes, so the outline has to be converted into the area its
        // stroke would cover.
        PathStrokeType (30.0f, PathStrokeType::mitered, PathStrokeType::butt).createStrokedPath (toggled, outline);
        return new LookAndFeelZandorix_DocumentWindowButton ("maximise", colour, shape, toggled);
    }
    return nullptr;
}

void LookAndFeelZandorix::positionDocumentWindowButtons (DocumentWindow&, int x, int y, int w, int h, Button* minimise, Button* maximise,
                                                         Button* close, bool onLeft)
{
    // Buttons are 1.2 times as wide as the bar is high. With x = 0, w = 200 and h = 20 they are 24
    // wide; on the right, close sits at 176, maximise at 152 and minimise at 128.
    const int buttonW = (int) ((float) h * 1.2f);
    int pos = onLeft ? x : x + w - buttonW;
    // Listed from the outer edge inwards, so close is outermost on either side. On the left this
    // gives close, minimise, maximise.
    Button* order[] = { close, onLeft ? minimise : maximise, onLeft ? maximise : minimise };
    for (auto* b : order)
    {
        // A missing button takes no space; the next one moves up to the edge.
        if (b == nullptr)
            continue;
        b->setBounds (pos, y, buttonW, h);
        pos += onLeft ? buttonW : -buttonW;
    }
}

void LookAndFeelZandorix::drawDocumentWindowTitleBar (DocumentWindow& window, Graphics& g, int w, int h, int titleSpaceX, int titleSpaceW,
                                                      const Image* icon, bool drawTitleTextOnLeft)
{
    if (w * h == 0)
        return;

    g.setColour (window.findColour (ResizableWindow::backgroundColourId));
    g.fillAll();

    // No face is named, so getTypefaceForFont supplies the regular house face.
    const Font font ((float) h * 0.65f);
    int textW = font.getStringWidth (window.getName());
    int iconW = 0, iconH = 0;
    const bool hasIcon = icon != nullptr && icon->isValid() && icon->getHeight() > 0;
    if (hasIcon)
    {
        iconH = (int) font.getHeight();
        // The icon is scaled to the font height with its proportions kept, plus a gap of 4. A 64
        // by 32 icon at a height of 16 takes 64 * 16 / 32 + 4 = 36. The height test in hasIcon
        // prevents a division by zero.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // From here on textW covers icon and title together, limited to the space the buttons leave.
    textW = jmin (titleSpaceW, textW + iconW);
    // Centring is relative to the whole window, then corrected if the title would leave its space.
    // With w = 300, a space of 0 to 180 and a text width of 100, it starts at 100, would end at
    // 200, and is moved back to 80.
    int textX = drawTitleTextOnLeft ? titleSpaceX : jmax (titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (hasIcon)
    {
        // Only the icon is dimmed in an inactive window, since the setColour call further down
        // replaces this opacity before the title is drawn.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    g.setColour (Colour (0xff1e1e1e));
    g.setFont (font);
    g.drawText (window.getName(), textX, 0, textW, h, Justification::centredLeft, true);
}

// Used both to measure and to draw a tooltip, so the line breaks agree with the window size. Lines
// are balanced in length and at most 400 wide. The colour has no influence on the layout, so
// measuring can pass any.
TextLayout layoutHouseTooltipText (const String& text, Colour colour)
{
    AttributedString s;
    s.setJustification (Justification::centred);
    s.setWordWrap (AttributedString::byWord);
    s.append (text, Font (10.0f).withPointHeight (10.0f), colour);
    TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

Rectangle<int> LookAndFeelZandorix::getTooltipBounds (const String& tipText, Point<int> screenPos, Rectangle<int> parentArea)
{
    const auto layout = layoutHouseTooltipText (tipText, Colours::black);
    // Adds 7 pixels on the left and right and 3 above and below the centred text: a layout of 100
    // by 12 gives a window of 114 by 18.
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);
    // The tip opens 24 below the given position and is then moved back inside the parent area if
    // it would stick out.
    return Rectangle<int> (screenPos.x, screenPos.y + 24, w, h).constrainedWithin (parentArea);
}

void LookAndFeelZandorix::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    g.setColour (findColour (TooltipWindow::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (findColour (TooltipWindow::outlineColourId));
    g.drawRect (Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f), 1.0f);
    // The text is laid out again with its real colour; centring it in the full window produces the
    // margins that getTooltipBounds added.
    layoutHouseTooltipText (text, findColour (TooltipWindow::textColourId)).draw (g, Rectangle<float> ((float) width, (float) height));
}

int LookAndFeelZandorix::getTabButtonOverlap (int) { return 1; }

TextLayout LookAndFeelZandorix::createTabTextLayout (const TabBarButton& button, float maxWidth, Colour colour) const
{
    auto font = houseFont (boldFace);
    // The underline marks keyboard focus. Since the front tab's style flags replace it, a focused
    // front tab shows none; only the tabs behind it do.
    font.setUnderline (button.hasKeyboardFocus (false));
    if (button.isFrontTab())
        font.setStyleFlags (Font::bold); // replaces the underline flag as well

    AttributedString s;
    s.setJustification (Justification::centred);
    s.append (button.getButtonText().trim(), font, colour);
    TextLayout layout;
    layout.createLayout (s, maxWidth);
    return layout;
}

void LookAndFeelZandorix::drawTabButton (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto active = button.getActiveArea();
    // Leaves 4 pixels free on the left and right and 3 at the top but reaches the bottom edge: a
    // tab of 100 by 30 is filled from (4, 3) with 92 by 27. Only the front tab is filled.
    const Rectangle<int> r (active.getX() + 4, active.getY() + 3, jmax (0, active.getWidth() - 8), jmax (0, active.getHeight() - 3));
    if (button.isFrontTab())
    {
        g.setColour (button.getTabBackgroundColour());
        g.fillRect (r);
    }

    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth(), depth = area.getHeight();
    // The text is laid out horizontally and rotated afterwards, so on a vertical bar the height of
    // the area becomes the length of a line.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    const auto layout = createTabTextLayout (button, length, tabTextColour (button, isMouseOver, isMouseDown, *this));
    // Restores the graphics state on return; otherwise the rotation added next would also affect
    // whatever is drawn afterwards.
    Graphics::ScopedSaveState state (g);
    g.addTransform (tabTextTransform (button, area));
    layout.draw (g, Rectangle<float> (length, depth));
}

void LookAndFeelZandorix::drawTabButtonText (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth(), depth = area.getHeight();
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    Graphics::ScopedSaveState state (g);
    g.setColour (tabTextColour (button, isMouseOver, isMouseDown, *this));
    g.setFont (houseFont (regularFace));
    g.addTransform (tabTextTransform (button, area));
    // One line is allowed for each 12 pixels of depth, and at least one: a depth of 30 gives 2, a
    // depth of 10 gives 1.
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int) length, (int) depth, Justification::centred, jmax (1, (int) depth / 12));
}

// Left empty so that the framework's bar shows no line or shading behind its front tab.
void LookAndFeelZandorix::drawTabAreaBehindFrontButton (TabbedButtonBar&, Graphics&, int, int) {}

Rectangle<int> LookAndFeelZandorix::getPropertyComponentContentPosition (PropertyComponent& component)
{
    const int w = component.getWidth();
    // The name column takes half the width, up to 200: a component 300 wide gives 150, and from
    // 400 on it stays at 200. The content gets the rest, minus one pixel row at the bottom.
    const int t = w > 399 ? 200 : w / 2;
    return { t, 0, w - t, component.getHeight() - 1 };
}

void LookAndFeelZandorix::drawTableHeaderBackground (Graphics& g, TableHeaderComponent& header)
{
    g.setColour (header.findColour (TableHeaderComponent::outlineColourId));
    const int h = header.getHeight();
    // Paints separators only, no background, and counts only visible columns, which is what the
    // true argument asks for.
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const auto column = header.getColumnPosition (i);
        // A column narrower than 2 pixels gets a separator of its own width, so the line does not
        // run into its neighbour.
        const int separatorW = jmin (2, column.getWidth());
        g.fillRect (column.getRight() - separatorW, 4, separatorW, jmax (0, h - 8));
    }
}

void LookAndFeelZandorix::drawTableHeaderColumn (Graphics& g, TableHeaderComponent&, const String& columnName, int, int width, int height,
                                                 bool, bool, int columnFlags)
{
    auto area = Rectangle<int> (width, height).reduced (4, 0);

    const bool forwards = (columnFlags & TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        Path triangle;
        // A negative tip height points the triangle up for forward sorting and a positive one
        // points it down for backward sorting.
        triangle.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        // The arrow takes half the header's height in width and is cut from the text area, so the
        // title ends before it. A height of 24 leaves an arrow area of 8 by 20 after the margin;
        // at 8 nothing is left and the arrow is skipped.
        const auto arrowArea = area.removeFromRight (height / 2).reduced (2).toFloat();
        if (!arrowArea.isEmpty())
        {
            g.setColour (Colour (0x99000000));
            g.fillPath (triangle, triangle.getTransformToScaleToFit (arrowArea, true));
        }
    }

    g.setColour (Colour (0xff656565));
    g.setFont (houseFont (boldFace));
    g.drawFittedText (columnName, area, Justification::centredLeft, 1);
}

void LookAndFeelZandorix::drawCallOutBoxBackground (CallOutBox& box, Graphics& g, const Path& path, Image& cachedImage)
{
    // The blurred shadow is costly, so it is rendered once into the image held by the caller and
    // reused on later paints. The caller has to clear that image when the size or the path
    // changes, or the old shadow stays.
    if (cachedImage.isNull() && box.getWidth() > 0 && box.getHeight() > 0)
    {
        cachedImage = Image (Image::ARGB, box.getWidth(), box.getHeight(), true);
        Graphics shadowG (cachedImage);
        DropShadow (Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (shadowG, path);
    }
    // Resets the current opacity to full, because the image would otherwise be drawn with whatever
    // alpha was left over.
    g.setColour (Colours::black);
    g.drawImageAt (cachedImage, 0, 0);
    g.setColour (colourScheme.getUIColour (UI::widgetBackground).withAlpha (0.8f));
    g.fillPath (path);
    g.setColour (colourScheme.getUIColour (UI::outline).withAlpha (0.8f));
    g.strokePath (path, PathStrokeType (2.0f));
}

void LookAndFeelZandorix::paintToolbarBackground (Graphics& g, int, int, Toolbar& toolbar)
{
    g.setColour (toolbar.findColour (Toolbar::backgroundColourId));
    // Filling the clip bounds covers just the region being repainted, so the size arguments are
    // not needed.
    g.fillRect (g.getClipBounds());
}

void LookAndFeelZandorix::drawConcertinaPanelHeader (Graphics& g, const Rectangle<int>& area, bool isMouseOver, bool,
                                                     ConcertinaPanel& concertina, Component& panel)
{
    const auto bounds = area.toFloat().reduced (0.5f);
    // Only the first panel has its two upper corners rounded; headers further down are plain
    // rectangles and stack without gaps in the outline.
    const bool isTopPanel = concertina.getPanel (0) == &panel;
    Path p;
    p.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 4.0f, 4.0f, isTopPanel, isTopPanel, false,
                           false);
    g.setColour (Colours::white.withAlpha (isMouseOver ? 0.4f : 0.2f));
    g.fillPath (p);
}

void LookAndFeelZandorix::drawProgressBar (Graphics& g, ProgressBar& bar, int width, int height, double progress, const String& textToShow)
{
    // The circular bar keeps its text; the linear one never shows any.
    LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, width == height ? textToShow : String());
}

void LookAndFeelZandorix::drawStretchableLayoutResizerBar (Graphics& g, int w, int h, bool isVerticalBar, bool isMouseOver,
                                                           bool isMouseDragging)
{
    g.setColour (Colour (0xff2b2b2b));
    // A vertical bar gets a 2 pixel line down its middle; a horizontal one is filled except for 8
    // pixels at each end and one row above and below.
    if (isVerticalBar)
        g.fillRect (w / 2 - 1, 0, 2, h);
    else
        g.fillRect (8, 1, w - 16, h - 2);

    // The grip is 6 by 34 and centred: in a bar 10 wide and 200 high it sits at (2, 83). Its inner
    // 4 by 32 differ from the rim only while hovered or dragged, so at rest it looks like one
    // block.
    const Rectangle<int> grip ((w - 6) / 2, (h - 34) / 2, 6, 34);
    g.fillRect (grip);
    g.setColour (Colour ((isMouseOver || isMouseDragging) ? 0xff646464 : 0xff2b2b2b));
    g.fillRect (grip.getX() + 1, grip.getY() + 1, 4, 32);
}

//==============================================================================
void LookAndFeelZandorix::drawActionButton (Graphics& g, ActionButton& button, bool isHighlighted, bool isDown)
{
    const int w = button.getWidth(), h = button.getHeight();
    const Rectangle<int> r (1, 1, jmax (0, w - 2), jmax (0, h - 2));
    const bool on = button.getToggleState();

    if (on)
    {
        g.setColour (button.findColour (ActionButton::backgroundOnColourId));
        g.fillRect (r);
        g.setColour (button.findColour (ActionButton::outlineOnColourId));
    }
    else
    {
        // Holding an off button down already shows the background of the on state, and the text
        // colour below switches with it to stay readable. Moving the pointer away while holding
        // removes the slight dimming.
        auto fill = button.findColour (isDown ? ActionButton::backgroundOnColourId : ActionButton::backgroundColourId);
        if (isDown && isHighlighted)
            fill = fill.withMultipliedBrightness (0.9f);
        g.setColour (fill);
        g.fillRect (r);
        // An idle button is framed in its hue at about a third of full alpha, 0x57 being 87 of
        // 255. An unknown hue number still finds a row through getHueShades.
        g.setColour (getHueShades (button.hue).bright.withAlpha ((uint8) 0x57));
    }
    g.drawRect (0, 0, w, h);

    // The inherited choice of font is kept, but its size is replaced with the common point height.
    const auto font = getTextButtonFont (button, h).withPointHeight (textPointHeight);
    auto colour = button.findColour ((on || isDown) ? ActionButton::textOnColourId : ActionButton::textColourId);
    if (!button.isEnabled())
        colour = Colour (0xff808080);

    // The margins grow with font and button but are capped. A font height of 12 gives 7 and is cut
    // to 2; a button 10 high gives a vertical margin of 3, one 14 or higher gives 4.
    const int mx = jmin (near (font.getHeight() * 0.6f), 2);
    const int my = jmin (near ((float) h * 0.3f), 4);
    g.setFont (font);
    g.setColour (colour);
    // One line at a scale of 1.0 means that a long caption is shortened, neither wrapped nor
    // squeezed.
    g.drawFittedText (button.getButtonText(), mx, my, w - 2 * mx, h - 2 * my, Justification::centred, 1, 1.0f);
}

void LookAndFeelZandorix::fillButtonBackground (Graphics& g, Rectangle<int> area, Colour colour, bool isHighlighted, bool isDown)
{
    // The fill darkens only while the button is held down with the pointer over it; hovering or
    // pressing alone changes nothing.
    g.setColour (isHighlighted && isDown ? colour.withMultipliedBrightness (0.9f) : colour);
    g.fillRect (area);
}

void LookAndFeelZandorix::drawHouseButtonText (Graphics& g, Button& button, const Font& font, Colour colour, bool isHighlighted,
                                               Justification justification)
{
    const int w = button.getWidth(), h = button.getHeight();
    g.setFont (font);
    // Being disabled is tested first, so a disabled button stays grey under the pointer as well.
    g.setColour (!button.isEnabled() ? Colour (0xff808080) : (isHighlighted ? colour.brighter (0.4f) : colour));
    // The same margin rule as in drawActionButton, so captions line up between the two kinds of
    // button.
    const int mx = jmin (near (font.getHeight() * 0.6f), 2);
    const int my = jmin (near ((float) h * 0.3f), 4);
    g.drawFittedText (button.getButtonText(), mx, my, w - 2 * mx, h - 2 * my, justification, 1, 1.0f);
}

void LookAndFeelZandorix::drawFontButton (Graphics& g, FontButton& button, bool isHighlighted, bool isDown, int backgroundColourId,
                                          int textColourId)
{
    const int w = button.getWidth(), h = button.getHeight();
    g.fillAll (button.findColour (backgroundColourId));

    auto colour = button.findColour (textColourId);
    // The first matching state wins: disabled, then pressed, then hovered. A pressed button
    // therefore darkens although the pointer is over it.
    if (!button.isEnabled())
        colour = colour.withMultipliedBrightness (0.7f);
    else if (isDown)
        colour = colour.darker (0.4f);
    else if (isHighlighted)
        colour = colour.brighter (0.4f);

    const int m = button.margin;
    // Without a fixed height the glyph takes the smaller side left after the margins, with
    // bottomInset taken off the height only. A 40 by 30 button with margin 4 and inset 2 compares
    // 32 with 20 and uses 20. The clamps keep a tiny button from giving a negative margin box.
    const int size = button.fixedFontHeight > 0 ? button.fixedFontHeight
                                                : jmin (jmax (0, w - 2 * m), jmax (0, jmax (0, h - 2 * m) - button.bottomInset));

    // Without a font function there is nothing to draw the glyph with; the background stays.
    if (!button.fontFunction)
        return;

    g.setFont (button.fontFunction ((float) size));
    g.setColour (colour);
    // The glyph is aligned within the whole button; margin and bottomInset affect only its size,
    // not its position.
    g.drawText (button.getButtonText(), 0, 0, w, h, Justification (button.justification), false);
}

void LookAndFeelZandorix::drawCustomTabButton (Graphics& g, CustomTabButton& button, bool isHighlighted, bool isDown)
{
    // A button being held down already takes on the look of the selected tab, before its toggle
    // state changes.
    const bool on = isDown || button.getToggleState();
    g.setColour (button.findColour (on ? CustomTabButton::backgroundOnColourId : CustomTabButton::backgroundColourId));
    g.fillRect (button.getLocalBounds());

    auto font = houseFont (boldFace);
    if (on)
        font = font.boldened();
    drawHouseButtonText (g, button, font, button.findColour (on ? CustomTabButton::textOnColourId : CustomTabButton::textColourId),
                         isHighlighted, Justification::centred);
}

void LookAndFeelZandorix::drawCustomSectionTabButton (Graphics& g, CustomSectionTabButton& button, bool, bool isDown)
{
    const bool on = isDown || button.getToggleState();
    const int w = button.getWidth(), h = button.getHeight();
    g.setColour (Colour (on ? 0xff1e1e1e : 0xff2b2b2b));
    // The top 4 rows stay unpainted, so whatever is behind the button shows there.
    g.fillRect (0, 4, w, jmax (0, h - 4));

    const auto font = houseFont (boldFace);
    // The side margin follows the font height, up to 12.
    const int t = jmin (near (font.getHeight()), 12);
    g.setFont (font);
    g.setColour (Colour (on ? 0xfff0f0f0 : 0x57f0f0f0));
    // The text box starts 9 from the top and ends 5 above the bottom: with a height of 40 the fill
    // covers 4 to 40 and the text 9 to 35.
    g.drawFittedText (button.getButtonText(), t, 9, w - 2 * t, h - 14, Justification::centredTop, 1, 1.0f);
}

void LookAndFeelZandorix::drawStaticPanel (Graphics& g, Zandorix::StaticPanel& panel, bool)
{
    const int w = panel.getWidth(), h = panel.getHeight();
    g.setColour (panel.findColour (Zandorix::StaticPanel::backgroundColourId));
    // The outer columns are left out because the outline drawn last covers them.
    g.fillRect (1, 0, jmax (0, w - 2), h);
    g.setColour (panel.findColour (Zandorix::StaticPanel::headingColourId));
    // The heading is painted over the background, so it has to come second, and it is limited to
    // the panel: a heading of 24 in a panel 10 high is drawn 10 high.
    g.fillRect (1, 0, jmax (0, w - 2), jmin (h, panel.headingHeight));
    g.setColour (panel.findColour (Zandorix::StaticPanel::outlineColourId));
    g.drawRect (0, 0, w, h);
}

void LookAndFeelZandorix::drawCallOutBoxBackground (CustomCallOutBox& box, Graphics& g, const Path& path, Image& cachedImage)
{
    // Uses the same one-time shadow as the framework overload, so here too the caller must clear
    // the image after a change of size or path.
    if (cachedImage.isNull() && box.getWidth() > 0 && box.getHeight() > 0)
    {
        cachedImage = Image (Image::ARGB, box.getWidth(), box.getHeight(), true);
        Graphics shadowG (cachedImage);
        DropShadow (colourScheme.getUIColour (UI::widgetBackground).withAlpha ((uint8) 0xb4), 8, { 0, 2 }).drawForPath (shadowG, path);
    }
    // Makes the image draw at full strength, whatever colour was current before.
    g.setOpacity (1.0f);
    g.drawImageAt (cachedImage, 0, 0);
    g.setColour (box.findColour (CustomCallOutBox::backgroundColourId));
    g.fillPath (path);
    g.setColour (box.findColour (CustomCallOutBox::outlineColourId));
    g.strokePath (path, PathStrokeType (2.0f));
    g.setColour (box.findColour (CustomCallOutBox::innerOutlineColourId));
    // The thinner stroke follows the same path and lies in the middle of the 2 pixel one. With the
    // defaults both have the same colour and appear as one line; overriding either id separates
    // them.
    g.strokePath (path, PathStrokeType (1.0f));
}

int LookAndFeelZandorix::getCallOutBoxBorderSize (const CustomCallOutBox&) { return 20; }

void LookAndFeelZandorix::drawComboBox (Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, CustomComboBox& box)
{
    drawComboBoxBody (g, box, width, height, isButtonDown, box.isPopupActive());
}

Font LookAndFeelZandorix::getComboBoxFont (CustomComboBox&) { return houseFont (regularFace); }

Label* LookAndFeelZandorix::createComboBoxTextBox (CustomComboBox&)
{
    // Being a SmallLabel, the text box is painted through drawHouseLabel like the other house
    // labels. The caller owns it, and the font set here lasts only until positionComboBoxText
    // assigns another.
    auto* label = new SmallLabel();
    label->setFont (houseFont (regularFace));
    return label;
}

void LookAndFeelZandorix::positionComboBoxText (CustomComboBox& box, Label& label)
{
    // Unlike the framework version, the label stops 22 pixels short of the right edge to leave
    // room for the arrow. A box 120 wide and higher than 17 gives a label 98 wide, with text from
    // 8 to 97.
    label.setBounds (0, 0, box.getWidth() - 22, box.getHeight());
    label.setBorderSize (box.getHeight() > 17 ? BorderSize<int> (0, 8, 0, 1) : BorderSize<int> (4));
    label.setFont (houseFont (boldFace));
    label.setJustificationType (Justification::centredLeft);
}

// Shared painter behind SmallLabel, LargeLabel, SneakyLabel and LabelNameEditor. The colours come
// in as arguments because each label class has its own colour ids, while font, borders and outline
// are read from the label.
void LookAndFeelZandorix::drawHouseLabel (Graphics& g, Label& label, Colour backgroundColour, Colour textColour)
{
    // The background colour stays current: an edited, disabled label is outlined in it.
    g.setColour (backgroundColour);
    // A fully transparent background leaves the parent's painting visible, which is what
    // LargeLabel and SneakyLabel rely on.
    g.fillAll();

    // An open editor draws the text itself; painting it here too would show it twice.
    if (!label.isBeingEdited())
    {
        const float factor = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = label.getFont();
        g.setColour (textColour.withMultipliedAlpha (factor));
        g.setFont (font);
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          jmax (1, (int) ((float) label.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
        // The constructor makes this colour transparent by default, so a frame appears only where
        // a label sets its own, as LabelNameEditor does before calling.
        g.setColour (label.findColour (Label::outlineColourId).withMultipliedAlpha (factor));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

//==============================================================================
// The house tab bar (MyTabbedButtonBar); its orientation values match the framework's.

int LookAndFeelZandorix::getTabButtonSpaceAroundImage (const MyTabbedButtonBar&) { return 0; }
// A negative overlap, the same at any depth. createTabButtonShape uses it as its indent, so a
// change here also alters the outline of the tabs.
int LookAndFeelZandorix::getTabButtonOverlap (const MyTabbedButtonBar&, int) { return -4; }

int LookAndFeelZandorix::getTabButtonBestWidth (MyTabBarButton& button, int tabDepth)
{
    // The width is estimated from the character count and not measured, so it does not follow the
    // font. A caption of 5 characters gives 5 * 8 + 14 = 54.
    int n = 8 * button.getButtonText().length() + 14;
    if (auto* extra = button.getExtraComponent())
        n += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();
    // The result is kept between 2 and 8 times the depth, extra component included. At a depth of
    // 30 the range is 60 to 240: the 54 from a short caption becomes 60, and 40 characters, or
    // 334, become 240.
    if (n > tabDepth * 8)
        return tabDepth * 8;
    if (n < tabDepth * 2)
        return tabDepth * 2;
    return n;
}

// Cuts the extra component's bounds out of textArea, which is changed in place, so the caller's
// text area shrinks by the same amount.
Rectangle<int> LookAndFeelZandorix::getTabButtonExtraComponentBounds (const MyTabBarButton& button, Rectangle<int>& textArea,
                                                                      Component& extra)
{
    const auto o = button.getTabbedButtonBar().getOrientation();
    const bool before = button.getExtraComponentPlacement() == MyTabBarButton::beforeText;
    switch (o)
    {
        case MyTabbedButtonBar::TabsAtLeft:
            // Text on the left reads upwards, so the space before it is at the bottom; on the
            // right it reads downwards and the sides swap.
            return before ? textArea.removeFromBottom (extra.getHeight()) : textArea.removeFromTop (extra.getHeight());
        case MyTabbedButtonBar::TabsAtRight:
            return before ? textArea.removeFromTop (extra.getHeight()) : textArea.removeFromBottom (extra.getHeight());
        case MyTabbedButtonBar::TabsAtTop:
        case MyTabbedButtonBar::TabsAtBottom:
        default: return before ? textArea.removeFromLeft (extra.getWidth()) : textArea.removeFromRight (extra.getWidth());
    }
}

// Draws a flat tab: a fill for the front one, thin lines on three sides, then the caption. The
// side towards the content stays open, so each test below names the one orientation whose line is
// left out.
void LookAndFeelZandorix::drawTabButton (MyTabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    auto area = button.getActiveArea();
    const bool front = button.isFrontTab();
    auto& bar = button.getTabbedButtonBar();
    const auto o = bar.getOrientation();

    if (front)
    {
        g.setColour (Colour (0xff1e1e1e));
        g.fillRect (area);
    }

    g.setColour (button.findColour (front ? TabbedButtonBar::frontOutlineColourId : TabbedButtonBar::tabOutlineColourId));
    // Each line is cut off the area before the next is drawn, so corners are painted once. The
    // default outline of a back tab is translucent, and a double coat would show there.
    if (o != MyTabbedButtonBar::TabsAtBottom)
        g.fillRect (area.removeFromTop (1));
    if (o != MyTabbedButtonBar::TabsAtTop)
        g.fillRect (area.removeFromBottom (1));
    if (o != MyTabbedButtonBar::TabsAtRight)
        g.fillRect (area.removeFromLeft (1));
    if (o != MyTabbedButtonBar::TabsAtLeft)
        g.fillRect (area.removeFromRight (1));

    // The text area is asked for separately, because the local area has been trimmed by the lines
    // above.
    const auto textArea = button.getTextArea().toFloat();
    float length = textArea.getWidth(), depth = textArea.getHeight();
    if (bar.isVertical())
        std::swap (length, depth);

    Font font (regularFace, 11.0f, Font::plain);
    // The front tab keeps its focus underline here, as no style flags are set afterwards.
    font.setUnderline (button.hasKeyboardFocus (false));
    AttributedString s;
    s.setJustification (Justification::centred);
    s.append (button.getButtonText().trim(), font,
              tabTextColour (front, button.isEnabled(), bar, button.getTabBackgroundColour(), isMouseOver, isMouseDown, *this));
    TextLayout layout;
    layout.createLayout (s, length);

    Graphics::ScopedSaveState state (g);
    // The cast is valid because the house orientation values equal the framework's;
    // textTransformFor compares against the latter.
    g.addTransform (textTransformFor ((int) o, textArea));
    layout.draw (g, Rectangle<float> (length, depth));
}

void LookAndFeelZandorix::drawTabButtonText (MyTabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    auto& bar = button.getTabbedButtonBar();
    float length = area.getWidth(), depth = area.getHeight();
    if (bar.isVertical())
        std::swap (length, depth);

    Graphics::ScopedSaveState state (g);
    g.setColour (
        tabTextColour (button.isFrontTab(), button.isEnabled(), bar, button.getTabBackgroundColour(), isMouseOver, isMouseDown, *this));
    // This caption has its own fixed size of 14 points and does not follow textPointHeight.
    g.setFont (Font (mediumFace, 14.0f, Font::bold).withPointHeight (14.0f));
    g.addTransform (textTransformFor ((int) bar.getOrientation(), area));
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int) length, (int) depth, Justification::centred, jmax (1, (int) depth / 12));
}

// Left empty, so whatever lies behind the bar stays visible between the tabs.
void LookAndFeelZandorix::drawTabbedButtonBarBackground (MyTabbedButtonBar&, Graphics&) {}

void LookAndFeelZandorix::drawTabAreaBehindFrontButton (MyTabbedButtonBar& bar, Graphics& g, int w, int h)
{
    g.setColour (bar.findColour (TabbedButtonBar::frontOutlineColourId));
    // Draws one line along the edge that faces the content: the lowest row for tabs at the top,
    // the right column for tabs on the left, and so on.
    switch (bar.getOrientation())
    {
        case MyTabbedButtonBar::TabsAtTop: g.fillRect (0, h - 1, w, 1); break;
        case MyTabbedButtonBar::TabsAtBottom: g.fillRect (0, 0, w, 1); break;
        case MyTabbedButtonBar::TabsAtLeft: g.fillRect (w - 1, 0, 1, h); break;
        case MyTabbedButtonBar::TabsAtRight: g.fillRect (0, 0, 1, h); break;
        default: break;
    }
}

// Builds the outline with the tab's corner at the origin, then rounds it and moves it into place.
// Those last two steps act on the whole path, so p should be empty on entry.
void LookAndFeelZandorix::createTabButtonShape (MyTabBarButton& button, Path& p, bool, bool)
{
    const auto area = button.getActiveArea().toFloat();
    auto& bar = button.getTabbedButtonBar();
    const float w = area.getWidth(), h = area.getHeight();
    const float depth = bar.isVertical() ? w : h;
    // getTabButtonOverlap returns -4 here whatever the depth, so the outer edge reaches 4 past
    // each side: a top tab 100 wide has its upper corners at (-4, 0) and (104, 0).
    const float indent = (float) getTabButtonOverlap (bar, (int) depth);
    const float overhang = 4.0f;

    // The tab's outline: its outer edge narrowed by the indent, its bar edge widened by the overhang.
    switch (bar.getOrientation())
    {
        case MyTabbedButtonBar::TabsAtLeft:
            p.startNewSubPath (w, 0.0f);
            p.lineTo (0.0f, indent);
            p.lineTo (0.0f, h - indent);
            p.lineTo (w, h);
            // The overhang takes the closing edge 4 pixels beyond the bar side of the tab; the
            // other orientations do the same on their own bar side.
            p.lineTo (w + overhang, h + overhang);
            p.lineTo (w + overhang, -overhang);
            break;
        case MyTabbedButtonBar::TabsAtRight:
            p.startNewSubPath (0.0f, 0.0f);
            p.lineTo (w, indent);
            p.lineTo (w, h - indent);
            p.lineTo (0.0f, h);
            p.lineTo (-overhang, h + overhang);
            p.lineTo (-overhang, -overhang);
            break;
        case MyTabbedButtonBar::TabsAtBottom:
            p.startNewSubPath (0.0f, 0.0f);
            p.lineTo (indent, h);
            p.lineTo (w - indent, h);
            p.lineTo (w, 0.0f);
            p.lineTo (w + overhang, -overhang);
            p.lineTo (-overhang, -overhang);
            break;
        case MyTabbedButtonBar::TabsAtTop:
        default:
            p.startNewSubPath (0.0f, h);
            p.lineTo (indent, 0.0f);
            p.lineTo (w - indent, 0.0f);
            p.lineTo (w, h);
            p.lineTo (w + overhang, h + overhang);
            p.lineTo (-overhang, h + overhang);
            break;
    }
    p.closeSubPath();
    // Rounding replaces the path with a new one, so it needs the closed shape and has to follow
    // closeSubPath.
    p = p.createPathWithRoundedCorners (8.0f);
    p.applyTransform (AffineTransform::translation (area.getX(), area.getY()));
}

void LookAndFeelZandorix::fillTabButtonShape (MyTabBarButton& button, Graphics& g, const Path& path, bool, bool)
{
    const bool front = button.isFrontTab();
    const auto background = button.getTabBackgroundColour();
    // Tabs behind the front one are slightly translucent and get a stroke half as thick; being
    // disabled fades only the stroke.
    g.setColour (front ? background : background.withMultipliedAlpha (0.9f));
    g.fillPath (path);
    g.setColour (button.findColour (front ? TabbedButtonBar::frontOutlineColourId : TabbedButtonBar::tabOutlineColourId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.strokePath (path, PathStrokeType (front ? 1.0f : 0.5f));
}

Button* LookAndFeelZandorix::createTabBarExtrasButton()
{
    // One function serves the framework's tab bar and the house one: a plus sign in a circle.
    auto makeImage = [] (Colour plusColour)
    {
        auto image = std::make_unique<DrawableComposite>();
        Path circle;
        // The pale disc is 120 across, from -10 to 110, so it shows as a ring around the 100 wide
        // sign.
        circle.addEllipse (-10.0f, -10.0f, 120.0f, 120.0f);
        auto halo = std::make_unique<DrawablePath>();
        halo->setPath (circle);
        halo->setFill (Colour (0x99ffffff));
        // The composite takes over the released child and deletes it along with itself.
        image->addAndMakeVisible (halo.release());

        constexpr float thickness = 7.0f, indent = 22.0f;
        Path plus;
        plus.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
        plus.addRectangle (indent, 50.0f - thickness, 100.0f - indent * 2.0f, thickness * 2.0f);
        // The three bars meet without overlapping: the horizontal one covers y from 43 to 57, the
        // upper piece ends at 43 and the lower one starts at 57. An overlap would be filled in
        // again under the rule set next.
        plus.addRectangle (50.0f - thickness, indent, thickness * 2.0f, 50.0f - indent - thickness);
        plus.addRectangle (50.0f - thickness, 50.0f + thickness, thickness * 2.0f, 50.0f - indent - thickness);
        // With the even-odd rule the bars become holes in the circle, so the plus is the pale disc
        // showing through and plusColour tints the area around it.
        plus.setUsingNonZeroWinding (false);
        auto sign = std::make_unique<DrawablePath>();
        sign->setPath (plus);
        sign->setFill (plusColour);
        image->addAndMakeVisible (sign.release());
        return image;
    };

    auto* button = new DrawableButton ("tabs", DrawableButton::ImageFitted);
    const auto normal = makeImage (Colour (0x59000000));
    const auto over = makeImage (Colour (0xcc000000));
    // The button copies both images, so the originals can be released when this function returns.
    // The second, more opaque one is shown while the pointer is over the button.
    button->setImages (normal.get(), over.get());
    return button;
}
