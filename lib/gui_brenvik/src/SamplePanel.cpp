/*
 * Shows one track's sample settings as knobs, a play mode box and a slot list beside a waveform
 * with markers on top. onDataChanged brings device values to the controls silently;
 * knobValueChanged and comboBoxChanged convert user input back and write it. Tune is offset by
 * 16384, the bit reduction and slot knobs hold whole steps of 256, and the remaining knobs use
 * device values directly. Changes in the settings and their caches refresh the list and the
 * waveform, while a timer polls play position and modulation.
 */
#include "gui_brenvik/SamplePanel.h"

#include "PageSupport.h"
#include "brenvik_model/Settings.h"
#include "brenvik_model/Sound.h"

namespace Brenvik
{
juce::String LoopKnob::getTextFromValue (double value)
{
    // Zero is kept for \"OFF\", so loop points are shifted up by one: a knob value of 257 is shown
    // as the text for 256.
    if (value == 0.0)
        return "OFF";
    return fixedPointToText ((int) (value - 1.0));
}

//==============================================================================
SamplePanel::SamplePanel (BrenvikAudioProcessor& p, Sound& s, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &s, {}),
      processor (p),
      settings (p.getBrenvikInterface().getSettings()),
      sound (s),
      track (trackIndex),
      slotList (p.getBrenvikInterface().getSettings()),
      modulationMenu (p.getBrenvikInterface().getKit(), trackIndex),
      rightClick (
          *this, modulationMenu, s, [this] { return rightClickOrder(); }, [this] (const juce::Identifier& id, int v) { setValue (id, v); })
{
    for (auto* l : { &tuneLabel, &playModeLabel, &bitReductionLabel, &sampleSlotLabel, &startLabel, &lengthLabel, &loopLabel, &levelLabel })
    {
        l->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*l);
    }

    tune.setRange (-6144.0, 6144.0, 0.01);
    bitReduction.setRange (0.0, 127.0, 1.0);
    sampleSlot.setRange (0.0, 127.0, 1.0);
    start.setRange (0.0, 30720.0, 0.01);
    length.setRange (0.0, 30720.0, 0.01);
    // The range ends one above those of start and length because of the extra OFF value at the
    // bottom.
    loop.setRange (0.0, 30721.28, 0.01);
    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &tune, "Sets the pitch of the sample in equivalents of chromatic semitones." },
        { &bitReduction, "Decreases the resolution of the sample, making it more grainy." },
        { &sampleSlot, "Sets sample slot. Click on the button at the top of this panel to select from a list." },
        { &start, "Sets the starting point for the playback of the sample." },
        { &length, "Sets the end point for the playback of the sample." },
        { &loop, "Sets the loop point for the playback of the sample, the point to which the playback continues when it reaches end." },
        { &level, "Sets sample playback volume." },
    };
    for (const auto& [knob, tip] : knobs)
        setUpPageKnob (*this, *knob, tip, p, *this);
    for (BaseKnob* k : std::initializer_list<BaseKnob*> { &bitReduction, &start, &length, &loop, &level })
        k->setSizeMode (1);

    playMode.setName ("Play Mode");
    // Item ids start at 1 because a combo box uses 0 for no selection; the device value is (id -
    // 1) * 256, from 0 for REV to 768 for FWD.
    playMode.addItem ("REV", 1);
    playMode.addItem ("REV.L", 2);
    playMode.addItem ("FWD.L", 3);
    playMode.addItem ("FWD", 4);
    playMode.setTooltip ("Select a sample playback mode.");
    playMode.addListener (this);
    addAndMakeVisible (playMode);

    slotList.box.addListener (this);
    addAndMakeVisible (slotList);
    // The list is filled asynchronously, so several requests arriving close together are merged
    // into one update.
    slotList.triggerAsyncUpdate();

    addAndMakeVisible (graph);
    // Added after the graph, so the markers are drawn on top of it.
    addAndMakeVisible (overlay);

    settings.addChangeListener (this);
    settings.sampleNameCache.addChangeListener (this);
    settings.sampleWaveformCache.addChangeListener (this);
    startTimer (33);
}

