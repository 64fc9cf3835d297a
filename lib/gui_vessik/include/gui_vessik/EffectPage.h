#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_vessik/DataListener.h"
#include "gui_vessik/ModulationPopupMenu.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace Vessik
{
class VessikAudioProcessor;

/** What every effect page shares: a table of slots, one per bound control, each with its identifier, its
    control, the conversions to and from the stored value (the device value << 8) and its tooltip.
    Values from the instrument are shown without notification and never written back; the user's edits
    write through the listener; a right click opens the knob menu of the clicked control's parameter;
    every change highlight fades by 1/30 each 33 ms. */
class EffectPage : public zandorix::Panel,
                   public DataListener<MachineDataObject>,
                   public juce::Slider::Listener,
                   public BaseKnob::Listener,
                   public juce::Button::Listener,
                   public SafeChangeListener,
                   public juce::Timer
{
public:
    /** Stored value -> control value, and control value (already truncated) -> stored value. */
    struct Conversion
    {
        std::function<double (int)> toControl;
        std::function<int (int)> toStored;
    };
    /** v >> 8 and x << 8. */
    static Conversion shifted();
    /** (v >> 8) - 64 and (x + 64) << 8. */
    static Conversion bipolar();

    struct Slot
    {
        juce::Identifier id;
        juce::Component* control = nullptr; ///< what a right click is tested against
        BaseKnob* knob = nullptr;
        DrawnRotarySlider* drawn = nullptr;
        VerticalSlider* vertical = nullptr;
        juce::Button* toggle = nullptr;
        juce::Slider* box = nullptr; ///< a number box: shown without notification, no highlight
        Conversion conversion;
        const juce::Label* label = nullptr; ///< its caption; null where the control shows its own text
        juce::String tooltip;
        bool restartHighlightOnEdit = false;
        bool fades = true;
        bool hasDoubleClickValue = true;
        /** Watched by the page's listener (a control that binds its identifier itself is not). */
        bool watched = true;
        /** Shows a stored value in place of the control kind's own setter. */
        std::function<void (int stored)> show;
        /** After a value from the instrument was shown: the stored value and the control's value. */
        std::function<void (int stored, double x)> shown;
        /** After a user edit was written: the control's value. */
        std::function<void (double x)> edited;

        /** The slider that takes the double-click value and the listener, or null. */
        juce::Slider* slider() const;
    };

    static constexpr int highlightIntervalMs = 33;
    static constexpr float highlightStep = 1.0f / 30.0f;

    ~EffectPage() override;

    /** The slots in the order of the page's setParameterIds. */
    const std::vector<Slot>& getSlots() const { return slots; }
    /** The identifiers of the slots, in slot order. */
    std::vector<juce::Identifier> getParameterIds() const;

    /** The identifier of the first control of the right-click order under a point of the page; null when none. */
    juce::Identifier rightClickTarget (juce::Point<int> pointInPage) const;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override {}
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;

    ModulationPopupMenu modulationMenu;

protected:
    /** On the kit's effects object, its knob menu offering LFO 1, LFO 2, Performance and the controllers. */
    explicit EffectPage (VessikAudioProcessor& processor);
    /** On a given object, with the knob menu's own source mask. */
    EffectPage (VessikAudioProcessor& processor, MachineDataObject* object, int sourceMask);

    /** Set-up of a knob slot: a visible child following the mouse-wheel preference, the page as its listener,
        its tooltip, the small size; its edits restart its highlight. */
    Slot& addKnob (BaseKnob& knob, const juce::String& tooltip, Conversion conversion = shifted());
    /** A circle, cube or cone send: visible, its tooltip, the page as its slider listener. */
    Slot& addDrawnSlider (DrawnRotarySlider& slider, const juce::String& tooltip, Conversion conversion = shifted());
    /** A level slider: added, its inner slider's tooltip and listener. */
    Slot& addVerticalSlider (VerticalSlider& slider, const juce::String& tooltip, Conversion conversion = shifted());
    /** An on/off switch: added, its tooltip and the page as its listener; no double-click value. */
    Slot& addToggle (juce::Button& button, const juce::String& tooltip, Conversion conversion);
    /** A number box: added, its tooltip and listener; no highlight. */
    Slot& addBox (juce::Slider& box, const juce::String& tooltip, Conversion conversion = shifted());

    /** A control the page shows and reads itself (through the slot's hooks): visible, no highlight, no
        double-click value. */
    Slot& addOther (juce::Component& control);

    /** Labels: visible children, centred at the top. */
    void addLabels (std::initializer_list<SmallLabel*> labels);
    /** The page receives the mouse events of itself and of every nested child (each event once); call once
        the children exist. */
    void listenToMouse();

    /** Stores the identifiers in slot order (missing ones stay empty), watches the watched ones and gives
        each control with a registered default its double-click value (Alt click too). */
    void bind (std::initializer_list<juce::Identifier> ids);
    /** The right-click test order, as slot indices. */
    void setRightClickOrder (std::initializer_list<int> order);
    /** One right-click test: a control and the identifier a press at a point of it names. */
    struct RightClickTest
    {
        juce::Component* control;
        std::function<juce::Identifier (juce::Point<int> inControl)> target;
    };
    void setRightClickOrder (std::vector<RightClickTest> order) { rightClickOrder = std::move (order); }
    /** A test naming a slot's identifier, whatever point of the control. */
    RightClickTest slotTest (juce::Component& control, int slot) const;

    /** Writes a stored value to a slot's parameter, as a user edit. */
    void writeSlot (int slot, int stored);
    /** A control's value as the page converts it: truncated towards zero, within the int range. */
    static int truncated (double x);

    VessikAudioProcessor& processor;
    MachineDataObject* const effects;
    std::vector<Slot> slots;

private:
    Slot& addSlot (Slot slot);
    int slotOf (const juce::Slider*) const;
    void userEdit (int slot, double x);

    std::vector<RightClickTest> rightClickOrder;
    std::vector<juce::Component::SafePointer<juce::Component>> mouseSources;
};
} // namespace Vessik
