/*
 * Declares the macro page of the drum machine, where pads, edit buttons and one shared table work
 * on the same kit. A fader move reaches its pad through sliderValueChanged(), while a value
 * changed in the model comes back through the pad's onDataChanged(), so both directions meet in
 * the pad. The panel listens on its own account to button clicks, data values and setup change
 * messages.
 */
#pragma once

#include "gui_korrim/MacroTables.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/IconFontButtons.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <array>
#include <memory>

namespace Korrim
{
// Forward declarations are enough here because the header uses these types only through references
// and pointers.
class KorrimAudioProcessor;
class Kit;

/** Twelve macro pads with a fader each (the macro's value), edit buttons that pick the macro the table
    shows, and the performance table with "Clear All" and "Add Empty". */
class PerformancePanel : public zandorix::Panel,
                         public juce::Button::Listener,
                         public SafeChangeListener,
                         public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    class PerformanceButton : public juce::Component,
                              public juce::SettableTooltipClient,
                              public juce::Slider::Listener,
                              public MachineDataObject::Listener<int, MachineDataObject>
    {
    public:
        class PerformanceSlider : public juce::Slider, public MouseWheelValueChangeEnabler
        {
        public:
            PerformanceSlider();
            void paint (juce::Graphics&) override;
            // With the wheel off, JUCE hands wheel moves on to the parent component, so a
            // surrounding view can still scroll.
            void setMouseWheelEnabled (bool enabled) override { setScrollWheelEnabled (enabled); }
        };

        explicit PerformanceButton (KorrimAudioProcessor& processor);
        ~PerformanceButton() override;

        // The constructor takes no identifier, so this call ties the pad to its macro.
        void setParameterId (const juce::Identifier& id);
        void sliderValueChanged (juce::Slider*) override;
        void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Identifier parameterId;
        PerformanceSlider slider;
    };

    explicit PerformancePanel (KorrimAudioProcessor& processor);
    ~PerformancePanel() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    /** The performance setup changed: "Add Empty" is offered only while the setup has room. */
    void sourceUpdated (SafeChangeBroadcaster&) override;

    // The pointer is fixed at construction, but the kit can still be changed through it.
    Kit* const kit;
    std::unique_ptr<PerformanceTable> table;
    std::unique_ptr<ActionButton> clearAllButton, addEmptyButton;
    // Entries are null until made, so an earlier resized() must not dereference them.
    std::array<std::unique_ptr<PerformanceButton>, 12> performanceButtons;
    std::array<std::unique_ptr<EditButton>, 12> editButtons;

private:
    void updateAddEmpty();
};
} // namespace Korrim
