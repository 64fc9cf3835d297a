#pragma once

#include "VessikTestEnvironment.h"

#include "gui_machine/MenuRunner.h"
#include "gui_vessik/ChannelInPanel.h"
#include "gui_vessik/ChorusPanel.h"
#include "gui_vessik/DelayPanel.h"
#include "gui_vessik/ReverbPanel.h"
#include "vessik_model/Fx.h"
#include "vessik_model/VessikParameterIds.h"

#include <limits>

namespace tltest
{
/** The effect pages on the rig's effects object, bound as the effects tab binds them. */
class FxPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { rig = startedVessikRig(); }

    Vessik::Fx& fx() { return rig->model().getKit().getFx(); }

    std::unique_ptr<Vessik::ChorusPanel> chorus()
    {
        using namespace Vessik;
        auto page = std::make_unique<ChorusPanel> (rig->processor());
        page->setParameterIds (FX_ChorusPreDelay, FX_ChorusSpeed, FX_ChorusDepth, FX_ChorusWidth, FX_ChorusHpFilter, FX_ChorusLpFilter,
                               FX_ChorusFeedback, FX_ChorusDelaySend, FX_ChorusReverbSend, FX_ChorusSendLevel);
        return settled (std::move (page), 600, 200);
    }
    std::unique_ptr<Vessik::DelayPanel> delay()
    {
        using namespace Vessik;
        auto page = std::make_unique<DelayPanel> (rig->processor());
        page->setParameterIds (FX_DelayTime, FX_DelayFeedback, FX_DelayWidth, FX_DelayHpFilter, FX_DelayLpFilter, FX_DelayOverdrive,
                               FX_DelayMode, FX_DelayReverbSend, FX_DelaySendLevel);
        return settled (std::move (page), 600, 200);
    }
    std::unique_ptr<Vessik::ReverbPanel> reverb()
    {
        using namespace Vessik;
        auto page = std::make_unique<ReverbPanel> (rig->processor());
        page->setParameterIds (FX_ReverbPreDelay, FX_ReverbDecayTime, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain, FX_ReverbHpFilter,
                               FX_ReverbLpFilter, FX_ReverbSendlevel);
        return settled (std::move (page), 600, 200);
    }
    std::unique_ptr<Vessik::ChannelInPanel> extIn (bool right = false)
    {
        using namespace Vessik;
        auto page = std::make_unique<ChannelInPanel> (rig->processor());
        if (right)
            page->setParameterIds (FX_ExtIn2ChorusSend, FX_ExtIn2DelaySend, FX_ExtIn2ReverbSend, FX_ExtIn2Lev, FX_ExtIn2Pan);
        else
            page->setParameterIds (FX_ExtIn1ChorusSend, FX_ExtIn1DelaySend, FX_ExtIn1ReverbSend, FX_ExtIn1Lev, FX_ExtIn1Pan);
        return settled (std::move (page), 416, 216);
    }

    /** Sized and polled until every first value is shown. */
    template <typename Page>
    std::unique_ptr<Page> settled (std::unique_ptr<Page> page, int w, int h)
    {
        page->setSize (w, h);
        rig->tick (2);
        return page;
    }

    /** A value as the instrument reports it, then the pages' poll. */
    void fromInstrument (const juce::Identifier& id, int value)
    {
        ASSERT_TRUE (fx().setValueFromMachine (id, value, false)) << id.toString();
        rig->tick (2);
    }

    /** The value of a slot's control: the slider's value, or 1 / 0 for a switch. */
    static double controlValue (const Vessik::EffectPage::Slot& slot)
    {
        if (slot.toggle != nullptr)
            return slot.toggle->getToggleState() ? 1.0 : 0.0;
        return slot.slider()->getValue();
    }

    /** The user sets a slot's control. */
    static void edit (const Vessik::EffectPage::Slot& slot, double x)
    {
        if (slot.toggle != nullptr)
            slot.toggle->setToggleState (x != 0.0, juce::sendNotificationSync);
        else
            slot.slider()->setValue (x, juce::sendNotificationSync);
    }

