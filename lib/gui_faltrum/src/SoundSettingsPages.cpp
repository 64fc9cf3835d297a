/*
 * Edits the settings of one track's sound on three pages: general playing options, portamento, and
 * scaling by key. onDataChanged turns a stored number into a control position without notifying,
 * and the control callbacks turn a position back and store it with setValue. The two conversions
 * have to stay inverses, or a control would jump when its own value came back. Combo box ids sit
 * above the stored numbers because JUCE keeps id 0 for "nothing selected". Each page is laid out
 * in rows of at most 18 px, with labels taking the width the controls leave.
 */
#include "gui_faltrum/SoundSettingsPages.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace Faltrum
{
namespace
{
int nn (int v) { return std::max (0, v); }

// The track is clamped, so one outside the kit gives the nearest existing sound.
MachineDataObject& soundOf (FaltrumAudioProcessor& p, int track) { return p.getKit().getSound (juce::jlimit (0, numTracks - 1, track)); }

void prepareLabel (juce::Component& owner, juce::Label& label)
{
    label.setJustificationType (juce::Justification::centredLeft);
    owner.addAndMakeVisible (label);
}

// The step of 1.0 keeps values whole, so the int casts in the slider callbacks lose nothing. The
// pages attach themselves as listeners after this call, so setting the range cannot write to the
// sound.
void prepareSlider (juce::Slider& s, double low, double high, bool textBox, const juce::String& tooltip)
{
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    if (textBox)
        s.setTextBoxStyle (juce::Slider::TextBoxRight, false, 32, 20);
    else
        s.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    s.setRange (low, high, 1.0);
    s.setTooltip (tooltip);
}

// firstId must not be 0, which JUCE reserves. With a step of 12 the octave list gets ids 1, 13, 25
// and so on up to 121, so an id minus 61 is directly the transpose value.
void addItems (juce::ComboBox& box, std::initializer_list<const char*> texts, int firstId = 1, int idStep = 1)
{
    int id = firstId;
    for (const auto* t : texts)
    {
        box.addItem (t, id);
        id += idStep;
    }
}

/** Cuts rows of min(remaining, 18) px from the top. */
struct Rows
{
    explicit Rows (int height) : left (height) {}
    // Returns the start and height of the next row. When the space runs out, rows get height 0 and
    // stay at the bottom edge: a height of 40 gives 18, 18 and 4 px at 0, 18 and 36, then 0 px at
    // 40.
    std::pair<int, int> next()
    {
        const int h = std::min (left, 18);
        const auto row = std::make_pair (top, h);
        top += h;
        left -= h;
        return row;
    }
    int top = 0, left;
};

// In the row at 18 with height 18, a 16 px control starts at 19. One taller than its row sticks
// out equally above and below.
int centredIn (std::pair<int, int> row, int height) { return row.first + (row.second - height) / 2; }
} // namespace

//==============================================================================
OtherSoundSettingsComponent::OtherSoundSettingsComponent (FaltrumAudioProcessor& p, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &soundOf (p, track), {})
{
    for (auto* l : { &pitchBendLabel, &octaveLabel, &velocityLabel, &playModeLabel, &priorityLabel })
        prepareLabel (*this, *l);
    prepareSlider (pitchBend, 0, 60, true, "Sets how much the pitch bend data from external MIDI devices affects the Faltrum.");
    // The sixth item, for no transposition, gets id 1 + 5 * 12 = 61, the offset used in both
    // directions below.
    addItems (octave, { "-5", "-4", "-3", "-2", "-1", "0 ", "1", "2", "3", "4", "5" }, 1, 12);
    octave.setTooltip (
        "Sets the base octave of the Sound. This setting makes it easier to play the sound at the \"right\" octave on the Faltrum "
        "keyboard. It also makes Sound locking more practical since you can control the octave setting on the Sound and minimize the "
        "need to transpose the sequencer notes to make two or more Sounds work together.");
    addItems (velocity, { "Off", "Slow", "Linear", "Fast" });
    velocity.setTooltip ("Selects how MIDI velocity affects volume when playing the Sound from a MIDI keyboard.");
    addItems (playMode, { "Poly", "Poly M.LFO", "Mono", "Mono Leg." });
    // No items are added to this box here. updateMonoNotePriorityChoices fills it once a mono mode
    // is known; until then it reads N/A.
    priority.setTextWhenNothingSelected ("N/A");
    priority.setTextWhenNoChoicesAvailable ("N/A");
    addAndMakeVisible (pitchBend);
    pitchBend.addListener (this);
    for (auto* b : { &octave, &velocity, &playMode, &priority })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }
    addIds ({ Sound_PitchBendDepth, Sound_Transpose, Sound_VelocityVolMode, Sound_MonoNotePriority, Sound_PlayMode });
    setHue (14);
}

