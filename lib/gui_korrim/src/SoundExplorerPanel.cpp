/*
 * Puts rows of bank, tag and voice filters above a table of sounds and keeps the two in step. A
 * filter row stores its own pick and sends a change message; sourceUpdated() then copies the pick
 * into the matching table field and refreshes the table. buttonClicked() clears the tag and voice
 * filters or switches between the full layout and the compact one, which swaps the rows for a line
 * of text. paint() takes its line positions from the rows, so resized() has to run first.
 */
#include "gui_korrim/SoundExplorerPanel.h"

#include <algorithm>

#include "gui_korrim/MenuRunner.h"
#include "gui_machine/HouseFonts.h"
#include "korrim_model/Kit.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace
{
constexpr juce::uint32 lineColour = 0xff24604e;

// The line runs from x = 4 to width - 8, so a width of 300 gives 288 pixels; at 12 or less nothing
// is drawn.
void drawRule (juce::Graphics& g, int width, int y)
{
    if (width - 8 > 4)
        g.fillRect (4, y, (width - 8) - 4, 1);
}
} // namespace

//==============================================================================
VoiceButtons::VoiceButtons()
{
    for (int i = 0; i < 12; ++i)
    {
        auto b = std::make_unique<ColorfulActionButton> (Korrim::getTrackName (i), juce::String());
        b->setClickingTogglesState (true);
        b->setRadioGroupId (1);
        b->setTooltip ("Filter the sounds by voice.");
        b->addListener (this);
        addAndMakeVisible (*b);
        buttons[(size_t) i] = std::move (b);
    }
}

VoiceButtons::~VoiceButtons()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

void VoiceButtons::resized()
{
    // Integer division leaves the remainder unused at the right: 320 pixels give cells of 26,
    // buttons 24 wide and 8 spare pixels.
    const int cell = getWidth() / 12;
    int x = 0, left = getWidth();
    for (auto& b : buttons)
    {
        const int w = std::min (cell, left);
        b->setBounds (x + 1, 1, std::max (0, w - 2), std::max (0, getHeight() - 2));
        x += w;
        left -= w;
    }
}

void VoiceButtons::buttonClicked (juce::Button* clicked)
{
    for (int i = 0; i < 12; ++i)
    {
        if (buttons[(size_t) i].get() != clicked)
            continue;
        // A button in a radio group stays on when clicked again, so a second click on the chosen
        // voice has to turn it off here; -1 then means no voice is picked.
        if (i == selectedVoice)
        {
            selectedVoice = -1;
            clicked->setToggleState (false, juce::dontSendNotification);
        }
        else
            selectedVoice = i;
        sendChangeMessage();
        return;
    }
}

void VoiceButtons::setHue (int newHue)
{
    HasHue::setHue (newHue);
    for (auto* c : getChildren())
        if (auto* h = dynamic_cast<HasHue*> (c))
            h->setHue (newHue);
}

//==============================================================================
//==============================================================================
SoundExplorerPanel::SoundExplorerPanel (Korrim::KorrimAudioProcessor& processor)
    : table (processor.getKorrimInterface().getSoundLibrary(), &processor.getKorrimInterface().getSoundPool(),
             &processor.getKorrimInterface().getSettings())
{
    table.setDeletionServices (processorConfirmations (processor));
    table.menuRunner = [] (juce::PopupMenu& menu) { return Korrim::runMenu (menu); };

    addAndMakeVisible (tagButtons);
    addAndMakeVisible (bankButtons);
    addAndMakeVisible (table);
    addAndMakeVisible (voiceButtons);

    bankButtons.getButton (0).setToggleState (true, juce::dontSendNotification);
    bankButtons.selectedBank = 0;
    bankButtons.sendChangeMessage();

    tagButtons.setHue (9);
    bankButtons.setHue (9);
    voiceButtons.setHue (9);
    voiceButtons.addChangeListener (this);
    bankButtons.addChangeListener (this);
    tagButtons.addChangeListener (this);

    tagButtons.wideLayout = true;
    addAndMakeVisible (hideFiltersButton);
    hideFiltersButton.addListener (this);
    addAndMakeVisible (clearFiltersButton);
    clearFiltersButton.addListener (this);
    activeFiltersLabel.setColour (SmallLabel::textColourId, juce::Colour (0xff646464));
    addAndMakeVisible (activeFiltersLabel);
    addAndMakeVisible (filterTextLabel);

    auto& bar = table.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x00000000));
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (lineColour));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (lineColour));
}