SamplePanel::~SamplePanel()
{
    // The settings and their caches are not owned by the panel, so it must unregister before it is
    // gone.
    settings.removeChangeListener (this);
    settings.sampleNameCache.removeChangeListener (this);
    settings.sampleWaveformCache.removeChangeListener (this);
    stopTimer();
    playMode.removeListener (this);
    slotList.box.removeListener (this);
    for (BaseKnob* k : std::initializer_list<BaseKnob*> { &tune, &bitReduction, &sampleSlot, &start, &length, &loop, &level })
        k->removeListener (this);
}

void SamplePanel::setParameterIds (const juce::Identifier& tuneToUse, const juce::Identifier& playModeToUse,
                                   const juce::Identifier& bitReductionToUse, const juce::Identifier& sampleSlotToUse,
                                   const juce::Identifier& startToUse, const juce::Identifier& lengthToUse,
                                   const juce::Identifier& loopToUse, const juce::Identifier& levelToUse)
{
    tuneId = tuneToUse;
    playModeId = playModeToUse;
    bitReductionId = bitReductionToUse;
    sampleSlotId = sampleSlotToUse;
    startId = startToUse;
    lengthId = lengthToUse;
    loopId = loopToUse;
    levelId = levelToUse;
    addIds ({ tuneId, playModeId, bitReductionId, sampleSlotId, startId, lengthId, loopId, levelId });

    const auto alt = juce::ModifierKeys::altModifier;
    // Each entry pairs a knob with the conversion from device value to knob value, and it has to
    // agree with onDataChanged. A tune default of 16384 becomes 0, and a slot default of 1280
    // becomes 5.
    const std::tuple<BaseKnob*, juce::Identifier, int (*) (int)> defaults[] = {
        { &tune, tuneId, [] (int v) { return v - 16384; } }, { &bitReduction, bitReductionId, [] (int v) { return v >> 8; } },
        { &start, startId, [] (int v) { return v; } },       { &length, lengthId, [] (int v) { return v; } },
        { &level, levelId, [] (int v) { return v; } },       { &sampleSlot, sampleSlotId, [] (int v) { return v >> 8; } },
    };
    for (const auto& [knob, id, toControl] : defaults)
    {
        int v = 0;
        if (sound.getDefaultValue (id, v))
            knob->setDoubleClickReturnValue (true, toControl (v), alt);
    }
}

std::vector<RightClickTarget> SamplePanel::rightClickOrder()
{
    return { { &tune, tuneId },     { &playMode, playModeId }, { &bitReduction, bitReductionId }, { &start, startId },
             { &length, lengthId }, { &loop, loopId },         { &sampleSlot, sampleSlotId },     { &level, levelId } };
}

// The slot number comes from the knob, so the knob has to be set before this is called.
void SamplePanel::refreshWaveform() { graph.setOverview (settings.findSampleWaveform ((int) sampleSlot.getValue())); }

void SamplePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    // Until setParameterIds has run, the stored ids are null too, and a null id would match the
    // first comparison.
    if (id.isNull())
        return;
    if (id == tuneId)
        tune.setKnobValue (v - 16384, juce::dontSendNotification);
    else if (id == playModeId)
        playMode.setSelectedId ((v >> 8) + 1, juce::dontSendNotification);
    else if (id == bitReductionId)
        bitReduction.setKnobValue (v >> 8, juce::dontSendNotification);
    else if (id == startId)
    {
        // The overlay counts in steps, not device values: 15360 becomes 60.
        overlay.setStart ((float) v / 256.0f);
        start.setKnobValue (v, juce::dontSendNotification);
    }
    else if (id == lengthId)
    {
        overlay.setLength ((float) v / 256.0f);
        length.setKnobValue (v, juce::dontSendNotification);
    }
    else if (id == loopId)
    {
        overlay.setLoop ((float) v / 256.0f);
        // The knob's range stops at 30721.28, so the device's 30722 is shown as 30721, its last
        // whole value.
        loop.setKnobValue (v == 30722 ? 30721 : v, juce::dontSendNotification);
    }
    else if (id == levelId)
        level.setKnobValue (v, juce::dontSendNotification);
    else if (id == sampleSlotId)
    {
        // For 1280 the knob shows slot 5 and the list selects item 6, since item ids start at 1.
        // The knob goes first because refreshWaveform reads the slot from it.
        sampleSlot.setKnobValue (v >> 8, juce::dontSendNotification);
        slotList.box.setSelectedId ((v >> 8) + 1, juce::dontSendNotification);
        refreshWaveform();
    }
}

