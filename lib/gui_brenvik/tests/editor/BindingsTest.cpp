// The bindings users get: every value control of every page of the track tabs and the FX/MASTER tab,
// as the sound editor builds them, both ways against the simulated Brenvik (a value the instrument
// reports shows on the control; turning the control writes that parameter at the instrument).
#include "EditorRig.h"

#include "brenvik_model/Fx.h"
#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"
#include "brenvik_model/Sound.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/AmpEnvelopePanel.h"
#include "gui_brenvik/CompressorPanel.h"
#include "gui_brenvik/DelayPanel.h"
#include "gui_brenvik/EnvelopePanel.h"
#include "gui_brenvik/LfoPanel.h"
#include "gui_brenvik/MixerPanel.h"
#include "gui_brenvik/ReverbPanel.h"
#include "gui_brenvik/SamplePanel.h"
#include "gui_brenvik/SoundEditor.h"
#include "gui_brenvik/SoundNamePanel.h"

#include <functional>
#include <vector>

namespace tltest
{
using namespace Brenvik;

namespace
{
/** What a control shows, as text, and how a user brings it back to a shown value. */
struct Control
{
    // Text lets one check serve sliders, buttons, lists and custom selectors alike. What it
    // returns is later handed to setTo unchanged, so the two must agree on the format.
    std::function<juce::String()> shows;
    // May finish its work through a posted message, so the caller has to deliver messages before
    // it looks for the effect.
    std::function<void (const juce::String&)> setTo;
};

// The lambdas capture the caller's slider itself, not the parameter, so they stay valid after this
// function returns, but only for as long as the page that owns the slider. The synchronous
// notification runs the slider's listeners before setTo returns.
Control slider (juce::Slider& s)
{
    return { [&s] { return juce::String (s.getValue()); },
             [&s] (const juce::String& v) { s.setValue (v.getDoubleValue(), juce::sendNotificationSync); } };
}

// A click flips the state, so it is made only when the state differs from the wanted one;
// otherwise setting "on" twice would switch it off. In JUCE triggerClick posts a message, and the
// button changes when that message is delivered.
Control toggle (juce::Button& b)
{
    return { [&b] { return juce::String (b.getToggleState() ? "on" : "off"); },
             [&b] (const juce::String& v)
             {
                 if (b.getToggleState() != (v == "on"))
                     b.triggerClick();
             } };
}

// Uses the item's id and not its text, so two items with the same text still count as different.
Control combo (juce::ComboBox& c)
{
    return { [&c] { return juce::String (c.getSelectedId()); },
             [&c] (const juce::String& v) { c.setSelectedId (v.getIntValue(), juce::sendNotificationSync); } };
}

struct Row
{
    // Appears in the trace of each failure, together with the parameter's identifier.
    juce::String what;
    // Not owned: it points into the rig's model and must not be used after the fixture is gone.
    MachineDataObject* object;
    juce::Identifier id;
    int first, second; // two values from the instrument that the control shows apart
    Control control;
};

// The result of getValue is ignored. The start value -99999 is none of the values in the tables,
// so a parameter that was not read cannot be taken for a row's first value.
int valueOf (MachineDataObject& object, const juce::Identifier& id)
{
    int v = -99999;
    object.getValue (id, v);
    return v;
}

struct Fixture
{
    // The editor is built on the rig's processor, so the rig has to come first. The fixture
    // settles before any row runs, so that the traffic of opening the editor is over.
    Fixture() : rig (brenvikRig())
    {
        editor = std::make_unique<SoundEditor> (rig->processor());
        editor->setBounds (0, 0, 1200, 728);
        settle (*rig);
    }
    // The editor goes while the rig and its processor still exist. The order of the two members
    // below gives the same result; this makes it explicit.
    ~Fixture() { editor.reset(); }

    Kit& kit() { return rig->model().getKit(); }

