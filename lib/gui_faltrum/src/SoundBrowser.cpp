/*
 * Builds the sound browser: a track overview and a slots table on the left, and a library explorer
 * with bank and tag filters on the right. The filter controls broadcast changes, and the explorer
 * copies the chosen bank and tag mask into its table and refreshes it. The slots table and the
 * library table listen to each other, so both must exist before they are linked and must be
 * unlinked before either goes away. Hiding the filters is purely a matter of layout and leaves the
 * chosen filters in force.
 */
#include "gui_faltrum/SoundBrowser.h"

#include "gui_machine/HouseFonts.h"
#include "gui_machine/MenuRunner.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_model/Kit.h"
#include "faltrum_storage/FaltrumParameterIds.h"

#include <algorithm>
#include <cmath>

namespace Faltrum
{
namespace
{
constexpr juce::uint32 poolColour = 0xff285765;
constexpr juce::uint32 libraryColour = 0xff24604e;
constexpr int filterHue = 9;

// The height of 20 is just a starting value that withPointHeight replaces.
juce::Font groteskAt (float points) { return juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (points); }

// Negative sizes become 0, so the layouts below can subtract margins without checking for small
// windows first.
juce::Rectangle<int> box (int x, int y, int w, int h) { return { x, y, std::max (0, w), std::max (0, h) }; }
} // namespace

const SoundBrowserModel& soundBrowserModel()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the tables that are given it.
    static const SoundBrowserModel model {
        { getTrackName (0), getTrackName (1), getTrackName (2), getTrackName (3) }, {}, soundTagNames, trackSettingStep
    };
    return model;
}

//==============================================================================
SoundExplorerPanel::HideFilterButton::HideFilterButton() : juce::Button ("Hide Filters")
{
    setButtonText ("HIDE FILTERS");
    // JUCE flips the toggle before it notifies listeners, so the layout redone in buttonClicked()
    // can already see the new state.
    setClickingTogglesState (true);
}

void SoundExplorerPanel::HideFilterButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool hidden = getToggleState();
    const int W = getWidth(), H = getHeight();
    const juce::String text (hidden ? "SHOW FILTERS" : "HIDE FILTERS");
    const auto font = groteskAt (11.0f);
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    // The text gives way before the icon does. At width 60 with text 70 wide, 52 pixels of text
    // are shown, the icon starts at 56 and has 4 pixels left.
    const int shown = std::max (0, std::min (W - 8, textWidth));
    g.setColour (juce::Colour (0xfff0f0f0));
    g.setFont (font);
    g.drawText (text, 4, 0, shown, H, juce::Justification::centredLeft, true);
    g.setFont (getFontAwesome (12.0f));
    const int iconX = 4 + shown;
    g.drawText (juce::String::charToString ((juce::juce_wchar) (hidden ? 0xf107 : 0xf106)), iconX, 0,
                std::max (0, std::min (W - iconX, 16)), H, juce::Justification::centredLeft, false);
}

//==============================================================================
SoundExplorerPanel::SoundExplorerPanel (FaltrumAudioProcessor& processor)
    : table (processor.getFaltrumInterface().getSoundLibrary(), &processor.getFaltrumInterface().getSoundPool(), &processor.getSettings(),
             soundBrowserModel()),
      bankButtons (numLibraryBanks)
{
    table.menuRunner = [] (juce::PopupMenu& menu) { return runMenu (menu); };
    tagButtons = std::make_unique<TagButtons> (soundBrowserModel().tagNames);

    addAndMakeVisible (*tagButtons);
    addAndMakeVisible (bankButtons);
    addAndMakeVisible (table);
    tagButtons->setHue (filterHue);
    bankButtons.setHue (filterHue);
    bankButtons.addChangeListener (this);
    tagButtons->addChangeListener (this);

    tagButtons->wideLayout = true;
    // Without a notification this changes just the button's look, so the selected bank has to be
    // set by hand as well.
    bankButtons.getButton (0).setToggleState (true, juce::dontSendNotification);
    bankButtons.selectedBank = 0;
    // Must come after the listener is added above: this message is what makes sourceUpdated() put
    // the table on bank 0.
    bankButtons.sendChangeMessage();

    addAndMakeVisible (hideFilterButton);
    hideFilterButton.addListener (this);
    addAndMakeVisible (clearFiltersButton);
    clearFiltersButton.addListener (this);
    activeFiltersHeading.setColour (SmallLabel::textColourId, juce::Colour (0xff646464));
    addAndMakeVisible (activeFiltersHeading);
    addAndMakeVisible (activeFiltersText);

    auto& bar = table.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x00000000));
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (libraryColour));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (libraryColour));
}