    /** True once the instrument received `value` for the effects parameter `id`. */
    bool instrumentReceives (std::size_t from, const juce::Identifier& id, int value)
    {
        int number = -1;
        if (!fx().getTransmitNumber (id, number))
            return false;
        return rig->waitForRealtimeWrite (from, [&] (const RealtimeWrite& w)
                                          { return w.dataType == 8 && w.parameter == number && w.value == value; });
    }

    /** One row of a page's conversion table. */
    struct Conversion
    {
        int slot;
        int fromDevice; ///< stored value the instrument reports
        double shown;   ///< the control's value for it
        double set;     ///< a value the user gives the control
        int written;    ///< the stored value written for it
    };

    /** Walks a conversion table: the instrument's value shown without a write back, the user's value
        written to the data object and received by the instrument. */
    void walk (Vessik::EffectPage& page, std::initializer_list<Conversion> rows)
    {
        for (const auto& row : rows)
        {
            const auto& slot = page.getSlots()[(std::size_t) row.slot];
            SCOPED_TRACE (slot.id.toString() + " " + juce::String (row.fromDevice));
            const auto before = rig->numRealtimeWrites();
            fromInstrument (slot.id, row.fromDevice);
            EXPECT_EQ (controlValue (slot), row.shown);
            rig->tick (2);
            EXPECT_EQ (rig->numRealtimeWrites(), before); // shown, never written back
            EXPECT_EQ (valueOf (fx(), slot.id), row.fromDevice);

            const auto from = rig->numRealtimeWrites();
            edit (slot, row.set);
            EXPECT_EQ (valueOf (fx(), slot.id), row.written);
            EXPECT_TRUE (instrumentReceives (from, slot.id, row.written));
        }
    }

    /** A press at the centre of `target` (the page or one of its controls) as the page receives it, its
        own or as the listener of its children. */
    static void pressThrough (juce::Component& page, juce::Component& target,
                              juce::ModifierKeys mods = juce::ModifierKeys::rightButtonModifier)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = target.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        page.mouseDown (
            juce::MouseEvent (source, centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, centre, now, 1, false));
    }

    /** The identifier of the menu a press opens; empty when none opened. The runner answers `answer`. */
    static juce::Identifier menuFor (Vessik::EffectPage& page, juce::Component& target, int answer = 0,
                                     juce::ModifierKeys mods = juce::ModifierKeys::rightButtonModifier)
    {
        juce::Identifier shown;
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                shown = page.modulationMenu.getParameterId();
                return answer;
            });
        pressThrough (page, target, mods);
        return shown;
    }

    /** The identifiers a right click at each control's centre opens the menu for, in slot order; an
        empty identifier where no menu opened. */
    std::vector<juce::Identifier> menuAtEachControl (Vessik::EffectPage& page)
    {
        std::vector<juce::Identifier> out;
        for (const auto& slot : page.getSlots())
            out.push_back (menuFor (page, *slot.control));
        return out;
    }

    /** The order in which the page tests its controls: all placed on one spot, the winner moved away, again. */
    std::vector<juce::Identifier> rightClickOrder (Vessik::EffectPage& page)
    {
        const auto centre = page.getLocalBounds().getCentre();
        for (const auto& slot : page.getSlots())
            slot.control->setBounds (centre.x - 20, centre.y - 20, 40, 40);
        std::vector<juce::Identifier> out;
        for (std::size_t i = 0; i < page.getSlots().size(); ++i)
        {
            const auto shown = menuFor (page, page); // the page's centre lies in the spot
            out.push_back (shown);
            for (const auto& slot : page.getSlots())
                if (slot.id == shown)
                    slot.control->setBounds (0, 0, 0, 0);
        }
        return out;
    }

    std::unique_ptr<VessikEditorRig> rig;
};
} // namespace tltest
