/*
 * Pairs a menu of modulation destinations with a depth knob and ties them to two parameters of a
 * preset. Menu item ids are the destination numbers themselves, with a separate id for none, while
 * the stored raw value is the number times 256. setParameterIds fills the menu and starts
 * listening; after that onDataChanged follows the preset, and the knob and box callbacks write
 * edits to it. A plain and a high resolution knob both track the depth, but only one is visible.
 */
#include "gui_ardelon/DestinationTrack.h"

#include "plugin_base/CommonAudioProcessor.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include <cmath>

namespace Ardelon
{
DestinationTrack::DestinationTrack (MachineDataUpdateTimer::Provider* provider, const juce::String& labelText,
                                    MachineDataObject& presetObject, int sourceType, const juce::String& labelTooltip, bool fullForm,
                                    float fraction)
    : MachineDataObject::Listener<int, MachineDataObject> (provider, &presetObject, {}),
      preset (presetObject),
      menu (presetObject),
      destinations (presetObject, sourceType),
      full (fullForm),
      labelWidthFraction (fraction)
{
    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (full ? juce::Justification::centredLeft : juce::Justification::centredTop);
    label.setTooltip (labelTooltip);
    addAndMakeVisible (label);
    for (BaseKnob* knob : { (BaseKnob*) &plainKnob, (BaseKnob*) &highResKnob })
    {
        knob->setSizeMode (1); // small
        knob->setValueLabelPosition (full ? juce::Justification::centredRight : juce::Justification::centred);
        knob->setTooltip ("Change the depth of the parameter.");
        if (auto* processor = dynamic_cast<CommonAudioProcessor*> (provider)) // the wheel follows "SliderMouseWheel"
            knob->referToValue (processor->getPreferences().getSliderMouseWheelValue());
        knob->addListener (this);
        // Added hidden; the constructor then shows the plain knob, and useHighResolutionKnob swaps
        // the two.
        addChildComponent (*knob);
    }
    plainKnob.setVisible (true);
    addMouseListener (this, true);
    addAndMakeVisible (box);
    box.addListener (this);
}

DestinationTrack::~DestinationTrack()
{
    box.removeListener (this);
    plainKnob.removeListener (this);
    highResKnob.removeListener (this);
    removeMouseListener (this);
}

void DestinationTrack::useHighResolutionKnob()
{
    plainKnob.setVisible (false);
    highResKnob.setVisible (true);
    highResInUse = true;
    repaint();
}

BaseKnob& DestinationTrack::getDepthKnob() { return highResInUse ? (BaseKnob&) highResKnob : (BaseKnob&) plainKnob; }

void DestinationTrack::setHue (int newHue)
{
    hue = newHue;
    plainKnob.setHue (newHue);
    highResKnob.setHue (newHue);
}

// Turns a stored value into a destination number: 768 gives 3 and 0 gives 0. Negative values and
// those that are not whole multiples of 256, such as 700, give -1.
int DestinationTrack::targetOf (int raw) noexcept { return raw < 0 || raw % 256 != 0 ? -1 : raw / 256; }

void DestinationTrack::selectTarget (int target)
{
    // A number without an item (or none at all) leaves the box showing nothing.
    if (target > 0 && preset.findIdByModulationDestination (target).isValid())
        box.setSelectedId (target, juce::dontSendNotification);
    else if (target == 0)
        box.setSelectedId (noneItemId, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}

// The destination id must be stored before the menu is built, since the build reads the current
// value through it. Selecting comes after, because the box can only show an item it already has.
void DestinationTrack::setParameterIds (const juce::Identifier& depth, const juce::Identifier& destination)
{
    depthId = depth;
    destinationId = destination;
    setKnobRangeFromParameter (static_cast<BaseKnob&> (plainKnob), preset, depth);
    setKnobRangeFromParameter (static_cast<HighResKnob&> (highResKnob), preset, depth);
    updateDestinationMenu();
    int raw = 0;
    if (preset.getValue (destination, raw))
        selectTarget (targetOf (raw));
    addIds ({ depth, destination });
}

void DestinationTrack::updateDestinationMenu()
{
    int raw = 0;
    const bool known = preset.getValue (destinationId, raw);
    const int current = known ? targetOf (raw) : -1;
    // Clearing also drops the box's selection, so callers select the target again after a rebuild.
    // Without notification this does not reach comboBoxChanged.
    box.clear (juce::dontSendNotification);
    auto* root = box.getRootMenu();
    for (const auto& [section, ids] : destinations.getSections())
    {
        if (section == "META")
            continue;
        juce::PopupMenu sub;
        bool ticked = false;
        for (const auto& id : ids)
        {
            int number = -1;
            // Parameters without a destination number cannot be chosen and get no item.
            if (!preset.getModulationDestination (id, number))
                continue;
            const bool tick = number == current;
            ticked = ticked || tick;
            sub.addItem (number, preset.getDisplayName (id), true, tick);
        }
        // The submenu is ticked when one of its items is, so the current section shows before it
        // is opened.
        root->addSubMenu (section, sub, true, nullptr, ticked);
    }
    root->addItem (noneItemId, "None", true, known && raw == 0);
    if (known && raw == 0)
        box.setSelectedId (noneItemId, juce::dontSendNotification);
}

void DestinationTrack::onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw)
{
    if (id == depthId)
    {
        // Both knobs get the value, so the hidden one is already right if it is shown later.
        const int shown = preset.getStepIndex (id, raw);
        plainKnob.setKnobValue ((double) shown, juce::dontSendNotification);
        highResKnob.setHighResValue ((double) shown);
    }
    else if (id == destinationId)
    {
        selectTarget (targetOf (raw));
        updateDestinationMenu();
        // The rebuild has just emptied the box, so the target is selected once more.
        selectTarget (targetOf (raw));
    }
}

void DestinationTrack::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    // The knob reports a double, which is rounded to the nearest whole step before conversion.
    if (!depthId.isNull())
        preset.setValueFromGui2 (depthId, rawFromShown (preset, depthId, (int) std::lround (value)));
}

