#pragma once
// The "Sound Browser" section: the kit's four track sounds, the project sound pool and the storage
// library with its bank and tag filters; sounds move between them by drag and drop.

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

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace Faltrum
{
class FaltrumAudioProcessor;

/** The four tracks ("TR 1" .. "TR 4"), on which every sound fits, and the FM sound tag names. */
const SoundBrowserModel& soundBrowserModel();

/** The storage library's table with its bank and tag filters, which fold into a line naming the
    active tags. */
class SoundExplorerPanel : public zandorix::Panel, public SafeChangeListener, public juce::Button::Listener
{
public:
    /** Folds the filters away; on = hidden. */
    class HideFilterButton : public juce::Button
    {
    public:
        HideFilterButton();
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    explicit SoundExplorerPanel (FaltrumAudioProcessor& processor);
    ~SoundExplorerPanel() override;

    bool filtersHidden() const { return hideFilterButton.getToggleState(); }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    SoundExplorerTable table;
    std::unique_ptr<TagButtons> tagButtons;
    BankButtons bankButtons;
    HideFilterButton hideFilterButton;
    ActionButton clearFiltersButton { "Clear filters", {} };
    SmallLabel activeFiltersHeading { "Active Filters" };
    SmallLabel activeFiltersText { "" };
};

/** The project sound pool's table, filling the panel. */
class SoundSlotsPanel : public zandorix::Panel
{
public:
    explicit SoundSlotsPanel (FaltrumAudioProcessor& processor);
    ~SoundSlotsPanel() override;

    void resized() override;

    std::unique_ptr<SoundSlotsTable> table;
};

/** The kit's four track strips side by side. */
class TrackOverviewPanel : public zandorix::Panel
{
public:
    explicit TrackOverviewPanel (FaltrumAudioProcessor& processor);
    ~TrackOverviewPanel() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    std::array<std::unique_ptr<TrackComponent>, 4> tracks;
};

class SoundBrowser : public MainTabComponent, public juce::DragAndDropContainer
{
public:
    explicit SoundBrowser (FaltrumAudioProcessor& processor);
    ~SoundBrowser() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel trackSoundsHeading { "KIT TRACK SOUNDS" };
    SmallLabel poolHeading { "PROJECT SOUND POOL" };
    SmallLabel libraryHeading { "VAULTBAY SOUND LIBRARY" };
    std::unique_ptr<SoundExplorerPanel> explorer;
    std::unique_ptr<SoundSlotsPanel> slotsPanel;
    std::unique_ptr<TrackOverviewPanel> trackOverview;
};
} // namespace Faltrum
