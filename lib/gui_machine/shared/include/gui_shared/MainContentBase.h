#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of an editor's main content: the component the editor's zoom transform sits on. */
class MainContentBase : public juce::Component
{
public:
    /** The content's zoom: the scale of its transform, 1 when untransformed. */
    double getZoomScale() const;
};

/** A component's rectangle in its main content's unzoomed space (where a call-out attached to the
    main content must point); empty outside any main content. */
juce::Rectangle<int> getBoundsInMainContentComponent (juce::Component* component);
