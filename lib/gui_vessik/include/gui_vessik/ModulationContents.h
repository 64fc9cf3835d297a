#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_vessik/DestinationBox.h"

#include <memory>
#include <vector>

namespace Vessik
{
class Kit;
class VessikAudioProcessor;

/** The rows of a controller source's content: a destination box and a depth knob each, and a
    "Bipolar" toggle shown once its identifier is given. Depth: stored (knob + 128) << 8; bipolar
    stored 256 on, 0 off. */
class ControllerModulationContent : public zandorix::Panel,
                                    public juce::Button::Listener,
                                    public BaseKnob::Listener,
                                    public DataListener<MachineDataObject>,
                                    public juce::Timer
{
public:
    ~ControllerModulationContent() override;

    /** Row `row` edits these two identifiers; a row outside the content is ignored. */
    void setParameterIds (int row, const juce::Identifier& depthId, const juce::Identifier& destinationId);
    void setBipolarParameterId (const juce::Identifier& id);
    juce::Identifier getBipolarParameterId() const { return bipolarId.get(); }

    void buttonClicked (juce::Button*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void timerCallback() override;

    LabeledOnOffButton bipolarButton { "Bipolar" };
    std::vector<std::unique_ptr<SmallLabel>> destinationLabels, depthLabels;
    std::vector<std::unique_ptr<DestinationBox>> destinationBoxes;
    std::vector<std::unique_ptr<DuodirectionalKnob>> depthKnobs;
    std::vector<juce::Identifier> depthIds;
    const int rowCount;

protected:
    ControllerModulationContent (VessikAudioProcessor& processor, int rowCount, MachineDataObject* object,
                                 const juce::Identifier& placeholder, bool withLabels, const juce::String& bipolarTooltip);

    /** The bottom strip's toggle and the rows' tops and heights, for an inner width w. */
    struct Rows
    {
        std::vector<int> y, height;
    };
    Rows layOutRows (int innerWidth);

    SharedIdentifier bipolarId;
};

/** A controller source of a track's sound. */
class SoundModulationTabContent : public ControllerModulationContent
{
public:
    SoundModulationTabContent (VessikAudioProcessor& processor, int rowCount, MachineDataObject* sound);
    void resized() override;
    void setHue (int hue) override;
};

/** A controller source of the effects: five rows without labels. */
class FxModulationTabContent : public ControllerModulationContent
{
public:
    FxModulationTabContent (VessikAudioProcessor& processor, MachineDataObject* fx);
    void resized() override;
    void setHue (int hue) override;
    /** Every box edits the effects object's destinations (track 4). */
    void useEffectsTrack();
    /** Every box offers group set 7 (LFO 1, LFO 2, External, Chorus, Delay, Reverb). */
    void useEffectsGroups();
};

/** A controller source of the CV outputs. */
class ModulationTabContent : public ControllerModulationContent
{
public:
    ModulationTabContent (VessikAudioProcessor& processor, int rowCount, MachineDataObject* cv);
    void resized() override;
    void setHue (int hue) override;
};

/** The five slots of one performance macro: per row a track selector ("TRK 1" .. "CV"), a destination
    box and a depth knob; a "Bipolar" toggle stored 1 on, 0 off. */
class ModulationPerformanceContent : public zandorix::Panel,
                                     public juce::Button::Listener,
                                     public DataListener<Kit>,
                                     public juce::ComboBox::Listener,
                                     public BaseKnob::Listener,
                                     public juce::Timer
{
public:
    ModulationPerformanceContent (VessikAudioProcessor& processor, int rowCount);
    ~ModulationPerformanceContent() override;

    void setParameterIds (int row, const juce::Identifier& depthId, const juce::Identifier& destinationId, const juce::Identifier& trackId);
    void setBipolarParameterId (const juce::Identifier& id);
    /** Forgets the rows' depth and track identifiers (the watched ones go with clearIds). */
    void clearRowIds();

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void onDataChanged (Kit*, const juce::Identifier&, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void timerCallback() override;

    /** The group set and track of row `row`'s box for a slot track (0..3 a sound, 4 effects, 5 CV). */
    void targetRow (int row, int track);

    std::vector<std::unique_ptr<juce::ComboBox>> trackSelectors;
    std::vector<std::unique_ptr<PerformanceDestinationBox>> destinationBoxes;
    std::vector<std::unique_ptr<DuodirectionalKnob>> depthKnobs;
    SharedIdentifier bipolarId;
    std::unique_ptr<LabeledOnOffButton> bipolarButton;
    std::vector<juce::Identifier> depthIds, trackIds;
    Kit* const kit;
    const int rowCount;
};
} // namespace Vessik
