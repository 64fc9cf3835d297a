#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/MainTabComponent.h"
#include "gui_shared/SoundTags.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/tables/SoundBrowserModel.h"
#include "gui_shared/tables/SoundExplorerTable.h"
#include "gui_shared/tables/SoundSlotsTable.h"
#include "gui_shared/tables/TrackComponent.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Vessik
{
class VessikAudioProcessor;

/** The synthesizers' four tracks ("Track 1" .. "Track 4"), on which every sound fits, and their
    32 sound tag names. */
const SoundBrowserModel& soundBrowserModel();

/** The four track strips of the kit, side by side. */
class TracksPanel : public zandorix::Panel
{
public:
    explicit TracksPanel (VessikAudioProcessor& processor);
    ~TracksPanel() override;

    void resized() override;

    std::array<std::unique_ptr<TrackComponent>, 4> tracks;
};

/** The project sound pool table, filling the panel. */
class SoundPoolPanel : public zandorix::Panel
{
public:
    explicit SoundPoolPanel (VessikAudioProcessor& processor);
    ~SoundPoolPanel() override;

    void resized() override;

    std::unique_ptr<SoundSlotsTable> table;
};

/** The storage library table with its bank and tag filters, which fold into a one-line summary of
    the picked tags. */
class VaultbayPoolPanel : public zandorix::Panel, public SafeChangeListener, public juce::Button::Listener
{
public:
    /** The toggle that folds the filters away; on = hidden. */
    class HideFilterButton : public juce::Button
    {
    public:
        HideFilterButton();
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    explicit VaultbayPoolPanel (VessikAudioProcessor& processor);
    ~VaultbayPoolPanel() override;

    bool filtersHidden() const { return hideFilterButton.getToggleState(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;

    SoundExplorerTable table;
    TagButtons tagButtons;
    BankButtons bankButtons;
    HideFilterButton hideFilterButton;
    ActionButton clearFiltersButton { "Clear filters", {} };
    SmallLabel activeFiltersLabel { "Active Filters" };
    SmallLabel activeFilterText { "" };
};

/** The "Sound Browser" section: the kit's track sounds, the project sound pool and the storage
    library, between which sounds move by drag and drop. */
class SoundBrowser : public MainTabComponent, public juce::DragAndDropContainer
{
public:
    explicit SoundBrowser (VessikAudioProcessor& processor);
    ~SoundBrowser() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel trackHeading { "KIT TRACK SOUNDS" };
    SmallLabel poolHeading { "PROJECT SOUND POOL" };
    SmallLabel libraryHeading { "VAULTBAY SOUND LIBRARY" };
    std::unique_ptr<VaultbayPoolPanel> libraryPanel;
    std::unique_ptr<SoundPoolPanel> poolPanel;
    std::unique_ptr<TracksPanel> tracksPanel;
};
} // namespace Vessik
