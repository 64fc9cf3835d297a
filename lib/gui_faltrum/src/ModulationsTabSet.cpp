/*
 * Builds five tabs, one per modulation source, each with four rows that pair a destination box
 * with a depth knob. Getter functions supply the parameter ids, which are stored in row order so
 * that one index means the same row in the boxes, the knobs and the ids. Values from the sound
 * arrive in onDataChanged and reach the knobs silently, while a turned or typed knob goes back
 * through knobValueChanged to setValue. A 33 ms timer fades the knob highlights and moves the bar
 * that shows the source's live level on the sound's track.
 */
#include "gui_faltrum/ModulationsTabSet.h"

#include "faltrum_model/Sound.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace Faltrum
{
namespace
{
int nn (int v) { return std::max (0, v); }

// Depths count in steps of 1/256, so these ends are -32768 / 256 = -128 and 32512 / 256 = 127.
constexpr int depthMinimum = -32768, depthMaximum = 32512;
} // namespace

//==============================================================================
ModulationDepthKnob::ModulationDepthKnob() : HighResKnob ({})
{
    setRange (depthMinimum, depthMaximum, 1.0);
    showValue (0);
}

juce::String ModulationDepthKnob::getTextFromValue (double value) { return fixedPointToText ((int) value); }

double ModulationDepthKnob::snapValue (double attempted, DragMode mode) { return HighResKnob::snapValue (std::round (attempted), mode); }

void ModulationDepthKnob::labelTextChanged (juce::Label* label)
{
    if (label != &fineLabel)
    {
        HighResKnob::labelTextChanged (label);
        return;
    }
    // A typed value in whole units with two decimals.
    const double typed = label->getText().getDoubleValue() * 256.0;
    // The rounding and the later casts to int need a finite number, so anything else leaves the
    // depth as it was.
    if (!std::isfinite (typed))
        return;
    // Typing 1.5 gives 384; typing 200 gives 51200, which is held at 32512 and shown as that
    // value.
    const double v = juce::jlimit ((double) depthMinimum, (double) depthMaximum, std::round (typed));
    fineValue = v;
    setValue (v, juce::sendNotificationSync);
    fineLabel.setText (getTextFromValue (v), juce::dontSendNotification);
}

// Sets the knob, the fine value and the label together without notifying, so a value that came
// from the data is not written back to it.
void ModulationDepthKnob::showValue (int value)
{
    fineValue = value;
    setKnobValue (value, juce::dontSendNotification);
    fineLabel.setText (getTextFromValue (value), juce::dontSendNotification);
    repaint();
}

//==============================================================================
SoundModulationTabContent::SoundModulationTabContent (FaltrumAudioProcessor& p, const juce::String&, int rowCount, MachineDataObject& sound,
                                                      int track, int kind)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &sound, {}),
      processor (p),
      trackIndex (juce::jlimit (0, numTracks - 1, track)),
      sourceKind (kind)
{
    amountLabel.setJustificationType (juce::Justification::centredTop);
    destinationLabel.setJustificationType (juce::Justification::topLeft);
    depthLabel.setJustificationType (juce::Justification::topLeft);
    amountBar.setRange (0.0, 1.0, 0.0);
    // The bar only displays a level, so it lets mouse clicks through.
    amountBar.setInterceptsMouseClicks (false, false);
    for (int i = 0; i < std::max (0, rowCount); ++i)
    {
        // Each box is created with the same id; setRowParameterIds then gives every row its own.
        boxes.push_back (std::make_unique<DestinationBox> (&p, sound, Sound_Lfo1Dest));
        auto knob = std::make_unique<ModulationDepthKnob>();
        knob->setValueLabelPosition (juce::Justification::centredRight);
        knob->referToValue (p.getPreferences().getSliderMouseWheelValue());
        knob->addListener (this);
        knobs.push_back (std::move (knob));
    }
    for (auto& b : boxes)
        addAndMakeVisible (*b);
    for (auto& k : knobs)
        addAndMakeVisible (*k);
    for (auto* c : std::initializer_list<juce::Component*> { &amountLabel, &destinationLabel, &depthLabel, &amountBar })
        addAndMakeVisible (c);
    startTimer (33);
}

