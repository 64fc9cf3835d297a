/*
 * Assembles the complete editing page for one track: tab sets for oscillators, filters, envelopes,
 * LFOs and modulators, plus an amp panel and a sound settings panel. The constructor picks the
 * sound of the clamped track, then builds each page, gives it its parameter ids and hue, and hands
 * it to its tab set or panel. After that the pages talk to the sound themselves, and this class
 * only paints the background and lays out the seven groups.
 */
#include "gui_vessik/TheTrackTab.h"

#include "gui_vessik/AmpEnvelopePanel.h"
#include "gui_vessik/Filter1Panel.h"
#include "gui_vessik/Filter2Panel.h"
#include "gui_vessik/FilterEnvelopePanel.h"
#include "gui_vessik/KitIds.h"
#include "gui_vessik/ModulationContents.h"
#include "gui_vessik/OscillatorCommon.h"
#include "gui_vessik/OscillatorTunePanel.h"
#include "gui_vessik/SoundMixerPanel.h"
#include "gui_vessik/SoundNamePanel.h"
#include "gui_vessik/TrackLFOPanel.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"

#include <algorithm>

namespace Vessik
{
namespace
{
constexpr int backgroundColourId = 0x2000100;
constexpr int oscillatorHue = 14, filterHue = 11, envelopeHue = 11, lfoHue = 12, modulationHue = 10, mixerHue = 13;
constexpr int envelopeMenuMask = 0x3e00, lfo1MenuMask = 3584, lfo2MenuMask = 512;
constexpr int soundSourceNumber = 4;

int nn (int v) { return std::max (0, v); }

std::unique_ptr<Zandorix::StaticTabSet> makeTabSet (const char* title)
{
    auto set = std::make_unique<Zandorix::StaticTabSet>();
    set->setTitle (title);
    return set;
}

std::unique_ptr<Zandorix::StaticPanel> makePanel (const char* title)
{
    auto panel = std::make_unique<Zandorix::StaticPanel>();
    panel->setTitle (title);
    return panel;
}

// Tells both destination boxes of a modulator which track they aim at and which source they belong
// to. The sources used in this tab are 0 and 1 for the LFOs, 2 for the filter envelope, 3 for the
// user envelope and 4 for the modulator tabs, so a new source needs its own number.
void setSources (DestinationBox& a, DestinationBox& b, int track, int source)
{
    for (auto* box : { &a, &b })
    {
        box->targetTrack = track;
        box->categoryMaskIndex = source;
    }
}
} // namespace

// Builds one modulator tab by asking the two lookups for the ids of slots 0 to 4, so each lookup
// must answer for all five. The caller receives ownership and can still adjust the tab before
// handing it over.
std::unique_ptr<SoundModulationTabContent>
TheTrackTab::makeSoundModulationTab (VessikAudioProcessor& p, const juce::String& title, Sound& sound,
                                     const std::function<const juce::Identifier&(std::uint64_t)>& destinationLookup,
                                     const std::function<const juce::Identifier&(std::uint64_t)>& depthLookup)
{
    constexpr int slots = 5;
    auto content = std::make_unique<SoundModulationTabContent> (p, slots, &sound);
    content->setName (title);
    for (auto& box : content->destinationBoxes)
    {
        box->targetTrack = sound.getTrackIndex();
        box->categoryMaskIndex = soundSourceNumber;
    }
    content->setHue (modulationHue);
    content->bipolarButton.setHue (modulationHue);
    for (int i = 0; i < slots; ++i)
        content->setParameterIds (i, depthLookup ((std::uint64_t) i), destinationLookup ((std::uint64_t) i));
    return content;
}

TheTrackTab::TheTrackTab (VessikAudioProcessor& p, int track)
    : trackIndex (juce::jlimit (0, VessikAudioProcessor::numTracks - 1, track)),
      oscillators (makeTabSet ("OSCILLATORS")),
      filters (makeTabSet ("FILTERS")),
      envelopes (makeTabSet ("ENVELOPES")),
      lfos (makeTabSet ("LFOS")),
      modulators (makeTabSet ("MODULATORS")),
      amp (makePanel ("AMP")),
      soundSettings (makePanel ("SOUND SETTINGS"))
{
    auto& sound = p.getVessikInterface().getKit().getSound (trackIndex);
    // Panels and their menus take a track number that counts from one, while destination boxes
    // take the index, written as n - 1 below. For the first track these are 1 and 0.
    const int n = sound.getTrackIndex() + 1;

    auto osc1 = std::make_unique<OscillatorTunePanel> (p, &sound, true);
    osc1->setParameterIds (Sound_Osc1Level, Sound_Osc1Tune, Sound_Osc1Waveform, Sound_Osc1PulseWidth, Sound_Osc1SubOscillator,
                           Sound_Osc1Detune, Sound_Osc1PitchMod, Sound_Osc1Am, Sound_Osc1Keytrack, Sound_Osc1PwmSpeed, Sound_Osc1PwmDepth);
    auto osc2 = std::make_unique<OscillatorTunePanel> (p, &sound, false);
    osc2->setParameterIds (Sound_Osc2Level, Sound_Osc2Tune, Sound_Osc2Waveform, Sound_Osc2PulseWidth, Sound_Osc2SubOscillator,
                           Sound_Osc2Detune, Sound_Osc2PitchMod, Sound_Osc2Am, Sound_Osc2Keytrack, Sound_Osc2PwmSpeed, Sound_Osc2PwmDepth);
    auto common = std::make_unique<OscillatorCommon> (p, &sound);
    // The casts give the list one element type; three different panel pointers would not form a
    // list for the loop.
    for (zandorix::Panel* page : { (zandorix::Panel*) osc1.get(), (zandorix::Panel*) osc2.get(), (zandorix::Panel*) common.get() })
        page->setHue (oscillatorHue);
    // release() gives up the pointer, so ids and hue have to be set before this point. The same
    // order is kept for the pages below.
    oscillators->addTab ("OSC 1", osc1.release());
    oscillators->addTab ("OSC 2", osc2.release());
    oscillators->addTab ("COMMON", common.release());

    auto filter1 = std::make_unique<Filter1Panel> (p, sound);
    filter1->setParameterIds (Sound_Filter1Resonance, Sound_Filter1Frequency, Sound_Filter1EnvDepth, Sound_Filter1Keytrack,
                              Sound_FilterOverdrive, Sound_ResonanceBoost);
    filter1->setHue (filterHue);
    auto filter2 = std::make_unique<Filter2Panel> (p, sound);
    filter2->setParameterIds (Sound_Filter2Resonance, Sound_Filter2Frequency, Sound_Filter2EnvDepth, Sound_Filter2Keytrack,
                              Sound_Filter2Type);
    filter2->setHue (filterHue);
    filters->addTab ("FILTER 1", filter1.release());
    filters->addTab ("FILTER 2", filter2.release());

    auto ampEnvelope = std::make_unique<AmpEnvelopePanel> (p, &sound, n, envelopeMenuMask);
    ampEnvelope->setParameterIds (Sound_EnvAmpAttack, Sound_EnvAmpDecay, Sound_EnvAmpSustain, Sound_EnvAmpRelease, Sound_EnvAmpShape);
    auto filterEnvelope = std::make_unique<FilterEnvelopePanel> (p, &sound, n, envelopeMenuMask, "T");
    // The envelope gets its sources before its ids, so the boxes know their track and source by
    // the time their destination parameters are bound.
    setSources (filterEnvelope->destinationA, filterEnvelope->destinationB, n - 1, 2);
    filterEnvelope->setParameterIds (Sound_EnvFilterDepth1, Sound_EnvFilterDepth2, Sound_EnvFilterDest1, Sound_EnvFilterDest2,
                                     Sound_EnvFilterShape, Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain,
                                     Sound_EnvFilterRelease, Sound_EnvFilterGateLength);
    // Uses the same panel class as the filter envelope; the source number and the ids are what
    // make it a separate envelope.
    auto userEnvelope = std::make_unique<FilterEnvelopePanel> (p, &sound, n, envelopeMenuMask, "T");
    setSources (userEnvelope->destinationA, userEnvelope->destinationB, n - 1, 3);
    userEnvelope->setParameterIds (Sound_Env2Depth1, Sound_Env2Depth2, Sound_Env2Dest1, Sound_Env2Dest2, Sound_Env2Shape, Sound_Env2Attack,
                                   Sound_Env2Decay, Sound_Env2Sustain, Sound_Env2Release, Sound_Env2GateLength);
    for (zandorix::Panel* page :
         { (zandorix::Panel*) ampEnvelope.get(), (zandorix::Panel*) filterEnvelope.get(), (zandorix::Panel*) userEnvelope.get() })
        page->setHue (envelopeHue);
    envelopes->addTab ("AMP", ampEnvelope.release());
    envelopes->addTab ("FILTER", filterEnvelope.release());
    envelopes->addTab ("USER", userEnvelope.release());

    auto lfo1 = std::make_unique<TrackLFOPanel> (p, &sound, n, lfo1MenuMask);
    setSources (lfo1->destinationA, lfo1->destinationB, n - 1, 0);
    lfo1->setParameterIds (Sound_Lfo1Waveform, Sound_Lfo1Depth1, Sound_Lfo1Depth2, Sound_Lfo1Dest1, Sound_Lfo1Dest2, Sound_Lfo1Speed,
                           Sound_Lfo1Mult, Sound_Lfo1Start, Sound_Lfo1Fade, Sound_Lfo1Trig);
    lfo1->setHue (lfoHue);
    auto lfo2 = std::make_unique<TrackLFOPanel> (p, &sound, n, lfo2MenuMask);
    setSources (lfo2->destinationA, lfo2->destinationB, n - 1, 1);
    lfo2->setParameterIds (Sound_Lfo2Waveform, Sound_Lfo2Depth1, Sound_Lfo2Depth2, Sound_Lfo2Dest1, Sound_Lfo2Dest2, Sound_Lfo2Speed,
                           Sound_Lfo2Mult, Sound_Lfo2Start, Sound_Lfo2Fade, Sound_Lfo2Trig);
    lfo2->setHue (lfoHue);
    lfos->addTab ("LFO 1", lfo1.release());
    lfos->addTab ("LFO 2", lfo2.release());

    auto velocity = makeSoundModulationTab (p, "VELOCITY", sound, getSoundVelocityDestinationId, getSoundVelocityDepthId);
    // Velocity is the one modulator tab here that is given a bipolar parameter.
    velocity->setBipolarParameterId (Sound_VelocityBipolar);
    auto aftertouch = makeSoundModulationTab (p, "AFTERTOUCH", sound, getSoundAftertouchDestinationId, getSoundAftertouchDepthId);
    auto modWheel = makeSoundModulationTab (p, "MOD WHEEL", sound, getSoundModWheelDestinationId, getSoundModWheelDepthId);
    auto pitchBend = makeSoundModulationTab (p, "PITCH BEND", sound, getSoundPitchBendDestinationId, getSoundPitchBendDepthId);
    auto breath = makeSoundModulationTab (p, "BREATH", sound, getSoundBreathDestinationId, getSoundBreathDepthId);
    // The tabs are added in a different order from the one they were built in, so this block, not
    // the construction above, decides that velocity comes first.
    modulators->addTab ("VEL", velocity.release());
    modulators->addTab ("PB", pitchBend.release());
    modulators->addTab ("MW", modWheel.release());
    modulators->addTab ("BRE", breath.release());
    modulators->addTab ("AT", aftertouch.release());

    auto mixer = std::make_unique<SoundMixerPanel> (p, &sound);
    mixer->setHue (mixerHue);
    // The level of the same clamped track as the sound.
    mixer->setParameterIds (Sound_FxChorusSend, Sound_FxDelaySend, Sound_FxReverbSend, Sound_AmpVolume,
                            getTrackLevelId ((std::size_t) trackIndex));
    amp->setContentComponent (mixer.release());
    soundSettings->setContentComponent (new SoundNamePanel (p, &sound));

    // Comes after the tabs have been added, since an empty set has no first tab to select.
    for (auto* set : { oscillators.get(), filters.get(), envelopes.get(), lfos.get(), modulators.get() })
        set->selectFirstTab();
    for (juce::Component* c : { (juce::Component*) oscillators.get(), (juce::Component*) filters.get(), (juce::Component*) envelopes.get(),
                                (juce::Component*) lfos.get(), (juce::Component*) modulators.get(), (juce::Component*) amp.get(),
                                (juce::Component*) soundSettings.get() })
        addAndMakeVisible (c);
    // An opaque component promises JUCE to cover its whole area, which the fill in paint does. The
    // background colour must therefore have no transparency.
    setOpaque (true);
}

// Destroys the groups in the reverse of their order in the constructor, while this component is
// still complete, instead of leaving it to member destruction.
TheTrackTab::~TheTrackTab()
{
    soundSettings.reset();
    amp.reset();
    modulators.reset();
    lfos.reset();
    envelopes.reset();
    filters.reset();
    oscillators.reset();
}

void TheTrackTab::paint (juce::Graphics& g) { g.fillAll (findColour (backgroundColourId)); }

void TheTrackTab::resized()
{
    // Splits the area into a right column of up to 280 and a top row of up to 140; the rest is
    // shared below. At 900 by 600, A is 888 and B is 588, so LA is 608, R is 448 and y is 148.
    const int A = nn (getWidth() - 12), B = nn (getHeight() - 12);
    const int RC = std::min (A, 280), LA = A - RC, TR = std::min (B, 140), R = B - TR, y = TR + 8;
    // Many sizes have a 4 pixel gap taken off and can drop below zero in a small window; they are
    // raised to 0 here.
    auto place = [] (juce::Component& c, int x, int top, int w, int h) { c.setBounds (x, top, nn (w), nn (h)); };
    place (*oscillators, 8, 8, LA - 4, TR - 4);
    place (*soundSettings, LA + 8, 8, RC - 4, TR - 4);
    place (*modulators, LA + 8, y, RC - 4, R - 4);
    // The LFO row takes its height first, from the bottom. At 900 by 600 it starts at 438 and
    // leaves M = 290 above it. If R is 158 or less, M is 0 and the envelopes, filters and amp get
    // no height.
    const int LH = std::min (R, 158);
    place (*lfos, 8, y + R - LH, LA - 4, LH - 4);
    // Envelopes take up to 340 from the right of the left area, and filters and amp share the
    // remaining width. At 900 by 600 the envelopes start at x 276 and the filters are 264 wide.
    const int M = R - LH, EW = std::min (LA, 340), FH = std::min (M, 154);
    place (*envelopes, 8 + LA - EW, y, EW - 4, M - 4);
    place (*filters, 8, y, LA - EW - 4, FH - 4);
    // Amp fills what the filters leave, up to 155 with its gap. At height 600, M - FH is 136, so
    // it is 132 high and ends at 434, level with the envelopes.
    place (*amp, 8, y + FH, LA - EW - 4, std::min (M - FH, 155) - 4);
}
} // namespace Vessik
