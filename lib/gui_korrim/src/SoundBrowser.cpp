/*
 * Lays out the sound browser: a track overview above the pool slots on the left, and the sound
 * library on the right. The pool table and the library table are registered as change listeners of
 * each other, so each hears of changes in the other. When either table reports a change to the
 * overview panel, the selected sound's machine type decides which of the twelve tracks are
 * highlighted. SoundBrowser owns the three panels and makes and breaks the link between the
 * tables.
 */
#include "gui_korrim/SoundBrowser.h"

#include <algorithm>

#include "gui_korrim/MenuRunner.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimMachineTable.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace
{
constexpr juce::uint32 poolColour = 0xff285765;
constexpr juce::uint32 libraryColour = 0xff24604e;
} // namespace

//==============================================================================
SoundSlotsPanel::SoundSlotsPanel (Korrim::KorrimAudioProcessor& processor)
{
    auto& model = processor.getKorrimInterface();
    table = std::make_unique<Korrim::SoundSlotsTable> (model.getSoundPool(), model.getSoundLibrary(), &model.getSettings());
    // The lambda captures nothing, so it holds no reference that could outlive this panel.
    table->menuRunner = [] (juce::PopupMenu& menu) { return Korrim::runMenu (menu); };
    table->setDeletionServices (processorConfirmations (processor));
    addAndMakeVisible (*table);

    clearButton = std::make_unique<ActionButton> ("Clear", juce::String());
    addAndMakeVisible (*clearButton);
    clearButton->setHue (6);
    clearButton->addListener (this);
    clearButton->setTooltip ("Use to clear selected rows in sound slots list.");

    auto& bar = table->getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x00000000));
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (poolColour));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (libraryColour));
}

SoundSlotsPanel::~SoundSlotsPanel() { clearButton->removeListener (this); }

void SoundSlotsPanel::resized()
{
    // Clear takes at most 80 by 32 pixels at the bottom right, and the table gets the height above
    // it. At 300 by 360 the button lies at 222, 330 with size 76 by 28, and the table is 328 high.
    const int w = std::max (0, getWidth()), h = std::max (0, getHeight());
    const int cw = std::min (w, 80), ch = std::min (h, 32);
    clearButton->setBounds (w - cw + 2, h - ch + 2, std::max (0, cw - 4), std::max (0, ch - 4));
    table->setBounds (0, 0, w, h - ch);
}

// Drawn over the children because the table would cover a line drawn in paint.
void SoundSlotsPanel::paintOverChildren (juce::Graphics& g)
{
    const int w = getWidth();
    // The line runs from x = 4 to w - 8, so its width w - 12 is positive only when this holds.
    if (w - 8 > 4)
    {
        g.setColour (juce::Colour (poolColour));
        g.fillRect (4, table->getY() + 24, w - 12, 1);
    }
}

void SoundSlotsPanel::buttonClicked (juce::Button* b)
{
    // Clear goes through the table's delete key handler, so both ways of deleting share its
    // handling. The 0 stands in the place of the last selected row and is the same whatever is
    // selected.
    if (b == clearButton.get())
        table->deleteKeyPressed (0);
}

//==============================================================================
TrackOverviewPanel::TrackOverviewPanel (Korrim::KorrimAudioProcessor& processor)
    : MachineDataObject::Listener<int, Korrim::Settings> (&processor, &processor.getKorrimInterface().getSettings(),
                                                          { Korrim::Settings_ActiveEditTrack })
{
    auto& kit = processor.getKorrimInterface().getKit();
    for (int i = 0; i < 12; ++i)
    {
        tracks[(size_t) i] = std::make_unique<Korrim::TrackComponent> (processor, Korrim::getTrackName (i), kit.getSound (i));
        addAndMakeVisible (*tracks[(size_t) i]);
    }
}

TrackOverviewPanel::~TrackOverviewPanel() = default;

void TrackOverviewPanel::resized()
{
    auto inner = getLocalBounds().reduced (6);
    // Below 12 pixels the reduced size is negative, so it is raised to zero before the divisions.
    inner.setSize (std::max (0, inner.getWidth()), std::max (0, inner.getHeight()));
    const int columnWidth = inner.getWidth() / 4;
    const int rowHeight = inner.getHeight() / 3;
    for (int r = 0; r < 3; ++r) // bottom row first: tracks 1-4, then 5-8, then 9-12
    {
        // Each pass cuts its row off inner, so the next one lands directly above. In a panel 400
        // by 174 the cells are 97 by 54, and index 5 (r = 1, c = 1) is placed at 105, 62 with size
        // 93 by 50.
        auto row = inner.removeFromBottom (std::min (rowHeight, inner.getHeight()));
        for (int c = 0; c < 4; ++c)
        {
            auto cell = row.removeFromLeft (std::min (columnWidth, row.getWidth()));
            tracks[(size_t) (r * 4 + c)]->setBounds (cell.getX() + 2, cell.getY() + 2, std::max (0, cell.getWidth() - 4),
                                                     std::max (0, cell.getHeight() - 4));
        }
    }
}

