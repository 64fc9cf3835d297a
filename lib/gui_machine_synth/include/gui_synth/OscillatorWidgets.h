#pragma once

#include <array>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/IconFontButtons.h"
#include "gui_machine/RadioButtonSelector.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** The sub-oscillator choice: OFF, one octave, two octaves, 25% pulse, fifth; no title shows. */
class SUBOscSelector : public RadioButtonSelector
{
public:
    SUBOscSelector();

    void resized() override;
    void setHue (int newHue) override;
};

/** The eight waveform buttons of an oscillator; index = waveform number. */
class SelectOscillatorWaveform : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster, public HasHue
{
public:
    static constexpr int numWaveforms = 8;

    /** `feedbackMode`: button 6 picks the filter 1 feedback (first oscillator) or the neighbour oscillator. */
    explicit SelectOscillatorWaveform (bool feedbackMode);
    ~SelectOscillatorWaveform() override;

    void setSelectedIndex (int i);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void setHue (int newHue) override;

    std::array<std::unique_ptr<ColourfulFontButton>, numWaveforms> buttons;

private:
    int selectedIndex = 0;
};

/** One period of an oscillator waveform in the unit square, added four times at x −1, 0, 1 and 2; empty for
    waveforms that are not drawn (4..7). `v` (pulse width) is clamped to −64..63. */
juce::Path createOscillatorWaveformPath (int v, int w);

/** A drawing of the chosen waveform; dragging sideways changes the pulse width −64..63. */
class OscillatorSelector : public juce::Component,
                           public juce::Slider::Listener,
                           public SafeChangeListener,
                           public juce::SettableTooltipClient,
                           public HasHue
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void oscillatorValueChanged (OscillatorSelector*, int value) = 0;
    };

    /** A slider that paints nothing; the mouse wheel follows the shared preference. */
    class InvisibleSlider : public juce::Slider, public MouseWheelValueChangeEnabler
    {
    public:
        InvisibleSlider();
        void paint (juce::Graphics&) override {}
        void setMouseWheelEnabled (bool enabled) override { setScrollWheelEnabled (enabled); }
    };

    explicit OscillatorSelector (bool feedbackMode);
    ~OscillatorSelector() override;

    void setValue (int v);
    int getValue() const noexcept { return value; }
    void setWaveform (int w);
    int getWaveform() const noexcept { return waveform; }

    void addListener (Listener*);
    void removeListener (Listener*);
    void setTooltip (const juce::String&) override;

    void sliderValueChanged (juce::Slider*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override {}
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void mouseDrag (const juce::MouseEvent&) override { repaint(); }

    /** The text shown for waveforms 4..7, empty for drawn ones. */
    juce::String waveformText() const;

    InvisibleSlider slider;
    juce::Path path; ///< the waveform in pixels
    const bool feedbackMode;

private:
    void rebuildPath();
    int value = 0;
    int waveform = 2;
    std::vector<Listener*> listeners;
};
