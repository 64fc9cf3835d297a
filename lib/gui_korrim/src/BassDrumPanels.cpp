/*
 * Describes six bass drum panels as constant data and gives each a thin class over VoicePanel. For
 * each panel, an array of rows ties parameter ids to labels, tooltips and columns,
 * makeVoicePanelTable wraps the array, and the panel's constructor passes that table to the base,
 * while panelTable hands out the same object. Adding or moving a control is thus an edit to the
 * rows, not to a class. The one widget defined here is the plastic panel's A/B modulation
 * selector, which lays out its own two buttons.
 */
#include "gui_korrim/BassDrumPanels.h"

#include "VoicePanelRows.h"
#include "gui_machine/HouseButtons.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
using namespace VoiceRows;
using Kind = VoiceControlKind;

// Shared by the classic and hard waveform rows. The sharp row has its own text, as it lists five
// shapes.
constexpr const char* waveformTip = "Sets the oscillator waveform to sine, asymmetric sine or triangle.";

// The first number after a tooltip is the column, counted from 0, so these eight rows fill columns
// 0 to 7 once each. Waveform and Hold Time carry a second number that crosses over (4, 5 against
// 5, 4), so the two have to be edited together. Rows keep the address of an id, not its value,
// which lets the array be constexpr but requires ids with static storage.
constexpr VoiceControlRow classicRows[] = {
    bip (&Sound_BdClassicTune, "Tune", "Sets the pitch of the oscillator.", 0),
    uni (&Sound_BdClassicSweepTime, "Sweep Time", "Sets the pitch sweep time. Low values result in a short sweep.", 1),
    uni (&Sound_BdClassicSweepDepth, "Sweep Depth", "Sets the depth of the pitch sweep.", 2),
    uni (&Sound_BdClassicDecayTime, "Decay Time", "Sets the length of the decay phase.", 3),
    choice (Kind::waveformSelector, &Sound_BdClassicWaveform, nullptr, waveformTip, 4, 5),
    uni (&Sound_BdClassicHoldTime, "Hold Time", "Sets the hold time, the time before the decay phase starts.", 5, 4),
    choice (Kind::transient, &Sound_BdClassicTransient, "Transient", "Sets the level of the tick or noise transient sound.", 6),
    uni (&Sound_BdClassicLevel, "Level", "Sets the synth volume.", 7),
};

// Has no sweep depth row, since the depth is fixed for this sound. Snap Amount takes column 2 in
// its place.
constexpr VoiceControlRow hardRows[] = {
    bip (&Sound_BdHardTune, "Tune", "Sets the pitch of the oscillator.", 0),
    uni (&Sound_BdHardSweepTime, "Sweep Time", "Sets the pitch sweep time. The depth of the sweep is fixed.", 1),
    uni (&Sound_BdHardSnapAmount, "Snap Amount", "Sets the snap transient level.", 2),
    uni (&Sound_BdHardDecayTime, "Decay Time", "Sets the length of the decay phase.", 3),
    choice (Kind::waveformSelector, &Sound_BdHardWaveform, nullptr, waveformTip, 4, 5),
    uni (&Sound_BdHardHoldTime, "Hold Time", "Sets the hold time, the time before the decay phase starts.", 5, 4),
    uni (&Sound_BdHardTickLevel, "Tick", "Sets the level of transient tick.", 6),
    uni (&Sound_BdHardLevel, "Level", "Sets the synth volume.", 7),
};

// FM Decay Time and FM Tune have second numbers that cross over (2, 4 and 4, 2), like Waveform and
// Hold Time above. The extra name "Fm Tune" differs from the label "FM Tune" in case alone, so a
// case-sensitive search for one spelling misses the other.
constexpr VoiceControlRow fmRows[] = {
    bip (&Sound_BdFmTune, "Tune", "Sets the pitch of the first (modulated) oscillator.", 0),
    uni (&Sound_BdFmSweepTime, "Sweep Time", "Sets the pitch sweep time of the first (modulated) oscillator.", 1),
    labelCell (uni (&Sound_BdFmFmDecayTime, "FM Decay Time", "Sets the decay time of the second (modulating) oscillator.", 2, 4), -8, 16),
    uni (&Sound_BdFmDecayTime, "Decay Time",
         "Sets the length of the decay phase of the first (modulated) oscillator and, consequently, the whole drum sound.", 3),
    named (bip (&Sound_BdFmFmTune, "FM Tune", "Sets the pitch of the second (modulating) oscillator.", 4, 2), "Fm Tune"),
    uni (&Sound_BdFmFmSweepTime, "FM Sweep Time", "Sets the pitch sweep time of the second (modulating) oscillator.", 5),
    uni (&Sound_BdFmFmAmount, "FM Amount", "Sets the amount of frequency modulation from the second oscillator to the first.", 6),
    uni (&Sound_BdFmLevel, "Level", "Sets the synth volume.", 7),
};

