/*
 * Presents one integer parameter as a choice between pre and post. setParameter names the
 * parameter and shows its present value if the data object can supply it; after that a click
 * writes 0 for pre or 256 for post, and onDataChanged lights the button that matches a reported
 * value.
 */
#include "gui_shared/PrePostSelector.h"

#include <algorithm>

PrePostSelector::PrePostSelector (MachineDataUpdateTimer::Provider* provider, MachineDataObject* object, const juce::String& titleText)
    : MachineDataObject::Listener<int, MachineDataObject> (provider, object, {}), title (titleText)
{
    title.setJustificationType (juce::Justification::centredLeft);
    for (auto* b : { &pre, &post })
    {
        b->setRadioGroupId (1);
        b->setClickingTogglesState (true);
    }
    pre.setConnectedEdges (juce::Button::ConnectedOnRight);
    post.setConnectedEdges (juce::Button::ConnectedOnLeft);
    addAndMakeVisible (title);
    addAndMakeVisible (pre);
    addAndMakeVisible (post);
    pre.addListener (this);
    post.addListener (this);
}

PrePostSelector::~PrePostSelector()
{
    pre.removeListener (this);
    post.removeListener (this);
}

void PrePostSelector::setParameter (const juce::Identifier& id)
{
    parameterId = id;
    addIds ({ id });
    float v = 0.0f;
    // No notification is sent, so showing a value does not write it back through buttonClicked.
    if (dataObject != nullptr && dataObject->getNormalisedValue (id, v))
        (v < 0.1f ? pre : post).setToggleState (true, juce::dontSendNotification);
}

// Reading pre is enough for a click on either button, since the radio group turns one off when the
// other goes on.
void PrePostSelector::buttonClicked (juce::Button*) { setValue (parameterId, pre.getToggleState() ? 0 : 256); }

void PrePostSelector::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id != parameterId)
        return;
    // Read unsigned: a negative value is after.
    ((uint32_t) value < 256u ? pre : post).setToggleState (true, juce::dontSendNotification);
}

void PrePostSelector::resized()
{
    const int w = getWidth(), h = getHeight();
    title.setBounds (0, 0, std::min (w, 58), h);
    const int y = (h - 24) / 2;
    // With a width of 200, pre gets 71 and post, after a gap of 2, the remaining 69.
    const int preWidth = std::max (0, (w - 58) / 2);
    pre.setBounds (58, y, preWidth, 24);
    post.setBounds (58 + preWidth + 2, y, std::max (0, w - (58 + preWidth + 2)), 24);
}

void PrePostSelector::setHue (int newHue)
{
    HasHue::setHue (newHue);
    pre.setHue (newHue);
    post.setHue (newHue);
}