OtherSoundSettingsComponent::~OtherSoundSettingsComponent()
{
    // The controls are destroyed after this body, so the page detaches itself while they still
    // exist.
    pitchBend.removeListener (this);
    for (auto* b : { &octave, &velocity, &playMode, &priority })
        b->removeListener (this);
}

// Offers note priorities for modes 2 and 3, the two mono ones, and empties the box for the poly
// modes. The item count tells whether the list is already right, so going from one mono mode to
// the other leaves the selection alone.
void OtherSoundSettingsComponent::updateMonoNotePriorityChoices (int mode)
{
    if (mode > 1 && priority.getNumItems() < 3)
    {
        // The remembered priority is selected again after the refill: with 2 remembered, going
        // from Mono to Poly and back ends on id 3, "High".
        const int kept = lastMonoNotePriority;
        priority.clear (juce::dontSendNotification);
        addItems (priority, { "Last", "Low", "High" });
        priority.setSelectedId (kept + 1, juce::dontSendNotification);
        lastMonoNotePriority = kept;
    }
    else if (mode < 2 && priority.getNumItems() > 0)
        priority.clear (juce::dontSendNotification);
}

// Each update is silent, as a notification would write the value straight back. Transpose -60 to
// 60 maps to ids 1 to 121, and the other boxes use the value plus 1. A transpose of 7 gives id 68,
// which no item has, so the octave box shows no choice while the sound keeps its 7.
void OtherSoundSettingsComponent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id == Sound_PitchBendDepth)
        pitchBend.setValue (v, juce::dontSendNotification);
    else if (id == Sound_Transpose)
        octave.setSelectedId (v + 61, juce::dontSendNotification);
    else if (id == Sound_VelocityVolMode)
        velocity.setSelectedId (v + 1, juce::dontSendNotification);
    else if (id == Sound_PlayMode)
    {
        // The priority list depends on the mode, so it is rebuilt or emptied here. This works
        // whichever of the two values arrives first.
        updateMonoNotePriorityChoices (v);
        playMode.setSelectedId (v + 1, juce::dontSendNotification);
    }
    else if (id == Sound_MonoNotePriority)
    {
        // Remembered even while the list is empty. In a poly mode there is no item to select, and
        // the value waits here for the next mono mode.
        lastMonoNotePriority = v;
        priority.setSelectedId (v + 1, juce::dontSendNotification);
    }
}

void OtherSoundSettingsComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == &pitchBend)
        setValue (Sound_PitchBendDepth, (int) pitchBend.getValue());
}

void OtherSoundSettingsComponent::comboBoxChanged (juce::ComboBox* b)
{
    // Id 0 means that no item is selected. Without the return, the octave box would store -61 and
    // the others -1.
    const int id = b->getSelectedId();
    if (id == 0)
        return;
    if (b == &octave)
        setValue (Sound_Transpose, id - 61);
    else if (b == &velocity)
        setValue (Sound_VelocityVolMode, id - 1);
    else if (b == &playMode)
    {
        // Done before storing, so the priority box fits the new mode at once without relying on
        // onDataChanged.
        updateMonoNotePriorityChoices (id - 1);
        setValue (Sound_PlayMode, id - 1);
    }
    else if (b == &priority)
    {
        // Kept up to date here as well, so that a later refill brings back the user's choice.
        lastMonoNotePriority = id - 1;
        setValue (Sound_MonoNotePriority, id - 1);
    }
}

