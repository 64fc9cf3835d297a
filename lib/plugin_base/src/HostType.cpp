/*
 * Gives the plugin its own numbering of host applications, with display names, and finds out which
 * host it runs in. The framework's detection result is translated through one table and names are
 * looked up in another, both by linear search with an unknown host as the fallback. An override,
 * when set, takes the place of detection in current(). The check for the AudioUnit validator works
 * from the host's path instead and takes no notice of the override.
 */
#include "plugin_base/HostType.h"

#include <atomic>

namespace HostType
{
namespace
{
// The value is the key, not the position: getName searches for it, so the order of the rows does
// not matter to lookups. A host also needs a row in frameworkMappings before detection can report
// it; a row here alone only makes it known by name and lists it through table().
const Entry entries[] = {
    { UnknownHost, "Unknown" },
    { AbletonLive6, "Ableton Live 6" },
    { AbletonLive7, "Ableton Live 7" },
    { AbletonLive8, "Ableton Live 8" },
    { AbletonLive9, "Ableton Live 9" },
    { AbletonLive10, "Ableton Live 10" },
    { AbletonLiveGeneric, "Ableton Live" },
    { AdobeAudition, "Adobe Audition" },
    { AdobePremierePro, "Adobe Premiere Pro" },
    { AppleGarageBand, "Apple GarageBand" },
    { AppleLogic, "Apple Logic" },
    { AppleMainStage, "Apple MainStage" },
    { Ardour, "Ardour" },
    { AvidProTools, "Avid Pro Tools" },
    { BitwigStudio, "Bitwig Studio" },
    { CakewalkSonar8, "Cakewalk Sonar 8" },
    { CakewalkSonarGeneric, "Cakewalk Sonar" },
    { CakewalkByBandlab, "Cakewalk by Bandlab" },
    { DaVinciResolve, "DaVinci Resolve" },
    { DigitalPerformer, "DigitalPerformer" },
    { FinalCut, "Final Cut" },
    { FruityLoops, "FL Studio" },
    { JUCEPluginHost, "JUCE AudioPluginHost" },
    { MagixSamplitude, "Magix Samplitude" },
    { MagixSequoia, "Magix Sequoia" },
    { MergingPyramix, "Pyramix" },
    { MuseReceptorGeneric, "Muse Receptor" },
    { Pluginval, "pluginval" },
    { Reaper, "Reaper" },
    { Reason, "Reason" },
    { Renoise, "Renoise" },
    { SADiE, "SADiE" },
    { SteinbergCubase4, "Steinberg Cubase 4" },
    { SteinbergCubase5, "Steinberg Cubase 5" },
    { SteinbergCubase5Bridged, "Steinberg Cubase 5 Bridged" },
    { SteinbergCubase6, "Steinberg Cubase 6" },
    { SteinbergCubase7, "Steinberg Cubase 7" },
    { SteinbergCubase8, "Steinberg Cubase 8" },
    { SteinbergCubase8_5, "Steinberg Cubase 8.5" },
    { SteinbergCubase9, "Steinberg Cubase 9" },
    { SteinbergCubase9_5, "Steinberg Cubase 9.5" },
    { SteinbergCubase10, "Steinberg Cubase 10" },
    { SteinbergCubase10_5, "Steinberg Cubase 10.5" },
    { SteinbergCubaseGeneric, "Steinberg Cubase" },
    { SteinbergNuendo3, "Steinberg Nuendo 3" },
    { SteinbergNuendo4, "Steinberg Nuendo 4" },
    { SteinbergNuendo5, "Steinberg Nuendo 5" },
    { SteinbergNuendoGeneric, "Steinberg Nuendo" },
    { SteinbergWavelab5, "Steinberg Wavelab 5" },
    { SteinbergWavelab6, "Steinberg Wavelab 6" },
    { SteinbergWavelab7, "Steinberg Wavelab 7" },
    { SteinbergWavelab8, "Steinberg Wavelab 8" },
    { SteinbergWavelabGeneric, "Steinberg Wavelab" },
    { SteinbergTestHost, "Steinberg TestHost" },
    { StudioOne, "Studio One" },
    { Tracktion3, "Tracktion 3" },
    { TracktionGeneric, "Tracktion" },
    { TracktionWaveform, "Tracktion Waveform" },
    { VBVSTScanner, "VBVSTScanner" },
    { ViennaEnsemblePro, "Vienna Ensemble Pro" },
    { WaveBurner, "WaveBurner" },
};

// Pairs a framework enumerator with this namespace's number. The two are matched by name and never
// converted by cast, so a renumbered framework enumeration does not shift the values used here.
struct FrameworkMapping
{
    juce::PluginHostType::HostType framework;
    int value;
};

// Framework hosts without an entry here (newer Live versions map to generic Live; the AudioUnit
// validators and AU Lab) are told apart by other means or count as unknown.
const FrameworkMapping frameworkMappings[] = {
    { juce::PluginHostType::UnknownHost, UnknownHost },
    { juce::PluginHostType::AbletonLive6, AbletonLive6 },
    { juce::PluginHostType::AbletonLive7, AbletonLive7 },
    { juce::PluginHostType::AbletonLive8, AbletonLive8 },
    { juce::PluginHostType::AbletonLive9, AbletonLive9 },
    { juce::PluginHostType::AbletonLive10, AbletonLive10 },
    { juce::PluginHostType::AbletonLiveGeneric, AbletonLiveGeneric },
    { juce::PluginHostType::AdobeAudition, AdobeAudition },
    { juce::PluginHostType::AdobePremierePro, AdobePremierePro },
    { juce::PluginHostType::AppleGarageBand, AppleGarageBand },
    { juce::PluginHostType::AppleLogic, AppleLogic },
    { juce::PluginHostType::AppleMainStage, AppleMainStage },
    { juce::PluginHostType::Ardour, Ardour },
    { juce::PluginHostType::AvidProTools, AvidProTools },
    { juce::PluginHostType::BitwigStudio, BitwigStudio },
    { juce::PluginHostType::CakewalkSonar8, CakewalkSonar8 },
    { juce::PluginHostType::CakewalkSonarGeneric, CakewalkSonarGeneric },
    { juce::PluginHostType::CakewalkByBandlab, CakewalkByBandlab },
    { juce::PluginHostType::DaVinciResolve, DaVinciResolve },
    { juce::PluginHostType::DigitalPerformer, DigitalPerformer },
    { juce::PluginHostType::FinalCut, FinalCut },
    { juce::PluginHostType::FruityLoops, FruityLoops },
    { juce::PluginHostType::JUCEPluginHost, JUCEPluginHost },
    { juce::PluginHostType::MagixSamplitude, MagixSamplitude },
    { juce::PluginHostType::MagixSequoia, MagixSequoia },
    { juce::PluginHostType::MergingPyramix, MergingPyramix },
    { juce::PluginHostType::MuseReceptorGeneric, MuseReceptorGeneric },
    { juce::PluginHostType::pluginval, Pluginval },
    { juce::PluginHostType::Reaper, Reaper },
    { juce::PluginHostType::Reason, Reason },
    { juce::PluginHostType::Renoise, Renoise },
    { juce::PluginHostType::SADiE, SADiE },
    { juce::PluginHostType::SteinbergCubase4, SteinbergCubase4 },
    { juce::PluginHostType::SteinbergCubase5, SteinbergCubase5 },
    { juce::PluginHostType::SteinbergCubase5Bridged, SteinbergCubase5Bridged },
    { juce::PluginHostType::SteinbergCubase6, SteinbergCubase6 },
    { juce::PluginHostType::SteinbergCubase7, SteinbergCubase7 },
    { juce::PluginHostType::SteinbergCubase8, SteinbergCubase8 },
    { juce::PluginHostType::SteinbergCubase8_5, SteinbergCubase8_5 },
    { juce::PluginHostType::SteinbergCubase9, SteinbergCubase9 },
    { juce::PluginHostType::SteinbergCubase9_5, SteinbergCubase9_5 },
    { juce::PluginHostType::SteinbergCubase10, SteinbergCubase10 },
    { juce::PluginHostType::SteinbergCubase10_5, SteinbergCubase10_5 },
    { juce::PluginHostType::SteinbergCubaseGeneric, SteinbergCubaseGeneric },
    { juce::PluginHostType::SteinbergNuendo3, SteinbergNuendo3 },
    { juce::PluginHostType::SteinbergNuendo4, SteinbergNuendo4 },
    { juce::PluginHostType::SteinbergNuendo5, SteinbergNuendo5 },
    { juce::PluginHostType::SteinbergNuendoGeneric, SteinbergNuendoGeneric },
    { juce::PluginHostType::SteinbergWavelab5, SteinbergWavelab5 },
    { juce::PluginHostType::SteinbergWavelab6, SteinbergWavelab6 },
    { juce::PluginHostType::SteinbergWavelab7, SteinbergWavelab7 },
    { juce::PluginHostType::SteinbergWavelab8, SteinbergWavelab8 },
    { juce::PluginHostType::SteinbergWavelabGeneric, SteinbergWavelabGeneric },
    { juce::PluginHostType::SteinbergTestHost, SteinbergTestHost },
    { juce::PluginHostType::StudioOne, StudioOne },
    { juce::PluginHostType::Tracktion3, Tracktion3 },
    { juce::PluginHostType::TracktionGeneric, TracktionGeneric },
    { juce::PluginHostType::TracktionWaveform, TracktionWaveform },
    { juce::PluginHostType::VBVSTScanner, VBVSTScanner },
    { juce::PluginHostType::ViennaEnsemblePro, ViennaEnsemblePro },
    { juce::PluginHostType::WaveBurner, WaveBurner },
    { juce::PluginHostType::AbletonLive11, AbletonLiveGeneric },
};

// -1 means that no override is set; 0 and above are host numbers that win over detection. Being
// atomic, it can be set on one thread while current() reads it on another.
std::atomic<int> overrideValue { -1 };
} // namespace

// The returned array has static storage: the caller must not free it, and the pointer stays valid
// while the plugin is loaded. The count follows the array by itself when rows are added.
const Entry* table (int& numEntries) noexcept
{
    numEntries = (int) std::size (entries);
    return entries;
}

juce::String getName (int hostType)
{
    for (const auto& e : entries)
        if (e.value == hostType)
            return e.name;

    // Reached for numbers without a row, negative ones included, so a caller always gets a name it
    // can display.
    return "Unknown";
}

// Several framework hosts may share one number, as Live 11 does with generic Live, so the
// translation cannot be reversed without loss.
int fromFramework (juce::PluginHostType::HostType frameworkType) noexcept
{
    for (const auto& m : frameworkMappings)
        if (m.framework == frameworkType)
            return m.value;

    // A host that the framework recognises but the table lacks ends up here, the same as one it
    // does not recognise.
    return UnknownHost;
}

int current()
{
    // The value is read once into a local, so the test and the returned number agree even if
    // setOverride runs in between.
    const int injected = overrideValue.load();

    if (injected >= 0)
        return injected;

    // Nothing is cached here: without an override each call asks the framework again.
    return fromFramework (juce::PluginHostType().type);
}

// Negative numbers are raised to 0, since a stored negative would read as no override: -5 becomes
// an override of 0, while an empty optional stores -1 and brings detection back.
void setOverride (std::optional<int> hostType) { overrideValue.store (hostType.has_value() ? std::max (0, *hostType) : -1); }

// Tells from the path alone, without touching the file system, whether the host is one of Apple's
// AudioUnit validation processes.
bool isAuvalPath (const juce::String& hostPath)
{
    // Both separators are cut in turn, and a path without one passes unchanged. Only the file name
    // remains, so a folder called auval does not count: "/opt/auval/Host" gives "Host", which
    // fails, while "/usr/bin/auvaltool" gives "auvaltool", which passes.
    const auto fileName = hostPath.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    // The comparison is case-sensitive and accepts the text anywhere in the name, so variants with
    // a suffix match too.
    return fileName.contains ("auval") || fileName.contains ("com.apple.audio.InfoHelper");
}

bool isHostAuval() { return isAuvalPath (juce::PluginHostType::getHostPath()); }
} // namespace HostType
