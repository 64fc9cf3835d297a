/*
 * Builds the sound browser from three panels: the four tracks and the sound pool on the left, the
 * library with its bank and tag filters on the right. The panels take their data from the
 * processor's Vessik interface and share one soundBrowserModel. In the library panel the bank and
 * tag buttons report to sourceUpdated, which copies their selection into the table and refreshes
 * it. SoundBrowser makes the pool and library tables listen to each other and undoes that in its
 * destructor.
 */
#include "gui_vessik/SoundBrowser.h"
#include "gui_vessik/SoundTagNames.h"

#include <algorithm>

#include "gui_machine/HouseFonts.h"
#include "gui_machine/MenuRunner.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr juce::uint32 poolColour = 0xff285765;
constexpr juce::uint32 libraryColour = 0xff24604e;
constexpr int backgroundColourId = 0x2000100;

juce::Font headingFont() { return juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (12.0f); }

/** A 1-pixel line across the library panel, inset by 2 on both sides. */
void drawRule (juce::Graphics& g, int width, int y)
{
    // The line is width - 6 long, so 294 pixels for a width of 300. The test is the same as width
    // > 6 and keeps the length above zero.
    if (width - 4 > 2)
        g.fillRect (2, y, width - 6, 1);
}
} // namespace

const SoundBrowserModel& soundBrowserModel()
{
    // Built on the first call and kept until the program ends, so references to it stay valid
    // meanwhile.
    static const SoundBrowserModel model { { getTrackName (0), getTrackName (1), getTrackName (2), getTrackName (3) },
                                           {},
                                           soundTagNames() };
    return model;
}

//==============================================================================
TracksPanel::TracksPanel (VessikAudioProcessor& processor)
{
    auto& model = processor.getVessikInterface();
    for (int i = 0; i < 4; ++i)
    {
        tracks[(size_t) i] =
            std::make_unique<TrackComponent> (&processor, model.getKit().getSound (i), i, model.getSettings(), model.getSoundPool(),
                                              model.getSoundLibrary(), getTrackName (i), soundBrowserModel());
        addAndMakeVisible (*tracks[(size_t) i]);
    }
}

TracksPanel::~TracksPanel() = default;

void TracksPanel::resized()
{
    const int inner = std::max (0, getWidth() - 4);
    const int h = std::max (0, getHeight() - 8);
    // For a width of 404, q is 100 and the tracks sit at 4, 104, 204 and 304, each 96 wide. Up to
    // 3 pixels left over by the division stay free at the right.
    const int q = inner / 4;
    int left = inner;
    for (int i = 0; i < 4; ++i)
    {
        const int share = std::min (q, left);
        tracks[(size_t) i]->setBounds (4 + i * q, 4, std::max (0, share - 4), h);
        left -= share;
    }
}

//==============================================================================
SoundPoolPanel::SoundPoolPanel (VessikAudioProcessor& processor)
{
    auto& model = processor.getVessikInterface();
    // The pool is passed first and the library second, the reverse of VaultbayPoolPanel.
    table = std::make_unique<SoundSlotsTable> (model.getSoundPool(), model.getSoundLibrary(), &model.getSettings(), soundBrowserModel());
    table->menuRunner = [] (juce::PopupMenu& menu) { return runMenu (menu); };
    table->setDeletionServices (processorConfirmations (processor));
    addAndMakeVisible (*table);
}

SoundPoolPanel::~SoundPoolPanel() = default;

void SoundPoolPanel::resized() { table->setBounds (0, 0, getWidth(), getHeight()); }

//==============================================================================
VaultbayPoolPanel::HideFilterButton::HideFilterButton() : juce::Button ("Hide Filters")
{
    setButtonText ("HIDE FILTERS");
    setClickingTogglesState (true);
}

void VaultbayPoolPanel::HideFilterButton::paintButton (juce::Graphics& g, bool, bool)
{
    // On means the filters are hidden. The caption names what the next click does, so it then
    // reads SHOW FILTERS.
    const bool hidden = getToggleState();
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xfff0f0f0));
    g.setFont (juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (11.0f));
    // The caption is chosen here and not taken from getButtonText, so a new button text would not
    // show.
    g.drawText (hidden ? "SHOW FILTERS" : "HIDE FILTERS", 4, 0, std::max (0, w - 8), h, juce::Justification::centredLeft, true);
    g.setFont (getFontAwesome (12.0f));
    const int iconWidth = std::min (w, 16);
    g.drawText (juce::String::charToString ((juce::juce_wchar) (hidden ? 0xf106 : 0xf107)), w - iconWidth, 0, iconWidth, h,
                juce::Justification::centred, false);
}

