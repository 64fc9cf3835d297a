#pragma once

#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** The dual VCO's configuration knob, 0..79: a mode ("+", "R", "F", "FR" for v / 20), the two
    oscillators' waves as icon-font glyphs and, for even values, the reset line under them. */
class OscillatorConfigComponent : public UnidirectionalKnob
{
public:
    OscillatorConfigComponent();
    ~OscillatorConfigComponent() override;

    void paint (juce::Graphics&) override;

    /** "+", "R", "F" or "FR" for v / 20; "Error" for v outside 0..79. */
    static juce::String modeText (int v);
    /** The left oscillator's glyph: "0" for v % 20 below 10, else ":". */
    static juce::String leftGlyph (int v);
    /** The right oscillator's glyph "0", ";", "Z", ":" or "W" for (v / 2) % 5. */
    static juce::String waveGlyph (int v);
    /** Even values reset the oscillators on each trig. */
    static bool drawsResetLine (int v) { return v % 2 == 0; }

    static constexpr juce::uint32 discColour = 0xff1f1f1f;
};

/** Machine type 28: two oscillators with their own decays ("Inf" at 127), the configuration, bend,
    balance and level. */
class DualVCOPanel : public VoicePanel
{
public:
    DualVCOPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
