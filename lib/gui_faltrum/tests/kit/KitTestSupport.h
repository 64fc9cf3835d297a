#pragma once
// The kit pages' tests: a started rig, values from the instrument and the writes it received.

#include "SynthTestSupport.h"

#include "gui_harness/RenderHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tltest
{
/** Lets the message loop run what was posted before this call (button clicks are delivered so). */
inline void drainPostedMessages()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { done = true; });
    EXPECT_TRUE (waitUntil ([&] { return done; }));
}

/** The number the instrument's realtime items carry for a parameter. */
inline int transmitNumberOf (MachineDataObject& o, const juce::Identifier& id)
{
    int n = -1;
    EXPECT_TRUE (o.getTransmitNumber (id, n)) << id.toString();
    return n;
}

/** A value as the instrument sends it, then the pages' poll. */
inline void fromInstrument (FaltrumEditorRig& rig, MachineDataObject& o, const juce::Identifier& id, int value)
{
    o.setValueFromMachine (id, value, false);
    rig.tick();
}

/** Waits for the instrument to receive `value` for `id` at or after write `from`. */
inline bool instrumentReceived (FaltrumEditorRig& rig, std::size_t from, MachineDataObject& o, const juce::Identifier& id, int value)
{
    const int number = transmitNumberOf (o, id);
    return rig.waitForRealtimeWrite (from, [&] (const RealtimeWrite& w) { return w.parameter == number && w.value == value; });
}

/** A double click on a control, as the mouse gives it. */
inline void doubleClick (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    const auto at = c.getLocalBounds().getCentre().toFloat();
    c.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                          juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 2, false));
}

/** The slider's own text box, or nullptr. */
inline juce::Label* textBoxOf (juce::Slider& s)
{
    for (auto* child : s.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** Types into a slider's text box and commits, as the user does. */
inline void typeInto (juce::Slider& s, const juce::String& text)
{
    auto* box = textBoxOf (s);
    ASSERT_NE (box, nullptr);
    box->setText (text, juce::sendNotificationSync);
}
/** A page rendered on the editor's window colour, as it appears in the kit tab. */
inline juce::Image snapshotOnWindow (juce::Component& page, int width, int height)
{
    const auto shot = RenderHarness::snapshot (page, width, height);
    juce::Image out (juce::Image::ARGB, width, height, true);
    juce::Graphics g (out);
    g.fillAll (juce::Colour (0xff2b2b2b));
    g.drawImageAt (shot, 0, 0);
    return out;
}
} // namespace tltest