void DestinationTrack::comboBoxChanged (juce::ComboBox*)
{
    const int id = box.getSelectedId();
    // JUCE uses item id 0 for no selection, so there is nothing to store.
    if (id == 0 || destinationId.isNull())
        return;
    if (id == noneItemId)
    {
        int number = 0;
        // The item id for none is only a menu id, so the number to store is looked up from the
        // Preset_None parameter.
        if (preset.getModulationDestination (Preset_None, number))
            preset.setValueFromGui2 (destinationId, rawFromShown (preset, destinationId, number));
        return;
    }
    if (preset.findIdByModulationDestination (id).isValid())
        preset.setValueFromGui2 (destinationId, rawFromShown (preset, destinationId, id));
    // Rebuilding moves the tick to the new item but empties the box, hence the selection after it.
    updateDestinationMenu();
    box.setSelectedId (id, juce::dontSendNotification);
}

void DestinationTrack::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu() || depthId.isNull())
        return;
    const auto at = event.getEventRelativeTo (this).getPosition();
    // Both knobs share the same bounds in the full form, so visibility is checked too.
    if ((plainKnob.isVisible() && plainKnob.getBounds().contains (at)) ||
        (highResKnob.isVisible() && highResKnob.getBounds().contains (at)))
        menu.showMenu (depthId);
}

void DestinationTrack::resized()
{
    const int w = getWidth(), h = getHeight();
    // The short form shows only the box, 24 high and centred: at height 50 it starts at y = 13.
    // Label and knobs shrink to nothing.
    if (!full)
    {
        box.setBounds (0, (h - 24) / 2, w, 24);
        label.setBounds (0, 0, 0, 0);
        plainKnob.setBounds (0, 0, 0, 0);
        highResKnob.setBounds (0, 0, 0, 0);
        return;
    }
    const int rowH = std::min (h, rowHeight);
    // The label takes its fraction of the width, so 0.25 of 300 is 75. The knob sits at the right
    // edge and the box fills the space between, less a gap of 8.
    const int labelW = std::min (w, (int) std::lround ((double) w * (double) labelWidthFraction));
    const int knobW = std::min (w - labelW, knobWidth);
    label.setBounds (0, 0, labelW, rowH);
    plainKnob.setBounds (w - knobW, 1, knobW, rowH);
    highResKnob.setBounds (w - knobW, 1, knobW, rowH);
    box.setBounds (labelW, 0, std::max (0, w - labelW - knobW - 8), rowH);
}
} // namespace Ardelon
