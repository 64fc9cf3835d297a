#pragma once

#include "gui_korrim/ModulationPopupMenu.h"
#include "gui_korrim/VoicePanelTable.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Korrim
{
class KorrimAudioProcessor;

/** The part of a voice panel that one table row makes: its widgets, how the instrument's value shows on
    them, where they stand and what a user edit writes (through VoicePanel::write). */
class VoiceControl
{
public:
    VoiceControl (VoicePanel& owner, const VoiceControlRow& row) : panel (owner), row (row) {}
    virtual ~VoiceControl() = default;

    VoiceControl (const VoiceControl&) = delete;
    VoiceControl& operator= (const VoiceControl&) = delete;

    const juce::Identifier& getId() const noexcept { return *row.id; }

    /** Shows a device value without notification; never writes. */
    virtual void apply (int deviceValue) = 0;
    /** Places the widgets in their column (x, w) of a panel of height h. */
    virtual void layOut (int x, int w, int h) = 0;
    /** The height of the label above the control. */
    virtual int labelHeight (int /*panelHeight*/) const { return 20; }
    /** The widgets a right click may hit, in the order they are tried. */
    virtual std::vector<juce::Component*> getHitTargets() = 0;
    /** Called once every control of the panel exists (to order widgets that must lie in front). */
    virtual void allControlsAdded() {}
    /** The knob, for the kinds that are one. */
    virtual BaseKnob* getKnob() noexcept { return nullptr; }

    // User edits: each returns true when the widget is this control's (and then writes).
    virtual bool knobChanged (BaseKnob&, double) { return false; }
    virtual bool sourceChanged (SafeChangeBroadcaster&) { return false; }
    virtual bool comboChanged (juce::ComboBox*) { return false; }
    virtual bool sliderChanged (juce::Slider*) { return false; }
    virtual bool buttonChanged (juce::Button*) { return false; }

    VoicePanel& panel;
    const VoiceControlRow& row;
};

/** A voice panel built from its table: one control per row on the track data object of a track (0..11 a
    track's sound, 12 the kit's effects; others are limited to that range), kept in step with the
    instrument both ways, with the change highlight, the refresh on show and the right-click modulation
    menu. The named panels are thin classes over it. */
class VoicePanel : public zandorix::Panel,
                   public MachineDataObject::Listener<int, MachineDataObject>,
                   public juce::Slider::Listener,
                   public BaseKnob::Listener,
                   public SafeChangeListener,
                   public juce::ComboBox::Listener,
                   public juce::Button::Listener,
                   private juce::Timer
{
public:
    VoicePanel (KorrimAudioProcessor& processor, int trackIndex, const VoicePanelTable& table);
    ~VoicePanel() override;

    const VoicePanelTable& getTable() const noexcept { return table; }
    MachineDataObject* getTrackDataObject() const noexcept { return trackObject; }
    ModulationPopupMenu& getModulationMenu() noexcept { return menu; }
    KorrimAudioProcessor& getProcessor() noexcept { return processor; }

    std::size_t getNumControls() const noexcept { return controls.size(); }
    /** The control of a table row. */
    VoiceControl& getControl (std::size_t row) { return *controls[row]; }
    /** The label of a table row; null for a row without one. */
    SmallLabel* getLabel (std::size_t row) { return labels[row].get(); }
    /** The control of a parameter; null when the panel has none for it. */
    VoiceControl* findControl (const juce::Identifier& id) const;
    /** The parameters the panel watches, in the order it reads them. */
    const std::vector<juce::Identifier>& getWatchedIds() const noexcept { return watchedIds; }

    /** One identifier per widget, in the order a right click tries them. */
    std::vector<juce::Identifier> getRightClickOrder();
    /** The parameter a right click at a point of the panel would open the menu for; empty for none. */
    juce::Identifier findRightClickTarget (juce::Point<int> positionInPanel);

    /** Writes a device value through the data listener (dropped for an empty identifier or no object). */
    void write (const juce::Identifier& id, int deviceValue);

    /** Mouse wheel preference shared by all controls. */
    juce::Value& getMouseWheelPreference();

    /** One tick of the change highlight (the panel's 33 ms timer calls it). */
    void fadeHighlights();

    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int deviceValue) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    static constexpr juce::uint32 backgroundColour = 0xff1e1e1e;

private:
    void timerCallback() override { fadeHighlights(); }
    std::unique_ptr<VoiceControl> makeControl (const VoiceControlRow& row);

    KorrimAudioProcessor& processor;
    const VoicePanelTable& table;
    MachineDataObject* const trackObject;
    ModulationPopupMenu menu;
    std::vector<juce::Identifier> watchedIds;
    std::vector<std::unique_ptr<SmallLabel>> labels;
    std::vector<std::unique_ptr<VoiceControl>> controls;
    std::vector<VoiceControl*> lookupOrder;
    std::vector<BaseKnob*> fadingKnobs; // kept, so that a tick of the highlight allocates nothing
};
} // namespace Korrim
