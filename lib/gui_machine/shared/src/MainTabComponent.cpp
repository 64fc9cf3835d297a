/*
 * Hands wheel moves on to the parent component while wheelEnabled is false.
 */
#include "gui_shared/MainTabComponent.h"

void MainTabComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!wheelEnabled)
        juce::Component::mouseWheelMove (e, wheel);
}
