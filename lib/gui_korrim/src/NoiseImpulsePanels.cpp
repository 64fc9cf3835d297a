/*
 * Describes the noise and impulse voice panels as constant row tables that the constructors hand
 * to VoicePanel. The one control that needs code of its own is the impulse polarity, a pair of
 * buttons wrapped in a custom control that the impulse table creates through a factory function. A
 * click on the pair is broadcast to the panel and written as a parameter by sourceChanged(), and
 * apply() turns a parameter value back into the selected button.
 */
#include "gui_korrim/NoiseImpulsePanels.h"

#include "VoicePanelRows.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/HouseFonts.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
using namespace VoiceRows;

constexpr const char* polarityTip = "Sets the polarity, positive or negative.";

/** The polarity selector, 70 x 26 and centred in its column at y 26; writes index << 8. Its label carries
    the selector's tooltip too. */
class PolarityControl : public VoiceControl
{
public:
    static constexpr int width = 70, height = 26;

    PolarityControl (VoicePanel& p, const VoiceControlRow& r) : VoiceControl (p, r)
    {
        panel.addAndMakeVisible (selector);
        // The panel is the listener, not this control; sourceChanged() is where the control claims
        // its own selector's broadcast.
        selector.addChangeListener (&panel);
        selector.setTooltip (polarityTip);
    }

    void allControlsAdded() override
    {
        // Labels are looked up by control index, so the control first has to find itself in the
        // panel, which works once the controls have been added. A missing label is skipped.
        for (std::size_t i = 0; i < panel.getNumControls(); ++i)
            if (&panel.getControl (i) == this)
                if (auto* label = panel.getLabel (i))
                    label->setTooltip (polarityTip);
    }

    // Undoes the scaling in sourceChanged(): 0 selects the first button and 256 the second.
    void apply (int d) override { selector.setSelectedIndex (d / 256); }
    void layOut (int x, int w, int) override { selector.setBounds (x + (w - width) / 2, 26, width, height); }
    std::vector<juce::Component*> getHitTargets() override { return { &selector }; }

    bool sourceChanged (SafeChangeBroadcaster& source) override
    {
        // False leaves a broadcast from another source unclaimed.
        if (&source != &selector)
            return false;
        panel.write (getId(), selector.getSelectedIndex() * 256);
        return true;
    }

    ImpulsePanel::PolarityComponent selector;
};

std::unique_ptr<VoiceControl> makePolarity (VoicePanel& p, const VoiceControlRow& r) { return std::make_unique<PolarityControl> (p, r); }

// Built (and tried by a right click) in another order than they stand.
constexpr VoiceControlRow noiseRows[] = {
    named (uni (&Sound_NoiseGenLPFreq, "LP Frequency", "Sets the lowpass filtering cutoff frequency.", 0, 0), "LP Freq"),
    named (uni (&Sound_NoiseGenHPFreq, "HP Frequency", "Sets the highpass filtering cutoff frequency.", 4, 1), "HP Freq"),
    uni (&Sound_NoiseGenAttackTime, "Attack Time", "Sets the length of the attack phase.", 2, 2),
    uni (&Sound_NoiseGenDecayTime, "Decay Time", "Sets the length of the decay phase.", 3, 3),
    named (uni (&Sound_NoiseGenLPReso, "LP Resonance",
                "Sets the amount of resonance around the cutoff frequency of the LP Filter. Zero value quenches resonance altogether.", 1,
                4),
           "LP Reso"),
    uni (&Sound_NoiseGenSweepTime, "Sweep Time",
         "Sets the time it takes for the sweep to complete, from the depth set by Sweep Depth. Low values result in snappy sweeps, while "
         "high values result in longer sweeps.",
         6, 5),
    bip (&Sound_NoiseGenSweepDepth, "Sweep Depth",
         "Sets the depth of the LP Filter sweep. Negative values for below, positive values for above the threshold.", 5, 6),
    uni (&Sound_NoiseGenLevel, "Level", "Sets the volume of the noise.", 7, 7),
};

// The closing numbers run 0, 1, 3, 2: Level is listed before Polarity although its number is
// higher. List order and number are separate settings, so moving a row does not call for
// renumbering it.
constexpr VoiceControlRow impulseRows[] = {
    uni (&Sound_ImpulseAttackTime, "Attack Time", "Sets the length of the attack phase.", 0),
    uni (&Sound_ImpulseDecayTime, "Decay Time", "Sets the length of the decay phase.", 1),
    uni (&Sound_ImpulseLevel, "Level", "Sets the volume of the impulse.", 3),
    choice (VoiceControlKind::custom, &Sound_ImpulsePolarity, "Polarity", polarityTip, 2),
};

constexpr VoicePanelTable noiseTable = makeVoicePanelTable ("NoiseGenPanel", 15, noiseRows);
// The custom row in impulseRows is the reason for passing makePolarity; the noise rows have no
// custom kind and do without a factory.
constexpr VoicePanelTable impulseTable = makeVoicePanelTable ("ImpulsePanel", 16, impulseRows, 4, {}, &makePolarity);

std::vector<std::unique_ptr<ActionButton>> polarityButtons()
{
    std::vector<std::unique_ptr<ActionButton>> buttons;
    // The order matters, because the selected index is the value written: "4" comes first, "5"
    // second.
    for (auto* text : { "4", "5" })
    {
        auto b = std::make_unique<FontActionButton> (text);
        b->font = getFontZandorix (20.0f);
        buttons.push_back (std::move (b));
    }
    return buttons;
}
} // namespace

NoiseGenPanel::NoiseGenPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, noiseTable) {}
const VoicePanelTable& NoiseGenPanel::panelTable() { return noiseTable; }

ImpulsePanel::ImpulsePanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, impulseTable) {}
const VoicePanelTable& ImpulsePanel::panelTable() { return impulseTable; }

//==============================================================================
ImpulsePanel::PolarityComponent::PolarityComponent() : SmallChoiceSelector (polarityButtons()) {}

void ImpulsePanel::PolarityComponent::resized()
{
    const int w = getWidth();
    const int b = std::max (0, std::min (getHeight(), 30) - 2);
    // At the control's 70 x 26 size, half is 35 and both buttons become 33 x 24, at x 1 and x 36.
    // With an odd width of 71 the first half takes 36 and the second 35.
    const int half = juce::roundToInt (static_cast<float> (w) * 0.5f);
    const int w0 = std::min (w, half);
    getButton (0).setBounds (1, 1, std::max (0, w0 - 2), b);
    getButton (1).setBounds (w0 + 1, 1, std::max (0, std::min (w - w0, half) - 2), b);
}
} // namespace Korrim
