#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The host types the processors tell apart, with this system's own numbering. The numbers appear in
    plug-in log names and decide host-specific behaviour; the framework's own enumeration numbers its
    hosts differently, so values from it always pass through fromFramework(). */
namespace HostType
{
enum Value : int
{
    UnknownHost = 0,
    AbletonLive6 = 1,
    AbletonLive7 = 2,
    AbletonLive8 = 3,
    AbletonLive9 = 4,
    AbletonLive10 = 5,
    AbletonLiveGeneric = 6,
    AdobeAudition = 7,
    AdobePremierePro = 8,
    AppleGarageBand = 9,
    AppleLogic = 10,
    AppleMainStage = 11,
    Ardour = 12,
    AvidProTools = 13,
    BitwigStudio = 14,
    CakewalkSonar8 = 15,
    CakewalkSonarGeneric = 16,
    CakewalkByBandlab = 17,
    DaVinciResolve = 18,
    DigitalPerformer = 19,
    FinalCut = 20,
    FruityLoops = 21,
    JUCEPluginHost = 22,
    MagixSamplitude = 23,
    MagixSequoia = 24,
    MergingPyramix = 25,
    MuseReceptorGeneric = 26,
    Pluginval = 27,
    Reaper = 28,
    Reason = 29,
    Renoise = 30,
    SADiE = 31,
    SteinbergCubase4 = 32,
    SteinbergCubase5 = 33,
    SteinbergCubase5Bridged = 34,
    SteinbergCubase6 = 35,
    SteinbergCubase7 = 36,
    SteinbergCubase8 = 37,
    SteinbergCubase8_5 = 38,
    SteinbergCubase9 = 39,
    SteinbergCubase9_5 = 40,
    SteinbergCubase10 = 41,
    SteinbergCubase10_5 = 42,
    SteinbergCubaseGeneric = 43,
    SteinbergNuendo3 = 44,
    SteinbergNuendo4 = 45,
    SteinbergNuendo5 = 46,
    SteinbergNuendoGeneric = 47,
    SteinbergWavelab5 = 48,
    SteinbergWavelab6 = 49,
    SteinbergWavelab7 = 50,
    SteinbergWavelab8 = 51,
    SteinbergWavelabGeneric = 52,
    SteinbergTestHost = 53,
    StudioOne = 54,
    Tracktion3 = 55,
    TracktionGeneric = 56,
    TracktionWaveform = 57,
    VBVSTScanner = 58,
    ViennaEnsemblePro = 59,
    WaveBurner = 60
};

struct Entry
{
    int value;
    const char* name;
};

/** Every host type, in numbering order. */
const Entry* table (int& numEntries) noexcept;

/** The name of a host type ("Unknown" for a value outside the table). */
juce::String getName (int hostType);

/** This system's number for a host type of the framework's enumeration (UnknownHost when it has none). */
int fromFramework (juce::PluginHostType::HostType frameworkType) noexcept;

/** The host type of the running host: the injected one when set, else the framework's detection. */
int current();

/** Replaces the detection for tests (std::nullopt restores it). */
void setOverride (std::optional<int> hostType);

inline bool isCubase (int hostType) noexcept { return hostType >= SteinbergCubase4 && hostType <= SteinbergCubaseGeneric; }

/** The host application's file name (after the last backslash or slash of its path) names the AudioUnit
    validator ("auval" or "com.apple.audio.InfoHelper", case-sensitive). */
bool isAuvalPath (const juce::String& hostPath);
bool isHostAuval();

/** Sets the injected host type for its lifetime, restoring detection afterwards. */
struct ScopedOverride
{
    explicit ScopedOverride (int hostType) { setOverride (hostType); }
    ~ScopedOverride() { setOverride (std::nullopt); }
    ScopedOverride (const ScopedOverride&) = delete;
    ScopedOverride& operator= (const ScopedOverride&) = delete;
};
} // namespace HostType
