/*
 * Ties the shared sound tables and track component to this machine by passing one common model to
 * their global base classes. The model holds the track names, the rule for which machine types fit
 * a track, and the tag names; the constructors and functions below add it to the arguments they
 * forward.
 */
#include "gui_korrim/SoundTables.h"

#include "gui_shared/SoundTags.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimMachineTable.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
const SoundBrowserModel& soundBrowserModel()
{
    // Built on the first call and shared from then on, so references to it stay valid until the
    // program ends.
    static const SoundBrowserModel model = []
    {
        SoundBrowserModel m;
        // Names are added in track order, so the position in the list is the track index.
        for (int t = 0; t < numDrumTracks; ++t)
            m.trackNames.add (getTrackName (t));
        m.soundFits = [] (int machineType, int track) { return machineFitsTrack (machineType, track); };
        m.tagNames = tagNames;
        return m;
    }();
    return model;
}

SoundExplorerTable::SoundExplorerTable (SoundLibrary& library, SoundPool* pool, MachineDataObject* settings)
    : ::SoundExplorerTable (library, pool, settings, soundBrowserModel())
{
}

std::vector<SoundExplorerTable::Row> SoundExplorerTable::filterEntries (const std::vector<SoundLibrary::Entry>& entries, int bank,
                                                                        uint32_t tagMask, int trackFilter)
{
    // The leading :: names the global base; SoundExplorerTable alone would mean this class.
    return ::SoundExplorerTable::filterEntries (entries, bank, tagMask, trackFilter, soundBrowserModel());
}

std::vector<std::pair<int, juce::String>> SoundExplorerTable::menuEntries (int machineType)
{
    return ::SoundExplorerTable::menuEntries (machineType, soundBrowserModel());
}

SoundSlotsTable::SoundSlotsTable (SoundPool& pool, SoundLibrary& library, MachineDataObject* settings)
    : ::SoundSlotsTable (pool, library, settings, soundBrowserModel())
{
}

// The track number is taken from the sound itself, so the two cannot disagree.
TrackComponent::TrackComponent (KorrimAudioProcessor& processor, const juce::String& name, Sound& sound)
    : ::TrackComponent (&processor, sound, sound.getTrack(), processor.getKorrimInterface().getSettings(),
                        processor.getKorrimInterface().getSoundPool(), processor.getKorrimInterface().getSoundLibrary(), name,
                        soundBrowserModel())
{
}

int TrackComponent::dropStateFor (const juce::var& description, int track)
{
    return ::TrackComponent::dropStateFor (description, track, soundBrowserModel());
}
} // namespace Korrim
