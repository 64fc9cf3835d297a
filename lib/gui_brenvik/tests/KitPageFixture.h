#pragma once
// The kit tab's pages on the sampler's rig: values arriving from the instrument, what the instrument
// receives for a user change, and the checks every page shares.

#include "GuiTestEnvironment.h"

#include "brenvik_model/Kit.h"
#include "gui_harness/RenderHarness.h"
#include "support/BrenvikEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tltest
{
/** A page made once the rig has read the instrument, delivered once. */
template <typename PageType>
struct KitPageFixture
{
    using Make = std::function<std::unique_ptr<PageType> (Brenvik::BrenvikAudioProcessor&)>;

    explicit KitPageFixture (Make make, juce::Rectangle<int> bounds)
    {
        EXPECT_TRUE (rig.waitUntilRead());
        page = make (rig.processor());
        page->setBounds (bounds);
        rig.tick();
    }
    ~KitPageFixture() { page.reset(); }

    Brenvik::Kit& kit() { return rig.model().getKit(); }
    Brenvik::Fx& fx() { return kit().getFx(); }

    /** The instrument reports a value; the page sees it on the next poll. */
    void fromInstrument (MachineDataObject& object, const juce::Identifier& id, int value)
    {
        ASSERT_TRUE (object.setValueFromMachine (id, value, false)) << id.toString();
        rig.tick();
    }

    /** Waits until the data object holds the value (some objects take a user change on their own thread). */
    static bool holds (MachineDataObject& object, const juce::Identifier& id, int value)
    {
        return waitUntil ([&] { return valueOf (object, id) == value; }, 5000);
    }

    static int valueOf (MachineDataObject& object, const juce::Identifier& id)
    {
        int v = -99999;
        object.getValue (id, v);
        return v;
    }

    /** Waits until the instrument has received `value` for the parameter since `from`. */
    bool instrumentReceived (MachineDataObject& object, const juce::Identifier& id, int value, std::size_t from)
    {
        int transmit = -1;
        if (!object.getTransmitNumber (id, transmit))
            return false;
        return waitUntil (
            [&]
            {
                for (const auto& item : rig.instrumentItems (from))
                    if (item.objectId == transmit && item.value == static_cast<std::uint16_t> (value))
                        return true;
                return false;
            },
            5000);
    }

    /** Nothing reached the instrument since `from`: proved by a marker write that arrives alone. */
    bool nothingSentSince (std::size_t from, MachineDataObject& object, const juce::Identifier& markerId, int markerValue)
    {
        object.setValueFromGui2 (markerId, markerValue);
        if (!instrumentReceived (object, markerId, markerValue, from))
            return false;
        return rig.instrumentItems (from).size() == 1;
    }

    std::size_t sentSoFar() const { return rig.instrumentItems().size(); }

    BrenvikEditorRig rig;
    std::unique_ptr<PageType> page;
};

/** No component below `root` has a negative size. */
inline void expectNoNegativeSizes (juce::Component& root, const juce::String& where)
{
    for (auto* c : root.getChildren())
    {
        EXPECT_GE (c->getWidth(), 0) << where << ": " << c->getName() << " " << c->getBounds().toString();
        EXPECT_GE (c->getHeight(), 0) << where << ": " << c->getName() << " " << c->getBounds().toString();
        expectNoNegativeSizes (*c, where);
    }
}

/** Compares a page's picture with its tolerant golden one (and leaves the picture for a person to see). */
inline void expectMatchesGolden (juce::Component& page, const juce::String& name)
{
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    const juce::File out (TL_GUI_OUTPUT_DIR);
    out.createDirectory();
    RenderHarness::writePng (image, out.getChildFile (name + ".png"));
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile (name + ".png"),
                                                          out.getChildFile (name + "-diff.png"), 32, 0.02f);
    EXPECT_TRUE (result.matches) << result.message;
}

/** A double click on a slider, as the framework delivers it. */
inline void doubleClick (juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    c.mouseDoubleClick (juce::MouseEvent (source, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                                          0.0f, 0.0f, &c, &c, now, centre, now, 2, false));
}
} // namespace tltest