void SamplePanel::knobValueChanged (BaseKnob& knob, double x)
{
    knob.highlight = 1.0f;
    knob.repaint();
    const int t = (int) x;
    if (&knob == &tune)
        setValue (tuneId, (int) (x + 16384.0));
    else if (&knob == &loop)
    {
        overlay.setLoop (t != 0 ? (float) t / 256.0f : 0.0f);
        setValue (loopId, t);
    }
    else if (&knob == &bitReduction)
        setValue (bitReductionId, (int) (x * 256.0));
    else if (&knob == &start || &knob == &length)
    {
        const bool isStart = &knob == &start;
        isStart ? overlay.setStart ((float) (x / 256.0)) : overlay.setLength ((float) (x / 256.0));
        setValue (isStart ? startId : lengthId, t);
    }
    else if (&knob == &sampleSlot)
    {
        setValue (sampleSlotId, t * 256);
        // Selecting silently keeps comboBoxChanged from writing the same slot a second time.
        slotList.box.setSelectedId (t + 1, juce::dontSendNotification);
        graph.setOverview (settings.findSampleWaveform (t));
    }
    else if (&knob == &level)
        setValue (levelId, t);
}

void SamplePanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &playMode)
    {
        // Turns the item id back into the device value: FWD.L has id 3 and is written as 512.
        setValue (playModeId, playMode.getSelectedId() * 256 - 256);
        return;
    }
    if (box != &slotList.box)
        return;
    int current = 0;
    const int id = slotList.box.getSelectedId();
    // Nothing is written when no item is selected, when the current slot cannot be read or when
    // the slot is already set. Item 6 with a current value of 1280 compares 1536 with 1536 and
    // stops here.
    if (id <= 0 || !sound.getValue (sampleSlotId, current) || id * 256 == current + 256)
        return;
    setValue (sampleSlotId, id * 256 - 256);
}

void SamplePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // The cast makes both sides pointers to the broadcaster base, so that the addresses can be
    // compared.
    if (&source == static_cast<SafeChangeBroadcaster*> (&settings))
    {
        slotList.triggerAsyncUpdate();
        // A settings change can affect names and waveforms alike, so both are refreshed; the two
        // caches below each refresh just their own part.
        refreshWaveform();
    }
    else if (&source == &settings.sampleNameCache)
        slotList.triggerAsyncUpdate();
    else if (&source == &settings.sampleWaveformCache)
        refreshWaveform();
}

void SamplePanel::timerCallback()
{
    if (track >= 0 && track < numTracks)
    {
        // The position is scaled so that 32767 becomes 1.0, and the overlay is repainted just when
        // it has moved.
        const float position = (float) (processor.getRealtimeState().getPlayPosition (track) / 32767.0);
        if (position != overlay.playPosition)
        {
            overlay.playPosition = position;
            overlay.repaint();
        }
    }
    auto& t = processor.getRealtimeState().getTrack (track);
    const std::pair<BaseKnob*, int> spans[] = { { &tune, tuneSlot },
                                                { &bitReduction, bitReductionSlot },
                                                { &sampleSlot, sampleSlotSlot },
                                                { &start, startSlot },
                                                { &length, lengthSlot },
                                                { &loop, loopSlot },
                                                { &level, levelSlot } };
    for (const auto& [knob, slot] : spans)
        showModulationSpan (*knob, takeModulationSpan (t, slot));
    for (const auto& [knob, slot] : spans)
        fadeHighlight (*knob);
}

void SamplePanel::setHue (int newHue)
{
    zandorix::Panel::setHue (newHue);
    // The list box stores its background colour instead of looking it up while painting, so a new
    // hue has to be pushed to it.
    lookAndFeelChanged();
}

void SamplePanel::lookAndFeelChanged()
{
    slotList.box.background = hueShade (*this, hue, 2);
    slotList.box.repaint();
}

