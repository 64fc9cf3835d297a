#pragma once

#include "gui_korrim/MacroTables.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/IconFontButtons.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <array>
#include <memory>

namespace Korrim
{
class KorrimAudioProcessor;
class Kit;

/** Twelve scene buttons that activate at most one scene, edit buttons that pick the scene the table
    shows, and the scene table with "Clear All" and "Add Empty". */
class ScenePanel : public zandorix::Panel,
                   public juce::Button::Listener,
                   public SafeChangeListener,
                   public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    explicit ScenePanel (KorrimAudioProcessor& processor);
    ~ScenePanel() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    /** The scene setup changed: "Add Empty" is offered only while the setup has room. */
    void sourceUpdated (SafeChangeBroadcaster&) override;

    Kit* const kit;
    const juce::Identifier activeSceneId;
    std::unique_ptr<SceneTable> table;
    std::unique_ptr<ActionButton> clearAllButton, addEmptyButton;
    std::array<std::unique_ptr<SceneButton>, 12> sceneButtons;
    std::array<std::unique_ptr<EditButton>, 12> editButtons;

private:
    void updateAddEmpty();
};
} // namespace Korrim