SoundExplorerPanel::~SoundExplorerPanel()
{
    // Listeners are removed in the destructor body, while the buttons and the tag panel are still
    // alive.
    hideFilterButton.removeListener (this);
    clearFiltersButton.removeListener (this);
    bankButtons.removeChangeListener (this);
    tagButtons->removeChangeListener (this);
}

void SoundExplorerPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &bankButtons)
    {
        // Keeps the bank between -1 and the last index, so a selection past the end shows the last
        // bank and anything lower becomes -1.
        table.bank = std::clamp (bankButtons.selectedBank, -1, numLibraryBanks - 1);
        table.updateContent();
        table.repaint();
    }
    else if (&source == tagButtons.get())
    {
        table.tagMask = tagButtons->tagMask;
        table.updateContent();
        table.repaint();
        // The names are kept up to date even while the filters are showing, so the text is right
        // as soon as they are hidden.
        activeFiltersText.setText (tagMaskToNames (tagButtons->tagMask, soundBrowserModel().tagNames).joinIntoString (", "),
                                   juce::dontSendNotification);
    }
}

void SoundExplorerPanel::buttonClicked (juce::Button* button)
{
    if (button == &clearFiltersButton)
    {
        // The table's mask and the text are reset here directly, so clearing doesn't depend on
        // setTagMask() sending a change. The chosen bank is left alone.
        tagButtons->setTagMask (0);
        table.tagMask = 0;
        table.updateContent();
        table.repaint();
        activeFiltersText.setText ({}, juce::dontSendNotification);
    }
    // Runs for both buttons, since the toggle changes which children get space and whether paint()
    // draws its lines.
    resized();
    repaint();
}

void SoundExplorerPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // Gives 24 pixels from a height of 28 upwards, 16 at a height of 20, and 0 below 4.
    const int rowHeight = std::max (0, std::min (H, 28) - 4);
    hideFilterButton.setBounds (box (2, 2, std::min (W - 4, 102), rowHeight));
    clearFiltersButton.setBounds (box (std::max (0, W - 102), 2, std::min (96, W), rowHeight));
    if (filtersHidden())
    {
        // Empty bounds take the filter controls off the screen and out of reach of the mouse
        // without touching their visibility or state.
        bankButtons.setBounds ({});
        tagButtons->setBounds ({});
        activeFiltersHeading.setBounds (box (224, 2, 80, rowHeight));
        // Ends at W - 102, just where the clear button begins.
        activeFiltersText.setBounds (box (304, 2, W - 406, rowHeight));
        table.setBounds (box (0, 36, W, H - 36));
    }
    else
    {
        activeFiltersHeading.setBounds ({});
        activeFiltersText.setBounds ({});
        bankButtons.setBounds (box (2, 30, W - 4, 24));
        tagButtons->setBounds (box (2, 58, W - 4, 88));
        // The table starts 120 pixels lower than with hidden filters, 10 below the tag buttons,
        // which end at 146.
        table.setBounds (box (0, 156, W, H - 156));
    }
}

void SoundExplorerPanel::paint (juce::Graphics& g)
{
    if (filtersHidden())
        return;
    const int W = getWidth();
    // At a width of 12 or less the lines would have no length.
    if (W - 8 <= 4)
        return;
    g.setColour (juce::Colour (libraryColour));
    g.fillRect (4, bankButtons.getY() - 1, W - 12, 1);
    g.fillRect (4, bankButtons.getBottom(), W - 12, 1);
}

void SoundExplorerPanel::paintOverChildren (juce::Graphics& g)
{
    const int W = getWidth();
    if (W - 8 <= 4)
        return;
    g.setColour (juce::Colour (libraryColour));
    // This line lies inside the table's bounds, so it's drawn after the children; from paint() the
    // table would be painted on top of it.
    g.fillRect (4, table.getY() + 24, W - 12, 1);
}

