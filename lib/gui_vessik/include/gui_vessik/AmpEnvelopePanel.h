#pragma once

#include "gui_machine/Labels.h"
#include "gui_machine/Sliders.h"
#include "gui_synth/EnvelopeWidgets.h"
#include "gui_vessik/FilterEnvelopePanel.h"
#include "gui_vessik/SoundPage.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Vessik
{
/** The amplitude envelope of a track's sound: attack, decay, sustain, release, shape with restart and
    infinite release, each text box with a value bar below it. */
class AmpEnvelopePanel : public SoundPage,
                         public SafeChangeListener,
                         public juce::Slider::Listener,
                         public EnvelopeSelector<EnvDataInfRelease>::Listener
{
public:
    using Graph = EnvelopeSelector<EnvDataInfRelease>;

    AmpEnvelopePanel (VessikAudioProcessor& processor, MachineDataObject* object, int trackNumber, int menuMask);
    ~AmpEnvelopePanel() override;

    /** Attack, decay, sustain, release, shape. */
    void setParameterIds (const juce::Identifier& attack, const juce::Identifier& decay, const juce::Identifier& sustain,
                          const juce::Identifier& release, const juce::Identifier& shape);

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void attackChanged (Graph*, int) override;
    void decayChanged (Graph*, int) override;
    void sustainChanged (Graph*, int) override;
    void releaseChanged (Graph*, int) override;
    void resized() override;
    void setHue (int newHue) override;
    void lookAndFeelChanged() override;

    Graph graph;
    SelectEnvelopeShape shapeRow;
    TextBoxSlider attackBox, decayBox, sustainBox, releaseBox;
    ModulationSlider attackBar, decayBar, sustainBar, releaseBar;
    SmallLabel attackCaption { "Attack" }, decayCaption { "Decay" }, sustainCaption { "Sustain" }, releaseCaption { "Release" };

    juce::Identifier attackId, decayId, sustainId, releaseId, shapeId;
    InfiniteRelease release;
    std::vector<RightClickTarget> rightClickTargets() const override;
    juce::Rectangle<int> backdropArea() const override;

private:
    /** Shows a drag's value in the box and, when it differs, the bar, and writes it. */
    void dragged (TextBoxSlider&, ModulationSlider&, const juce::Identifier&, int value);
};
} // namespace Vessik
