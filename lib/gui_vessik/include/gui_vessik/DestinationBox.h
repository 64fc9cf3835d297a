#pragma once

#include "gui_synth/SynthButtons.h"
#include "gui_vessik/DataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MachineDataUpdateTimer;

namespace Vessik
{
class Kit;
class VessikAudioProcessor;

/** One submenu of the destination popup: its bit, its title and its parameters for the sound of a
    track, the effects and the CV outputs (`targetTrack` 0..3, 4, 5). */
struct DestinationGroup
{
    int bit;
    const char* title;
    std::vector<juce::Identifier> sound, fx, cv;

    const std::vector<juce::Identifier>& forTrack (int track) const;
};

/** The groups in popup order; bit 0x4000 has four entries ("CV A" .. "CV D"), the none bit 0x8000
    one entry without a title. */
const std::vector<DestinationGroup>& destinationGroups();
/** The group mask of a group set (`categoryMaskIndex` 0..12); 0 for any other index. */
int destinationGroupMask (int categoryMaskIndex);
constexpr int numDestinationGroupSets = 13;
/** The none parameter of a target track: `Sound_None` (0..3 and any other), `FX_None` (4), `CV_None` (5). */
const juce::Identifier& noneIdForTrack (int targetTrack);

/** What the two destination boxes share: the drop-down button, the edited identifier and the
    combo-box style opening through a deferred popup. */
template <typename Obj>
class DestinationBoxBase : public juce::Component, public DataListener<Obj>, public juce::SettableTooltipClient
{
public:
    DestinationBoxBase (VessikAudioProcessor& processor, Obj* object, const juce::Identifier& id);
    ~DestinationBoxBase() override;

    /** Watches `id` instead of the identifier before it. */
    void setParameterId (const juce::Identifier& id);
    juce::Identifier getParameterId() const { return parameterId.get(); }

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    /** Builds the popup, runs it and applies the choice. */
    virtual void showMenu() = 0;

    ButtonWithArrow button;
    int targetTrack = 0;
    int categoryMaskIndex = 0;
    bool menuActive = false;

protected:
    /** Runs the popup for the lookup object and applies the choice; false when the box went away
        while it was open. chosen: called with a chosen number other than the none number. */
    bool runPopup (const MachineDataObject& lookup, const std::function<void (int number)>& chosen);

    SharedIdentifier parameterId;
};

/** Edits a destination parameter (number << 8) of a sound, the effects or the CV outputs. */
class DestinationBox : public DestinationBoxBase<MachineDataObject>
{
public:
    DestinationBox (VessikAudioProcessor& processor, MachineDataObject* object, const juce::Identifier& id);

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void showMenu() override;
};

/** Edits a performance macro slot's destination, held by the kit, which names a parameter of the
    object the slot's track selects. */
class PerformanceDestinationBox : public DestinationBoxBase<Kit>
{
public:
    PerformanceDestinationBox (VessikAudioProcessor& processor, Kit* kit, int categoryMaskIndex, int targetTrack);

    void onDataChanged (Kit*, const juce::Identifier&, int value) override;
    void showMenu() override;
    /** Shows `currentDestination` as named by the object of `targetTrack`. */
    void refresh();
    /** 0..3 the sound of that track (below 0: track 1), 4 the effects, 5 the CV, above 5 track 4's sound. */
    MachineDataObject& targetObject() const;

    int currentDestination = -1;

private:
    Kit& kit;
};
} // namespace Vessik
