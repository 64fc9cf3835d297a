#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_korrim/SoundExplorerPanel.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/MainTabComponent.h"
#include "gui_korrim/SoundTables.h"
#include "korrim_model/Settings.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Korrim
{
class KorrimAudioProcessor;
}

/** The project sound pool with its "Clear" button, which deletes the selected slots after asking. */
class SoundSlotsPanel : public zandorix::Panel, public juce::Button::Listener
{
public:
    explicit SoundSlotsPanel (Korrim::KorrimAudioProcessor&);
    ~SoundSlotsPanel() override;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<Korrim::SoundSlotsTable> table;
    std::unique_ptr<ActionButton> clearButton;
};

/** The twelve track strips, laid out like the instrument's pads: track 1 bottom left. */
class TrackOverviewPanel : public zandorix::Panel, public SafeChangeListener, public MachineDataObject::Listener<int, Korrim::Settings>
{
public:
    explicit TrackOverviewPanel (Korrim::KorrimAudioProcessor&);
    ~TrackOverviewPanel() override;

    void resized() override;
    /** From the pool or the library table: highlights the strips that the first selected sound fits,
        or clears the highlights for an empty one. */
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void onDataChanged (Korrim::Settings*, const juce::Identifier&, int) override;

    std::array<std::unique_ptr<Korrim::TrackComponent>, 12> tracks;
    int activeEditTrack = -1;
};

/** The "Sound Browser" page: the kit's track sounds, the project sound pool and the storage
    library, between which sounds move by drag and drop. */
class SoundBrowser : public MainTabComponent, public juce::DragAndDropContainer
{
public:
    explicit SoundBrowser (Korrim::KorrimAudioProcessor&);
    ~SoundBrowser() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel trackHeading { "KIT TRACK SOUNDS" };
    SmallLabel poolHeading { "PROJECT SOUND POOL" };
    SmallLabel libraryHeading { "VAULTBAY SOUND LIBRARY" };
    std::unique_ptr<SoundExplorerPanel> explorerPanel;
    std::unique_ptr<SoundSlotsPanel> slotsPanel;
    std::unique_ptr<TrackOverviewPanel> overviewPanel;
};
