#pragma once
// The sample and LFO pages of the track and effects tabs, as plain listings of their parameters until
// their own pages take these places: each lists the display name and current value of every
// identifier its host gives it.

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
} // namespace Korrim
