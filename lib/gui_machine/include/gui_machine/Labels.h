#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The ordinary caption of controls; also the text box of the house combo box. */
class SmallLabel : public juce::Label
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x200111F,
        textColourId = 0x200110E
    };

    explicit SmallLabel (const juce::String& text = {});
    void paint (juce::Graphics&) override;
};

/** A large top-left caption. */
class LargeLabel : public juce::Label
{
public:
    enum ColourIds
    {
        textColourId = 0x200110B
    };

    explicit LargeLabel (const juce::String& text = {});
    void paint (juce::Graphics&) override;
};

/** The heading line of static panels, tab sets and other titled groups. Paints with any look-and-feel. */
class PanelHeadingLabel : public juce::Label
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x200110A,
        textColourId = 0x2001109
    };

    explicit PanelHeadingLabel (const juce::String& text = {});
    void paint (juce::Graphics&) override;
};

/** The value read-out inside a knob: presses and drags go to the knob behind it; a double click edits. */
class SneakyLabel : public juce::Label
{
public:
    enum ColourIds
    {
        textColourId = 0x200110D
    };

    SneakyLabel();
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    void editorShown (juce::TextEditor*) override;
};

/** Filters typed or pasted name text to the device's name character set, upper case, at most 16 characters. */
class SoundNameInputFilter : public juce::TextEditor::InputFilter
{
public:
    SoundNameInputFilter();

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    /** The filtering rule itself: `currentLength` counts every character in the editor, selected ones too. */
    juce::String filter (int currentLength, const juce::String& newInput) const;

    static constexpr int maxLength = 16;

private:
    juce::String allowedCharacters;
    juce::StringArray lowerCaseFrom, upperCaseTo;
};

/** An editable name field (sound and kit names), edited on a single click through SoundNameInputFilter. */
class LabelNameEditor : public juce::Label
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2200100,
        backgroundEditingColourId = 0x2200101,
        textColourId = 0x2200102,
        textEditingColourId = 0x2200103
    };

    LabelNameEditor();
    void paint (juce::Graphics&) override;

protected:
    void editorShown (juce::TextEditor*) override;
};

/** A framework text editor in the house colours and font. */
class TextBox : public juce::TextEditor
{
public:
    TextBox();
};
