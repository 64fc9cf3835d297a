#pragma once

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/StaticPanel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vessik
{
class Kit;
class MixerPanel;
class PerformancePanel;
class PolyConfig;
class VessikAudioProcessor;
class VoiceRouting;

/** The kit tab's header strip: the kit's name and the kit commands (reload, save, clear, load, save to
    an empty slot), sent through the device interface of the kit. */
class KitName : public zandorix::Panel,
                public MachineDataObject::Listener<juce::String, Kit>,
                public juce::Label::Listener,
                public juce::Button::Listener
{
public:
    explicit KitName (VessikAudioProcessor& processor);
    ~KitName() override;

    void onDataChanged (Kit*, const juce::Identifier& id, juce::String value) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** Shows the load menu at the "Load ..." button and loads the kit chosen. */
    void showLoadMenu();
    /** The load menu as it shows now: eight submenus of sixteen slots, item id = slot + 1. */
    juce::PopupMenu buildLoadMenu() const;

    /** The first slot whose listed name is empty or "--"; -1 when every slot is named. */
    static int firstFreeSlot (const juce::StringArray& names);

    SmallLabel caption { "Kit" };
    LabelNameEditor nameEditor;
    ActionButton reloadButton { "Reload", "Click to reload the kit." };
    ActionButton saveButton { "Save", "Click to save the kit to the currently loaded kit." };
    ActionButton clearButton { "Clear", "Click to clear the kit." };
    ActionButton loadButton { "Load ...", "Click to load a kit." };
    ActionButton saveToEmptyButton { "Save to empty", "Save kit to an empty slot" };

private:
    /** The kit names as listed now: always 128 entries ("" for a slot not listed). */
    juce::StringArray listedNames() const;
    void saveToEmptySlot();

    VessikAudioProcessor& processor;
    Kit& kit;
};

/** The kit page: the name strip over the level mixer and voice routing, the poly configuration and the
    performance macros. */
class KitTab : public juce::Component
{
public:
    explicit KitTab (VessikAudioProcessor& processor);
    ~KitTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    KitName kitName;
    Zandorix::StaticPanel polySection, mixerSection, routingSection, performanceSection;
    PolyConfig* poly = nullptr;
    VoiceRouting* routing = nullptr;
    MixerPanel* mixer = nullptr;
    PerformancePanel* performance = nullptr;

private:
    Kit& kit;
};
} // namespace Vessik
