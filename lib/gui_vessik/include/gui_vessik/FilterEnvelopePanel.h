#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Sliders.h"
#include "gui_synth/EnvelopeWidgets.h"
#include "gui_vessik/DestinationBox.h"
#include "gui_vessik/SoundPage.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Vessik
{
/** The release and shape handling the two envelope pages share: a release of 127 is infinite, and
    INFINITE switched off restores the release held before it was switched on. While it is infinite only
    INFINITE changes the release: the release box is disabled and the graph's handle does not move it. */
struct InfiniteRelease
{
    static constexpr int infiniteValue = 127;
    int storedRelease = 0;
    int savedRelease = 126;

    bool isInfinite() const noexcept { return storedRelease == infiniteValue; }

    /** The release after INFINITE was seen `on`. */
    int follow (bool on) noexcept
    {
        if ((storedRelease == infiniteValue) != on)
        {
            if (on)
            {
                savedRelease = storedRelease;
                storedRelease = infiniteValue;
            }
            else
                storedRelease = savedRelease;
        }
        return storedRelease;
    }
};

/** An assignable envelope: attack, decay, sustain, release, shape with restart, infinite release, a
    gate length and two destinations with their depths. Its owner hands it the identifiers. */
class FilterEnvelopePanel : public SoundPage,
                            public BaseKnob::Listener,
                            public SafeChangeListener,
                            public juce::Slider::Listener,
                            public EnvelopeSelector<EnvDataInfRelease>::Listener,
                            public juce::Timer
{
public:
    using Graph = EnvelopeSelector<EnvDataInfRelease>;

    FilterEnvelopePanel (VessikAudioProcessor& processor, MachineDataObject* object, int trackNumber, int menuMask,
                         const juce::String& namePrefix);
    ~FilterEnvelopePanel() override;

    /** Depth 1, depth 2, destination 1, destination 2, shape, attack, decay, sustain, release, gate length. */
    void setParameterIds (const juce::Identifier& depth1, const juce::Identifier& depth2, const juce::Identifier& destination1,
                          const juce::Identifier& destination2, const juce::Identifier& shape, const juce::Identifier& attack,
                          const juce::Identifier& decay, const juce::Identifier& sustain, const juce::Identifier& release,
                          const juce::Identifier& gateLength);

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void attackChanged (Graph*, int) override;
    void decayChanged (Graph*, int) override;
    void sustainChanged (Graph*, int) override;
    void releaseChanged (Graph*, int) override;
    void timerCallback() override { fadeHighlights(); }
    void resized() override;
    void setHue (int newHue) override;

    Graph graph;
    SelectEnvelopeShape shapeRow;
    TextBoxSlider attackBox, decayBox, sustainBox, releaseBox, gateBox;
    SmallLabel attackCaption { "Attack" }, decayCaption { "Decay" }, sustainCaption { "Sustain" }, releaseCaption { "Release" },
        gateCaption { "Gate Length" };
    DestinationBox destinationA, destinationB;
    HighResKnob depth1Knob { "Depth 1" }, depth2Knob { "Depth 2" };

    juce::Identifier depth1Id, depth2Id, shapeId, attackId, decayId, sustainId, releaseId, gateLengthId;
    InfiniteRelease release;
    std::vector<RightClickTarget> rightClickTargets() const override;
    juce::Rectangle<int> backdropArea() const override;

private:
    void setUpBox (TextBoxSlider&, const juce::String& tooltip);
};
} // namespace Vessik