// Modulation Type and Modulation Level work as a pair: the level sets the depth of whichever type,
// A or B, is chosen. The helpers nest, each taking a finished row and returning a changed one,
// which is how Modulation Level gets both a label and a control adjustment.
constexpr VoiceControlRow plasticRows[] = {
    bip (&Sound_BdPlasticTune, "Tune", "Sets the pitch of the two interacting oscillator.", 0),
    uni (&Sound_BdPlasticSweepTime, "Sweep Time", "Sets the pitch sweep time of the two interacting oscillators.", 1),
    uni (&Sound_BdPlasticSweepDepth, "Sweep Depth", "Sets the depth of the pitch sweep.", 2),
    labelCell (uni (&Sound_BdPlasticDecayTime, "Decay Time", "Sets the length of the decay phase.", 3), 2, -4),
    labelCell (choice (Kind::modulationType, &Sound_BdPlasticModulationType, "Modulation Type",
                       "The first (A) is linear Frequency Modula- tion between the oscillators. The second (B) is FM combined with ring "
                       "modulation.",
                       4),
               -4, 8),
    controlCell (labelCell (uni (&Sound_BdPlasticModulationLevel, "Modulation Level",
                                 "Sets the modulation depth. Both types of modulation (A,B) produce distinctive harmonics and the plastic "
                                 "buoyancy.",
                                 5),
                            3, 10),
                 14, -12),
    labelCell (named (uni (&Sound_BdPlasticTickLevel, "Tick", "Sets the level of the transient tick volume.", 6), "Tick Level"), 2, -4),
    uni (&Sound_BdPlasticLevel, "Level", "Sets the volume of the sound.", 7),
};

// These rows carry a single number, and a row's place in the array is also its column.
constexpr VoiceControlRow silkyRows[] = {
    bip (&Sound_BdSilkyTune, "Tune", "Sets the pitch of the oscillator.", 0),
    uni (&Sound_BdSilkySweepTime, "Sweep Time", "Sets the pitch sweep time.", 1),
    uni (&Sound_BdSilkySweepDepth, "Sweep Depth", "Sets the depth of the pitch sweep.", 2),
    uni (&Sound_BdSilkyDecayTime, "Decay Time", "Sets the length of the decay phase.", 3),
    uni (&Sound_BdSilkyHoldTime, "Hold Time", "Sets the length of the hold phase.", 4),
    uni (&Sound_BdSilkyDustLevel, "Dust Level", "Sets the level of subtle tape-like static.", 5),
    uni (&Sound_BdSilkyVCOClick, "VCO Click", "Sets the soft, oscillator-generated click level.", 6),
    uni (&Sound_BdSilkyLevel, "Level", "Sets the synth volume.", 7),
};

// Tick stands in column 5 with second number 6, and Waveform in column 6 with second number 5, so
// they too must be edited together. Waveform has a kind of its own, sharpWaveform, because its
// choice also covers whether the oscillator restarts at each trig.
constexpr VoiceControlRow sharpRows[] = {
    bip (&Sound_BdSharpTune, "Tune", "Sets the pitch of the oscillator.", 0),
    uni (&Sound_BdSharpSweepTime, "Sweep Time", "Sets the pitch sweep time.", 1),
    uni (&Sound_BdSharpSweepDepth, "Sweep Depth", "Sets the depth of the pitch sweep.", 2),
    uni (&Sound_BdSharpDecayTime, "Decay Time", "Sets the length of the decay phase.", 3),
    uni (&Sound_BdSharpHoldTime, "Hold Time", "Sets the length of the hold phase.", 4),
    named (uni (&Sound_BdSharpTickLevel, "Tick", "Sets the level of the transient tick.", 5, 6), "Tick Level"),
    choice (Kind::sharpWaveform, &Sound_BdSharpWaveform, "Waveform",
            "Sets the waveform. There are five waveforms to choose from (Sine, Asymmetric Sine, Triangle, Sinetooth and Sawtooth), and "
            "there is a choice between letting the oscillator run freely, or have it reset each time the sound is trigged.",
            6, 5),
    uni (&Sound_BdSharpLevel, "Level", "Sets the synth volume.", 7),
};

