#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Sliders.h"
#include "gui_vessik/SoundPage.h"

namespace Vessik
{
class Sound;

/** The settings both oscillators of a track's sound share: vibrato, slide and portamento, sync and restart,
    drift and the noise generator. Bound to its fifteen identifiers from construction on. */
class OscillatorCommon : public SoundPage,
                         public juce::ComboBox::Listener,
                         public BaseKnob::Listener,
                         public juce::Button::Listener,
                         public juce::Timer
{
public:
    /** A section title: the text centred between two lines at half height. */
    class Title : public juce::Component
    {
    public:
        explicit Title (const juce::String& text);
        void paint (juce::Graphics&) override;

        static juce::Font titleFont();
        /** Where the text goes: (d, 0, t, height). */
        juce::Rectangle<int> textArea() const;

        const juce::String text;
    };

    OscillatorCommon (VessikAudioProcessor& processor, Sound* sound);
    ~OscillatorCommon() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override { fadeHighlights(); }
    void resized() override;

    std::vector<RightClickTarget> rightClickTargets() const override;
    /** The page paints no backdrop. */
    juce::Rectangle<int> backdropArea() const override { return {}; }

    Title vibratoTitle { "VIBRATO" }, slideTitle { "SLIDE" }, syncTitle { "SYNC" }, noiseTitle { "NOISE" };

    UnidirectionalKnob vibratoSpeedKnob { {} }, vibratoDepthKnob { {} };
    FadeSlider vibratoFadeSlider { {} };
    DuodirectionalKnob bendDepthKnob { {} };
    UnidirectionalKnob slideTimeKnob { {} };
    LabeledOnOffButton legatoButton { "Legato" };
    juce::ComboBox portamentoCombo;
    UnidirectionalKnob syncAmountKnob { {} };
    LabeledOnOffButton restartButton { "Osc. Restart" }, driftButton { "Osc. Drift" };
    juce::ComboBox syncCombo;
    UnidirectionalKnob sampleAndHoldKnob { {} };
    DuodirectionalKnob colorKnob { {} };
    FadeSlider noiseFadeSlider { {} };
    UnidirectionalKnob noiseLevelKnob { "Level" };

    SmallLabel vibratoSpeedCaption { "Speed" }, vibratoDepthCaption { "Depth" }, vibratoFadeCaption { "Fade" },
        bendDepthCaption { "Bend Depth" }, slideTimeCaption { "Slide Time" }, portamentoCaption { "Mode" },
        syncAmountCaption { "Sync Amount" }, syncModeCaption { "Mode" }, sampleAndHoldCaption { "Sample & Hold" }, colorCaption { "Color" },
        noiseFadeCaption { "Fade" }, noiseLevelCaption { "Level" };

private:
    void setUpOwnKnob (BaseKnob&, const juce::String& tooltip, bool sizeModeOne = true);
};
} // namespace Vessik
