#pragma once

#include "gui_machine/BaseKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of an editor's top-level tab pages. While the SliderMouseWheel preference is on, wheel events
    that no control inside the page used stop at the page; otherwise they travel on to the parent. */
class MainTabComponent : public juce::Component, public MouseWheelValueChangeEnabler
{
public:
    MainTabComponent() = default;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void setMouseWheelEnabled (bool enabled) override { wheelEnabled = enabled; }

    bool isMouseWheelEnabled() const noexcept { return wheelEnabled; }

private:
    bool wheelEnabled = false;
};
