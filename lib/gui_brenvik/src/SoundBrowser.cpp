/*
 * Builds the sound browsing page: a grid of track components at the upper left, the sound pool
 * table below it, and the sound library with its bank and tag filters on the right. A change of
 * bank or tags reaches the library panel as a broadcast; the panel copies the value into its table
 * and refreshes the rows. The two tables also listen to each other, a link made when the page is
 * built and cut before either is destroyed. One set of track and tag names serves the tracks, both
 * tables and the tag buttons.
 */
#include "gui_brenvik/SoundBrowser.h"

#include "gui_brenvik/MainContentComponent.h"

#include "gui_machine/MenuRunner.h"
#include "gui_shared/SoundTags.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"

#include <algorithm>

namespace Brenvik
{
namespace
{
int nn (int v) { return std::max (0, v); }

/** A filter row: its strip is at most `size` of what is left below `y`, the control 4 shorter, 2 into it. */
juce::Rectangle<int> takeStrip (int& y, int bottom, int x, int width, int size)
{
    // With 300 left and a size of 28, a row at y 28 gives a control at y 30, 24 high, and moves y
    // on to 56. With 1 pixel left the control is 0 high and y stops at bottom.
    const int strip = std::min (nn (bottom - y), size);
    const juce::Rectangle<int> control (x, y + std::min (strip, 2), width, nn (strip - 4));
    y += strip;
    return control;
}

void drawRule (juce::Graphics& g, int width, int y)
{
    // Leaves 4 pixels free on the left and 8 on the right: width 100 draws from x 4 to 92. Widths
    // of 12 or less draw nothing.
    if (width - 8 > 4)
        g.fillRect (4, y, (width - 8) - 4, 1);
}
} // namespace

const SoundBrowserModel& soundBrowserModel()
{
    // Built on the first call and kept until the program ends, so components can hold on to the
    // reference.
    static const SoundBrowserModel model { []
                                           {
                                               juce::StringArray names;
                                               for (int i = 0; i < BrenvikAudioProcessor::numTracks; ++i)
                                                   names.add (getTrackName (i));
                                               return names;
                                           }(),
                                           {},
                                           tagNames };
    return model;
}

TrackOverviewPanel::TrackOverviewPanel (BrenvikAudioProcessor& processor)
{
    auto& model = processor.getBrenvikInterface();
    for (int i = 0; i < (int) tracks.size(); ++i)
    {
        // The index picks the sound, the name and the place in the grid, so entry i stands for
        // track i throughout.
        tracks[(size_t) i] =
            std::make_unique<TrackComponent> (&processor, model.getKit().getSound (i), i, model.getSettings(), model.getSoundPool(),
                                              model.getSoundLibrary(), getTrackName (i), soundBrowserModel());
        addAndMakeVisible (*tracks[(size_t) i]);
    }
}

TrackOverviewPanel::~TrackOverviewPanel() = default;

void TrackOverviewPanel::resized()
{
    // Four columns by two rows. A panel of 412 by 132 gives steps of 100 and 60, so track 5 sits
    // at x 108, y 68 and is 96 by 56.
    const int A = nn (getWidth() - 12), B = nn (getHeight() - 12);
    const int K = A / 4, R = B / 2;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            tracks[(size_t) (4 * j + i)]->setBounds (8 + i * K, 8 + j * R, nn (K - 4), nn (R - 4));
}

SoundExplorerPanel::SoundExplorerPanel (BrenvikAudioProcessor& processor)
    : table (processor.getBrenvikInterface().getSoundLibrary(), &processor.getBrenvikInterface().getSoundPool(),
             &processor.getBrenvikInterface().getSettings(), soundBrowserModel()),
      tagButtons (soundBrowserModel().tagNames)
{
    table.menuRunner = [] (juce::PopupMenu& menu) { return runMenu (menu); };
    addAndMakeVisible (tagButtons);
    addAndMakeVisible (bankButtons);
    addAndMakeVisible (table);
    // Bank "A" shows; the table takes bank 0 when the message arrives.
    bankButtons.getButton (0).setToggleState (true, juce::dontSendNotification);
    // The toggle above sends no notification, so the bank number is set by hand to agree with it.
    bankButtons.selectedBank = 0;
    bankButtons.sendChangeMessage();
    tagButtons.setHue (filterHue);
    bankButtons.setHue (filterHue);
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
    bankButtons.removeChangeListener (this);
    tagButtons.removeChangeListener (this);
}

void SoundExplorerPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &bankButtons)
    {
        // -1 is a legal value here and passes through; anything lower becomes -1, anything too
        // high the last bank.
        table.bank = std::clamp (bankButtons.selectedBank, -1, numLibraryBanks - 1);
        table.updateContent();
        // The row count may be the same for the new bank, so the visible rows are redrawn as well.
        table.repaint();
    }
    else if (&source == &tagButtons)
    {
        table.tagMask = tagButtons.tagMask;
        table.updateContent();
        table.repaint();
        // The label has room only while the filters are hidden, but its text follows every tag
        // change.
        filterTextLabel.setText (tagMaskToNames (tagButtons.tagMask, soundBrowserModel().tagNames).joinIntoString (", "),
                                 juce::dontSendNotification);
    }
}

