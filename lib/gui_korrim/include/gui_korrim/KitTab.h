#pragma once

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/StaticPanel.h"
#include "machine_data/MachineDataListener.h"

#include <memory>

namespace Korrim
{
class KorrimAudioProcessor;
class KorrimInterface;
class MixerPanel;
class PerformancePanel;
class ScenePanel;
class VoiceRoutingPanel;

/** The "KIT" tab: the kit's name and commands (load from the instrument's kits, reload, save, clear,
    save into the first empty slot) above the level mixer, voice routing, scene and performance pages. */
class KitTab : public juce::Component,
               public MachineDataObject::Listener<juce::String, MachineDataObject>,
               public juce::Label::Listener,
               public juce::Button::Listener
{
public:
    explicit KitTab (KorrimAudioProcessor& processor);
    ~KitTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, juce::String text) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;

    /** The "Load..." menu: eight sub-menus of 16 kits, item id = kit slot + 1, the active kit ticked. */
    juce::PopupMenu buildKitMenu() const;
    /** The first slot whose listed name is "--" (an entry of 4 characters or fewer is taken whole), or -1,
        also while the list of 128 names has not arrived. */
    static int firstEmptySlot (const juce::StringArray& kitNames);
    /** The footer notices of "Save to empty" when it finds no slot. */
    static const char* const kitsFullText;
    static const char* const kitListUnreadText;

    SmallLabel caption { "Kit" };
    std::unique_ptr<LabelNameEditor> nameField;
    std::unique_ptr<ActionButton> reloadButton, saveButton, clearButton, loadButton, saveToEmptyButton;
    const juce::Identifier kitNameId;
    Zandorix::StaticPanel routingPanel, scenesPanel, performancePanel, mixerPanel;

    // The pages, owned by their panels.
    VoiceRoutingPanel* routing = nullptr;
    ScenePanel* scenes = nullptr;
    PerformancePanel* performance = nullptr;
    MixerPanel* mixer = nullptr;

private:
    void showKitMenu();
    void saveToEmptySlot();

    KorrimAudioProcessor& processor;
    KorrimInterface& model;
    juce::String shownName;
};
} // namespace Korrim