//==============================================================================
VaultbayPoolPanel::VaultbayPoolPanel (VessikAudioProcessor& processor)
    : table (processor.getVessikInterface().getSoundLibrary(), &processor.getVessikInterface().getSoundPool(),
             &processor.getVessikInterface().getSettings(), soundBrowserModel()),
      tagButtons (soundBrowserModel().tagNames)
{
    table.menuRunner = [] (juce::PopupMenu& menu) { return runMenu (menu); };
    table.setDeletionServices (processorConfirmations (processor));
    activeFiltersLabel.setColour (SmallLabel::textColourId, juce::Colour (0xff646464));

    tagButtons.wideLayout = true;
    addAndMakeVisible (tagButtons);
    addAndMakeVisible (bankButtons);
    addAndMakeVisible (table);
    tagButtons.setHue (9); // reaches every button with a hue
    bankButtons.setHue (9);
    bankButtons.addChangeListener (this);
    tagButtons.addChangeListener (this);

    addAndMakeVisible (hideFilterButton);
    hideFilterButton.addListener (this);
    addAndMakeVisible (clearFiltersButton);
    clearFiltersButton.addListener (this);
    addAndMakeVisible (activeFiltersLabel);
    addAndMakeVisible (activeFilterText);

    table.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colour (libraryColour));

    // Lighting the button silently tells nobody, so selectedBank is set by hand and a message sent
    // to bring bank 0 to the table. That works only because the panel was added as a listener
    // above.
    bankButtons.getButton (0).setToggleState (true, juce::dontSendNotification);
    bankButtons.selectedBank = 0;
    bankButtons.sendChangeMessage();
}

VaultbayPoolPanel::~VaultbayPoolPanel()
{
    hideFilterButton.removeListener (this);
    clearFiltersButton.removeListener (this);
    bankButtons.removeChangeListener (this);
    tagButtons.removeChangeListener (this);
}

void VaultbayPoolPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &bankButtons)
    {
        // A selection outside -1 to 15 is pulled to the nearer end, so 20 becomes 15.
        table.bank = std::clamp (bankButtons.selectedBank, -1, 15);
        // updateContent picks up a new row count; the repaint is still needed because the same
        // number of rows may now show other sounds.
        table.updateContent();
        table.repaint();
    }
    else if (&source == &tagButtons)
    {
        table.tagMask = tagButtons.tagMask;
        table.updateContent();
        table.repaint();
        // Kept current even while the filters are open, although resized gives the text room only
        // once they are hidden.
        activeFilterText.setText (tagMaskToNames (tagButtons.tagMask, soundBrowserModel().tagNames).joinIntoString (", "),
                                  juce::dontSendNotification);
    }
}

void VaultbayPoolPanel::buttonClicked (juce::Button* b)
{
    if (b == &clearFiltersButton)
    {
        // The table and the text are reset here directly, so clearing does not depend on a notice
        // from tagButtons.
        tagButtons.setTagMask (0);
        table.tagMask = 0;
        table.updateContent();
        table.repaint();
        activeFilterText.setText (tagMaskToNames (0, soundBrowserModel().tagNames).joinIntoString (", "), juce::dontSendNotification);
    }
    // Runs for both buttons. Hiding the filters changes the layout but not the panel's size, so
    // JUCE would not call resized by itself.
    resized();
    repaint();
}

void VaultbayPoolPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int hh = std::min (H, 32);
    const int bh = hh < 5 ? 0 : hh - 4;
    const int iw = std::max (0, W - 4);

    const int toggleWidth = std::min (iw, 102);
    hideFilterButton.setBounds (2, 2, toggleWidth, bh);
    const int rest = iw - toggleWidth;
    const int clearWidth = std::min (rest, 100);
    clearFiltersButton.setBounds (2 + iw - clearWidth, 2, clearWidth, bh);

    if (filtersHidden())
    {
        // For W 600, iw is 596, rest 494 and between 394. The label starts at 224 and is 80 wide,
        // and the text takes the 194 pixels from 304 to 498, where the clear button begins.
        const int between = rest - clearWidth;
        const int gap = std::min (between, 120);
        const int labelWidth = std::min (between - gap, 80);
        const int x = toggleWidth + 2 + gap;
        activeFiltersLabel.setBounds (x, 2, labelWidth, bh);
        activeFilterText.setBounds (x + labelWidth, 2, between - gap - labelWidth, bh);
        bankButtons.setBounds ({});
        tagButtons.setBounds ({});
        table.setBounds (0, hh, W, H - hh);
    }
    else
    {
        activeFiltersLabel.setBounds ({});
        activeFilterText.setBounds ({});
        // Each row takes its height only from what is left. A panel 614 high gives the header 32,
        // the banks 32 and the tags 120, so the table starts at 184 and is 430 high; at H 100 the
        // tags get 36 and the table 0.
        const int r1 = std::min (H - hh, 32);
        bankButtons.setBounds (4, hh + 4, std::max (0, W - 8), std::max (0, r1 - 8));
        const int r2 = std::min (H - hh - r1, 120);
        tagButtons.setBounds (2, hh + r1 + 2, iw, std::max (0, r2 - 4));
        table.setBounds (0, hh + r1 + r2, W, H - hh - r1 - r2);
    }
}

void VaultbayPoolPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    // With the filters hidden bankButtons has empty bounds, so its rules would land at the top
    // edge of the panel.
    if (filtersHidden())
        return;
    g.setColour (juce::Colour (libraryColour));
    drawRule (g, getWidth(), bankButtons.getY() - 1);
    drawRule (g, getWidth(), bankButtons.getBottom());
    drawRule (g, getWidth(), table.getY());
}

void VaultbayPoolPanel::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, because the table would cover this line if it were drawn in paint.
    g.setColour (juce::Colour (libraryColour));
    drawRule (g, getWidth(), table.getY() + 24);
}

//==============================================================================
SoundBrowser::SoundBrowser (VessikAudioProcessor& processor)
{
    libraryPanel = std::make_unique<VaultbayPoolPanel> (processor);
    addAndMakeVisible (*libraryPanel);
    poolPanel = std::make_unique<SoundPoolPanel> (processor);
    addAndMakeVisible (*poolPanel);
    tracksPanel = std::make_unique<TracksPanel> (processor);
    addAndMakeVisible (*tracksPanel);

    for (auto* heading : { &trackHeading, &poolHeading, &libraryHeading })
    {
        heading->setFont (headingFont());
        heading->setColour (SmallLabel::textColourId, juce::Colour (heading == &libraryHeading ? libraryColour : poolColour));
        addAndMakeVisible (*heading);
    }

    libraryPanel->table.addChangeListener (poolPanel->table.get());
    poolPanel->table->addChangeListener (&libraryPanel->table);
}

SoundBrowser::~SoundBrowser()
{
    // Done while both panels still exist: members are destroyed one after another, and a table
    // could otherwise notify one already gone.
    poolPanel->table->removeChangeListener (&libraryPanel->table);
    libraryPanel->table.removeChangeListener (poolPanel->table.get());
}

void SoundBrowser::paint (juce::Graphics& g) { g.fillAll (findColour (backgroundColourId)); }

void SoundBrowser::resized()
{
    const int W = getWidth();
    // At W 1000 the left side gets 400 and the gap 8, so the library starts at 411, is 586 wide
    // and ends at 997, 3 short of the edge. The min keeps rest from going negative in a narrow
    // window.
    const int left = std::min (std::max (0, W - 6), juce::roundToInt (0.4f * (float) W));
    trackHeading.setBounds (7, 4, std::max (0, left - 4), 24);
    tracksPanel->setBounds (3, 28, left, 62);
    poolHeading.setBounds (7, 94, std::max (0, left - 4), 24);
    poolPanel->setBounds (3, 118, left, 524);

    const int rest = std::max (0, W - 6) - left;
    const int gap = std::min (rest, 8);
    const int x = left + gap + 3, width = rest - gap;
    libraryHeading.setBounds (x + 4, 4, std::max (0, width - 4), 24);
    // The heights are fixed: 28 + 614 here and 118 + 524 for the pool both end at 642, so the two
    // sides line up at the bottom.
    libraryPanel->setBounds (x, 28, width, 614);
}
} // namespace Vessik
