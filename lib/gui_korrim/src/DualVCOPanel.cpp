/*
 * Describes one voice panel as a constexpr table of control rows and supplies the controls that
 * need a knob of their own. DualVCOPanel hands the table to its VoicePanel base, and makeOwnKnob
 * turns a custom row into a list knob or the configuration knob, wrapped in an OwnKnobControl.
 * From then on device values reach the knob through apply, and the user's turns go back to the
 * panel through knobChanged. OscillatorConfigComponent draws its single integer as a mode text,
 * two glyphs and an optional line.
 */
#include "gui_korrim/DualVCOPanel.h"

#include "VoicePanelRows.h"
#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/ValueTexts.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
using namespace VoiceRows;

constexpr int maxConfig = 79;

/** A unipolar knob of a kind of its own (the decay list knobs, the configuration knob). */
class OwnKnobControl : public VoiceControl
{
public:
    OwnKnobControl (VoicePanel& p, const VoiceControlRow& r, std::unique_ptr<BaseKnob> k) : VoiceControl (p, r), knob (std::move (k))
    {
        // The control owns the knob; k is empty after the move, so the body works on the member.
        VoiceScheme::setUpKnob (panel, *knob, juce::String (juce::CharPointer_UTF8 (r.tooltip)), panel.getMouseWheelPreference(), panel);
        if (dynamic_cast<OscillatorConfigComponent*> (knob.get()) != nullptr)
            knob->setRange (0.0, maxConfig, 1.0);
        VoiceScheme::setDoubleClickDefault (*knob, panel.getTrackDataObject(), getId(), false);
    }

    // Sets the knob without notifying, so a value that came from the device isn't written back
    // through knobChanged.
    void apply (int d) override { knob->setKnobValue (VoiceScheme::deviceToUnipolar (d), juce::dontSendNotification); }
    void layOut (int x, int w, int) override { knob->setBounds (x, 20, std::max (0, w), 54); }
    std::vector<juce::Component*> getHitTargets() override { return { knob.get() }; }
    BaseKnob* getKnob() noexcept override { return knob.get(); }

    // Returns false and writes nothing for a knob that isn't this control's; for its own knob it
    // lights the highlight and sends the converted value under the row's identifier.
    bool knobChanged (BaseKnob& k, double v) override
    {
        if (&k != knob.get())
            return false;
        k.highlight = 1.0f;
        k.repaint();
        panel.write (getId(), VoiceScheme::unipolarToDevice (v));
        return true;
    }

private:
    std::unique_ptr<BaseKnob> knob;
};

std::unique_ptr<VoiceControl> makeOwnKnob (VoicePanel& p, const VoiceControlRow& r)
{
    std::unique_ptr<BaseKnob> knob;
    // Compares addresses, not identifier texts: the row must point at the Sound_DVCOOscConfig
    // object itself to get the configuration knob.
    if (r.id == &Sound_DVCOOscConfig)
        knob = std::make_unique<OscillatorConfigComponent>();
    else
        knob = std::make_unique<ListKnob> (juce::String (r.knobText()), 127, infOrNumberText, ValueToPath {});
    return std::make_unique<OwnKnobControl> (p, r, std::move (knob));
}

constexpr const char* configTip = "Configures the two oscillators, which wave they use and how they interact. + is add, F is feedback, R "
                                  "is Ring mod and FR is feedback + ring mod. The bottom line means reset.";

constexpr VoiceControlRow dvcoRows[] = {
    bip (&Sound_DVCOOsc1Tune, "Osc 1 Tune", "Sets the pitch of oscillator 1.", 0),
    bip (&Sound_DVCOOsc2Detune, "Osc 2 Detune", "Sets the detuning of oscillator 2 with respect to the tuning of oscillator 1.", 1),
    make (VoiceControlKind::custom, &Sound_DVCOOsc1Decay, "Osc 1 Decay", "Sets the length of the decay phase for oscillator 1.", 2, -1,
          true),
    make (VoiceControlKind::custom, &Sound_DVCOOsc2Decay, "Osc 2 Decay", "Sets the length of the decay phase for oscillator 2.", 3, -1,
          true),
    make (VoiceControlKind::custom, &Sound_DVCOOscConfig, "Osc Config", configTip, 4, -1, true),
    bip (&Sound_DVCOBend, "Bend", "Start bend for the oscillators.", 5),
    bip (&Sound_DVCOBalance, "Balance", "Balance between the two oscillators.", 6),
    uni (&Sound_DVCOLevel, "Level", "Sets the synth volume.", 7),
};

constexpr VoicePanelTable dvcoTable = makeVoicePanelTable ("DualVCOPanel", 28, dvcoRows, 8, {}, &makeOwnKnob);
} // namespace

DualVCOPanel::DualVCOPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, dvcoTable) {}
const VoicePanelTable& DualVCOPanel::panelTable() { return dvcoTable; }

//==============================================================================
OscillatorConfigComponent::OscillatorConfigComponent() : UnidirectionalKnob (juce::String()) {}
OscillatorConfigComponent::~OscillatorConfigComponent() = default;

// Splits 0 to 79 into four blocks of 20, one per mode: 45 / 20 = 2 gives F. A value outside that
// range gives Error before the array is touched.
juce::String OscillatorConfigComponent::modeText (int v)
{
    static const juce::StringArray modes { "+", "R", "F", "FR" };
    return juce::isPositiveAndBelow (v, maxConfig + 1) ? modes[v / 20] : juce::String ("Error");
}

// Halves each block of 20: 45 % 20 = 5 gives the first glyph, 50 % 20 = 10 the second.
juce::String OscillatorConfigComponent::leftGlyph (int v) { return std::abs (v % 20) < 10 ? "0" : ":"; }

// Drops the lowest bit, then runs through five glyphs every ten values: 45 / 2 = 22 and 22 % 5 = 2
// give Z, the same as for 44. The absolute value keeps the index from going negative.
juce::String OscillatorConfigComponent::waveGlyph (int v)
{
    static const juce::StringArray waves { "0", ";", "Z", ":", "W" };
    return waves[std::abs ((v / 2) % 5)];
}

void OscillatorConfigComponent::paint (juce::Graphics& g)
{
    UnidirectionalKnob::paint (g);
    const int w = getWidth(), h = getHeight();
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setColour (juce::Colour (discColour));
        g.fillEllipse (juce::Rectangle<int> ((w - 20) / 2, (h - 20) / 2 - 5, 20, 20).toFloat());
    }
    // The knob drawing restores the context, leaving no colour of its own: the value label's stands out on
    // the dark disc.
    g.setColour (findColour (valueLabelTextColourId));
    const int v = static_cast<int> (getValue());
    // Drawn before setFont below, which switches to the font that the two glyphs use.
    g.drawText (modeText (v), 0, 0, w, h, juce::Justification::centred, true);
    g.setFont (getFontZandorix (10.0f));
    const int cx = (w - 12) / 2, cy = (h - 12) / 2 - 9;
    g.drawText (leftGlyph (v), cx - 7, cy, 12, 12, juce::Justification::centred, true);
    g.drawText (waveGlyph (v), cx + 7, cy, 12, 12, juce::Justification::centred, true);
    if (drawsResetLine (v))
        g.fillRect (cx, (h - 12) / 2 + 11, 12, 1);
}
} // namespace Korrim