SoundExplorerPanel::~SoundExplorerPanel()
{
    hideFiltersButton.removeListener (this);
    clearFiltersButton.removeListener (this);
    voiceButtons.removeChangeListener (this);
    bankButtons.removeChangeListener (this);
    tagButtons.removeChangeListener (this);
}

void SoundExplorerPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &bankButtons)
    {
        table.bank = std::clamp (bankButtons.selectedBank, -1, 15);
        table.updateContent();
        table.repaint();
    }
    else if (&source == &tagButtons)
    {
        table.tagMask = tagButtons.tagMask;
        table.updateContent();
        table.repaint();
        filterTextLabel.setText (tagMaskToNames (tagButtons.tagMask).joinIntoString (", "), juce::dontSendNotification);
    }
    else if (&source == &voiceButtons)
    {
        table.trackFilter = voiceButtons.selectedVoice;
        table.updateContent();
    }
}

// The hide button needs no branch of its own: resized() and repaint() run after a click on either
// button and ask filtersHidden() again. Clearing leaves the bank as it is.
void SoundExplorerPanel::buttonClicked (juce::Button* b)
{
    if (b == &clearFiltersButton)
    {
        tagButtons.setTagMask (0);
        table.tagMask = 0;
        table.updateContent();
        table.repaint();
        for (int i = 0; i < 12; ++i)
            voiceButtons.getButton (i).setToggleState (false, juce::dontSendNotification);
        // Unlighting the buttons is silent, so selectedVoice must be reset too; otherwise the next
        // click on the old voice would count as a second click and pick nothing. The message then
        // carries -1 to table.trackFilter.
        voiceButtons.selectedVoice = -1;
        voiceButtons.sendChangeMessage();
        filterTextLabel.setText ({}, juce::dontSendNotification);
    }
    resized();
    repaint();
}

void SoundExplorerPanel::resized()
{
    const int w = std::max (0, getWidth()), h = std::max (0, getHeight());
    const int iw = w < 5 ? 0 : w - 4;
    const int t = std::min (h, 28);
    const int f = std::max (0, t - 4);

    // A width of 500 gives iw = 496: the hide button takes 2 to 104, and the clear button starts
    // at 2 + 496 - 100 = 398 and is 96 wide.
    const int hideWidth = std::min (iw, 102);
    hideFiltersButton.setBounds (2, 2, hideWidth, f);
    const int d = iw - hideWidth;
    const int m = std::min (d, 100);
    clearFiltersButton.setBounds (2 + iw - m, 2, std::max (0, m - 4), f);

    int y = t, left = h - t;
    if (filtersHidden())
    {
        // At width 500 a 120 pixel gap follows the hide button, the caption starts at 224, and the
        // tag text fills 304 to 398, right up to the clear button.
        const int skip = std::min (d - m, 120);
        const int rest = d - m - skip;
        const int x = 2 + hideWidth + skip;
        const int labelWidth = std::min (rest, 80);
        activeFiltersLabel.setBounds (x, 2, labelWidth, f);
        filterTextLabel.setBounds (x + labelWidth, 2, rest - labelWidth, f);
        bankButtons.setBounds ({});
        tagButtons.setBounds ({});
        voiceButtons.setBounds ({});
    }
    else
    {
        activeFiltersLabel.setBounds ({});
        filterTextLabel.setBounds ({});
        auto row = [&] (juce::Component& c, int size)
        {
            // A strip includes a 2 pixel margin above and below, so 28 gives a 24 pixel row. On a
            // short panel the strips shrink to what is left and never go negative.
            const int strip = std::min (left, size);
            c.setBounds (2, y + 2, iw, std::max (0, strip - 4));
            y += strip;
            left -= strip;
        };
        row (bankButtons, 28);
        row (tagButtons, 92);
        row (voiceButtons, 28);
    }
    // With enough height the table starts at 28 + 28 + 92 + 28 + 8 = 184, or at 36 when the
    // filters are hidden.
    const int skip = std::min (left, 8);
    y += skip;
    left -= skip;
    table.setBounds (0, y, w, left);
}

void SoundExplorerPanel::paint (juce::Graphics& g)
{
    // Hidden rows have empty bounds, so their lines would land at the top edge.
    if (filtersHidden())
        return;
    g.setColour (juce::Colour (lineColour));
    drawRule (g, getWidth(), bankButtons.getY() - 1);
    drawRule (g, getWidth(), bankButtons.getBottom());
    drawRule (g, getWidth(), voiceButtons.getY());
    drawRule (g, getWidth(), voiceButtons.getBottom());
}

void SoundExplorerPanel::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, because in paint() the table would be laid over this line.
    g.setColour (juce::Colour (lineColour));
    drawRule (g, getWidth(), table.getY() + 24);
}