void SoundExplorerPanel::buttonClicked (juce::Button* button)
{
    if (button == &clearFiltersButton)
    {
        tagButtons.setTagMask (0);
        // The table and the label are reset directly, without relying on a change message from the
        // tag buttons.
        table.tagMask = 0;
        table.updateContent();
        table.repaint();
        filterTextLabel.setText ({}, juce::dontSendNotification);
    }
    // Runs for both buttons: the layout depends on filtersHidden(), and so do the rules that
    // paint() draws.
    resized();
    repaint();
}

void SoundExplorerPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int iw = w < 5 ? 0 : w - 4;
    const int t = std::min (h, 28), f = nn (t - 4);
    // Widths are handed out from what is left, so none goes negative. At width 500, iw is 496, the
    // hide button takes 102 and the clear button starts at x 398.
    const int hideW = std::min (iw, 102);
    hideFiltersButton.setBounds (2, 2, hideW, f);
    const int d = iw - hideW, m = std::min (d, 100);
    clearFiltersButton.setBounds (2 + iw - m, 2, nn (m - 4), f);
    int y = t;
    if (filtersHidden())
    {
        // At width 500 this skips 120, gives the caption 80 and leaves 94 for the tag names, which
        // end at x 398 where the clear button begins.
        const int skip = std::min (d - m, 120);
        const int rest = d - m - skip;
        const int labelW = std::min (rest, 80);
        activeFiltersLabel.setBounds (2 + hideW + skip, 2, labelW, f);
        filterTextLabel.setBounds (2 + hideW + skip + labelW, 2, rest - labelW, f);
        // Empty bounds take the filter rows off the panel without touching their visibility flags.
        bankButtons.setBounds ({});
        tagButtons.setBounds ({});
    }
    else
    {
        activeFiltersLabel.setBounds ({});
        filterTextLabel.setBounds ({});
        // Each call moves y down: 28, 56, then 148 with enough height. After the gap of 8 the
        // table starts at 156, or at 36 when the filters are hidden.
        bankButtons.setBounds (takeStrip (y, h, 2, iw, 28));
        tagButtons.setBounds (takeStrip (y, h, 2, iw, 92));
    }
    y += std::min (nn (h - y), 8);
    table.setBounds (0, y, w, nn (h - y));
}

void SoundExplorerPanel::paint (juce::Graphics& g)
{
    if (filtersHidden())
        return;
    g.setColour (juce::Colour (lineColour));
    // Relies on resized() having placed the bank row: at y 30 and 24 high, the rules lie at 29 and
    // 54.
    drawRule (g, getWidth(), bankButtons.getY() - 1);
    drawRule (g, getWidth(), bankButtons.getBottom());
}

void SoundExplorerPanel::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, since the table would otherwise cover a line inside its own area.
    g.setColour (juce::Colour (lineColour));
    drawRule (g, getWidth(), table.getY() + 24);
}

//==============================================================================
SoundBrowser::SoundBrowser (BrenvikAudioProcessor& processor)
    : tracksPanel (processor),
      poolTable (processor.getBrenvikInterface().getSoundPool(), processor.getBrenvikInterface().getSoundLibrary(),
                 &processor.getBrenvikInterface().getSettings(), soundBrowserModel()),
      libraryPanel (processor)
{
    poolTable.menuRunner = [] (juce::PopupMenu& menu) { return runMenu (menu); };
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &trackHeading, &poolHeading, &libraryHeading, &tracksPanel, &poolTable, &libraryPanel })
        addAndMakeVisible (c);
    libraryPanel.table.addChangeListener (&poolTable);
    poolTable.addChangeListener (&libraryPanel.table);
}

SoundBrowser::~SoundBrowser()
{
    // Each table is registered with the other, and members are destroyed one by one, so both links
    // go while both tables still exist.
    poolTable.removeChangeListener (&libraryPanel.table);
    libraryPanel.table.removeChangeListener (&poolTable);
}

void SoundBrowser::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); }

void SoundBrowser::resized()
{
    const int W = getWidth();
    // The page is taller than the editor shows: both tables end where the shown part does.
    const int bottom = std::min (getHeight(), MainContentComponent::shownSectionHeight);
    // At width 1006 the left column is 503 wide. The right one gets the other 497, less a gap of
    // 8, and so ends 3 pixels before the edge.
    const int left = std::min (nn (W - 6), juce::roundToInt (0.5f * (float) W));
    trackHeading.setBounds (7, 4, nn (left - 4), 24);
    tracksPanel.setBounds (3, 28, left, 132);
    poolHeading.setBounds (7, 164, nn (left - 4), 24);
    poolTable.setBounds (3, 188, left, nn (bottom - 188));

    const int rest = nn (W - 6) - left;
    const int gap = std::min (rest, 8);
    libraryHeading.setBounds (left + gap + 7, 4, nn (rest - gap - 4), 24);
    libraryPanel.setBounds (left + gap + 3, 28, rest - gap, nn (bottom - 28));
}
} // namespace Brenvik