SoundModulationTabContent::~SoundModulationTabContent()
{
    // The timer goes first because its callback walks the knobs, and the listeners come off while
    // the knobs still exist.
    stopTimer();
    for (auto& k : knobs)
        k->removeListener (this);
    knobs.clear();
    boxes.clear();
}

void SoundModulationTabContent::setRowParameterIds (int row, const juce::Identifier& depthId, const juce::Identifier& destinationId)
{
    // Rows have to be given in order from 0: with one id stored, row 1 is accepted but row 2
    // returns without a change.
    if (row < 0 || row >= (int) boxes.size() || row > (int) depthIds.size())
        return;
    boxes[(size_t) row]->setParameterId (destinationId);
    depthIds.insert (depthIds.begin() + row, depthId);
    // Registers the depth with the listener base, whose reports come back through onDataChanged.
    addIds ({ depthId });
    resized();
}

void SoundModulationTabContent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // There is no early exit, so if two rows share a depth id both knobs follow it.
    for (size_t i = 0; i < depthIds.size() && i < knobs.size(); ++i)
        if (depthIds[i] == id)
            knobs[i]->showValue (juce::jlimit (depthMinimum, depthMaximum, value));
}

void SoundModulationTabContent::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    // The row is found by the knob's address; a knob whose row has no id yet lights up but writes
    // nothing.
    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobs[i].get() == &knob && i < depthIds.size() && !depthIds[i].isNull())
            setValue (depthIds[i], (int) value);
}

void SoundModulationTabContent::timerCallback()
{
    // A knob set to 1.0 fades to zero in about 30 ticks, roughly a second. The step that takes it
    // below zero is the last one repainted, so idle knobs cost no drawing.
    for (auto& k : knobs)
        if (k->highlight >= 0.0f)
        {
            k->highlight -= 1.0f / 30.0f;
            k->repaint();
        }

    auto& states = processor.getRealtimeStates();
    // Usable as an array index because the constructor limits trackIndex to 0 .. numTracks - 1.
    const auto t = (size_t) trackIndex;
    float v = 0.0f;
    switch (sourceKind)
    {
        case velocitySource: v = states.velocity[t].load(); break;
        case aftertouchSource: v = states.aftertouch[t].load(); break;
        // The bar spans -1 .. 1 and shows the bend itself: at rest it stands in the middle.
        case pitchBendSource: v = states.pitchBend[t].load(); break;
        case modWheelSource: v = states.modWheel[t].load(); break;
        case breathSource: v = states.breath[t].load(); break;
        default: return;
    }
    if (!std::isfinite (v))
        return;
    // The limits come from the bar itself, so the same line serves the 0 .. 1 sources and the -1
    // .. 1 pitch bend.
    amountBar.setValue (juce::jlimit (amountBar.getMinimum(), amountBar.getMaximum(), (double) v), juce::dontSendNotification);
}

void SoundModulationTabContent::resized()
{
    // At 400 x 300 this gives W = 384 and H = 284. The bar column is 44 wide, the destinations
    // start at x = 60 with width 252, and the depth column starts at xd = 328. The min and nn
    // calls keep sizes from going negative when the component is very small.
    const int W = nn (getWidth() - 16), H = nn (getHeight() - 16);
    const int a = std::min (W, 44), h = std::min (H, 20);
    amountLabel.setBounds (8, 8, a, h);
    amountBar.setBounds (8, 8 + h, a, H - h);
    const int gap = std::min (W - a, 8), x = 8 + a + gap, R = W - a - gap;
    const int d = std::min (R, 64), xd = x + R - d;
    depthLabel.setBounds (xd + 7, 8, nn (d - 8), h);
    const int w = nn (R - d - 16);
    destinationLabel.setBounds (x, 8, w, h);

    // The height below the labels is split into quarters to match the four rows: (284 - 20) / 4 =
    // 66 in the same example.
    const int r = (H - h) / 4;
    int top = 8 + h, left = H - h;
    for (size_t i = 0; i < depthIds.size() && i < boxes.size(); ++i)
    {
        const int rowHeight = std::min (left, r);
        boxes[i]->setBounds (x, top + (rowHeight - 28) / 2, w, 28);
        // The 72 wide knob is centred on the depth label, which is 56 wide at full size, so it
        // reaches 8 pixels past it on both sides.
        knobs[i]->setBounds (xd + 7 + (nn (d - 8) - 72) / 2, top + (rowHeight - 26) / 2, 72, 26);
        top += rowHeight;
        left -= rowHeight;
    }
}

