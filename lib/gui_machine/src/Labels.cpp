/*
 * Configures the house text labels and paints them. The constructors set font, borders and text,
 * while painting mostly goes to the LookAndFeelZandorix found through the component, so the result
 * depends on which look-and-feel is in force when a label is drawn. PanelHeadingLabel paints
 * itself and needs no particular look-and-feel. LabelNameEditor gives each text editor it opens a
 * new SoundNameInputFilter, which upper-cases, restricts and shortens whatever is entered.
 */
#include "gui_machine/Labels.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace
{
// The height given to the constructor is in JUCE's font height units; withPointHeight then
// replaces it, so the result is sized in points.
juce::Font pointFont (const char* typefaceName, float pointHeight)
{
    return juce::Font (typefaceName, pointHeight, juce::Font::plain).withPointHeight (pointHeight);
}

/** Fills the parent, or the main display's user area while there is no parent. Without any display
    (a headless process) there is no area to fill and the bounds stay empty for the owner to set. */
void setInitialBounds (juce::Component& c)
{
    // A label under construction has no parent yet, so for the constructors below the display test
    // decides.
    if (c.getParentComponent() != nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        c.setBoundsInset ({});
}

void paintHouseLabel (juce::Label& label, juce::Graphics& g, juce::Colour background, int textColourId)
{
    // With any other look-and-feel the label draws nothing at all, background included.
    if (auto* lf = LookAndFeelZandorix::from (label))
        lf->drawHouseLabel (g, label, background, label.findColour (textColourId));
}
} // namespace

SmallLabel::SmallLabel (const juce::String& text)
{
    setFont (pointFont ("Grotesk Text 55", 10.0f));
    // A scale of 1.0 forbids squeezing glyphs sideways, so text that is too long is shortened
    // instead.
    setMinimumHorizontalScale (1.0f);
    setBorderSize ({});
    setBufferedToImage (false);
    setOpaque (false);
    setText (text, juce::dontSendNotification);
    setInitialBounds (*this);
}

void SmallLabel::paint (juce::Graphics& g) { paintHouseLabel (*this, g, findColour (backgroundColourId), textColourId); }

LargeLabel::LargeLabel (const juce::String& text)
{
    setFont (pointFont ("Grotesk Text 65", 40.0f));
    setJustificationType (juce::Justification::topLeft);
    setMinimumHorizontalScale (1.0f);
    setBorderSize ({});
    setText (text, juce::dontSendNotification);
    setInitialBounds (*this);
}

void LargeLabel::paint (juce::Graphics& g) { paintHouseLabel (*this, g, juce::Colours::transparentBlack, textColourId); }

PanelHeadingLabel::PanelHeadingLabel (const juce::String& text) : juce::Label ("Heading")
{
    setFont (pointFont ("Grotesk Text 65", 10.0f));
    setText (text, juce::dontSendNotification);
}

void PanelHeadingLabel::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId)); // stays current for the outline of a disabled editor
    g.fillAll();

    // During editing the child text editor shows the text, so only the background and outline are
    // drawn here.
    if (!isBeingEdited())
    {
        const float alpha = isEnabled() ? 1.0f : 0.5f;
        const auto font = getFont();
        g.setColour (findColour (textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        const auto textArea = getBorderSize().subtractedFrom (getLocalBounds());
        // The line limit is the number of whole font heights that fit: a label 25 high with a font
        // height of 12 gives 2. A label lower than one line still gets 1.
        g.drawFittedText (getText(), textArea, getJustificationType(), juce::jmax (1, (int) ((float) getHeight() / font.getHeight())),
                          getMinimumHorizontalScale());
        g.setColour (findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (isEnabled())
    {
        g.setColour (findColour (juce::Label::outlineColourId));
    }

    // Uses whichever colour was set last: the outline when not edited (half alpha if disabled),
    // the plain outline when edited and enabled, the background when edited and disabled.
    g.drawRect (getLocalBounds());
}

SneakyLabel::SneakyLabel() { setMinimumHorizontalScale (1.0f); }

void SneakyLabel::paint (juce::Graphics& g) { paintHouseLabel (*this, g, juce::Colours::transparentBlack, textColourId); }

// The event is passed on as it came, so its position is still relative to this label, not to the
// parent. Label's own handler is not called, here or in the drag and release handlers, so a single
// click does not open the editor.
void SneakyLabel::mouseDown (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (e);
}

void SneakyLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDrag (e);
}

void SneakyLabel::mouseUp (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseUp (e);
}

void SneakyLabel::editorShown (juce::TextEditor* editor)
{
    if (editor != nullptr)
        editor->setPopupMenuEnabled (false);
}

SoundNameInputFilter::SoundNameInputFilter()
    : allowedCharacters (juce::CharPointer_UTF8 ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~!@#$%^&()_+-= "
                                                 "\xc3\x85\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\xc3\x86\xc3\x98\xc3\x87\xc3\x91"))
{
    // ä å æ ç ñ ö ø ü and their capitals, replaced in this order.
    static const char* const pairs[][2] = {
        { "\xc3\xa4", "\xc3\x84" }, { "\xc3\xa5", "\xc3\x85" }, { "\xc3\xa6", "\xc3\x86" }, { "\xc3\xa7", "\xc3\x87" },
        { "\xc3\xb1", "\xc3\x91" }, { "\xc3\xb6", "\xc3\x96" }, { "\xc3\xb8", "\xc3\x98" }, { "\xc3\xbc", "\xc3\x9c" },
    };
    for (auto& p : pairs)
    {
        // The two arrays are parallel: filter pairs them by index, so they must keep the same
        // length and order.
        lowerCaseFrom.add (juce::String (juce::CharPointer_UTF8 (p[0])));
        upperCaseTo.add (juce::String (juce::CharPointer_UTF8 (p[1])));
    }
}

juce::String SoundNameInputFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    return filter (editor.getTotalNumChars(), newInput);
}

