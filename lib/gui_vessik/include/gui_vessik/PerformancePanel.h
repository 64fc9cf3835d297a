/*
 * Declares the panel that edits a kit's performance macros and follows changes made to them
 * elsewhere. Numeric kit changes reach the panel through its own integer listener base, while text
 * changes arrive through the nested Names listener, which holds a reference back to the panel. One
 * selected index ties the macro buttons and knobs to the name bar and the destination rows below.
 */
#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/Panel.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Vessik
{
class Kit;
class ModulationPerformanceContent;
class VessikAudioProcessor;

/** The kit's ten performance macros: a select button and a knob each, the selected macro's name and its
    five destinations. Values are stored × 256 (around 64 for a bipolar macro); a double click on a
    button renames its macro. */
class PerformancePanel : public zandorix::Panel,
                         public BaseKnob::Listener,
                         public MachineDataObject::Listener<int, Kit>,
                         public juce::Button::Listener,
                         public juce::TextEditor::Listener,
                         public juce::Timer
{
public:
    using IntListener = MachineDataObject::Listener<int, Kit>;
    using StringListener = MachineDataObject::Listener<juce::String, Kit>;

    class PerformanceButton : public juce::Button, public HasHue
    {
    public:
        PerformanceButton();
        void setHue (int newHue) override;
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    /** The bar naming the selected macro. */
    class SelectedPerformanceInfo : public juce::Component
    {
    public:
        void setText (const juce::String& newText);
        const juce::String& getText() const noexcept { return text; }
        void paint (juce::Graphics&) override;

    private:
        juce::String text;
    };

    explicit PerformancePanel (VessikAudioProcessor& processor);
    ~PerformancePanel() override;

    // Values arrive in the stored scale: 16384 is 64 × 256, the middle of a bipolar macro.
    void onDataChanged (Kit*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    // JUCE delivers a child's mouse events here only if the panel is registered as that child's
    // mouse listener; the event's component then tells which button was hit.
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    // JUCE takes the focus from a component that gets hidden, so this can also follow a return or
    // escape that has already ended the edit.
    void textEditorFocusLost (juce::TextEditor&) override;
    void timerCallback() override;
    void resized() override;

    /** Makes macro `index` (0..9) the one edited below. */
    void selectMacro (int index);
    int getSelectedMacro() const noexcept { return selected; }

    std::vector<std::unique_ptr<PerformanceButton>> macroButtons;
    std::vector<std::unique_ptr<PerformanceKnob>> macroKnobs;
    juce::Identifier editedNameId;
    // The type is only forward-declared here, so the panel's destructor must be defined where it
    // is complete.
    std::unique_ptr<ModulationPerformanceContent> destinations;
    juce::TextEditor nameEditor;
    SelectedPerformanceInfo infoBar;

private:
    struct Names : StringListener
    {
        Names (VessikAudioProcessor& p, Kit& k, PerformancePanel& o);
        void onDataChanged (Kit*, const juce::Identifier& id, juce::String value) override;
        void write (const juce::Identifier& id, const juce::String& text);
        PerformancePanel& owner;
    };

    void hideNameEditor();

    Kit& kit;
    // Declared after kit and the widgets, so it is built after them and destroyed before them.
    Names names;
    int selected = 0;
};
} // namespace Vessik
