#pragma once
// The sound and effect pages of the track and effects tabs, as plain listings of their parameters
// until their own pages take these places: each lists the display name and current value of every
// identifier its host gives it. The listing pages of the sound name header, the machine page and the four effects stand
// where SoundNamePanel, SynthPanel and the effect panels are to go.

#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <vector>

namespace Korrim
{
class KorrimAudioProcessor;
class Sound;

/** A page bound to one data object that shows "<display name>: <value>" per identifier. */
class ParameterListPage : public zandorix::Panel, public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    ParameterListPage (KorrimAudioProcessor& processor, MachineDataObject& object, int track);

    /** The identifiers, in order; null identifiers keep their place and show nothing. */
    void setParameterIds (std::vector<juce::Identifier> ids);
    const std::vector<juce::Identifier>& getParameterIds() const noexcept { return parameterIds; }

    /** The lines the page shows, in identifier order (tests and snapshots). */
    juce::StringArray getLines() const;

    void paint (juce::Graphics&) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier&, int) override { repaint(); }

    const int track;

protected:
    MachineDataObject& object;
    std::vector<juce::Identifier> parameterIds;
};

class SynthListPage : public ParameterListPage
{
public:
    SynthListPage (KorrimAudioProcessor& processor, Sound& sound, int track);
    /** The machine panels that take a hue (the page itself here). */
    std::vector<zandorix::Panel*> getMachinePanels() { return { this }; }
};

class SoundNameListPage : public ParameterListPage
{
public:
    SoundNameListPage (KorrimAudioProcessor& processor, int track);
};

class MixerConfigListPage : public ParameterListPage
{
public:
    MixerConfigListPage (KorrimAudioProcessor& processor, Sound& sound);
};

class EnvelopeListPage : public ParameterListPage
{
public:
    EnvelopeListPage (KorrimAudioProcessor& processor, Sound& sound, int track);
};

class AmpEnvelopeListPage : public ParameterListPage
{
public:
    AmpEnvelopeListPage (KorrimAudioProcessor& processor, Sound& sound, int track);
};

class ModulationListPage : public ParameterListPage
{
public:
    ModulationListPage (KorrimAudioProcessor& processor, const juce::String& name, Sound& sound);
    const juce::String modulationName;
};

class CompressorListPage : public ParameterListPage
{
public:
    CompressorListPage (KorrimAudioProcessor& processor, MachineDataObject& fx, int track);
};

class DelayListPage : public ParameterListPage
{
public:
    DelayListPage (KorrimAudioProcessor& processor, MachineDataObject& fx, int track);
};

class DistortionListPage : public ParameterListPage
{
public:
    DistortionListPage (KorrimAudioProcessor& processor, MachineDataObject& fx, int track);
};

class ReverbListPage : public ParameterListPage
{
public:
    ReverbListPage (KorrimAudioProcessor& processor, MachineDataObject& fx, int track);
};
} // namespace Korrim