void OtherSoundSettingsComponent::resized()
{
    // Controls get the right 140 px, or the whole width if there is less. At a width of 270 the
    // labels have 130; the slider starts 7 px further left, at 123, and still ends at 270.
    const int w = getWidth(), R = std::min (w, 140), L = w - R;
    Rows rows (getHeight());
    auto row = rows.next();
    pitchBendLabel.setBounds (0, row.first, L, row.second);
    pitchBend.setBounds (L - 7, row.first, nn (R + 7), row.second);
    row = rows.next();
    octaveLabel.setBounds (0, row.first, L, row.second);
    // The box stays 140 px wide. At a width of 100, R is 100 and L is 0, so it starts at -20 and
    // overhangs both sides equally.
    octave.setBounds (L + (R - 140) / 2, centredIn (row, 16), 140, 16);
    row = rows.next();
    velocityLabel.setBounds (0, row.first, L, row.second);
    velocity.setBounds (L + (R - 140) / 2, centredIn (row, 16), 140, 16);
    row = rows.next();
    // Two pairs share the last row. At a width of 270 the play mode label gets 54 px and its box
    // starts at 55; the priority label runs from 130 to 222 and its box from there to the right
    // edge.
    const int P = std::min (L, 76), Q = std::min (R, 48);
    playModeLabel.setBounds (0, row.first, L - P, row.second);
    playMode.setBounds (L - P + (P - 74) / 2, centredIn (row, 16), 73, 16);
    priorityLabel.setBounds (L, row.first, R - Q, row.second);
    priority.setBounds (L + R - Q + (Q - 48) / 2, centredIn (row, 16), 48, 16);
}

//==============================================================================
PortamentoSettingsComponent::PortamentoSettingsComponent (FaltrumAudioProcessor& p, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &soundOf (p, track), {})
{
    for (auto* l : { &onOffLabel, &typeLabel, &slopeLabel, &timeLabel, &amountLabel, &styleLabel, &gatingLabel })
        prepareLabel (*this, *l);
    onOff.setTooltip ("Enable or disable portamento.");
    // The position in the list is the stored number: Track is 0, Voice 1 and Legato Only 2. An
    // item inserted in the middle would change what stored values mean; the same goes for slope
    // and style.
    addItems (type, { "Track", "Voice", "Legato Only" });
    type.setTooltip ("TRACK. When you play notes, the pitch glides from the pitch of the last note played to the next new note played on "
                     "the track. VOICE When you play notes, the pitch glides from the pitch of the last note played by a specific voice to "
                     "the pitch of the next new note played by the same voice. LEGATO ONLY When you play notes, the pitch glides from the "
                     "pitch of the last note played and held (the last key pressed down and not yet released) to the pitch of the next new "
                     "note played on the track.");
    addItems (slope, { "Const. Rate", "Const. Time" });
    slope.setTooltip ("CONSTANT RATE. The pitch glides linearly at a constant rate. Longer glides take longer time to complete. CONSTANT "
                      "TIME The pitch glides linearly, but the glide is completed in a specific time, regardless of the interval between "
                      "the start and end notes. Glides over wider note intervals, therefore, have a higher rate.");
    addItems (style, { "Glide", "Glissando" });
    style.setTooltip ("GLIDE Ordinary continuous portamento. GLISSANDO Quantizes the portamento to semitones.");
    // The slider counts from 1 while the stored time counts from 0, hence the 1 added and taken
    // off in the callbacks.
    prepareSlider (time, 1, 128, false, "Sets the time for the portamento.");
    prepareSlider (amount, 0, 100, false,
                   "This setting enables partial glides where just the final part of the interval is included in the glide. For example, "
                   "a setting of 100 gives a full glide from start to finish. Lower values start the glide closer to the goal pitch. With "
                   "polyphonic portamento on chords, this can result in a shorter and less messy glide.");
    gating.setTooltip ("OFF The glide continues after the key is released. ON The glide stops when the key is released.");
    for (auto* b : { &onOff, &gating })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }
    for (auto* b : { &type, &slope, &style })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }
    for (auto* s : { &time, &amount })
    {
        addAndMakeVisible (s);
        s->addListener (this);
    }
    addIds ({ Sound_TrigPortamentoEnabled, Sound_TrigPortamentoTime, Sound_TrigPortamentoType, Sound_TrigPortamentoSlope,
              Sound_TrigPortamentoAmount, Sound_TrigPortamentoStyle, Sound_TrigPortamentoGating });
    setHue (14);
}

PortamentoSettingsComponent::~PortamentoSettingsComponent()
{
    for (auto* b : { &onOff, &gating })
        b->removeListener (this);
    for (auto* b : { &type, &slope, &style })
        b->removeListener (this);
    for (auto* s : { &time, &amount })
        s->removeListener (this);
}