juce::Rectangle<int> SamplePanel::graphBacking (int w, int h)
{
    // Must stay in step with the graph column in resized: with enough width both start at w -
    // graphColumnWidth - 8 and are graphColumnWidth wide.
    const int column = juce::jmin (w, graphColumnWidth + 16);
    return nonNegative (w - column + 8, 8, column - 16, h - 16);
}

void SamplePanel::paint (juce::Graphics& g)
{
    g.setColour (hueShade (*this, hue, 3));
    g.fillRect (graphBacking (getWidth(), getHeight()));
}

void SamplePanel::resized()
{
    const int W1 = juce::jmax (getWidth() - 16, 0), H1 = juce::jmax (getHeight() - 16, 0);

    // The graph column on the right: the slot list above the graph and its overlay.
    const int cw = juce::jmin (W1, graphColumnWidth), x0 = 8 + W1 - cw;
    const int hs = juce::jmin (H1, 21);
    slotList.setBounds (nonNegative (x0 + 10, 16, cw - 20, hs));
    const int gap = juce::jmin (H1 - hs, 4);
    // At full size the graph starts at 16 + 21 + 4 = 41 and ends 8 pixels above the panel's lower
    // edge, level with the backing. With H1 = 200 its height is 167.
    const auto graphBounds = nonNegative (x0, 16 + hs + gap, cw, H1 - hs - gap - 8);
    graph.setBounds (graphBounds);
    overlay.setBounds (graphBounds);

    // Four columns on the left, the same in both rows.
    const int W2 = W1 - cw, q = W2 / 4;
    int colX[4], colW[4];
    for (int c = 0, x = 8, left = W2; c < 4; ++c)
    {
        colX[c] = x;
        colW[c] = juce::jmax (0, juce::jmin (q, left));
        x += colW[c];
        left -= colW[c];
    }

    const int r = juce::jmin (H1, 92), lt = juce::jmin (r, 20);
    tuneLabel.setBounds (nonNegative (colX[0], 8, colW[0], lt));
    tune.setBounds (nonNegative (colX[0], 8 + lt, colW[0], juce::jmin (r - lt, 58)));
    playModeLabel.setBounds (nonNegative (colX[1], 8, colW[1], lt));
    const int boxW = juce::jmax (0, q - 4);
    // The box is centred in the space under its label and then raised by 16: with r = 92 and lt =
    // 20 it lands at 8 + 20 + 25 - 16 = 37.
    playMode.setBounds (colX[1] + (colW[1] - boxW) / 2, 8 + lt + (r - lt - 21) / 2 - 16, boxW, 21);
    bitReductionLabel.setBounds (nonNegative (colX[2], 8, colW[2], lt));
    bitReduction.setBounds (nonNegative (colX[2], 8 + lt, colW[2], juce::jmin (r - lt, 56)));
    sampleSlotLabel.setBounds (colX[3], 8, colW[3], 20);
    sampleSlot.setBounds (colX[3], 28, colW[3], 56);

    // The second row takes what the first one and the gap leave. It starts at 114 and reaches its
    // full 88 pixels from a panel height of 210, where H1 is 194.
    const int gap2 = juce::jmin (H1 - r, 14), y2 = 8 + r + gap2, r2 = juce::jmin (H1 - r - gap2, 88);
    const int lh = juce::jmin (r2, 21);
    startLabel.setBounds (colX[0], y2, colW[0], 20);
    start.setBounds (colX[0], y2 + 20, colW[0], 58);
    lengthLabel.setBounds (nonNegative (colX[1], y2, colW[1], lh));
    length.setBounds (nonNegative (colX[1], y2 + lh, colW[1], juce::jmin (r2 - lh, 59) + 2));
    loopLabel.setBounds (nonNegative (colX[2], y2, colW[2], lh));
    loop.setBounds (nonNegative (colX[2], y2 + lh, colW[2], juce::jmin (r2 - lh, 57) + 2));
    levelLabel.setBounds (colX[3], y2, colW[3], 21);
    level.setBounds (colX[3], y2 + 21, colW[3], 57);
}
} // namespace Brenvik
