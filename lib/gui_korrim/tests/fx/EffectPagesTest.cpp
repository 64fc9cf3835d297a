// The kit effect pages on the simulated drum machine's effect record: value texts, what the instrument's
// values show, what user edits write, layouts at the worked sizes, the right-click targets and the
// rendered pages.

#include "FxTestSupport.h"

#include "gui_korrim/EffectPanels.h"
#include "gui_korrim/VoicePanelScheme.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest::fx
{
using namespace Korrim;
using R = juce::Rectangle<int>;

namespace
{
// Shared base of the four page fixtures. It builds the page on the effects track's data object of
// a started rig, and the derived fixtures then set the parameter ids, give the page its size and
// tick once, so a test starts from a page that is already laid out.
template <typename Page>
struct Fx
{
    Fx() : rig (startedRig()), page (rig->processor(), object(), KorrimAudioProcessor::effectsTrack) {}
    MachineDataObject* object() { return rig->model().getKit().getTrackDataObject (KorrimAudioProcessor::effectsTrack); }
    // Plays the instrument's side: the value goes into the data object as a machine value, and the
    // tick comes before the test looks at the page's controls.
    void fromDevice (const juce::Identifier& id, int value)
    {
        object()->setValueFromMachine (id, value, false);
        rig->tick();
    }
    // The start value -99999 lies outside everything the tests expect, so a getValue that leaves v
    // untouched shows up as a mismatch and not as a plausible 0.
    int model (const juce::Identifier& id)
    {
        int v = -99999;
        object()->getValue (id, v);
        return v;
    }
    /** A user turn: the knob moves and tells its listeners at once. */
    void turn (BaseKnob& knob, double v)
    {
        knob.setValue (v, juce::sendNotificationSync);
        rig->tick();
    }
    // Must stay declared before page: members are built in this order, page's initialiser already
    // uses the rig's processor and model, and on destruction the page goes first.
    std::unique_ptr<KorrimEditorRig> rig;
    Page page;
};

struct Compressor : Fx<CompressorPanel>
{
    Compressor()
    {
        page.setParameterIds (FX_CompressorThreshold, FX_CompressorMakeupGain, FX_CompressorMix, FX_CompressorRatio,
                              FX_CompressorSidechainEq, FX_CompressorAttack, FX_CompressorRelease, FX_CompressorVolume);
        page.setBounds (0, 0, 380, 284);
        rig->tick();
    }
};

struct Delay : Fx<DelayPanel>
{
    Delay()
    {
        page.setParameterIds (FX_DelayTime, FX_DelayFeedback, FX_DelayHpFilter, FX_DelayLpFilter, FX_DelayWidth, FX_DelayPingPong,
                              FX_DelayReverbSend, FX_DelayVolume, FX_DelayOverdrive);
        page.setBounds (0, 0, 816, 200);
        rig->tick();
    }
};

struct Distortion : Fx<DistortionPanel>
{
    Distortion()
    {
        page.setParameterIds (FX_DistAmount, FX_DistSymmetry, FX_DelayDistComp, FX_ReverbDistComp);
        page.setBounds (0, 0, 1000, 300);
        rig->tick();
    }
};

struct Reverb : Fx<ReverbPanel>
{
    Reverb()
    {
        page.setParameterIds (FX_ReverbPreDelay, FX_ReverbDecayTime, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain, FX_ReverbLpFilter,
                              FX_ReverbHpFilter, FX_ReverbVolume);
        page.setBounds (0, 0, 760, 200);
        rig->tick();
    }
};
} // namespace

TEST (EffectTexts, ListKnobTexts)
{
    // Attack has seven texts (0 to 6) and release eight (0 to 7), with "error" outside them. The
    // feedback texts match v * 200 / 128 cut towards zero: 3 gives 4.69 and so "4", 127 gives
    // 198.4 and so "198", -1 gives "-1". Decay is v + 1, except that 127 reads "Inf".
    const struct
    {
        double v;
        const char *attack, *release, *feedback, *decay;
    } cases[] = {
        { 0, "0.03", "0.1", "0", "1" },
        { 1, "0.1", "0.2", "1", "2" },
        { 3, "1", "0.6", "4", "4" },
        { 6, "30", "A1", "9", "7" },
        { 7, "error", "A2", "10", "8" },
        { 8, "error", "error", "12", "9" },
        { -1, "error", "error", "-1", "0" },
        { 64, "error", "error", "100", "65" },
        { 126, "error", "error", "196", "127" },
        { 127, "error", "error", "198", "Inf" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (EffectTexts::attackText (c.v), c.attack) << c.v;
        EXPECT_EQ (EffectTexts::releaseText (c.v), c.release) << c.v;
        EXPECT_EQ (EffectTexts::feedbackText (c.v), c.feedback) << c.v;
        EXPECT_EQ (EffectTexts::decayText (c.v), c.decay) << c.v;
    }
}

TEST (CompressorPanel, LayoutAndPaintedColumn)
{
    Compressor f;
    EXPECT_EQ (f.page.ratioSelector.getBounds(), R (16, 16, 144, 20));
    EXPECT_EQ (f.page.sidechainSelector.getBounds(), R (16, 248, 144, 20));
    EXPECT_EQ (f.page.kneeGraph.getBounds(), R (24, 44, 128, 196));
    const std::pair<juce::Component*, R> cells[] = {
        { &f.page.thresholdLabel, R (184, 8, 90, 20) }, { &f.page.threshold, R (184, 28, 90, 54) },
        { &f.page.makeupLabel, R (274, 8, 90, 20) },    { &f.page.makeupGain, R (274, 28, 90, 54) },
        { &f.page.attackLabel, R (184, 100, 90, 20) },  { &f.page.attack, R (184, 120, 90, 56) },
        { &f.page.release, R (274, 120, 90, 56) },      { &f.page.mixLabel, R (184, 192, 90, 20) },
        { &f.page.mix, R (184, 212, 90, 54) },          { &f.page.volume, R (274, 212, 90, 54) },
    };
    for (auto& [c, r] : cells)
        EXPECT_EQ (c->getBounds(), r) << c->getName();
}

TEST (CompressorPanel, RatioFromTheInstrumentLightsOneButtonAndTheGraphGetsADrawableIndex)
{
    Compressor f;
    // The index is the high byte of the device value, held within 0..3. 100 << 8 ends at 3, -256
    // has the high part -1 and ends at 0, and (1 << 8) + 255 = 511 still gives 1 because the low
    // byte is dropped.
    const struct
    {
        int device, index;
    } cases[] = {
        { 0, 0 }, { 2 << 8, 2 }, { 3 << 8, 3 }, { 4 << 8, 3 }, { 100 << 8, 3 }, { -256, 0 }, { -30000, 0 }, { (1 << 8) + 255, 1 }
    };
    for (const auto& c : cases)
    {
        f.fromDevice (FX_CompressorRatio, c.device);
        EXPECT_EQ (f.page.ratioSelector.selectedIndex, c.index) << c.device;
        // All four buttons are compared, so a button left lit from the previous case fails too.
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (f.page.ratioSelector.getButton (b).getToggleState(), b == c.index) << c.device << " button " << b;
        EXPECT_EQ (f.page.kneeGraph.ratioIndex, c.index) << c.device;
    }
    EXPECT_EQ (f.page.ratioSelector.getButton (3).getButtonText(), "MAX");
    EXPECT_EQ (f.page.ratioSelector.getButton (0).getButtonText(), "1:2");
}

TEST (CompressorPanel, KnobsAndGraphWriteShiftedValues)
{
    Compressor f;
    // A knob value is stored in the high byte: 77 is written as 77 << 8 = 19712, while the graph
    // gets the plain 77.
    f.turn (f.page.threshold, 77);
    EXPECT_EQ (f.model (FX_CompressorThreshold), 77 << 8);
    EXPECT_FLOAT_EQ (f.page.kneeGraph.threshold, 77.0f);
    f.turn (f.page.release, 7);
    EXPECT_EQ (f.model (FX_CompressorRelease), 7 << 8);
    EXPECT_EQ (f.page.release.valueToText (7), "A2");
    f.turn (f.page.volume, 5);
    EXPECT_EQ (f.model (FX_CompressorVolume), 5 << 8);

    // A drag on the graph moves the knob to its whole part and writes it.
    f.page.kneeGraph.threshold = 41.7f;
    // Setting the graph's field does not tell the page anything, so the test calls sourceUpdated
    // itself, as a drag would. 41.7 must end as 41 on the knob and 41 << 8 = 10496 in the model.
    f.page.sourceUpdated (f.page.kneeGraph);
    EXPECT_EQ (f.page.threshold.getValue(), 41.0);
    EXPECT_EQ (f.model (FX_CompressorThreshold), 41 << 8);

    // The selector takes the same route as the graph: the index is set first, then the page is
    // told which source changed, and it writes 2 << 8 = 512.
    f.page.sidechainSelector.selectedIndex = 2;
    f.page.sourceUpdated (f.page.sidechainSelector);
    EXPECT_EQ (f.model (FX_CompressorSidechainEq), 2 << 8);
}

TEST (CompressorPanel, RightClickTargets)
{
    Compressor f;
    // getBounds is relative to the parent, so the centre is already a point in the page's own
    // coordinates, which is what findRightClickTarget is given here.
    auto centre = [] (juce::Component& c) { return c.getBounds().getCentre(); };
    EXPECT_EQ (f.page.findRightClickTarget (centre (f.page.ratioSelector)), FX_CompressorRatio);
    EXPECT_EQ (f.page.findRightClickTarget (centre (f.page.release)), FX_CompressorRelease);
    // The graph edits the threshold and the label names it, yet neither offers a parameter: both
    // give a null identifier.
    EXPECT_TRUE (f.page.findRightClickTarget (centre (f.page.kneeGraph)).isNull());
    EXPECT_TRUE (f.page.findRightClickTarget (centre (f.page.thresholdLabel)).isNull());
}

TEST (DelayPanel, TimeFeedbackAndPingPong)
{
    Delay f;
    // The knob counts from 1 and the stored high byte from 0, so the knob shows (device >> 8) + 1,
    // at most 128. 30000 >> 8 is 117 and shows 118; 128 << 8 would give 129 and is held at 128.
    const struct
    {
        int device;
        double knob;
    } times[] = { { 0, 1 }, { 31 << 8, 32 }, { 127 << 8, 128 }, { 128 << 8, 128 }, { 30000, 118 } };
    for (const auto& c : times)
    {
        f.fromDevice (FX_DelayTime, c.device);
        EXPECT_EQ (f.page.time.getValue(), c.knob) << c.device;
        EXPECT_EQ (f.page.ringGraph.time, c.knob) << c.device;
    }
    // The way back takes the 1 off again: knob value 128 is stored as 127 << 8, not 128 << 8.
    f.turn (f.page.time, 1);
    f.turn (f.page.time, 128);
    EXPECT_EQ (f.model (FX_DelayTime), 127 << 8);

    // The ring graph is fed the scaled feedback that the text shows, 198 for a stored 127, and not
    // the raw knob value. At 1 the scaled 1.56 is cut to 1 for both.
    f.fromDevice (FX_DelayFeedback, 127 << 8);
    EXPECT_EQ (f.page.feedback.valueToText (f.page.feedback.getValue()), "198");
    EXPECT_EQ (f.page.ringGraph.feedback, 198.0);
    f.fromDevice (FX_DelayFeedback, 1 << 8);
    EXPECT_EQ (f.page.feedback.valueToText (f.page.feedback.getValue()), "1");
    EXPECT_EQ (f.page.ringGraph.feedback, 1.0);

    // Switching on stores 1 << 8 = 256. In the other direction the high byte decides: 255 has high
    // byte 0 and reads as off, 512 has high byte 2 and reads as on.
    f.page.pingPong.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (f.model (FX_DelayPingPong), 256);
    EXPECT_TRUE (f.page.ringGraph.pingPong);
    f.page.pingPong.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (f.model (FX_DelayPingPong), 0);
    f.fromDevice (FX_DelayPingPong, 255);
    EXPECT_FALSE (f.page.pingPong.getToggleState());
    f.fromDevice (FX_DelayPingPong, 512);
    EXPECT_TRUE (f.page.pingPong.getToggleState());
    EXPECT_TRUE (f.page.ringGraph.pingPong);

    // Width is centred on the knob but stored from zero: -64 becomes (-64 + 64) << 8 = 0.
    f.turn (f.page.width, -64);
    EXPECT_EQ (f.model (FX_DelayWidth), 0);
}

TEST (DelayPanel, BandPassDragWritesBothEdgesWithinRange)
{
    Delay f;
    // The graph's bandwidth is written as the low-pass value itself and is not added to the left
    // edge: 20 and 50 give 20 and 50, not 20 and 70. Each value is held within 0..127 on its own,
    // so the last case ends with the high pass at 127 above the low pass at 0.
    const struct
    {
        int left, bandwidth, hp, lp;
    } cases[] = { { 20, 50, 20, 50 }, { -9, 300, 0, 127 }, { 140, -4, 127, 0 } };
    for (const auto& c : cases)
    {
        f.page.bandPass.nodes[0].x = c.left;
        f.page.bandPass.bandwidth = c.bandwidth;
        // One call has to write both parameters and also move both knobs; a page that wrote the
        // model but left the knobs behind would fail the two checks on getValue.
        f.page.sourceUpdated (f.page.bandPass);
        EXPECT_EQ (f.model (FX_DelayHpFilter), c.hp << 8) << c.left;
        EXPECT_EQ (f.model (FX_DelayLpFilter), c.lp << 8) << c.bandwidth;
        EXPECT_EQ (f.page.highPass.getValue(), c.hp);
        EXPECT_EQ (f.page.lowPass.getValue(), c.lp);
    }
    // An out-of-range value from the instrument is shown within the graph's range too.
    f.fromDevice (FX_DelayHpFilter, 200 << 8);
    EXPECT_EQ (f.page.bandPass.nodes[0].x, 127);
}

TEST (DelayPanel, SliderHighlightFadesInThirtyTicks)
{
    Delay f;
    // The value is set on the slider itself and the model is read without a tick, so the write has
    // to happen inside the synchronous notification.
    f.page.reverbSend.slider->setValue (90, juce::sendNotificationSync);
    EXPECT_EQ (f.model (FX_DelayReverbSend), 90 << 8);
    EXPECT_FLOAT_EQ (f.page.reverbSend.slider->highlight, 1.0f);
    // Calling the timer's callback by hand makes the number of steps exact. 29 calls must leave
    // something of the highlight. After that two calls are made and not one, which leaves room for
    // a rounding remainder of the float after the thirtieth.
    for (int i = 0; i < 29; ++i)
        f.page.timerCallback();
    EXPECT_GT (f.page.reverbSend.slider->highlight, 0.0f);
    f.page.timerCallback();
    f.page.timerCallback();
    EXPECT_LE (f.page.reverbSend.slider->highlight, 0.0f);
}

TEST (DelayPanel, LayoutAtTheWorkedSize)
{
    Delay f;
    const std::pair<juce::Component*, R> cells[] = {
        { &f.page.volume, R (746, 4, 62, 192) },    { &f.page.reverbSend, R (684, 4, 62, 192) },
        { &f.page.time, R (8, 24, 64, 54) },        { &f.page.feedback, R (103, 24, 64, 54) },
        { &f.page.highPass, R (103, 112, 64, 54) }, { &f.page.ringGraph, R (203, 16, 277, 60) },
        { &f.page.bandPass, R (203, 99, 277, 85) }, { &f.page.widthLabel, R (512, 4, 72, 20) },
        { &f.page.width, R (516, 24, 64, 54) },     { &f.page.overdrive, R (604, 24, 64, 54) },
        { &f.page.pingPong, R (604, 92, 64, 52) },
    };
    for (auto& [c, r] : cells)
        EXPECT_EQ (c->getBounds(), r) << c->getName();
}

TEST (DistortionPanel, LayoutAtTheWorkedSize)
{
    Distortion f;
    EXPECT_EQ (f.page.delayOption.getPosition(), juce::Point<int> (35, 116));
    EXPECT_EQ (f.page.reverbOption.getPosition(), juce::Point<int> (35, 156));
    EXPECT_EQ (f.page.graph.getBounds(), R (254, 8, 174, 284));
    EXPECT_EQ (f.page.amountLabel.getBounds(), R (516, 110, 64, 20));
    EXPECT_EQ (f.page.amount.getBounds(), R (516, 130, 64, 54));
    EXPECT_EQ (f.page.symmetryLabel.getBounds(), R (602, 110, 64, 20));
    EXPECT_EQ (f.page.symmetry.getBounds(), R (602, 130, 64, 54));

    // Narrower than the routing column: it shrinks and the knob block centres on no space.
    f.page.setBounds (0, 0, 150, 60);
    // The 150 wide page leaves 134 between its margins of 8, less than the 195 of the routing
    // column. The option moves left by half the shortfall, 61 / 2 = 30 in whole numbers, from 35
    // to 5.
    EXPECT_EQ (f.page.delayOption.getX(), 35 - (195 - 134) / 2);
    EXPECT_EQ (f.page.graph.getWidth(), 0);
    // With no width left, the 150 wide knob block is centred on the right margin at 8 + 134 = 142
    // and so starts at 142 - 75 = 67.
    EXPECT_EQ (f.page.amount.getX(), 8 + 134 - 75);
    // The height works the same way: 44 are left for a block of 80, so the label starts at 8 - 18
    // = -10, above the page's top edge.
    EXPECT_EQ (f.page.amountLabel.getY(), 8 + (44 - 80) / 2);
}

TEST (DistortionPanel, SymmetryAmountAndRouting)
{
    Distortion f;
    // The knob shows (device >> 8) - 64, so 0 gives -64, 16384 gives 0 and 32512 gives 63. The
    // graph stops at -63, which is why the first two cases differ on the knob but not on the
    // graph.
    const struct
    {
        int device;
        double knob;
        float graph;
    } cases[] = { { 0, -64, -63 }, { 256, -63, -63 }, { 16384, 0, 0 }, { 32512, 63, 63 } };
    for (const auto& c : cases)
    {
        f.fromDevice (FX_DistSymmetry, c.device);
        EXPECT_EQ (f.page.symmetry.getValue(), c.knob) << c.device;
        EXPECT_FLOAT_EQ (f.page.graph.symmetry, c.graph) << c.device;
    }
    f.fromDevice (FX_DistAmount, 32512);
    EXPECT_EQ (f.page.amount.getValue(), 127.0);
    EXPECT_FLOAT_EQ (f.page.graph.amount, 127.0f);

    f.turn (f.page.symmetry, 63);
    EXPECT_EQ (f.model (FX_DistSymmetry), 32512);
    // The graph's limit must not leak into what is stored: a turn to -64 writes 0, although the
    // graph draws -63.
    f.turn (f.page.symmetry, -64);
    EXPECT_EQ (f.model (FX_DistSymmetry), 0);
    EXPECT_FLOAT_EQ (f.page.graph.symmetry, -63.0f);

    // triggerClick only posts the click, so the model may be read only after deliver has handed it
    // over. The post button stores 256 and the pre button 0.
    f.page.delayOption.post.triggerClick();
    deliver();
    EXPECT_EQ (f.model (FX_DelayDistComp), 256);
    f.page.delayOption.pre.triggerClick();
    deliver();
    EXPECT_EQ (f.model (FX_DelayDistComp), 0);

    EXPECT_EQ (f.page.findRightClickTarget (f.page.reverbOption.getBounds().getCentre()), FX_ReverbDistComp);
    EXPECT_TRUE (f.page.findRightClickTarget (f.page.graph.getBounds().getCentre()).isNull());
}

TEST (ReverbPanel, InfiniteDecay)
{
    Reverb f;
    // A stored 127 means infinite decay. The toggle goes on and the knob is disabled and parked at
    // 126, its longest finite value, which reads "127" because the text adds 1. The graph still
    // gets the 127.
    f.fromDevice (FX_ReverbDecayTime, 127 << 8);
    EXPECT_TRUE (f.page.inf.getToggleState());
    EXPECT_FALSE (f.page.decayTime.isEnabled());
    EXPECT_EQ (f.page.decayTime.getValue(), 126.0);
    EXPECT_EQ (f.page.decayTime.valueToText (f.page.decayTime.getValue()), "127");
    EXPECT_EQ (f.page.reverbGraph.decay, 127);

    // Off before it was ever on: back to the longest finite decay.
    f.page.inf.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (f.model (FX_ReverbDecayTime), 126 << 8);

    // Now there is a finite value to come back to: 40 is shown, switching on writes 127 << 8 =
    // 32512, and switching off has to restore 40 << 8 = 10240.
    f.fromDevice (FX_ReverbDecayTime, 40 << 8);
    EXPECT_TRUE (f.page.decayTime.isEnabled());
    f.page.inf.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (f.model (FX_ReverbDecayTime), 127 << 8);
    // This tick stands between on and off, so the remembered 40 has to outlast an update of the
    // page while the model holds 127.
    f.rig->tick();
    f.page.inf.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (f.model (FX_ReverbDecayTime), 40 << 8);
}

TEST (ReverbPanel, GraphsWriteClampedValuesAndRightClicks)
{
    Reverb f;
    // The shelving graph's first node carries the frequency in x and its second node the gain in
    // level. 150 is written as 127 << 8 and -20 as 0.
    f.page.shelvingGraph.nodes[0].x = 150;
    f.page.shelvingGraph.nodes[1].level = -20;
    f.page.sourceUpdated (f.page.shelvingGraph);
    EXPECT_EQ (f.model (FX_ReverbShelvingFrequency), 127 << 8);
    EXPECT_EQ (f.model (FX_ReverbShelvingGain), 0);

    f.page.bandPass.nodes[0].x = -3;
    f.page.bandPass.bandwidth = 400;
    f.page.sourceUpdated (f.page.bandPass);
    EXPECT_EQ (f.model (FX_ReverbHpFilter), 0);
    EXPECT_EQ (f.model (FX_ReverbLpFilter), 127 << 8);

    EXPECT_EQ (f.page.inf.getBounds(), R (167, 4, 20, 50));
    EXPECT_EQ (f.page.reverbGraph.getBounds(), R (203, 12, 127, 60));
    EXPECT_EQ (f.page.shelvingGraph.getBounds(), R (353, 12, 127, 60));
    EXPECT_EQ (f.page.bandPass.getBounds(), R (203, 95, 277, 89));
    EXPECT_EQ (f.page.frequencyLabel.getBounds(), R (498, 4, 100, 20));
    EXPECT_EQ (f.page.gainLabel.getBounds(), R (593, 4, 84, 20));
    // The toggle writes the decay time too, but a right click on it finds no parameter; the decay
    // knob next to it is the target.
    EXPECT_TRUE (f.page.findRightClickTarget (f.page.inf.getBounds().getCentre()).isNull());
    EXPECT_TRUE (f.page.findRightClickTarget (f.page.reverbGraph.getBounds().getCentre()).isNull());
    EXPECT_EQ (f.page.findRightClickTarget (f.page.decayTime.getBounds().getCentre()), FX_ReverbDecayTime);
    EXPECT_EQ (f.page.findRightClickTarget (f.page.volume.getBounds().getCentre()), FX_ReverbVolume);
}

TEST (EffectPages, RenderOnTheInstrumentsRecords)
{
    {
        // Each page lives in its own block, so its rig is gone before the next one starts. The
        // snapshot sizes are those the fixtures set as bounds.
        Compressor f;
        f.page.setHue (10);
        expectMatchesGolden (RenderHarness::snapshot (f.page, 380, 284), "CompressorPanel");
    }
    {
        Delay f;
        f.page.setHue (11);
        expectMatchesGolden (RenderHarness::snapshot (f.page, 816, 200), "DelayPanel");
    }
    {
        Distortion f;
        f.page.setHue (13);
        expectMatchesGolden (RenderHarness::snapshot (f.page, 1000, 300), "DistortionPanel");
    }
    {
        Reverb f;
        f.page.setHue (14);
        expectMatchesGolden (RenderHarness::snapshot (f.page, 760, 200), "ReverbPanel");
    }
}
} // namespace tltest::fx
