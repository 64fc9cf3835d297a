#pragma once

#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace Korrim
{
class Kit;
class KorrimAudioProcessor;
class Sound;

/** A drum track's machine page: the "Type" selector with the machine types the track offers and, beside
    it, the voice panel of the track's current type. Every offered type's panel is made once; a change of
    type, from the instrument or the selector, only switches which one shows. The machine type parameter
    is read and written raw. Message thread only. */
class SynthPanel : public zandorix::Panel,
                   public MachineDataObject::Listener<int, MachineDataObject>,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener
{
public:
    SynthPanel (KorrimAudioProcessor& processor, Sound* sound, int trackIndex);
    ~SynthPanel() override;

    /** Takes the machine type parameter and shows the panel of its current value. */
    void setParameterIds (const juce::Identifier& machineTypeParameter);

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void comboBoxChanged (juce::ComboBox*) override;
    /** Offers the selector's texts as a popup menu at the selector, the current type ticked. */
    void buttonClicked (juce::Button*) override;

    /** A selector position to its machine type: shows that panel and writes the type (also when unchanged). */
    void setSelected (int index);
    /** Shows the panel of an offered type other than the current one and selects its text. */
    void showMachinePanel (int type);
    void addMachine (int type);
    /** Makes the panel of a machine type 0..28 and adds it (replacing one made before); logs and makes
        nothing for any other type. */
    void addPanelToList (int type);

    void setHue (int hue) override;
    void resized() override;

    /** The types a track offers, in offer order; none outside 0..11. */
    static std::vector<int> buildMachineList (int trackIndex);

    const std::vector<int>& getOfferedTypes() const noexcept { return offeredTypes; }
    const std::vector<int>& getSelectorOrder() const noexcept { return selectorOrder; }
    const juce::StringArray& getTypeNames() const noexcept { return typeNames; }
    int getCurrentType() const noexcept { return currentType; }
    juce::Component* getPanel (int type) const;
    const std::map<int, std::shared_ptr<juce::Component>>& getPanels() const noexcept { return panels; }
    juce::ComboBox& getTypeSelector() noexcept { return typeSelector; }
    SmallLabel& getTypeLabel() noexcept { return typeLabel; }

private:
    bool offers (int type) const;

    KorrimAudioProcessor* processor;
    MachineDataObject* sound;
    std::vector<int> offeredTypes;
    std::vector<int> selectorOrder;
    juce::Identifier machineTypeId;
    std::map<int, std::shared_ptr<juce::Component>> panels;
    int currentType = 0;
    Kit* kit;
    int trackIndex;
    juce::ComboBox typeSelector;
    juce::StringArray typeNames;
    SmallLabel typeLabel { "Type" };
};
} // namespace Korrim
