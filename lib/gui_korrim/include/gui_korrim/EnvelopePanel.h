#pragma once

#include "gui_korrim/ModulationPopupMenu.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "gui_shared/graphs/MultimodeFilterComponent.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korrim
{
class KorrimAudioProcessor;
class Sound;

/** Shared steps of the sound pages' layouts. */
namespace SoundPageLayout
{
/** The height of one half of a page split in two: H / 2 rounded (ties to even), at most H. */
int halfHeight (int h) noexcept;
} // namespace SoundPageLayout

/** "FILTER ENVELOPE" of a track: the filter envelope (attack, decay, sustain, release, restart) above and
    the multimode filter (type, frequency, resonance, envelope depth) below, each with an editable graph. */
class EnvelopePanel : public zandorix::Panel,
                      public MachineDataObject::Listener<int, MachineDataObject>,
                      public BaseKnob::Listener,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public SafeChangeListener,
                      public juce::Timer
{
public:
    EnvelopePanel (KorrimAudioProcessor& processor, Sound* sound, int trackIndex);
    ~EnvelopePanel() override;

    void setParameterIds (const juce::Identifier& attack, const juce::Identifier& decay, const juce::Identifier& sustain,
                          const juce::Identifier& release, const juce::Identifier& restart, const juce::Identifier& resonance,
                          const juce::Identifier& frequency, const juce::Identifier& envDepth, const juce::Identifier& filterType);

    /** The parameter a right click at a point of the page opens the menu for; empty for none. */
    juce::Identifier findRightClickTarget (juce::Point<int> positionInPage);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double) override {}
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override {}

    EnvelopePanelGraph<EnvData> envelopeGraph;
    SmallLabel restartLabel { "Restart" }, attackLabel { "Attack" }, decayLabel { "Decay" }, sustainLabel { "Sustain" },
        releaseLabel { "Release" }, frequencyLabel { "Frequency" }, resonanceLabel { "Resonance" }, envDepthLabel { "Env. Depth" },
        filterTitle { "Multimode Filter" }, envelopeTitle { "Filter envelope" };
    TextBoxSlider attackBox, decayBox, sustainBox, releaseBox;
    LabeledOnOffButton restartToggle;
    ModulationSlider attackBar, decayBar, sustainBar, releaseBar;
    zandorix::SelectFilterType filterTypeSelector { { 0, 1, 2, 3, 4, 5, 6 } };
    TextBoxSlider resonanceBox, frequencyBox, envDepthBox;
    zandorix::MultimodeFilterComponent filterGraph;
    ModulationSlider resonanceBar, frequencyBar, envDepthBar;
    juce::Identifier attackId, decayId, sustainId, releaseId, restartId, filterTypeId, frequencyId, resonanceId, envDepthId;

private:
    MachineDataObject* const trackObject;

public:
    ModulationPopupMenu menu;

private:
    void setUpSlider (TextBoxSlider& slider, const juce::String& tooltip);
    void showRestart (bool on);
};
} // namespace Korrim