    /** Waits until the instrument has received `value` for the parameter since `from`. */
    bool instrumentReceived (MachineDataObject& object, const juce::Identifier& id, int value, std::size_t from)
    {
        // Items at the instrument carry a transmit number and not an identifier, so the identifier
        // is translated first. A parameter without such a number can never match, and the function
        // returns at once and does not wait out the timeout.
        int transmit = -1;
        if (!object.getTransmitNumber (id, transmit))
            return false;
        return waitUntil (
            [&]
            {
                // Looks at each item from index `from` on and not just at the latest, so other
                // writes arriving in between do no harm. Values are compared as 16 bits, the width
                // in which they are compared at the instrument: 127 << 8 is 32512 and fits.
                for (const auto& item : rig->instrumentItems (from))
                    if (item.objectId == transmit && item.value == static_cast<std::uint16_t> (value))
                        return true;
                return false;
            },
            5000);
    }

    void fromInstrument (const Row& r, int value)
    {
        // In a void helper a failed ASSERT leaves only the helper: the test is marked as failed,
        // but check goes on with its next step.
        ASSERT_TRUE (r.object->setValueFromMachine (r.id, value, false)) << r.id.toString();
        // The tick lets the editor poll the model, and the delivery afterwards runs what that poll
        // posted. Only then does the control's text stand for the new value.
        rig->tick();
        EXPECT_TRUE (deliverPostedMessages());
    }

    // Runs one row in both directions. The texts seen for the two instrument values become the
    // reference, so the table needs no expected texts, and the text of the second value is then
    // used to turn the control.
    void check (const Row& r)
    {
        SCOPED_TRACE (r.what + " <-> " + r.id.toString());
        // The instrument's value shows on the control.
        fromInstrument (r, r.first);
        const auto first = r.control.shows();
        fromInstrument (r, r.second);
        const auto second = r.control.shows();
        EXPECT_NE (first, second) << "the control does not follow " << r.id.toString();
        // Going back to the first value is needed for the second half: a control already showing
        // the second text would not change when set to it, and nothing would be written. It also
        // shows that the control follows in both directions.
        fromInstrument (r, r.first);
        ASSERT_EQ (r.control.shows(), first);

        // Turning the control writes that parameter, and the instrument receives it.
        const auto from = rig->instrumentItems().size();
        // The item count was taken just before this, so writes made by earlier steps or rows
        // cannot satisfy the search below.
        r.control.setTo (second);
        EXPECT_TRUE (deliverPostedMessages());
        // Asks only that the value has left r.first, not that it equals r.second, because a
        // control may write a different number that it shows as the same text. Whatever number the
        // model then holds is the one the instrument must receive.
        EXPECT_TRUE (waitUntil ([&] { return valueOf (*r.object, r.id) != r.first; }, 5000))
            << "the control did not write " << r.id.toString();
        EXPECT_TRUE (instrumentReceived (*r.object, r.id, valueOf (*r.object, r.id), from))
            << r.id.toString() << " = " << valueOf (*r.object, r.id) << " not received";
    }