// Time is stored in 256ths of a step: 8192 / 256 + 1 shows as 33. A fraction, as in 8320, is
// snapped to the slider's whole step for display only; without a notification the stored value
// stays as it is.
void PortamentoSettingsComponent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    // Anything above 0x3F00 counts as on, and 0x3F00 itself is off.
    if (id == Sound_TrigPortamentoEnabled)
        onOff.setToggleState (v > 0x3F00, juce::dontSendNotification);
    else if (id == Sound_TrigPortamentoTime)
        time.setValue (v / 256.0 + 1.0, juce::dontSendNotification);
    else if (id == Sound_TrigPortamentoType)
        type.setSelectedId (v + 1, juce::dontSendNotification);
    else if (id == Sound_TrigPortamentoSlope)
        slope.setSelectedId (v + 1, juce::dontSendNotification);
    else if (id == Sound_TrigPortamentoAmount)
        amount.setValue (v, juce::dontSendNotification);
    else if (id == Sound_TrigPortamentoStyle)
        style.setSelectedId (v + 1, juce::dontSendNotification);
    else if (id == Sound_TrigPortamentoGating)
        gating.setToggleState (v > 0, juce::dontSendNotification);
}

// On and off are written as 0x4000 and 0x3F00, which fall on either side of the threshold in
// onDataChanged. Gating is a plain 1 or 0.
void PortamentoSettingsComponent::buttonClicked (juce::Button* b)
{
    if (b == &onOff)
        setValue (Sound_TrigPortamentoEnabled, onOff.getToggleState() ? 0x4000 : 0x3F00);
    else if (b == &gating)
        setValue (Sound_TrigPortamentoGating, gating.getToggleState() ? 1 : 0);
}

void PortamentoSettingsComponent::sliderValueChanged (juce::Slider* s)
{
    // Inverse of the display: 33 becomes 32 << 8 = 8192, and the top position 128 becomes 127 << 8
    // = 32512. The subtraction has to come before the shift.
    if (s == &time)
        setValue (Sound_TrigPortamentoTime, ((int) (time.getValue() - 1.0)) << 8);
    else if (s == &amount)
        setValue (Sound_TrigPortamentoAmount, (int) amount.getValue());
}

void PortamentoSettingsComponent::comboBoxChanged (juce::ComboBox* b)
{
    // With nothing selected the id is 0, which would otherwise be stored as -1.
    const int id = b->getSelectedId();
    if (id == 0)
        return;
    if (b == &type)
        setValue (Sound_TrigPortamentoType, id - 1);
    else if (b == &slope)
        setValue (Sound_TrigPortamentoSlope, id - 1);
    else if (b == &style)
        setValue (Sound_TrigPortamentoStyle, id - 1);
}

void PortamentoSettingsComponent::resized()
{
    const int w = getWidth();
    const int H = (int) std::nearbyint (w * 0.5); // halves to even
    // Two columns with 8 px between them. A width of 270 gives H 135, so the left column is 131
    // wide and the right one starts at 139, also 131 wide. A width of 265 halves to 132, giving
    // columns of 128 and 129.
    const int M = std::min (w, H), D = nn (M - 4), right = M + 4, A = nn (w - M - 4);
    Rows rows (getHeight());

    // A control in the last K px of its column's row; the label gets the rest.
    auto place = [] (juce::Label& label, juce::Component& c, int columnX, int columnW, std::pair<int, int> row, int cw, int ch)
    {
        // A column narrower than the control leaves the label no width. The control keeps its full
        // size and is centred on the slot.
        const int K = std::min (columnW, cw), slot = columnX + columnW - K;
        label.setBounds (columnX, row.first, columnW - K, row.second);
        c.setBounds (slot + (K - cw) / 2, centredIn (row, ch), cw, ch);
    };
    auto row = rows.next();
    place (onOffLabel, onOff, 0, D, row, 24, 16);
    row = rows.next();
    {
        // The sliders do not go through place because their width follows the column, plus 5 px
        // beyond it. At a width of 270, time runs from 39 to 136 and amount starts at 178, with
        // the amount label reaching 8 px into its area.
        const int K = std::min (D, 92);
        timeLabel.setBounds (0, row.first, D - K, row.second);
        time.setBounds (D - K, row.first, K + 5, row.second);
        const int KA = std::min (A, 92);
        amountLabel.setBounds (right, row.first, nn (A - KA + 8), row.second);
        amount.setBounds (right + A - KA, row.first, KA + 5, row.second);
    }
    row = rows.next();
    place (typeLabel, type, 0, D, row, 84, 13);
    place (styleLabel, style, right, A, row, 84, 13);
    row = rows.next();
    place (slopeLabel, slope, 0, D, row, 84, 13);
    place (gatingLabel, gating, right, A, row, 24, 16);
}