juce::String SoundNameInputFilter::filter (int currentLength, const juce::String& newInput) const
{
    // A full name accepts nothing more, and this also keeps the length passed to substring below
    // above zero.
    if (currentLength >= maxLength)
        return {};

    auto t = newInput;
    for (int i = 0; i < lowerCaseFrom.size(); ++i)
        t = t.replace (lowerCaseFrom[i], upperCaseTo[i]);

    juce::String kept;
    for (auto p = t.getCharPointer(); !p.isEmpty(); ++p)
    {
        // Upper-casing comes before the test because the allowed set holds no small letters. Input
        // "a?b" is kept as "AB": both letters pass once raised, and the question mark is not in
        // the set.
        const auto c = juce::CharacterFunctions::toUpperCase (*p);
        if (allowedCharacters.containsChar (c))
            kept << juce::String::charToString (c);
    }

    // Pasted text is cut to the room left: with 3 places free and 5 characters kept, the first 3
    // survive.
    if (kept.length() + currentLength > maxLength)
        kept = kept.substring (0, maxLength - currentLength);
    return kept;
}

LabelNameEditor::LabelNameEditor() : juce::Label ("Edit")
{
    // A single click opens the editor, a double click does not, and losing focus keeps the typed
    // text.
    setEditable (true, false, false);
    setFont (pointFont ("Grotesk Text 55", 10.0f));
    setJustificationType (juce::Justification::topLeft);
    setBorderSize ({ 7, 4, 0, 0 });
    setOpaque (true);
    // Both editing colours are copied once, from the look-and-feel in force during construction;
    // later changes there do not reach them.
    setColour (juce::Label::backgroundWhenEditingColourId, findColour (backgroundEditingColourId));
    setColour (juce::Label::textWhenEditingColourId, findColour (textEditingColourId));
}

void LabelNameEditor::paint (juce::Graphics& g)
{
    // The label is declared opaque, so it has to cover its whole area even when the house
    // look-and-feel is absent.
    g.fillAll (juce::Colour (0xff1e1e1e));
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    // drawHouseLabel reads the outline colour from the label, so it must be set before that call.
    setColour (juce::Label::outlineColourId, lf->getHouseColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::outline));
    lf->drawHouseLabel (g, *this, findColour (backgroundColourId), findColour (textColourId));
}

void LabelNameEditor::editorShown (juce::TextEditor* editor)
{
    if (editor == nullptr)
        return;
    editor->setBorder ({ 7, 4, 0, 0 });
    editor->resized();
    // Passing true hands the filter to the editor, which deletes it.
    editor->setInputFilter (new SoundNameInputFilter(), true);
}

TextBox::TextBox()
{
    // The colours are chosen once, at construction; under another look-and-feel the box keeps the
    // framework's colours and font.
    if (auto* lf = dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel()))
    {
        using UI = juce::LookAndFeel_V4::ColourScheme;
        const auto& scheme = lf->getHouseColourScheme();
        setColour (backgroundColourId, scheme.getUIColour (UI::widgetBackground));
        setColour (outlineColourId, scheme.getUIColour (UI::outline));
        setColour (focusedOutlineColourId, scheme.getUIColour (UI::outline));
        setColour (highlightColourId, scheme.getUIColour (UI::highlightedFill));
        setColour (highlightedTextColourId, scheme.getUIColour (UI::highlightedText));
        setColour (shadowColourId, scheme.getUIColour (UI::windowBackground));
        setColour (textColourId, juce::Colours::white);
        setFont (juce::Font ("Grotesk Text 55", 18.0f, juce::Font::plain));
    }
}
