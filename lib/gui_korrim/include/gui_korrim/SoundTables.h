#pragma once
// The drum machine's builds of the shared sound tables: its twelve drum tracks, its machine table's
// rule of which sound fits which track, and its tag names.

#include <utility>
#include <vector>

#include "gui_shared/tables/SoundBrowserModel.h"
#include "gui_shared/tables/SoundExplorerTable.h"
#include "gui_shared/tables/SoundSlotsTable.h"
#include "gui_shared/tables/TrackComponent.h"

namespace Korrim
{
class KorrimAudioProcessor;
class Sound;

/** Tracks "BD 1" to "CB 12", machineFitsTrack and the shared tagNames. */
const SoundBrowserModel& soundBrowserModel();

class SoundExplorerTable : public ::SoundExplorerTable
{
public:
    explicit SoundExplorerTable (SoundLibrary& library, SoundPool* pool = nullptr, MachineDataObject* settings = nullptr);

    static std::vector<Row> filterEntries (const std::vector<SoundLibrary::Entry>& entries, int bank, uint32_t tagMask, int trackFilter);
    static std::vector<std::pair<int, juce::String>> menuEntries (int machineType);
};

class SoundSlotsTable : public ::SoundSlotsTable
{
public:
    SoundSlotsTable (SoundPool& pool, SoundLibrary& library, MachineDataObject* settings);
};

/** The strip of the drum track its sound belongs to, on the processor's model. */
class TrackComponent : public ::TrackComponent
{
public:
    TrackComponent (KorrimAudioProcessor& processor, const juce::String& name, Sound& sound);

    static int dropStateFor (const juce::var& description, int track);
};
} // namespace Korrim
