#pragma once
// The SYNTH page of one track: algorithm, ratios and their offsets, harmonics, detune, feedback, the
// X-Y mix, the envelopes of operators A and B and the phase reset, with their live modulation.

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_faltrum/AlgorithmViewer.h"
#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_faltrum/OperatorControls.h"
#include "gui_faltrum/SliderVariants.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/RadioButtonSelector.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace Faltrum
{
class FaltrumAudioProcessor;
class Sound;

class SynthPanel : public zandorix::Panel,
                   public juce::Button::Listener,
                   public juce::Slider::Listener,
                   public SafeChangeListener,
                   public MachineDataObject::Listener<int, MachineDataObject>,
                   public juce::Timer,
                   public HarmonicsComponent::Listener,
                   public DetuneComponent::Listener,
                   public FeedbackComponent::Listener
{
public:
    static constexpr int numAlgorithms = 8;

    /** The five phase reset choices, "OFF" over a row of the other four. */
    class PhaseReset : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster
    {
    public:
        static constexpr int numChoices = 5;

        PhaseReset();
        ~PhaseReset() override;

        /** Selects from data without a message: equal to the selection or outside 0..4 changes nothing. */
        void selectFromData (int n);
        ColorfulActionButton& getButton (int index) { return *buttons[(std::size_t) juce::jlimit (0, numChoices - 1, index)]; }

        void buttonClicked (juce::Button*) override;
        void resized() override;

        int selectedIndex = 0;

    private:
        std::array<std::unique_ptr<ColorfulActionButton>, numChoices> buttons;
    };

    /** The cells of one operator's envelope. */
    struct Envelope
    {
        EnvelopePanelGraph<EnvDataInfRelease> graph;
        SmallLabel heading;
        TextBoxSlider attack, decay, end, delay, levelBox;
        FLVolumeLinearBar level;
        LabeledOnOffButton trig, reset;
        ModulationSlider attackBar, decayBar, endBar, delayBar, levelBar;
        SmallLabel attackLabel { "Attack" }, decayLabel { "Decay" }, endLabel { "End" }, delayLabel { "Delay" }, trigLabel { "Trig" },
            resetLabel { "Reset" }, levelLabel { "Level" };
        juce::Identifier attackId, decayId, endId, levelId, delayId, trigId, resetId;
        int attackNumber, decayNumber, endNumber, delayNumber, levelNumber;
    };

    SynthPanel (FaltrumAudioProcessor& processor, Sound& sound, int trackIndex);
    ~SynthPanel() override;

    /** Watches the page's parameters and sets the double-click values from their defaults. */
    void bindParameters();

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void harmonicsChanged (double h) override;
    void detuneChanged (double d) override;
    void feedbackChanged (double f) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The identifier of the first control, in hit order, whose screen area holds the point; empty when none. */
    juce::Identifier controlAt (juce::Point<int> screenPoint) const;
    /** The live range of a parameter number, {f, max(s, f)}; {0, 0} for a non-finite pair. */
    std::pair<float, float> readModulation (int number);

    ModulationPopupMenu& getMenu() noexcept { return menu; }

    // Children, public for the page's owner and its tests.
    SmallLabel algorithmHeading { "Algorithm" }, ratiosHeading { "Ratios" }, offsetHeading { "Ratio Offset" };
    RadioButtonSelector algorithmSelector { {}, numAlgorithms };
    AlgorithmViewer algorithmViewer;
    AlgorithmArrowButton previousArrow { 0 }, nextArrow { 1 };

    SmallLabel cRatioLabel { "C" }, aRatioLabel { "A" }, b1RatioLabel { "B1" }, b2RatioLabel { "B2" };
    FLIncDecSlider cRatio, aRatio, b1Ratio, b2Ratio;
    ModulationSlider cRatioBar, aRatioBar, b1RatioBar, b2RatioBar;

    SmallLabel cOffsetLabel { "C" }, aOffsetLabel { "A" }, b1OffsetLabel { "B1" }, b2OffsetLabel { "B2" };
    TextBoxSlider cOffset, aOffset, b1Offset, b2Offset;
    ModulationSlider cOffsetBar, aOffsetBar, b1OffsetBar, b2OffsetBar;

    SmallLabel harmonicsLabel { "Harmonics" }, detuneLabel { "Detune" }, feedbackLabel { "Feedback" };
    HarmonicsComponent harmonics;
    DetuneComponent detune;
    FeedbackComponent feedback;
    HighResultionTextBoxSlider harmonicsBox, detuneBox;
    TextBoxSlider feedbackBox;
    ModulationSlider harmonicsBar, detuneBar, feedbackBar;

    Envelope envA, envB;

    SmallLabel mixLabel { "X-Y Mix" };
    MixHorizontalSlider mixSlider;
    TextBoxSlider mixBox;
    ModulationSlider mixBar;

    SmallLabel phaseResetLabel { "Phase reset" };
    PhaseReset phaseReset;

private:
    void setUpEnvelope (Envelope& e, const char* op, const char* number);
    void layOutEnvelope (Envelope& e, int dx, int y0);
    void writeRatioB();
    void showBar (ModulationSlider& bar, double v);
    void paintRatioFrames (juce::Graphics&, const juce::Colour& frame, const juce::Colour& fill) const;
    Envelope* envelopeOf (juce::Component* c);
    std::vector<std::pair<juce::Component*, juce::Identifier>> hitOrder() const;

    FaltrumAudioProcessor& processor;
    Sound& sound;
    const int trackIndex;
    ModulationPopupMenu menu;
    std::vector<juce::Identifier> boundIds;
};
} // namespace Faltrum