//==============================================================================
ScalingSoundSettingsComponent::ScalingSoundSettingsComponent (FaltrumAudioProcessor& p, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &soundOf (p, track), {})
{
    for (auto* l : { &scalingALabel, &scalingB1Label, &scalingB2Label, &keytrackLabel })
        prepareLabel (*this, *l);
    prepareSlider (scalingA, 0, 127, true,
                   "Key scaling sets the level of how much the modulation output from operator A is affected by what note you play on the "
                   "keyboard. If you set key scaling to 0, the modulation level is the same for all keys. A higher setting decreases the "
                   "modulation level more and more the higher you play the keyboard. A lower level of modulation decreases the complexity "
                   "of the tone in the higher frequencies, which is a typical behavior in many acoustic instruments.");
    prepareSlider (scalingB1, 0, 127, true, "Same as KEY SCALING A, but for operator B1.");
    prepareSlider (scalingB2, 0, 127, true, "Same as KEY SCALING A, but for operator B2.");
    // Key tracking ends at 100, unlike the operator sliders, which run up to 127.
    prepareSlider (keytrack, 0, 100, true,
                   "Keytrack lets the Multimode filter cutoff frequency follow the pitch of the Sound. A setting of 100 makes the filter "
                   "track the oscillator frequency in note intervals.");
    for (auto* s : { &scalingA, &scalingB1, &scalingB2, &keytrack })
    {
        addAndMakeVisible (s);
        s->addListener (this);
    }
    addIds ({ Sound_KeyScalingA, Sound_KeyScalingB1, Sound_KeyScalingB2, Sound_FilterKeyTracking });
    setHue (14);
}

ScalingSoundSettingsComponent::~ScalingSoundSettingsComponent()
{
    for (auto* s : { &scalingA, &scalingB1, &scalingB2, &keytrack })
        s->removeListener (this);
}

// Stored numbers are slider positions as they stand, so neither direction shifts or scales them.
void ScalingSoundSettingsComponent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id == Sound_KeyScalingA)
        scalingA.setValue (v, juce::dontSendNotification);
    else if (id == Sound_KeyScalingB1)
        scalingB1.setValue (v, juce::dontSendNotification);
    else if (id == Sound_KeyScalingB2)
        scalingB2.setValue (v, juce::dontSendNotification);
    else if (id == Sound_FilterKeyTracking)
        keytrack.setValue (v, juce::dontSendNotification);
}

void ScalingSoundSettingsComponent::sliderValueChanged (juce::Slider* s)
{
    // The slider is recognised by its address, and each one writes its own parameter alone.
    if (s == &scalingA)
        setValue (Sound_KeyScalingA, (int) s->getValue());
    else if (s == &scalingB1)
        setValue (Sound_KeyScalingB1, (int) s->getValue());
    else if (s == &scalingB2)
        setValue (Sound_KeyScalingB2, (int) s->getValue());
    else if (s == &keytrack)
        setValue (Sound_FilterKeyTracking, (int) s->getValue());
}

void ScalingSoundSettingsComponent::resized()
{
    const int w = getWidth(), R = std::min (w, 140), L = w - R;
    Rows rows (getHeight());
    // Index i pairs a label with its slider, so both arrays have to keep the same order.
    juce::Label* labels[] = { &scalingALabel, &scalingB1Label, &scalingB2Label, &keytrackLabel };
    juce::Slider* sliders[] = { &scalingA, &scalingB1, &scalingB2, &keytrack };
    for (int i = 0; i < 4; ++i)
    {
        const auto row = rows.next();
        // The extra reach goes into both the start and the width, so the right edges stay aligned:
        // at a width of 270 the first three sliders start at 121 and the last at 122, and all four
        // end at 270.
        const int reach = i < 3 ? 9 : 8;
        labels[i]->setBounds (0, row.first, L, row.second);
        sliders[i]->setBounds (L - reach, row.first, nn (R + reach), row.second);
    }
}
} // namespace Faltrum