//==============================================================================
SoundSlotsPanel::SoundSlotsPanel (FaltrumAudioProcessor& processor)
{
    auto& model = processor.getFaltrumInterface();
    // Takes the pool first and the library second, the reverse of the explorer's table.
    table = std::make_unique<SoundSlotsTable> (model.getSoundPool(), model.getSoundLibrary(), &model.getSettings(), soundBrowserModel());
    table->menuRunner = [] (juce::PopupMenu& menu) { return runMenu (menu); };
    addAndMakeVisible (*table);
}

SoundSlotsPanel::~SoundSlotsPanel() = default;

void SoundSlotsPanel::resized() { table->setBounds (getLocalBounds()); }

//==============================================================================
TrackOverviewPanel::TrackOverviewPanel (FaltrumAudioProcessor& processor)
{
    auto& model = processor.getFaltrumInterface();
    for (int i = 0; i < FaltrumAudioProcessor::numTracks; ++i)
    {
        tracks[(size_t) i] =
            std::make_unique<TrackComponent> (&processor, model.getKit().getSound (i), i, model.getSettings(), model.getSoundPool(),
                                              model.getSoundLibrary(), getTrackName (i), soundBrowserModel());
        addAndMakeVisible (*tracks[(size_t) i]);
    }
}

TrackOverviewPanel::~TrackOverviewPanel() = default;

void TrackOverviewPanel::resized()
{
    const int a = getWidth() - 12;
    const int h = std::max (0, getHeight() - 16);
    // At a width of 412, a is 400 and a quarter is 100: the components start at 8, 108, 208 and
    // 308, each 96 wide, which leaves 8 pixels at the right.
    const int quarter = std::max (0, a) / 4;
    for (int i = 0; i < 4; ++i)
        tracks[(size_t) i]->setBounds (box (8 + i * quarter, 8, quarter - 4, h));
}

//==============================================================================
SoundBrowser::SoundBrowser (FaltrumAudioProcessor& processor)
{
    explorer = std::make_unique<SoundExplorerPanel> (processor);
    addAndMakeVisible (*explorer);
    slotsPanel = std::make_unique<SoundSlotsPanel> (processor);
    addAndMakeVisible (*slotsPanel);
    trackOverview = std::make_unique<TrackOverviewPanel> (processor);
    addAndMakeVisible (*trackOverview);

    for (auto* heading : { &trackSoundsHeading, &poolHeading, &libraryHeading })
    {
        heading->setFont (groteskAt (12.0f));
        heading->setColour (SmallLabel::textColourId, juce::Colour (heading == &libraryHeading ? libraryColour : poolColour));
        addAndMakeVisible (*heading);
    }

    // Linked both ways so that a change in either table reaches the other. This needs both panels
    // to be built already.
    explorer->table.addChangeListener (slotsPanel->table.get());
    slotsPanel->table->addChangeListener (&explorer->table);
}

SoundBrowser::~SoundBrowser()
{
    // Undone before the members are destroyed, so neither table is left holding a pointer to one
    // that is gone.
    slotsPanel->table->removeChangeListener (&explorer->table);
    explorer->table.removeChangeListener (slotsPanel->table.get());
}

void SoundBrowser::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); }

void SoundBrowser::resized()
{
    const int W = getWidth();
    const int R = W - 6;
    // The left column takes 40 percent of the width. At W 1000, R is 994, L is 400 and G is 16, so
    // the explorer starts at 419, is 578 wide and ends 3 pixels from the edge. Heights are fixed,
    // and both columns end at 530.
    const int L = std::min (R, juce::roundToInt (W * 0.4));
    const int T = L - 8;
    const int G = std::min (R - L, 16);
    trackSoundsHeading.setBounds (box (11, 2, T, 24));
    trackOverview->setBounds (box (3, 26, L, 62));
    poolHeading.setBounds (box (11, 100, T, 24));
    slotsPanel->setBounds (box (3, 124, L, 406));
    libraryHeading.setBounds (box (L + G + 7, 2, R - L - G - 4, 24));
    explorer->setBounds (box (L + G + 3, 26, R - L - G, 504));
}
} // namespace Faltrum