// Takes the selected row from whichever table sent the change and ignores other sources. With no
// selection, or a row past the end of the list, it returns early and the previous highlighting
// stays.
void TrackOverviewPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    bool used = false;
    int machineType = 255;
    if (auto* pool = dynamic_cast<SoundSlotsTable*> (&source))
    {
        const int row = pool->getSelectedRow (0);
        if (row < 0 || row >= (int) pool->getRows().size())
            return;
        used = pool->getRows()[(size_t) row].used;
        machineType = pool->getRows()[(size_t) row].machineType;
    }
    else if (auto* library = dynamic_cast<SoundExplorerTable*> (&source))
    {
        const int row = library->getSelectedRow (0);
        if (row < 0 || row >= (int) library->getRows().size())
            return;
        used = library->getRows()[(size_t) row].used;
        machineType = library->getRows()[(size_t) row].machineType;
    }
    else
        return;
    // A row that is not in use turns the highlight off on all twelve tracks, whatever its machine
    // type.
    for (int t = 0; t < 12; ++t)
        tracks[(size_t) t]->setHighlighted (used && Korrim::machineFitsTrack (machineType, t));
}

void TrackOverviewPanel::onDataChanged (Korrim::Settings*, const juce::Identifier& id, int value)
{
    if (id == Korrim::Settings_ActiveEditTrack)
        activeEditTrack = value;
}

//==============================================================================
SoundBrowser::SoundBrowser (Korrim::KorrimAudioProcessor& processor)
{
    explorerPanel = std::make_unique<SoundExplorerPanel> (processor);
    slotsPanel = std::make_unique<SoundSlotsPanel> (processor);
    overviewPanel = std::make_unique<TrackOverviewPanel> (processor);
    addAndMakeVisible (*explorerPanel);
    addAndMakeVisible (*slotsPanel);
    addAndMakeVisible (*overviewPanel);

    const auto headingFont = juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (10.0f);
    for (auto* heading : { &trackHeading, &poolHeading, &libraryHeading })
    {
        heading->setFont (headingFont);
        // The library heading gets its own colour by address comparison, and the other two share
        // the pool colour.
        heading->setColour (SmallLabel::textColourId, juce::Colour (heading == &libraryHeading ? libraryColour : poolColour));
        addAndMakeVisible (*heading);
    }

    // Both panels must exist by now, as each link needs the two tables.
    explorerPanel->table.addChangeListener (slotsPanel->table.get());
    slotsPanel->table->addChangeListener (&explorerPanel->table);
}

SoundBrowser::~SoundBrowser()
{
    // Unlinked here, while both tables are still alive. Once the members start to go, one table
    // would hold a pointer to a destroyed one.
    slotsPanel->table->removeChangeListener (&explorerPanel->table);
    explorerPanel->table.removeChangeListener (slotsPanel->table.get());
}

void SoundBrowser::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void SoundBrowser::resized()
{
    const int w = getWidth();
    // Three pixels stay free on each side, and a width below 7 gives zero instead of a negative
    // size.
    const int inner = w >= 7 ? w - 6 : 0;
    // The left column takes 40 percent, then a gap of up to 16, and the library gets the rest. At
    // w = 1000 that is left 400, x0 = 419 and right 578, ending at 997.
    const int left = std::min (inner, juce::roundToInt (w * 0.4));
    const int gap = std::min (inner - left, 16);
    trackHeading.setBounds (11, 36, std::max (0, left - 8), 24);
    overviewPanel->setBounds (3, 60, left, 174);
    poolHeading.setBounds (11, 246, std::max (0, left - 8), 24);
    // Vertical positions are fixed and do not follow the height. This panel and the library panel
    // both end at y = 630, so changing one means changing the other to keep them level.
    slotsPanel->setBounds (3, 270, left, 360);
    const int x0 = 3 + left + gap;
    const int right = inner - left - gap;
    libraryHeading.setBounds (x0 + 4, 36, std::max (0, right - 4), 24);
    explorerPanel->setBounds (x0, 60, right, 570);
}
