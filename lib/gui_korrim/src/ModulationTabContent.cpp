/*
 * Fills a modulation tab with slots in a two-by-two grid, pairing a destination box with a bipolar
 * depth knob. The title picks whether the slots edit the sound's aftertouch or velocity
 * parameters. Incoming parameter changes move a knob silently, while turning a knob writes the
 * parameter back; both directions find their slot through depthIds. A timer fades the highlight
 * that a turned knob receives.
 */
#include "gui_korrim/ModulationTabContent.h"

#include "gui_korrim/VoicePanelScheme.h"
#include "korrim_model/Sound.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
ModulationTabContent::ModulationTabContent (KorrimAudioProcessor& processor, const juce::String& title, Sound* sound)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, sound, {})
{
    // The comparison is exact, so a title other than AFTERTOUCH selects the velocity ids.
    const bool aftertouch = title == "AFTERTOUCH";
    const juce::Identifier velocityDestinations[] = { Sound_VelocityADestination, Sound_VelocityBDestination, Sound_VelocityCDestination,
                                                      Sound_VelocityDDestination };
    const juce::Identifier velocityDepths[] = { Sound_VelocityADepth, Sound_VelocityBDepth, Sound_VelocityCDepth, Sound_VelocityDDepth };
    const juce::Identifier aftertouchDestinations[] = { Sound_AftertouchADestination, Sound_AftertouchBDestination,
                                                        Sound_AftertouchCDestination, Sound_AftertouchDDestination };
    const juce::Identifier aftertouchDepths[] = { Sound_AftertouchADepth, Sound_AftertouchBDepth, Sound_AftertouchCDepth,
                                                  Sound_AftertouchDDepth };
    // The id arrays above and the cells in resized() hold four entries, so numSlots must not
    // exceed four.
    for (size_t s = 0; s < numSlots; ++s)
    {
        const juce::String n (s + 1);
        destinationLabels[s] = std::make_unique<SmallLabel> ("Destination " + n);
        addAndMakeVisible (*destinationLabels[s]);
        destinationLabels[s]->setJustificationType (juce::Justification (12));
        depthLabels[s] = std::make_unique<SmallLabel> ("Depth " + n);
        addAndMakeVisible (*depthLabels[s]);
        depthLabels[s]->setJustificationType (juce::Justification (12));

        depthKnobs[s] = std::make_unique<DuodirectionalKnob> ("Depth " + n);
        auto& knob = *depthKnobs[s];
        addAndMakeVisible (knob);
        knob.addListener (this);
        knob.setValueLabelPosition (34); // right of the knob
        knob.referToValue (processor.getPreferences().getSliderMouseWheelValue());
        // These 256 whole steps match the 0 to 255 of the stored high byte once 128 is taken off.
        knob.setRange (-128.0, 127.0, 1.0);

        destinations[s] =
            std::make_unique<DestinationBox> (processor, sound, aftertouch ? aftertouchDestinations[s] : velocityDestinations[s], false);
        addAndMakeVisible (*destinations[s]);
        destinations[s]->groupSet = 1;
        destinations[s]->updateItems();

        depthIds[s] = aftertouch ? aftertouchDepths[s] : velocityDepths[s];
        addIds ({ depthIds[s] });
    }
    startTimer (VoiceScheme::fadeIntervalMs);
}

ModulationTabContent::~ModulationTabContent()
{
    // timerCallback() reads depthKnobs, so the timer stops before teardown goes on.
    stopTimer();
    for (auto& k : depthKnobs)
        k->removeListener (this);
}

void ModulationTabContent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // The depth sits above eight low bits with an offset of 128: 16384 >> 8 is 64, which shows as
    // -64. The silent update keeps knobValueChanged() from writing the value straight back.
    for (size_t s = 0; s < numSlots; ++s)
        if (!id.isNull() && id == depthIds[s])
            depthKnobs[s]->setKnobValue ((value >> 8) - 128, juce::dontSendNotification);
}

void ModulationTabContent::knobValueChanged (BaseKnob& knob, double v)
{
    knob.highlight = 1.0f;
    knob.repaint();
    // Reverses the decoding in onDataChanged(): -64 gives 64 * 256 = 16384, and the ends -128 and
    // 127 give 0 and 65280.
    for (size_t s = 0; s < numSlots; ++s)
        if (&knob == depthKnobs[s].get() && !depthIds[s].isNull())
            setValue (depthIds[s], (static_cast<int> (v) + 128) * 256);
}

void ModulationTabContent::timerCallback()
{
    std::vector<BaseKnob*> knobs;
    for (auto& k : depthKnobs)
        knobs.push_back (k.get());
    VoiceScheme::fadeHighlights (knobs);
}

void ModulationTabContent::resized()
{
    const int w = juce::jmax (getWidth() - 16, 0), h = juce::jmax (getHeight() - 16, 0);
    const int lw = w / 2, th = h / 2;
    // Slots run down the left column first, then the right. The second row and column take the odd
    // pixel: a height of 101 splits into 50 and 51.
    const juce::Rectangle<int> cells[] = {
        { 8, 8, lw, th }, { 8, 8 + th, lw, h - th }, { 8 + lw, 8, w - lw, th }, { 8 + lw, 8 + th, w - lw, h - th }
    };
    for (size_t s = 0; s < numSlots; ++s)
    {
        const auto& c = cells[s];
        const int x = c.getX(), y = c.getY(), cw = c.getWidth(), ch = c.getHeight();
        const int dw = juce::jmin (cw, 90), lh = juce::jmin (ch, 16);
        depthLabels[s]->setBounds (x + cw - dw, y, dw, lh);
        // The knob keeps its 90 pixels even in a narrower cell: with dw at 70 it starts 10 pixels
        // further left, centred on the depth column.
        depthKnobs[s]->setBounds (x + cw - dw + (dw - 90) / 2, y + lh + (ch - lh - 28) / 2, 90, 28);
        destinationLabels[s]->setBounds (x, y, cw - dw, lh);
        destinations[s]->setBounds (x + 4, y + lh + (juce::jmin (ch - lh, 40) - 28) / 2, juce::jmax (cw - dw - 8, 0), 28);
    }
}
} // namespace Korrim