//==============================================================================
SoundModulationTabContent* makeSoundModulationTabContent (FaltrumAudioProcessor& processor, const juce::String& title,
                                                          MachineDataObject& sound, const ModulationIdGetter& destination,
                                                          const ModulationIdGetter& depth, int sourceKind, bool bipolar)
{
    // The track is known only when the data object is a Sound; any other object uses track 0.
    const auto* fm = dynamic_cast<Sound*> (&sound);
    auto* content = new SoundModulationTabContent (processor, title, 4, sound, fm != nullptr ? fm->getTrack() : 0, sourceKind);
    for (auto& box : content->boxes)
        box->groupMode = 1;
    content->setHue (12);
    // Ascending order matters here, since setRowParameterIds refuses a row that would leave a gap.
    for (int i = 0; i < 4; ++i)
        content->setRowParameterIds (i, depth (i), destination (i));
    // The constructor left the bar at 0 .. 1, which suits one-sided sources.
    if (bipolar)
        content->amountBar.setRange (-1.0, 1.0, 0.0);
    return content;
}

ModulationsTabSet::ModulationsTabSet (FaltrumAudioProcessor& processor, MachineDataObject& sound)
{
    tabs.setTitle ({});
    struct Source
    {
        const char* tab;
        const char* title;
        int kind;
        const juce::Identifier& (*destination) (std::uint64_t);
        const juce::Identifier& (*depth) (std::uint64_t);
    };
    // To add a source, add a row here and a matching case in timerCallback, or its bar will not
    // move.
    const Source sources[] = {
        { "Pitch Bend", "PITCH BEND", SoundModulationTabContent::pitchBendSource, getPitchBendDestinationId, getPitchBendDepthId },
        { "Velocity", "VELOCITY", SoundModulationTabContent::velocitySource, getVelocityDestinationId, getVelocityDepthId },
        { "Mod Wheel", "MOD WHEEL", SoundModulationTabContent::modWheelSource, getModWheelDestinationId, getModWheelDepthId },
        { "Breath", "BREATH", SoundModulationTabContent::breathSource, getBreathDestinationId, getBreathDepthId },
        { "Aftertouch", "AFTERTOUCH", SoundModulationTabContent::aftertouchSource, getAftertouchDestinationId, getAftertouchDepthId },
    };
    for (const auto& s : sources)
    {
        // The function pointer is copied into the lambda, so the getter does not depend on the
        // loop variable.
        auto destination = [f = s.destination] (int i) { return f ((std::uint64_t) i); };
        auto depth = [f = s.depth] (int i) { return f ((std::uint64_t) i); };
        tabs.addTab (s.tab, makeSoundModulationTabContent (processor, s.title, sound, destination, depth, s.kind,
                                                           s.kind == SoundModulationTabContent::pitchBendSource));
    }
    tabs.setColour (Zandorix::StaticPanel::outlineColourId, juce::Colour (0x00000000));
    tabs.selectFirstTab();
    addAndMakeVisible (tabs);
}

void ModulationsTabSet::resized() { tabs.setBounds (0, 0, getWidth(), nn (getHeight() - 1)); }

// Gives null when the tab's content is missing or of another type, so callers have to check.
SoundModulationTabContent* ModulationsTabSet::getContent (int index) const
{
    return dynamic_cast<SoundModulationTabContent*> (tabs.getTabContent (index));
}
} // namespace Faltrum