    // Declared before the editor, since members are destroyed in reverse order and the editor
    // depends on the rig.
    std::unique_ptr<BrenvikEditorRig> rig;
    std::unique_ptr<SoundEditor> editor;
};

// 127 * 256 = 32512. The switch rows go from 40 << 8, where the button is off, to this value,
// where it is on.
constexpr int on = 127 << 8; // a switched hold, decay or release
} // namespace

TEST (BrenvikEditorBindings, EveryControlOfEveryTrackPageBothWays)
{
    // One rig and one editor serve all the tracks, so parameters keep what earlier rows left in
    // them. Each row therefore sets its own first value before it looks at anything.
    Fixture f;
    for (int t = 0; t < SoundEditor::numTrackTabs; ++t)
    {
        SCOPED_TRACE ("track " + std::to_string (t + 1));
        auto& tab = *f.editor->getTrackTab (t);
        // Sounds and tabs share the index t from 0, while the kit's identifiers count from 1: for
        // t = 0 the track level is Kit_TrackLevel1.
        Sound* s = &f.kit().getSound (t);
        auto& sample = *tab.samplePage;
        auto& filter = *tab.filterPage;
        auto& amp = *tab.ampPage;
        auto& lfo = *tab.lfoPage;
        // The destination numbers are asked of the sound and not written down here, so the LFO
        // destination row keeps working if the numbering changes. Both are asserted first, because
        // the row is built from them.
        int decayDestination = -1, volumeDestination = -1;
        ASSERT_TRUE (s->getModulationDestination (Sound_FilterDecay, decayDestination));
        ASSERT_TRUE (s->getModulationDestination (Sound_AmpVolume, volumeDestination));
        // The selectors on these pages are not plain sliders, buttons or combo boxes, so their
        // controls are put together by hand. This one shows the index of the chosen button and
        // clicks the button with the wanted index.
        const Control trig { [&lfo] { return juce::String (lfo.trig.selectedIndex); },
                             [&lfo] (const juce::String& v) { lfo.trig.getChoice (v.getIntValue())->triggerClick(); } };
        const Control waveform { [&lfo] { return juce::String (lfo.waveform.getWaveform()); },
                                 [&lfo] (const juce::String& v) { lfo.waveform.setWaveform (v.getIntValue(), true); } };
        const Control filterType { [&filter] { return juce::String (filter.typeSelector.getFilterType()); },
                                   [&filter] (const juce::String& v) { filter.typeSelector.setFilterType (v.getIntValue(), true); } };
        // The button shows a destination's name, which cannot be turned back into its number, so
        // setTo ignores the text and applies the volume destination. That works because check
        // calls setTo only with the text of the second value, and the row's second value is that
        // same destination. applyResult is given the number plus one.
        const Control destination { [&lfo] { return lfo.destination.getButton().getButtonText(); },
                                    [&lfo, volumeDestination] (const juce::String&)
                                    { lfo.destination.applyResult (volumeDestination + 1); } };
        // The values are mostly a step from 0 to 127 shifted left by 8, also where they are
        // written out: 12288 is 48 << 8. A new row needs two values whose texts differ, or check
        // fails at its first comparison. Some parameters appear twice because two controls edit
        // them, such as the slot knob and the slot list, or a decay slider and its Inf button;
        // each control has to read and write by itself.
        const std::vector<Row> rows {
            { "SAMPLE tune", s, Sound_SampleTune, 12288, 20480, slider (sample.tune) },
            { "SAMPLE play mode", s, Sound_SamplePlayMode, 256, 768, combo (sample.playMode) },
            { "SAMPLE bit reduction", s, Sound_SampleBitReduction, 20 << 8, 90 << 8, slider (sample.bitReduction) },
            { "SAMPLE slot knob", s, Sound_SampleSlot, 7 << 8, 30 << 8, slider (sample.sampleSlot) },
            { "SAMPLE slot list", s, Sound_SampleSlot, 3 << 8, 12 << 8, combo (sample.slotList.box) },
            { "SAMPLE start", s, Sound_SampleStart, 7680, 15360, slider (sample.start) },
            { "SAMPLE length", s, Sound_SampleLength, 5120, 20480, slider (sample.length) },
            { "SAMPLE loop", s, Sound_SampleLoopPos, 2560, 8192, slider (sample.loop) },
            { "SAMPLE level", s, Sound_SampleLevel, 12288, 25600, slider (sample.level) },
            { "FILTER attack", s, Sound_FilterAttack, 10 << 8, 30 << 8, slider (filter.attack) },
            { "FILTER decay", s, Sound_FilterDecay, 20 << 8, 40 << 8, slider (filter.decay) },
            { "FILTER decay Inf", s, Sound_FilterDecay, 40 << 8, on, toggle (filter.decayInfinite) },
            { "FILTER sustain", s, Sound_FilterSustain, 20 << 8, 64 << 8, slider (filter.sustain) },
            { "FILTER release", s, Sound_FilterRelease, 20 << 8, 50 << 8, slider (filter.release) },
            { "FILTER release Inf", s, Sound_FilterRelease, 40 << 8, on, toggle (filter.releaseInfinite) },
            { "FILTER frequency", s, Sound_FilterFrequency, 5120, 12544, slider (filter.frequency) },
            { "FILTER resonance", s, Sound_FilterResonance, 1024, 2560, slider (filter.resonance) },
            { "FILTER env depth", s, Sound_FilterEnvDepth, 16384, 20480, slider (filter.envDepth) },
            { "FILTER type", s, Sound_FilterType, 256, 512, filterType },
            { "AMP attack", s, Sound_AmpAttack, 9 << 8, 30 << 8, slider (amp.attack) },
            { "AMP hold", s, Sound_AmpHold, 30 << 8, 60 << 8, slider (amp.hold) },
            { "AMP hold Note", s, Sound_AmpHold, 40 << 8, on, toggle (amp.holdSwitch) },
            { "AMP decay", s, Sound_AmpDecay, 50 << 8, 60 << 8, slider (amp.decay) },
            { "AMP decay Inf", s, Sound_AmpDecay, 40 << 8, on, toggle (amp.decaySwitch) },
            { "AMP overdrive", s, Sound_AmpOverdrive, 1024, 3072, slider (amp.overdrive) },
            { "AMP delay send", s, Sound_AmpDelaySend, 2048, 4096, slider (amp.delaySend) },
            { "AMP reverb send", s, Sound_AmpReverbSend, 3072, 5120, slider (amp.reverbSend) },
            { "AMP volume", s, Sound_AmpVolume, 12288, 20480, slider (amp.volume) },
            { "AMP track level", &f.kit(), juce::Identifier ("Kit_TrackLevel" + juce::String (t + 1)), 50 << 8, 90 << 8,
              slider (amp.trackLevel) },
            { "AMP pan", s, Sound_AmpPan, 10 << 8, 100 << 8, slider (amp.pan) },
            { "LFO speed", s, Sound_LfoSpeed, 16384, 20480, slider (lfo.speed) },
            { "LFO multiplier", s, Sound_LfoMult, 10 << 8, 23 << 8, slider (lfo.multiplier) },
            { "LFO fade", s, Sound_LfoFade, 0, 64 << 8, slider (lfo.fade) },
            { "LFO trig mode", s, Sound_LfoTrig, 2 << 8, 3 << 8, trig },
            { "LFO start phase", s, Sound_LfoStart, 20 << 8, 40 << 8, slider (lfo.startPhase) },
            { "LFO waveform", s, Sound_LfoWaveform, 1 << 8, 4 << 8, waveform },
            { "LFO destination", s, Sound_LfoDest, decayDestination << 8, volumeDestination << 8, destination },
            { "LFO depth", s, Sound_LfoDepth, 16384, 20480, slider (lfo.depth) },
        };
        // Rows may run in this order although some share a parameter: the earlier one leaves it at
        // its second value, and the next begins by setting its own first.
        for (const auto& r : rows)
            f.check (r);

        // The sound's name shows in its tab's name panel.
        ASSERT_TRUE (s->setStringValueFromMachine (Sound_Name, "TRACK " + std::to_string (t + 1)));
        // The name is a string and goes in one direction only: it is reported by the instrument
        // and read from the panel after a poll and a delivery, and nothing is typed back. The
        // number in it differs per track, so a panel tied to another track's sound would show a
        // different name.
        f.rig->tick();
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (tab.soundNamePage->nameEditor.getText(), "TRACK " + juce::String (t + 1));
    }
}

TEST (BrenvikEditorBindings, EveryControlOfTheFxMasterTabBothWays)
{
    // A fresh fixture, so this test does not depend on the state the track pages left in their
    // editor.
    Fixture f;
    auto& tab = *f.editor->getKitTab();
    Fx* fx = &f.kit().getFx();
    Kit* kit = &f.kit();
    auto& delay = *tab.delayPage;
    auto& reverb = *tab.reverbPage;
    auto& compressor = *tab.compressorPage;
    // Not const, unlike the table of the track pages, because the mixer's rows are appended in the
    // loop below. Together that makes 24 + 8 * 4 = 56 rows.
    std::vector<Row> rows {
        { "DELAY time", fx, FX_DelayTime, 7936, 15872, slider (delay.time) },
        { "DELAY feedback", fx, FX_DelayFeedback, 20 << 8, 64 << 8, slider (delay.feedback) },
        { "DELAY HP filter", fx, FX_DelayHpFilter, 20 << 8, 90 << 8, slider (delay.highPass) },
        { "DELAY LP filter", fx, FX_DelayLpFilter, 20 << 8, 90 << 8, slider (delay.lowPass) },
        { "DELAY width", fx, FX_DelayWidth, 0, 16384, slider (delay.width) },
        { "DELAY ping-pong", fx, FX_DelayPingPong, 0, 256, toggle (delay.pingPong) },
        { "DELAY reverb send", fx, FX_DelayReverbSend, 20 << 8, 90 << 8, slider (delay.reverbSend) },
        { "DELAY volume", fx, FX_DelayVolume, 20 << 8, 90 << 8, slider (delay.volume) },
        { "REVERB pre-delay", fx, FX_ReverbPreDelay, 20 << 8, 90 << 8, slider (reverb.preDelay) },
        { "REVERB decay", fx, FX_ReverbDecayTime, 20 << 8, 90 << 8, slider (reverb.decay) },
        { "REVERB shelving frequency", fx, FX_ReverbShelvingFrequency, 20 << 8, 90 << 8, slider (reverb.shelvingFrequency) },
        { "REVERB shelving gain", fx, FX_ReverbShelvingGain, 20 << 8, 90 << 8, slider (reverb.shelvingGain) },
        { "REVERB LP filter", fx, FX_ReverbLpFilter, 20 << 8, 90 << 8, slider (reverb.lowPass) },
        { "REVERB HP filter", fx, FX_ReverbHpFilter, 20 << 8, 90 << 8, slider (reverb.highPass) },
        { "REVERB volume", fx, FX_ReverbVolume, 20 << 8, 90 << 8, slider (reverb.volume) },
        { "COMPRESSOR threshold", fx, FX_CompressorThreshold, 20 << 8, 90 << 8, slider (compressor.threshold) },
        { "COMPRESSOR makeup gain", fx, FX_CompressorMakeupGain, 1 << 8, 3 << 8, slider (compressor.makeupGain) },
        { "COMPRESSOR dry/wet", fx, FX_CompressorDryWetMix, 20 << 8, 90 << 8, slider (compressor.dryWet) },
        { "COMPRESSOR ratio", fx, FX_CompressorRatio, 1 << 8, 3 << 8, slider (compressor.ratio) },
        { "COMPRESSOR sidechain source", fx, FX_CompressorSidechainSource, 0, 8 << 8, combo (compressor.source) },
        { "COMPRESSOR sidechain filter", fx, FX_CompressorSidechainFilter, 64 << 8, 100 << 8, slider (compressor.frequency) },
        { "COMPRESSOR attack", fx, FX_CompressorAttack, 20 << 8, 90 << 8, slider (compressor.attack) },
        { "COMPRESSOR release", fx, FX_CompressorRelease, 20 << 8, 90 << 8, slider (compressor.release) },
        { "COMPRESSOR pattern volume", fx, FX_CompressorLevel, 20 << 8, 90 << 8, slider (compressor.level) },
    };
    // The four controls of a strip write to three different objects: level and pattern mute to the
    // kit, track mute to the settings, pan to the track's own sound.
    for (int t = 0; t < 8; ++t)
    {
        // The strip is bound by reference, so the controls captured from it remain valid after
        // this pass of the loop, when the rows are finally checked.
        auto& strip = *tab.mixerPage->strips[(size_t) t];
        const auto n = juce::String (t + 1);
        rows.push_back ({ "MIXER level " + n, kit, juce::Identifier ("Kit_TrackLevel" + n), 20 << 8, 90 << 8, slider (strip.level) });
        // A switch is 0 or 1 << 8 = 256. This mute and the pattern mute below are separate
        // parameters in separate objects, so a strip with its two buttons exchanged fails both
        // rows.
        rows.push_back ({ "MIXER mute " + n, &f.rig->model().getSettings(), juce::Identifier ("Settings_TrackMute" + n), 0, 256,
                          toggle (strip.trackMute) });
        // The identifier is the same for each strip and only the sound differs, so the object in
        // the row is what ties the pan to its track.
        rows.push_back ({ "MIXER pan " + n, &f.kit().getSound (t), Sound_AmpPan, 10 << 8, 100 << 8, slider (strip.pan) });
        rows.push_back (
            { "MIXER pattern mute " + n, kit, juce::Identifier ("Kit_PatternTrackMute" + n), 0, 256, toggle (strip.patternMute) });
    }
    // Checked only after the table is complete. A failed EXPECT does not stop the loop, so one run
    // reports each control that is not bound.
    for (const auto& r : rows)
        f.check (r);
}
} // namespace tltest
