#pragma once
// The sampler's "Sound Browser" section: its eight track strips, the project sound pool and the
// storage library with its bank and tag filters, on the shared sound tables.

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/HideFilterButton.h"
#include "gui_shared/MainTabComponent.h"
#include "gui_shared/SoundTags.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/tables/SoundBrowserModel.h"
#include "gui_shared/tables/SoundExplorerTable.h"
#include "gui_shared/tables/SoundSlotsTable.h"
#include "gui_shared/tables/TrackComponent.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <array>
#include <memory>

namespace Brenvik
{
class BrenvikAudioProcessor;

/** The eight tracks ("1:Kick" .. "8:Cymbal"), on which every sound fits, and the sound tag names. */
const SoundBrowserModel& soundBrowserModel();

/** Eight track strips in two rows of four. */
class TrackOverviewPanel : public zandorix::Panel
{
public:
    explicit TrackOverviewPanel (BrenvikAudioProcessor& processor);
    ~TrackOverviewPanel() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    std::array<std::unique_ptr<TrackComponent>, 8> tracks;
};

/** The storage library's table with its bank (A..P) and tag filters; "Hide Filters" folds them
    into a line naming the picked tags, "Clear filters" drops the tags and keeps the bank. Every
    sound fits every track, so there is no voice filter. */
class SoundExplorerPanel : public zandorix::Panel, public SafeChangeListener, public juce::Button::Listener
{
public:
    static constexpr juce::uint32 lineColour = 0xff24604e;
    static constexpr int filterHue = 9;

    explicit SoundExplorerPanel (BrenvikAudioProcessor& processor);
    ~SoundExplorerPanel() override;

    bool filtersHidden() const { return hideFiltersButton.getToggleState(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;

    SoundExplorerTable table;
    TagButtons tagButtons;
    BankButtons bankButtons;
    HideFilterButton hideFiltersButton;
    ActionButton clearFiltersButton { "Clear filters", {} };
    SmallLabel activeFiltersLabel { "Active Filters" };
    SmallLabel filterTextLabel { "" };
};

class SoundBrowser : public MainTabComponent, public juce::DragAndDropContainer
{
public:
    explicit SoundBrowser (BrenvikAudioProcessor& processor);
    ~SoundBrowser() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel trackHeading { "KIT TRACK SOUNDS" };
    SmallLabel poolHeading { "PROJECT SOUND POOL" };
    SmallLabel libraryHeading { "VAULTBAY SOUND LIBRARY" };
    TrackOverviewPanel tracksPanel;
    SoundSlotsTable poolTable;
    SoundExplorerPanel libraryPanel;
};
} // namespace Brenvik
