#pragma once
// The sampler's "Sound Browser" section: its eight track strips, the project sound pool and the
// storage library, on the shared sound tables.

#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/MainTabComponent.h"
#include "gui_shared/tables/SoundBrowserModel.h"
#include "gui_shared/tables/SoundExplorerTable.h"
#include "gui_shared/tables/SoundSlotsTable.h"
#include "gui_shared/tables/TrackComponent.h"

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
    SoundExplorerTable libraryTable;
};
} // namespace Brenvik