// The tables are constexpr, so they are ready before any run-time initialisation and outlive the
// panels that use them. The number after the name differs from table to table and does not follow
// their order here, so do not renumber them when moving or adding one.
constexpr VoicePanelTable classicTable = makeVoicePanelTable ("BassDrumClassicPanel", 1, classicRows);
constexpr VoicePanelTable hardTable = makeVoicePanelTable ("BassDrumHardPanel", 0, hardRows);
// "FM Sweep Time" takes 4 pixels from "FM Amount", so that "Level" starts at 7 * cw again.
constexpr VoicePanelTable fmTable = makeVoicePanelTable ("BassDrumFMPanel", 13, fmRows, 8, { 0, 0, 0, 0, 0, 4, -4, 0 });
constexpr VoicePanelTable plasticTable = makeVoicePanelTable ("BassDrumPlasticPanel", 21, plasticRows);
constexpr VoicePanelTable silkyTable = makeVoicePanelTable ("BassDrumSilkyPanel", 22, silkyRows);
constexpr VoicePanelTable sharpTable = makeVoicePanelTable ("BassDrumSharpPanel", 26, sharpRows);

// Makes the buttons in index order, A as 0 and B as 1, and ModulationTypeComponent::resized
// addresses them by those indexes. Each is held through an ActionButton pointer, the type the
// selector takes. Returning the vector by value hands over ownership, since its unique_ptrs can be
// moved but not copied.
std::vector<std::unique_ptr<ActionButton>> modulationTypeButtons()
{
    std::vector<std::unique_ptr<ActionButton>> buttons;
    for (auto* text : { "A", "B" })
        buttons.push_back (std::make_unique<ColorfulActionButton> (text));
    return buttons;
}
} // namespace

// The constructor and panelTable name the same table, so a description read through panelTable
// matches the panel that is built. Keep the two in step when adding a panel.
BassDrumClassicPanel::BassDrumClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, classicTable) {}
const VoicePanelTable& BassDrumClassicPanel::panelTable() { return classicTable; }

BassDrumHardPanel::BassDrumHardPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, hardTable) {}
const VoicePanelTable& BassDrumHardPanel::panelTable() { return hardTable; }

BassDrumFMPanel::BassDrumFMPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, fmTable) {}
const VoicePanelTable& BassDrumFMPanel::panelTable() { return fmTable; }

BassDrumPlasticPanel::BassDrumPlasticPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, plasticTable) {}
const VoicePanelTable& BassDrumPlasticPanel::panelTable() { return plasticTable; }

BassDrumSilkyPanel::BassDrumSilkyPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, silkyTable) {}
const VoicePanelTable& BassDrumSilkyPanel::panelTable() { return silkyTable; }

BassDrumSharpPanel::BassDrumSharpPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, sharpTable) {}
const VoicePanelTable& BassDrumSharpPanel::panelTable() { return sharpTable; }

//==============================================================================
BassDrumPlasticPanel::ModulationTypeComponent::ModulationTypeComponent() : SmallChoiceSelector (modulationTypeButtons()) {}

// Splits the width in two and insets each button by 1 pixel. The first half is rounded and the
// second takes what is left, so an odd width does not push B past the edge: at width 75 the halves
// are 38 and 37, which puts A at x 1 with width 36 and B at x 39 with width 35.
void BassDrumPlasticPanel::ModulationTypeComponent::resized()
{
    const int w = getWidth();
    const int half = juce::roundToInt (static_cast<float> (w) * 0.5f);
    // Buttons are at most 28 high, however tall the component is: a height of 64 is cut to 30,
    // less 1 pixel above and below. Under a height of 2 the result would be negative, so it is
    // held at 0.
    const int height = std::max (0, std::min (getHeight(), 30) - 2);
    const int first = std::min (w, half);
    // If the half was rounded down, the last pixel stays unused.
    const int second = std::max (0, std::min (w - first, half));
    getButton (0).setBounds (1, 1, std::max (0, first - 2), height);
    getButton (1).setBounds (first + 1, 1, std::max (0, second - 2), height);
}
} // namespace Korrim
