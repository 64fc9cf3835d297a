/*
 * Supplies what the panel tests compare against: a table of panel classes with their controls, a
 * text for what a control shows, and the text it should show for a given device value. A test
 * builds a panel through the entry's factory, sends device values to it and compares shownState
 * with expectedState, so the two must spell their results alike for every Kind. fixtureValue gives
 * repeatable device values for the rendered images. The click helpers hand a made-up mouse event
 * to the panel's own mouseDown, without a window or the message loop.
 */
#include "VoicePanelFixture.h"

#include "gui_korrim/BassDrumPanels.h"
#include "gui_korrim/CymbalCowbellPanels.h"
#include "gui_korrim/DualVCOPanel.h"
#include "gui_korrim/HihatPanels.h"
#include "gui_korrim/NoMachinePanel.h"
#include "gui_korrim/NoiseImpulsePanels.h"
#include "gui_korrim/RimshotClapPanels.h"
#include "gui_korrim/SmallChoiceSelector.h"
#include "gui_korrim/SnareDrumPanels.h"
#include "gui_korrim/TomPanels.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"

#include <atomic>
#include <memory>

namespace tltest::voice
{
using namespace Korrim;

namespace
{
// Gives a table entry its factory. The panel class is fixed here as a template argument, so the
// tests can build panels in a loop without naming a class.
template <typename P>
std::function<std::unique_ptr<VoicePanel> (KorrimAudioProcessor&, int)> maker()
{
    // Nothing is captured, so the function may be kept in the static table and called at a later
    // time. A call makes a new panel that the caller owns, and the return type turns the pointer
    // to P into one to the base class.
    return [] (KorrimAudioProcessor& p, int track) -> std::unique_ptr<VoicePanel> { return std::make_unique<P> (p, track); };
}

// Shared by the Classic and Hard bass drum entries, whose three-way waveform controls carry the
// same text.
constexpr const char* wave3Tip = "Sets the oscillator waveform to sine, asymmetric sine or triangle.";
// Shared by both rimshot entries, although the Hard control is listed as uni and the Classic one
// as bip. The same device value of 64 * 256 is therefore expected as 64 on the first and as 0 on
// the second.
constexpr const char* symmetryTip = "Sets rimshot circuit non-linearity for any value except center position.";
} // namespace

// The reference table, built on the first call and kept until the program ends. To add a panel,
// add an entry with its factory: the tests that loop over the table then clamp-test the panel and
// compare its picture with the golden image stored under its class name, so that image has to
// exist too.
const std::vector<ExpectedPanel>& expectedPanels()
{
    using K = Kind;
    // An entry's control rows are ordered, because GoldenImages passes the row index to
    // fixtureValue. The id lists after the rows are separate data: the second one repeats an id
    // for a control with two widgets, such as Sound_BdClassicTransient or Sound_BdSharpWaveform,
    // and the first one of HihatBasicPanel names two ids, Sound_HhBasicNoiseLevel and
    // Sound_HhBasicNoiseDecay, that have no row. NoMachinePanel has neither rows nor ids, so loops
    // over its controls do nothing.
    static const std::vector<ExpectedPanel> panels {
        { "BassDrumClassicPanel",
          1,
          {
              { K::bip, "Sound_BdClassicTune", "Tune", "", 0, "Sets the pitch of the oscillator." },
              { K::uni, "Sound_BdClassicSweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time. Low values result in a short sweep." },
              { K::uni, "Sound_BdClassicSweepDepth", "Sweep Depth", "", 2, "Sets the depth of the pitch sweep." },
              { K::uni, "Sound_BdClassicDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::wave3, "Sound_BdClassicWaveform", "", "", 4, wave3Tip },
              { K::uni, "Sound_BdClassicHoldTime", "Hold Time", "", 5, "Sets the hold time, the time before the decay phase starts." },
              { K::transient, "Sound_BdClassicTransient", "Transient", "", 6, "Sets the level of the tick or noise transient sound." },
              { K::uni, "Sound_BdClassicLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_BdClassicLevel", "Sound_BdClassicTune", "Sound_BdClassicDecayTime", "Sound_BdClassicHoldTime",
            "Sound_BdClassicSweepTime", "Sound_BdClassicSweepDepth", "Sound_BdClassicWaveform", "Sound_BdClassicTransient" },
          { "Sound_BdClassicTune", "Sound_BdClassicSweepTime", "Sound_BdClassicSweepDepth", "Sound_BdClassicDecayTime",
            "Sound_BdClassicHoldTime", "Sound_BdClassicWaveform", "Sound_BdClassicTransient", "Sound_BdClassicTransient",
            "Sound_BdClassicLevel" },
          maker<BassDrumClassicPanel>() },
        { "BassDrumHardPanel",
          0,
          {
              { K::bip, "Sound_BdHardTune", "Tune", "", 0, "Sets the pitch of the oscillator." },
              { K::uni, "Sound_BdHardSweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time. The depth of the sweep is fixed." },
              { K::uni, "Sound_BdHardSnapAmount", "Snap Amount", "", 2, "Sets the snap transient level." },
              { K::uni, "Sound_BdHardDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::wave3, "Sound_BdHardWaveform", "", "", 4, wave3Tip },
              { K::uni, "Sound_BdHardHoldTime", "Hold Time", "", 5, "Sets the hold time, the time before the decay phase starts." },
              { K::uni, "Sound_BdHardTickLevel", "Tick", "", 6, "Sets the level of transient tick." },
              { K::uni, "Sound_BdHardLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_BdHardLevel", "Sound_BdHardTune", "Sound_BdHardDecayTime", "Sound_BdHardHoldTime", "Sound_BdHardSweepTime",
            "Sound_BdHardSnapAmount", "Sound_BdHardWaveform", "Sound_BdHardTickLevel" },
          { "Sound_BdHardTune", "Sound_BdHardSweepTime", "Sound_BdHardSnapAmount", "Sound_BdHardDecayTime", "Sound_BdHardHoldTime",
            "Sound_BdHardWaveform", "Sound_BdHardTickLevel", "Sound_BdHardLevel" },
          maker<BassDrumHardPanel>() },
        { "BassDrumFMPanel",
          13,
          {
              { K::bip, "Sound_BdFmTune", "Tune", "", 0, "Sets the pitch of the first (modulated) oscillator." },
              { K::uni, "Sound_BdFmSweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time of the first (modulated) oscillator." },
              { K::uni, "Sound_BdFmFmDecayTime", "FM Decay Time", "", 2, "Sets the decay time of the second (modulating) oscillator." },
              { K::uni, "Sound_BdFmDecayTime", "Decay Time", "", 3,
                "Sets the length of the decay phase of the first (modulated) oscillator and, consequently, the whole drum sound." },
              { K::bip, "Sound_BdFmFmTune", "FM Tune", "Fm Tune", 4, "Sets the pitch of the second (modulating) oscillator." },
              { K::uni, "Sound_BdFmFmSweepTime", "FM Sweep Time", "", 5,
                "Sets the pitch sweep time of the second (modulating) oscillator." },
              { K::uni, "Sound_BdFmFmAmount", "FM Amount", "", 6,
                "Sets the amount of frequency modulation from the second oscillator to the first." },
              { K::uni, "Sound_BdFmLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_BdFmLevel", "Sound_BdFmTune", "Sound_BdFmDecayTime", "Sound_BdFmFmAmount", "Sound_BdFmSweepTime",
            "Sound_BdFmFmSweepTime", "Sound_BdFmFmDecayTime", "Sound_BdFmFmTune" },
          { "Sound_BdFmTune", "Sound_BdFmSweepTime", "Sound_BdFmFmTune", "Sound_BdFmDecayTime", "Sound_BdFmFmDecayTime",
            "Sound_BdFmFmSweepTime", "Sound_BdFmFmAmount", "Sound_BdFmLevel" },
          maker<BassDrumFMPanel>() },
        { "BassDrumPlasticPanel",
          21,
          {
              { K::bip, "Sound_BdPlasticTune", "Tune", "", 0, "Sets the pitch of the two interacting oscillator." },
              { K::uni, "Sound_BdPlasticSweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time of the two interacting oscillators." },
              { K::uni, "Sound_BdPlasticSweepDepth", "Sweep Depth", "", 2, "Sets the depth of the pitch sweep." },
              { K::uni, "Sound_BdPlasticDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::modtype, "Sound_BdPlasticModulationType", "Modulation Type", "", 4,
                "The first (A) is linear Frequency Modula- tion between the oscillators. The second (B) is FM combined with ring "
                "modulation." },
              { K::uni, "Sound_BdPlasticModulationLevel", "Modulation Level", "", 5,
                "Sets the modulation depth. Both types of modulation (A,B) produce distinctive harmonics and the plastic buoyancy." },
              { K::uni, "Sound_BdPlasticTickLevel", "Tick", "Tick Level", 6, "Sets the level of the transient tick volume." },
              { K::uni, "Sound_BdPlasticLevel", "Level", "", 7, "Sets the volume of the sound." },
          },
          { "Sound_BdPlasticLevel", "Sound_BdPlasticTune", "Sound_BdPlasticDecayTime", "Sound_BdPlasticModulationType",
            "Sound_BdPlasticModulationLevel", "Sound_BdPlasticSweepTime", "Sound_BdPlasticSweepDepth", "Sound_BdPlasticTickLevel" },
          { "Sound_BdPlasticTune", "Sound_BdPlasticSweepTime", "Sound_BdPlasticSweepDepth", "Sound_BdPlasticDecayTime",
            "Sound_BdPlasticModulationType", "Sound_BdPlasticModulationLevel", "Sound_BdPlasticTickLevel", "Sound_BdPlasticLevel" },
          maker<BassDrumPlasticPanel>() },
        { "BassDrumSilkyPanel",
          22,
          {
              { K::bip, "Sound_BdSilkyTune", "Tune", "", 0, "Sets the pitch of the oscillator." },
              { K::uni, "Sound_BdSilkySweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time." },
              { K::uni, "Sound_BdSilkySweepDepth", "Sweep Depth", "", 2, "Sets the depth of the pitch sweep." },
              { K::uni, "Sound_BdSilkyDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::uni, "Sound_BdSilkyHoldTime", "Hold Time", "", 4, "Sets the length of the hold phase." },
              { K::uni, "Sound_BdSilkyDustLevel", "Dust Level", "", 5, "Sets the level of subtle tape-like static." },
              { K::uni, "Sound_BdSilkyVCOClick", "VCO Click", "", 6, "Sets the soft, oscillator-generated click level." },
              { K::uni, "Sound_BdSilkyLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_BdSilkyLevel", "Sound_BdSilkyTune", "Sound_BdSilkyDecayTime", "Sound_BdSilkyHoldTime", "Sound_BdSilkySweepTime",
            "Sound_BdSilkySweepDepth", "Sound_BdSilkyDustLevel", "Sound_BdSilkyVCOClick" },
          { "Sound_BdSilkyTune", "Sound_BdSilkySweepTime", "Sound_BdSilkySweepDepth", "Sound_BdSilkyDecayTime", "Sound_BdSilkyHoldTime",
            "Sound_BdSilkyDustLevel", "Sound_BdSilkyVCOClick", "Sound_BdSilkyLevel" },
          maker<BassDrumSilkyPanel>() },
        { "BassDrumSharpPanel",
          26,
          {
              { K::bip, "Sound_BdSharpTune", "Tune", "", 0, "Sets the pitch of the oscillator." },
              { K::uni, "Sound_BdSharpSweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time." },
              { K::uni, "Sound_BdSharpSweepDepth", "Sweep Depth", "", 2, "Sets the depth of the pitch sweep." },
              { K::uni, "Sound_BdSharpDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::uni, "Sound_BdSharpHoldTime", "Hold Time", "", 4, "Sets the length of the hold phase." },
              { K::uni, "Sound_BdSharpTickLevel", "Tick", "Tick Level", 5, "Sets the level of the transient tick." },
              { K::sharp, "Sound_BdSharpWaveform", "Waveform", "", 6,
                "Sets the waveform. There are five waveforms to choose from (Sine, Asymmetric Sine, Triangle, Sinetooth and Sawtooth), and "
                "there is a choice between letting the oscillator run freely, or have it reset each time the sound is trigged." },
              { K::uni, "Sound_BdSharpLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_BdSharpLevel", "Sound_BdSharpTune", "Sound_BdSharpDecayTime", "Sound_BdSharpHoldTime", "Sound_BdSharpSweepTime",
            "Sound_BdSharpSweepDepth", "Sound_BdSharpWaveform", "Sound_BdSharpTickLevel" },
          { "Sound_BdSharpTune", "Sound_BdSharpSweepTime", "Sound_BdSharpSweepDepth", "Sound_BdSharpDecayTime", "Sound_BdSharpHoldTime",
            "Sound_BdSharpWaveform", "Sound_BdSharpWaveform", "Sound_BdSharpTickLevel", "Sound_BdSharpLevel" },
          maker<BassDrumSharpPanel>() },
        { "SnareDrumHardPanel",
          2,
          {
              { K::bip, "Sound_SdHardTune", "Tune", "", 0, "Sets the pitch of the oscillators. The interval between them is fixed." },
              { K::uni, "Sound_SdHardSweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time." },
              { K::uni, "Sound_SdHardSweepDepth", "Sweep Depth", "", 2, "Sets the depth of the pitch sweep." },
              { K::uni, "Sound_SdHardDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::uni, "Sound_SdHardTickLevel", "Tick", "", 4, "Sets the level of the transient tick." },
              { K::uni, "Sound_SdHardNoiseDecay", "Noise Decay", "", 5, "Sets the length of the noise decay phase." },
              { K::uni, "Sound_SdHardNoiseLevel", "Noise", "", 6, "Sets the noise level." },
              { K::uni, "Sound_SdHardLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_SdHardLevel", "Sound_SdHardTune", "Sound_SdHardDecayTime", "Sound_SdHardSweepDepth", "Sound_SdHardTickLevel",
            "Sound_SdHardNoiseDecay", "Sound_SdHardNoiseLevel", "Sound_SdHardSweepTime" },
          { "Sound_SdHardTune", "Sound_SdHardSweepTime", "Sound_SdHardSweepDepth", "Sound_SdHardDecayTime", "Sound_SdHardNoiseDecay",
            "Sound_SdHardTickLevel", "Sound_SdHardNoiseLevel", "Sound_SdHardLevel" },
          maker<SnareDrumHardPanel>() },
        { "SnareDrumClassicPanel",
          3,
          {
              { K::bip, "Sound_SdClassicTune", "Tune", "", 0, "Sets the common pitch of the oscillators." },
              { K::uni, "Sound_SdClassicDetune", "Detune", "", 1, "Sets the pitch of the second oscillator in relation to the first." },
              { K::bip, "Sound_SdClassicOscBalance", "Balance", "", 2,
                "Sets the balance between the levels of oscillator 1 and oscillator 2." },
              { K::uni, "Sound_SdClassicDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::uni, "Sound_SdClassicSnapAmount", "Snap Amount", "", 4, "Sets the amount of snap." },
              { K::uni, "Sound_SdClassicNoiseDecay", "Noise Decay", "", 5, "Sets the length of the noise decay phase." },
              { K::uni, "Sound_SdClassicNoiseLevel", "Noise", "", 6, "Sets the noise level." },
              { K::uni, "Sound_SdClassicLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_SdClassicLevel", "Sound_SdClassicTune", "Sound_SdClassicDecayTime", "Sound_SdClassicDetune", "Sound_SdClassicSnapAmount",
            "Sound_SdClassicNoiseDecay", "Sound_SdClassicNoiseLevel", "Sound_SdClassicOscBalance" },
          { "Sound_SdClassicTune", "Sound_SdClassicOscBalance", "Sound_SdClassicDetune", "Sound_SdClassicDecayTime",
            "Sound_SdClassicSnapAmount", "Sound_SdClassicNoiseDecay", "Sound_SdClassicNoiseLevel", "Sound_SdClassicLevel" },
          maker<SnareDrumClassicPanel>() },
        { "SnareDrumFMPanel",
          14,
          {
              { K::bip, "Sound_SdFmTune", "Tune", "", 0, "Sets the pitch of the first (modulated) oscillator." },
              { K::bip, "Sound_SdFmFmTune", "FM Tune", "Fm Tune", 1, "Sets the pitch of the second (modulating) oscillator." },
              { K::uni, "Sound_SdFmFmDecayTime", "FM Decay Time", "", 2, "Sets the decay time of the second (modulating) oscillator." },
              { K::uni, "Sound_SdFmDecayTime", "Decay Time", "", 3, "Sets the decay time of the first (modulated) oscillator." },
              { K::uni, "Sound_SdFmFmAmount", "FM Amount", "", 4,
                "Sets the amount of frequency modulation from the second oscillator to the first." },
              { K::uni, "Sound_SdFmNoiseDecay", "Noise Decay", "", 5, "Sets the length of the noise decay phase." },
              { K::uni, "Sound_SdFmNoiseLevel", "Noise", "", 6, "Sets the noise level." },
              { K::uni, "Sound_SdFmLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_SdFmLevel", "Sound_SdFmTune", "Sound_SdFmDecayTime", "Sound_SdFmFmTune", "Sound_SdFmFmDecayTime", "Sound_SdFmNoiseDecay",
            "Sound_SdFmNoiseLevel", "Sound_SdFmFmAmount" },
          { "Sound_SdFmTune", "Sound_SdFmFmTune", "Sound_SdFmNoiseDecay", "Sound_SdFmDecayTime", "Sound_SdFmFmDecayTime",
            "Sound_SdFmFmAmount", "Sound_SdFmNoiseLevel", "Sound_SdFmLevel" },
          maker<SnareDrumFMPanel>() },
        { "SnareDrumNaturalPanel",
          23,
          {
              { K::bip, "Sound_SdNaturalTune", "Tune", "", 0, "Sets the pitch of the first oscillator." },
              { K::uni, "Sound_SdNaturalNoiseDecay", "Noise Decay", "", 1, "Sets the length of the noise decay phase." },
              { K::uni, "Sound_SdNaturalNoiseBalance", "Noise Balance", "Body Decay", 2,
                "Sets the balance between the noise and the oscillator." },
              { K::uni, "Sound_SdNaturalBodyDecay", "Body Decay", "Decay Time", 3,
                "Sets the length of the decay phase of the oscillator." },
              { K::uni, "Sound_SdNaturalNoiseHPF", "Noise HPF", "Snap Amount", 4, "Sets the highpass filtering cutoff frequency." },
              { K::uni, "Sound_SdNaturalNoiseLPF", "Noise LPF", "Noise Decay", 5, "Sets the lowpass filtering cutoff frequency." },
              { K::uni, "Sound_SdNaturalNoiseResonance", "Noise Resonance", "Waveform", 6,
                "Adds a resonant peak to the Noise LPF. Zero value quenches noise resonance altogether." },
              { K::uni, "Sound_SdNaturalLevel", "Level", "", 7, "Sets the volume of the sound." },
          },
          { "Sound_SdNaturalLevel", "Sound_SdNaturalTune", "Sound_SdNaturalBodyDecay", "Sound_SdNaturalNoiseDecay",
            "Sound_SdNaturalNoiseBalance", "Sound_SdNaturalNoiseLPF", "Sound_SdNaturalNoiseHPF", "Sound_SdNaturalNoiseResonance" },
          { "Sound_SdNaturalTune", "Sound_SdNaturalNoiseDecay", "Sound_SdNaturalNoiseBalance", "Sound_SdNaturalBodyDecay",
            "Sound_SdNaturalNoiseHPF", "Sound_SdNaturalNoiseLPF", "Sound_SdNaturalNoiseResonance", "Sound_SdNaturalLevel" },
          maker<SnareDrumNaturalPanel>() },
        { "RimshotHardPanel",
          4,
          {
              { K::bip, "Sound_RsHardTune", "Tune", "", 0, "Sets the pitch of the oscillator." },
              { K::uni, "Sound_RsHardSweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time." },
              { K::uni, "Sound_RsHardSweepDepth", "Sweep Depth", "", 2, "Sets the depth of the pitch sweep." },
              { K::uni, "Sound_RsHardDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::uni, "Sound_RsHardSymmetry", "Symmetry", "", 4, symmetryTip },
              { K::uni, "Sound_RsHardTickLevel", "Tick", "", 5, "Sets the level of the transient tick." },
              { K::uni, "Sound_RsHardNoiseLevel", "Noise", "", 6, "Sets the noise level." },
              { K::uni, "Sound_RsHardLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_RsHardLevel", "Sound_RsHardTune", "Sound_RsHardDecayTime", "Sound_RsHardSweepDepth", "Sound_RsHardTickLevel",
            "Sound_RsHardNoiseLevel", "Sound_RsHardSymmetry", "Sound_RsHardSweepTime" },
          { "Sound_RsHardTune", "Sound_RsHardSweepTime", "Sound_RsHardSweepDepth", "Sound_RsHardDecayTime", "Sound_RsHardSymmetry",
            "Sound_RsHardTickLevel", "Sound_RsHardNoiseLevel", "Sound_RsHardLevel" },
          maker<RimshotHardPanel>() },
        { "RimshotClassicPanel",
          5,
          {
              { K::bip, "Sound_RsClassicTune1", "Tune Osc1", "", 0, "Sets the pitch of the first oscillator." },
              { K::bip, "Sound_RsClassicTune2", "Tune Osc2", "", 1, "Sets the pitch of the second oscillator." },
              { K::bip, "Sound_RsClassicOscBalance", "Balance", "", 2, "Sets the balance between oscillator 1 and oscillator 2." },
              { K::uni, "Sound_RsClassicDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::bip, "Sound_RsClassicSymmetry", "Symmetry", "", 4, symmetryTip },
              { K::uni, "Sound_RsClassicTickLevel", "Tick", "", 5, "Sets the level of the transient tick." },
              { K::uni, "Sound_RsClassicNoiseLevel", "Noise", "", 6, "Sets the noise level." },
              { K::uni, "Sound_RsClassicLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_RsClassicLevel", "Sound_RsClassicTune1", "Sound_RsClassicDecayTime", "Sound_RsClassicOscBalance", "Sound_RsClassicTune2",
            "Sound_RsClassicSymmetry", "Sound_RsClassicNoiseLevel", "Sound_RsClassicTickLevel" },
          { "Sound_RsClassicTune1", "Sound_RsClassicTune2", "Sound_RsClassicOscBalance", "Sound_RsClassicSymmetry",
            "Sound_RsClassicDecayTime", "Sound_RsClassicTickLevel", "Sound_RsClassicNoiseLevel", "Sound_RsClassicLevel" },
          maker<RimshotClassicPanel>() },
        { "HandClapClassicPanel",
          6,
          {
              { K::uni, "Sound_ClapClassicRate", "Clap Rate", "", 0, "Sets the rate of the hand claps." },
              { K::uni, "Sound_ClapClassicNumber", "Clap Number", "", 1, "Sets the number of hand claps." },
              { K::uni, "Sound_ClapClassicRandom", "Random Claps", "", 2, "Randomizes the timing of the hand claps." },
              { K::uni, "Sound_ClapClassicDecay", "Clap Decay", "", 3, "Sets the length of the decay phase." },
              { K::uni, "Sound_ClapClassicNoiseTone", "Noise Tone", "", 4, "Sets the pitch of the noise." },
              { K::uni, "Sound_ClapClassicNoiseDecay", "Noise Decay", "", 5, "Sets the length of the decay phase of the noise." },
              { K::uni, "Sound_ClapClassicNoiseLevel", "Noise", "", 6, "Sets the noise level." },
              { K::uni, "Sound_ClapClassicLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_ClapClassicLevel", "Sound_ClapClassicNoiseTone", "Sound_ClapClassicNoiseDecay", "Sound_ClapClassicNumber",
            "Sound_ClapClassicRate", "Sound_ClapClassicNoiseLevel", "Sound_ClapClassicRandom", "Sound_ClapClassicDecay" },
          { "Sound_ClapClassicRate", "Sound_ClapClassicNumber", "Sound_ClapClassicRandom", "Sound_ClapClassicDecay",
            "Sound_ClapClassicNoiseTone", "Sound_ClapClassicNoiseDecay", "Sound_ClapClassicNoiseLevel", "Sound_ClapClassicLevel" },
          maker<HandClapClassicPanel>() },
        { "BassTomClassicPanel",
          7,
          {
              { K::bip, "Sound_BtClassicTune", "Tune", "", 0, "Sets the pitch of the oscillator." },
              { K::uni, "Sound_BtClassicDecayTime", "Decay Time", "", 1, "Sets the length of the decay phase." },
              { K::snap, "Sound_BtClassicSnap", "Snap", "", 2, "Sets the length of the snap transient." },
              { K::uni, "Sound_BtClassicNoiseLevel", "Noise", "", 3, "Sets the noise level." },
              { K::uni, "Sound_BtClassicLevel", "Level", "", 4, "Sets the synth volume." },
          },
          { "Sound_BtClassicLevel", "Sound_BtClassicTune", "Sound_BtClassicDecayTime", "Sound_BtClassicNoiseLevel", "Sound_BtClassicSnap" },
          { "Sound_BtClassicTune", "Sound_BtClassicDecayTime", "Sound_BtClassicSnap", "Sound_BtClassicNoiseLevel", "Sound_BtClassicLevel" },
          maker<BassTomClassicPanel>() },
        { "TomClassicPanel",
          8,
          {
              { K::bip, "Sound_XtClassicTune", "Tune", "", 0, "Sets the pitch of the oscillator." },
              { K::uni, "Sound_XtClassicSweepTime", "Sweep Time", "", 1, "Sets the pitch sweep time." },
              { K::uni, "Sound_XtClassicSweepDepth", "Sweep Depth", "", 2, "Sets the depth of the pitch sweep." },
              { K::uni, "Sound_XyClassicDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::bip, "Sound_XtClassicNoiseTone", "Noise Tone", "", 4, "Sets the pitch of the noise." },
              { K::uni, "Sound_XtClassicNoiseDecay", "Noise Decay", "", 5, "Sets the length of the noise decay phase." },
              { K::uni, "Sound_XtClassicNoiseLevel", "Noise", "", 6, "Sets the noise level." },
              { K::uni, "Sound_XtClassicLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_XtClassicLevel", "Sound_XtClassicTune", "Sound_XyClassicDecayTime", "Sound_XtClassicSweepDepth",
            "Sound_XtClassicSweepTime", "Sound_XtClassicNoiseDecay", "Sound_XtClassicNoiseLevel", "Sound_XtClassicNoiseTone" },
          { "Sound_XtClassicTune", "Sound_XtClassicSweepTime", "Sound_XtClassicSweepDepth", "Sound_XyClassicDecayTime",
            "Sound_XtClassicNoiseTone", "Sound_XtClassicNoiseDecay", "Sound_XtClassicNoiseLevel", "Sound_XtClassicLevel" },
          maker<TomClassicPanel>() },
        { "ClosedHihatClassicPanel",
          9,
          {
              { K::bip, "Sound_ChClassicTune", "Tune", "", 0, "Sets the pitch of the six oscillators of the classic closed hi-hat." },
              { K::bip, "Sound_ChClassicNoiseColor", "Noise Color", "", 2,
                "Sets the timbral color, the virtual hardness of the imaginary metal alloy of which the immaterial hihat is made." },
              { K::uni, "Sound_ChClassicDecayTime", "Decay Time", "", 1, "Sets the length of the hi-hat sound." },
              { K::uni, "Sound_ChClassicLevel", "Level", "", 3, "Sets the volume of the sound." },
          },
          { "Sound_ChClassicLevel", "Sound_ChClassicTune", "Sound_ChClassicDecayTime", "Sound_ChClassicNoiseColor" },
          { "Sound_ChClassicTune", "Sound_ChClassicNoiseColor", "Sound_ChClassicDecayTime", "Sound_ChClassicLevel" },
          maker<ClosedHihatClassicPanel>() },
        { "OpenHihatClassicPanel",
          10,
          {
              { K::bip, "Sound_OhClassicTune", "Tune", "", 0, "Sets the pitch of the six oscillators of the open hihat." },
              { K::bip, "Sound_OhClassicNoiseColor", "Noise Color", "", 2, "Sets the timbral color." },
              { K::uni, "Sound_OhClassicDecayTime", "Decay Time", "", 1, "Sets the length of the sound." },
              { K::uni, "Sound_OhClassicLevel", "Level", "", 3, "Sets the volume of the sound." },
          },
          { "Sound_OhClassicLevel", "Sound_OhClassicTune", "Sound_OhClassicDecayTime", "Sound_OhClassicNoiseColor" },
          { "Sound_OhClassicTune", "Sound_OhClassicNoiseColor", "Sound_OhClassicDecayTime", "Sound_OhClassicLevel" },
          maker<OpenHihatClassicPanel>() },
        { "ClosedHihatMetallicPanel",
          17,
          {
              { K::bip, "Sound_ChMetallicTune", "Tune", "", 0, "Sets the pitch of the interacting oscillators of the metal hi-hat." },
              { K::uni, "Sound_ChMetallicDecayTime", "Decay Time", "", 1, "Sets the length of the decay phase." },
              { K::uni, "Sound_ChMetallicLevel", "Level", "", 2, "Sets the volume of the sound." },
          },
          { "Sound_ChMetallicLevel", "Sound_ChMetallicTune", "Sound_ChMetallicDecayTime" },
          { "Sound_ChMetallicTune", "Sound_ChMetallicDecayTime", "Sound_ChMetallicLevel" },
          maker<ClosedHihatMetallicPanel>() },
        { "OpenHihatMetallicPanel",
          18,
          {
              { K::bip, "Sound_OhMetallicTune", "Tune", "", 0, "Sets the pitch of the interacting oscillators of the metal hi-hat." },
              { K::uni, "Sound_OhMetallicDecayTime", "Decay Time", "", 1, "Sets the length of the decay phase." },
              { K::uni, "Sound_OhMetallicLevel", "Level", "", 2, "Sets the volume of the sound." },
          },
          { "Sound_OhMetallicLevel", "Sound_OhMetallicTune", "Sound_OhMetallicDecayTime" },
          { "Sound_OhMetallicTune", "Sound_OhMetallicDecayTime", "Sound_OhMetallicLevel" },
          maker<OpenHihatMetallicPanel>() },
        { "HihatBasicPanel",
          24,
          {
              { K::bip, "Sound_HhBasicTune", "Tune", "", 0,
                "Sets the pitch of the six oscillators that combine to make the basic hihat sound." },
              { K::bip, "Sound_HhBasicTone", "Tone", "", 1,
                "Sets the tone of the sound. Positive values produce an increasingly shrill tone, while negative values result in a "
                "deeper tone." },
              { K::uni, "Sound_HhBasicTransientDecay", "Transient Decay", "", 2,
                "Sets the early decay rate of the sound. Shorter settings emphasize the transient. " },
              { K::uni, "Sound_HhBasicDecayTime", "Decay Time", "", 3, "Sets the length of the hi-hat sound." },
              { K::onoff, "Sound_HhBasicOscReset", "Osc Reset", "", 4,
                "Activate in order to reset the oscillators for each triggering of the sound, or deactivate to let the oscillators "
                "run free. " },
              { K::uni, "Sound_HhBasicLevel", "Level", "", 5, "Sets the volume of the sound." },
          },
          { "Sound_HhBasicLevel", "Sound_HhBasicTune", "Sound_HhBasicDecayTime", "Sound_HhBasicTone", "Sound_HhBasicTransientDecay",
            "Sound_HhBasicOscReset", "Sound_HhBasicNoiseLevel", "Sound_HhBasicNoiseDecay" },
          { "Sound_HhBasicTune", "Sound_HhBasicTone", "Sound_HhBasicTransientDecay", "Sound_HhBasicDecayTime", "Sound_HhBasicOscReset",
            "Sound_HhBasicLevel" },
          maker<HihatBasicPanel>() },
        { "CymbalClassicPanel",
          11,
          {
              { K::bip, "Sound_CyClassicTune", "Tune", "", 0, "Sets the pitch of the interacting oscillators of the cymbal." },
              { K::bip, "Sound_CyClassicNoiseColor", "Noise Color", "", 3, "Sets the timbral color of the cymbal." },
              { K::bip, "Sound_CyClassicTone", "Tone", "", 1, "Sets the metallic tone of the cymbal." },
              { K::uni, "Sound_CyClassicDecay", "Decay Time", "", 2, "Sets the length of the decay phase of the cymbal." },
              { K::uni, "Sound_CyClassicLevel", "Level", "", 4, "Sets the synth volume." },
          },
          { "Sound_CyClassicLevel", "Sound_CyClassicTune", "Sound_CyClassicDecay", "Sound_CyClassicNoiseColor", "Sound_CyClassicTone" },
          { "Sound_CyClassicTune", "Sound_CyClassicNoiseColor", "Sound_CyClassicTone", "Sound_CyClassicDecay", "Sound_CyClassicLevel" },
          maker<CymbalClassicPanel>() },
        { "CowbellClassicPanel",
          12,
          {
              { K::bip, "Sound_CbClassicTune", "Tune", "", 0, "Sets the base pitch of the two cowbell oscillators." },
              { K::uni, "Sound_CbClassicDecayTime", "Decay Time", "", 1, "Sets the length of the decay phase of the cowbell sound." },
              { K::uni, "Sound_CbClassicDetune", "Detune", "", 2, "Sets the detune offset of the second oscillator." },
              { K::uni, "Sound_CbClassicLevel", "Level", "", 3, "Sets the synth volume." },
          },
          { "Sound_CbClassicLevel", "Sound_CbClassicTune", "Sound_CbClassicDecayTime", "Sound_CbClassicDetune" },
          { "Sound_CbClassicTune", "Sound_CbClassicDecayTime", "Sound_CbClassicDetune", "Sound_CbClassicLevel" },
          maker<CowbellClassicPanel>() },
        { "CymbalMetallicPanel",
          19,
          {
              { K::bip, "Sound_CyMetallicTune", "Tune", "", 0, "Sets the pitch of the ringmodulated oscillators of the metallic cymbal." },
              { K::uni, "Sound_CyMetallicTransientDecay", "Transient Decay", "", 2, "Sets the length of the transient decay phase." },
              { K::bip, "Sound_CyMetallicTone", "Tone", "", 1, "Sets the tone of the metallic transient." },
              { K::uni, "Sound_CyMetallicDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase of the oscillators." },
              { K::uni, "Sound_CyMetallicLevel", "Level", "", 4, "Sets the synth volume." },
          },
          { "Sound_CyMetallicLevel", "Sound_CyMetallicTune", "Sound_CyMetallicDecayTime", "Sound_CyMetallicTone",
            "Sound_CyMetallicTransientDecay" },
          { "Sound_CyMetallicTune", "Sound_CyMetallicTransientDecay", "Sound_CyMetallicTone", "Sound_CyMetallicDecayTime",
            "Sound_CyMetallicLevel" },
          maker<CymbalMetallicPanel>() },
        { "CowbellMetallicPanel",
          20,
          {
              { K::bip, "Sound_CbMetallicTune", "Tune", "", 0, "Sets the base pitch of the two oscillators" },
              { K::uni, "Sound_CbMetallicDecay", "Decay Time", "", 1, "Sets the length of the decay phase of the metallic cowbell sound." },
              { K::uni, "Sound_CbMetallicDetune", "Detune", "", 2, "Sets the detune offset of the second oscillator." },
              { K::uni, "Sound_CbMetallicLevel", "Level", "", 3, "Sets the synth volume." },
          },
          { "Sound_CbMetallicLevel", "Sound_CbMetallicTune", "Sound_CbMetallicDecay", "Sound_CbMetallicDetune" },
          { "Sound_CbMetallicTune", "Sound_CbMetallicDecay", "Sound_CbMetallicDetune", "Sound_CbMetallicLevel" },
          maker<CowbellMetallicPanel>() },
        { "CymbalRidePanel",
          25,
          {
              { K::bip, "Sound_CyRideTune", "Tune", "", 0,
                "Sets the pitch of the interacting oscillators that make up the ride cymbal model." },
              { K::uni, "Sound_CyRideHitDecay", "Hit Decay", "", 2, "Sets the top decay." },
              { K::uni, "Sound_CyRideTailDecay", "Tail Decay", "", 3, "Sets the tail decay." },
              { K::uni, "Sound_CyRideComponent1", "Component 1", "", 4, "Sets the level of the component." },
              { K::uni, "Sound_CyRideComponent2", "Component 2", "", 5, "Sets the level of the component." },
              { K::uni, "Sound_CyRideComponent3", "Component 3", "", 6, "Sets the level of the component." },
              { K::uni, "Sound_CyRideLevel", "Level", "", 7, "Sets the synth volume." },
              { K::ride, "Sound_CyRideType", "Type", "", 1,
                "Selects different sets of fundamental oscillator frequencies, as well as different inter-oscillator logical "
                "interaction." },
          },
          { "Sound_CyRideLevel", "Sound_CyRideTune", "Sound_CyRideTailDecay", "Sound_CyRideType", "Sound_CyRideHitDecay",
            "Sound_CyRideComponent1", "Sound_CyRideComponent2", "Sound_CyRideComponent3" },
          { "Sound_CyRideTune", "Sound_CyRideType", "Sound_CyRideHitDecay", "Sound_CyRideTailDecay", "Sound_CyRideComponent1",
            "Sound_CyRideComponent2", "Sound_CyRideComponent3", "Sound_CyRideLevel" },
          maker<CymbalRidePanel>() },
        { "NoiseGenPanel",
          15,
          {
              { K::uni, "Sound_NoiseGenLPFreq", "LP Frequency", "LP Freq", 0, "Sets the lowpass filtering cutoff frequency." },
              { K::uni, "Sound_NoiseGenHPFreq", "HP Frequency", "HP Freq", 4, "Sets the highpass filtering cutoff frequency." },
              { K::uni, "Sound_NoiseGenAttackTime", "Attack Time", "", 2, "Sets the length of the attack phase." },
              { K::uni, "Sound_NoiseGenDecayTime", "Decay Time", "", 3, "Sets the length of the decay phase." },
              { K::uni, "Sound_NoiseGenLPReso", "LP Resonance", "LP Reso", 1,
                "Sets the amount of resonance around the cutoff frequency of the LP Filter. Zero value quenches resonance altogether." },
              { K::uni, "Sound_NoiseGenSweepTime", "Sweep Time", "", 6,
                "Sets the time it takes for the sweep to complete, from the depth set by Sweep Depth. Low values result in snappy "
                "sweeps, while high values result in longer sweeps." },
              { K::bip, "Sound_NoiseGenSweepDepth", "Sweep Depth", "", 5,
                "Sets the depth of the LP Filter sweep. Negative values for below, positive values for above the threshold." },
              { K::uni, "Sound_NoiseGenLevel", "Level", "", 7, "Sets the volume of the noise." },
          },
          { "Sound_NoiseGenLevel", "Sound_NoiseGenLPFreq", "Sound_NoiseGenDecayTime", "Sound_NoiseGenHPFreq", "Sound_NoiseGenLPReso",
            "Sound_NoiseGenAttackTime", "Sound_NoiseGenSweepDepth", "Sound_NoiseGenSweepTime" },
          { "Sound_NoiseGenLPFreq", "Sound_NoiseGenHPFreq", "Sound_NoiseGenAttackTime", "Sound_NoiseGenDecayTime", "Sound_NoiseGenLPReso",
            "Sound_NoiseGenSweepTime", "Sound_NoiseGenSweepDepth", "Sound_NoiseGenLevel" },
          maker<NoiseGenPanel>() },
        { "ImpulsePanel",
          16,
          {
              { K::uni, "Sound_ImpulseAttackTime", "Attack Time", "", 0, "Sets the length of the attack phase." },
              { K::uni, "Sound_ImpulseDecayTime", "Decay Time", "", 1, "Sets the length of the decay phase." },
              { K::uni, "Sound_ImpulseLevel", "Level", "", 3, "Sets the volume of the impulse." },
              { K::polarity, "Sound_ImpulsePolarity", "Polarity", "", 2, "Sets the polarity, positive or negative." },
          },
          { "Sound_ImpulseLevel", "Sound_ImpulseAttackTime", "Sound_ImpulseDecayTime", "Sound_ImpulsePolarity" },
          { "Sound_ImpulseAttackTime", "Sound_ImpulseDecayTime", "Sound_ImpulsePolarity", "Sound_ImpulseLevel" },
          maker<ImpulsePanel>() },
        { "DualVCOPanel",
          28,
          {
              { K::bip, "Sound_DVCOOsc1Tune", "Osc 1 Tune", "", 0, "Sets the pitch of oscillator 1." },
              { K::bip, "Sound_DVCOOsc2Detune", "Osc 2 Detune", "", 1,
                "Sets the detuning of oscillator 2 with respect to the tuning of oscillator 1." },
              { K::decay, "Sound_DVCOOsc1Decay", "Osc 1 Decay", "", 2, "Sets the length of the decay phase for oscillator 1." },
              { K::decay, "Sound_DVCOOsc2Decay", "Osc 2 Decay", "", 3, "Sets the length of the decay phase for oscillator 2." },
              { K::config, "Sound_DVCOOscConfig", "Osc Config", "", 4,
                "Configures the two oscillators, which wave they use and how they interact. + is add, F is feedback, R is Ring mod "
                "and FR is feedback + ring mod. The bottom line means reset." },
              { K::bip, "Sound_DVCOBend", "Bend", "", 5, "Start bend for the oscillators." },
              { K::bip, "Sound_DVCOBalance", "Balance", "", 6, "Balance between the two oscillators." },
              { K::uni, "Sound_DVCOLevel", "Level", "", 7, "Sets the synth volume." },
          },
          { "Sound_DVCOOsc1Tune", "Sound_DVCOOsc2Detune", "Sound_DVCOOsc1Decay", "Sound_DVCOOsc2Decay", "Sound_DVCOOscConfig",
            "Sound_DVCOBend", "Sound_DVCOBalance", "Sound_DVCOLevel" },
          { "Sound_DVCOOsc1Tune", "Sound_DVCOOsc2Detune", "Sound_DVCOOsc1Decay", "Sound_DVCOOsc2Decay", "Sound_DVCOOscConfig",
            "Sound_DVCOBend", "Sound_DVCOBalance", "Sound_DVCOLevel" },
          maker<DualVCOPanel>() },
        { "NoMachinePanel", 27, {}, {}, {}, maker<NoMachinePanel>() },
    };
    // Returned by reference to the one static table, so callers may keep references to its entries
    // and strings.
    return panels;
}

//==============================================================================
std::string shownState (VoiceControl& control)
{
    // The first hit target decides which branch answers, so the order in which a control lists its
    // widgets matters: the switch comes before the sharp selector, and the transient selector
    // before its slider.
    const auto targets = control.getHitTargets();
    // expectedState has no such result, so a control without widgets fails the comparison instead
    // of crashing on targets[0].
    if (targets.empty())
        return "none";
    // Covers the kinds uni, bip, snap, decay and config, which differ in range but are all knobs.
    // Rounding turns the slider's double into the whole number that expectedState prints.
    if (auto* knob = dynamic_cast<BaseKnob*> (targets[0]))
        return "k=" + std::to_string (juce::roundToInt (knob->getValue()));
    // Covers modtype, ride and polarity. These share one widget class and differ in the number of
    // choices, so the text cannot tell them apart, and expectedState uses "mod=" for the three of
    // them.
    if (auto* mod = dynamic_cast<SmallChoiceSelector*> (targets[0]))
        return "mod=" + std::to_string (mod->getSelectedIndex());
    // The three-way waveform selector of kind wave3. The five-way one of kind sharp has a class of
    // its own and is not first in its list, so it is read further down.
    if (auto* wave = dynamic_cast<BassDrumWaveformSelector*> (targets[0]))
        return "wave=" + std::to_string (wave->getSelectedIndex());
    // The count is part of the test because a sharp control also starts with a LabeledOnOffButton.
    // A lone switch is kind onoff; with a second widget the next branch has to answer.
    if (auto* onOff = dynamic_cast<LabeledOnOffButton*> (targets[0]); onOff != nullptr && targets.size() == 1)
        return std::string ("sw=") + (onOff->getToggleState() ? "on" : "off");
    // Reached with a switch that is not alone: the sharp waveform control, whose switch is the
    // oscillator reset and whose second widget selects the waveform.
    if (auto* reset = dynamic_cast<LabeledOnOffButton*> (targets[0]))
    {
        // The second widget is checked by type, not assumed. If it is something else, the index is
        // printed as -9, which no expected text contains, as those run from 0 to 4.
        auto* sharp = targets.size() > 1 ? dynamic_cast<BassDrumSharpWaveformSelector*> (targets[1]) : nullptr;
        return "sharp=" + std::to_string (sharp != nullptr ? sharp->getSelectedIndex() : -9) + (reset->getToggleState() ? "/on" : "/off");
    }
    // The transient control: a combo box that selects the sound, followed by a slider for its
    // level.
    if (auto* combo = dynamic_cast<juce::ComboBox*> (targets[0]))
    {
        auto* level = targets.size() > 1 ? dynamic_cast<VerticalSlider*> (targets[1]) : nullptr;
        // Without the slider there is no level to print. This text matches no expected one, so the
        // comparison fails with a readable reason.
        if (level == nullptr)
            return "tr=broken";
        // Three parts: the combo item's id, the level, and whether the level slider is enabled.
        // JUCE gives id 0 when no item is selected, which is what a value past the last item
        // should lead to. A value of 13 * 256 reads "tr=4/2/on".
        return "tr=" + std::to_string (combo->getSelectedId()) + "/" + std::to_string (juce::roundToInt (level->slider->getValue())) +
               (level->isEnabled() ? "/on" : "/off");
    }
    // A widget class that no branch above knows. A new kind of control needs a branch here and a
    // case in expectedState, or its comparisons fail with this text.
    return "unknown";
}

// Works out independently of the panels what a control of this kind must show for device value d.
// It has to accept numbers far outside the instrument's range, because the bad input test passes
// -65535 to 65535.
std::string expectedState (Kind kind, int d)
{
    // Division rounds toward zero, which differs from a shift for negative numbers: -1 / 256 is 0,
    // while -1 >> 8 is -1. It shows in the kinds that test for zero or for odd values: d = -1
    // leaves an onoff switch off, but d = -257 gives v = -1 and switches it on.
    const int v = d / 256;
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // Kind that has no case.
    switch (kind)
    {
        // 32767 / 256 = 127 is the last step. 32768 gives 128 and 65535 gives 255, and both are
        // held at 127; negative values are held at 0.
        case Kind::uni: return "k=" + std::to_string (juce::jlimit (0, 127, v));
        // Bipolar knobs have their centre at 64: 74 * 256 shows 10 and 20 * 256 shows -44.
        // Limiting comes after the subtraction, so 255 - 64 = 191 ends at 63 and a value of -1 at
        // -64.
        case Kind::bip: return "k=" + std::to_string (juce::jlimit (-64, 63, v - 64));
        // Four steps. The value is not scaled to the knob's range but cut off, so 3 * 256 and 127
        // * 256 both show 3.
        case Kind::snap: return "k=" + std::to_string (juce::jlimit (0, 3, v));
        // Three waveforms. A value from 2 * 256 upwards stays on the last one.
        case Kind::wave3: return "wave=" + std::to_string (juce::jlimit (0, 2, v));
        case Kind::modtype: return "mod=" + std::to_string (juce::jlimit (0, 1, v));
        // One number carries two settings: v / 2 is the waveform and the lowest bit the free run,
        // so even values have the reset switch on. 5 gives 2 and "/off"; 10 gives 5, held at
        // waveform 4, and "/on". The bit is taken before limiting, so v = -1 reads waveform 0 with
        // "/off".
        case Kind::sharp: return "sharp=" + std::to_string (juce::jlimit (0, 4, v / 2)) + ((v & 1) == 0 ? "/on" : "/off");
        // Not limited: whatever is not zero counts as on, negative steps included.
        case Kind::onoff: return v != 0 ? "sw=on" : "sw=off";
        // Eight choices on the same widget class as modtype, hence the same prefix.
        case Kind::ride: return "mod=" + std::to_string (juce::jlimit (0, 7, v));
        case Kind::polarity: return "mod=" + std::to_string (juce::jlimit (0, 1, v));
        // Same range as uni. The kind is separate because fixtureValue gives it the end value 127
        // on even rows.
        case Kind::decay: return "k=" + std::to_string (juce::jlimit (0, 127, v));
        // 80 settings, so device steps 80 to 127 are all held at 79.
        case Kind::config: return "k=" + std::to_string (juce::jlimit (0, 79, v));
        // Zero and below mean no transient: item 1, level 0, slider disabled. Above that, v - 1 is
        // split into groups of five levels, and the items start at id 2. For v = 13, 12 / 5 + 2 =
        // 4 and 12 % 5 = 2 give "tr=4/2/on". The last match is v = 55, "tr=12/4/on"; v = 56 would
        // need item 13, so the id becomes 0 and the text "tr=0/0/on".
        case Kind::transient:
            if (v <= 0)
                return "tr=1/0/off";
            // Past "E2" (t = 55) no item matches: the selector shows nothing.
            return "tr=" + std::to_string ((v - 1) / 5 + 2 > 12 ? 0 : (v - 1) / 5 + 2) + "/" + std::to_string ((v - 1) % 5) + "/on";
    }
    // Reached just by a value outside the enum, since the cases above return. shownState has no
    // such text.
    return "?";
}

// A snapshot of what a whole panel shows, as pairs of parameter id and shownState text. The pairs
// stand in the panel's control order, so two snapshots of one panel can be compared directly.
std::vector<std::pair<std::string, std::string>> allStates (VoicePanel& panel)
{
    std::vector<std::pair<std::string, std::string>> out;
    // Controls are read by index, so two controls with the same id would give two pairs, where a
    // map would keep one. A panel without controls gives an empty list.
    for (std::size_t i = 0; i < panel.getNumControls(); ++i)
        out.emplace_back (panel.getControl (i).getId().toString().toStdString(), shownState (panel.getControl (i)));
    return out;
}

// Reads the model and not the widget, to check that an edit in the panel arrived there. The result
// is the raw number: a knob at 5 reads as 1280.
int modelValue (MachineDataObject& o, const juce::Identifier& id)
{
    // Stays in place if getValue does not fill it in. It lies below -65535, the lowest number the
    // tests send, so it cannot be taken for a value they wrote.
    int v = -99999;
    o.getValue (id, v);
    return v;
}

// Runs the message queue until short chains of posted messages have finished. In the first round a
// click is handled and posts its broadcast, and the second round delivers that. A round that fails
// is recorded as a test failure, but the remaining rounds still run.
void deliverMessages()
{
    // A click posts the change broadcast only when it is handled: a few rounds let such chains finish.
    for (int round = 0; round < 4; ++round)
        EXPECT_TRUE (tltest::deliverPostedMessages());
}

namespace
{
// Builds the press that the panel would hear as a listener to its children: the event names the
// child under the pointer, and its position is relative to that child. p is in panel coordinates.
juce::MouseEvent pressAt (VoicePanel& panel, juce::Point<int> p, juce::ModifierKeys mods)
{
    // JUCE returns the deepest visible component at the point, which may be a part inside a knob
    // or selector. The panel therefore has to find the control from a nested widget as well.
    auto* target = panel.getComponentAt (p);
    // JUCE gives null for a point outside the panel, and the event constructor needs a component,
    // so such a press is given to the panel itself.
    if (target == nullptr)
        target = &panel;
    // A mouse event carries its position relative to its component. For a knob at (0, 20), the
    // panel point (50, 40) becomes (50, 20).
    const auto local = target->getLocalPoint (&panel, p).toFloat();
    // The desktop's main mouse is used as the source because JUCE offers no way to make up a new
    // one. The position and buttons come from the arguments, so the real pointer has no influence
    // on them.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // A single press without a drag: position and time of the press equal those of the event, and
    // the click count is 1. The target stands in as both the event's component and its originator.
    return juce::MouseEvent (source, local, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, target, target, now, local, now, 1, false);
}
} // namespace

// Calls the panel's mouseDown directly, so the widget under the point does not see the press and
// keeps its state. This tests how the panel picks a control; the way through real windows is left
// to the E2E test.
void rightClickAt (VoicePanel& panel, juce::Point<int> p, juce::ModifierKeys extra)
{
    // The right button is added to the extra modifiers, not put in their place, so a caller can
    // ask for a right click with a key held.
    panel.mouseDown (pressAt (panel, p, extra.withFlags (juce::ModifierKeys::rightButtonModifier)));
}

// The counterpart that should open no menu. As the widget itself gets no press, a knob under the
// point does not start a drag.
void leftClickAt (VoicePanel& panel, juce::Point<int> p) { panel.mouseDown (pressAt (panel, p, juce::ModifierKeys::leftButtonModifier)); }

// Repeatable device values that give the golden images varied knob positions. The index is the
// control's row in the table. Changing a formula here changes the images of the panels that use
// that kind.
int fixtureValue (Kind kind, int index)
{
    switch (kind)
    {
        // Steps of 13 from 17: row 0 shows 17 and row 7 shows 17 + 91 = 108. The remainder keeps
        // the result within 0 to 127 for longer tables too; row 9 would give 134 - 128 = 6.
        case Kind::uni: return ((17 + 13 * index) % 128) * 256;
        // Starts 40 below the centre and climbs by 11 per row, so rows land on both sides of it:
        // row 0 is 24, shown as -40, and row 7 is 101, shown as 37.
        case Kind::bip: return ((64 - 40 + 11 * index) % 128) * 256;
        // The remainder keeps it within the knob's four steps. The bass tom has its snap knob in
        // row 2, which gives step 2.
        case Kind::snap: return (index % 4) * 256;
        // % and * have equal rank and group from the left, so this is ((1 + index) % 3) * 256.
        // Both waveform rows are at index 4, where 5 % 3 = 2 selects the last waveform.
        case Kind::wave3: return (1 + index) % 3 * 256;
        // The second of the two choices, so the picture differs from that of a panel left at 0.
        case Kind::modtype: return 256;
        case Kind::sharp: return 5 * 256; // waveform 2, free running
        // 12 / 5 + 2 = 4 and 12 % 5 = 2: item 4 at level 2, with the level slider enabled, which a
        // value of 0 would not show.
        case Kind::transient: return 13 * 256;
        case Kind::onoff: return 256;
        // The third of the eight choices.
        case Kind::ride: return 2 * 256;
        case Kind::polarity: return 256;
        // The two decay rows of DualVCOPanel are 2 and 3, so the first gets the end value 127 and
        // the second 90, and one picture covers both forms of the readout.
        case Kind::decay: return (index % 2 == 0 ? 127 : 90) * 256; // one reads "Inf"
        // Lies within the 0 to 79 that expectedState allows for this kind, so the picture is not
        // taken at a clamped end.
        case Kind::config: return 37 * 256;
    }
    // Just for a value outside the enum; the switch has no default label for the same reason as in
    // expectedState.
    return 0;
}
} // namespace tltest::voice
