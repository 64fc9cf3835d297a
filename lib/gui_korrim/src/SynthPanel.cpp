/*
 * Shows the editing panel for the machine type of one track and lets the user pick another type.
 * The constructor creates a panel for each type the track offers, so a switch just changes which
 * one is visible. A pick from the selector or the popup goes to setSelected(), which shows the
 * panel and then writes the type; a change in the data comes in through onDataChanged().
 * currentType is the shared state that stops these two paths from triggering each other.
 */
#include "gui_korrim/SynthPanel.h"

#include "gui_korrim/BassDrumPanels.h"
#include "gui_korrim/CymbalCowbellPanels.h"
#include "gui_korrim/DualVCOPanel.h"
#include "gui_korrim/HihatPanels.h"
#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/NoMachinePanel.h"
#include "gui_korrim/NoiseImpulsePanels.h"
#include "gui_korrim/RimshotClapPanels.h"
#include "gui_korrim/SnareDrumPanels.h"
#include "gui_korrim/TomPanels.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimMachineTable.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>

namespace Korrim
{
namespace
{
// Gives the different panel constructors one function signature, so they fit in a table of
// pointers.
template <typename P>
std::shared_ptr<juce::Component> make (KorrimAudioProcessor& p, int track)
{
    return std::make_shared<P> (p, track);
}

using PanelMaker = std::shared_ptr<juce::Component> (*) (KorrimAudioProcessor&, int);

/** The panel class of machine types 0 to 28, by type. */
constexpr PanelMaker panelMakers[] = {
    &make<BassDrumHardPanel>,    &make<BassDrumClassicPanel>,     &make<SnareDrumHardPanel>,     &make<SnareDrumClassicPanel>,
    &make<RimshotHardPanel>,     &make<RimshotClassicPanel>,      &make<HandClapClassicPanel>,   &make<BassTomClassicPanel>,
    &make<TomClassicPanel>,      &make<ClosedHihatClassicPanel>,  &make<OpenHihatClassicPanel>,  &make<CymbalClassicPanel>,
    &make<CowbellClassicPanel>,  &make<BassDrumFMPanel>,          &make<SnareDrumFMPanel>,       &make<NoiseGenPanel>,
    &make<ImpulsePanel>,         &make<ClosedHihatMetallicPanel>, &make<OpenHihatMetallicPanel>, &make<CymbalMetallicPanel>,
    &make<CowbellMetallicPanel>, &make<BassDrumPlasticPanel>,     &make<BassDrumSilkyPanel>,     &make<SnareDrumNaturalPanel>,
    &make<HihatBasicPanel>,      &make<CymbalRidePanel>,          &make<BassDrumSharpPanel>,     &make<NoMachinePanel>,
    &make<DualVCOPanel>,
};
// Catches a missing or extra panel, but not two in the wrong order; the position in the table must
// equal the type number.
static_assert (std::size (panelMakers) == numSelectableMachineTypes);

int homeTrackOf (int type)
{
    const auto* m = findMachine (type);
    return m != nullptr ? m->homeTrack : -1;
}
} // namespace

SynthPanel::SynthPanel (KorrimAudioProcessor& p, Sound* s, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, s, {}),
      processor (&p),
      sound (s),
      kit (&p.getKorrimInterface().getKit()),
      trackIndex (track)
{
    panels.clear();
    for (int type : buildMachineList (trackIndex))
        addMachine (type);

    if (int value = 0; sound != nullptr && sound->getValue (Sound_MachineType, value))
        currentType = value;

    // Pass 0 takes the types whose home is this track, pass 1 the rest, both in offered order.
    // selectorOrder keeps the link back: if 5, 4, 6 are offered and 4 alone is at home, it holds
    // 1, 0, 2.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < offeredTypes.size(); ++i)
            if ((homeTrackOf (offeredTypes[i]) == trackIndex) == (pass == 0))
            {
                typeNames.add (machineDisplayName (offeredTypes[i]));
                selectorOrder.push_back (static_cast<int> (i));
            }

    typeLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (typeLabel);
    addAndMakeVisible (typeSelector);
    // Ids start at 1 because a combo box uses 0 for no selection; comboBoxChanged() takes the 1
    // off again, and the -1 left by an empty selection is rejected in setSelected().
    typeSelector.addItemList (typeNames, 1);
    if (const int at = typeNames.indexOf (machineDisplayName (currentType)); at >= 0)
        typeSelector.setSelectedItemIndex (at, juce::dontSendNotification);
    typeSelector.addListener (this);
    typeSelector.setOpaque (true);
    typeSelector.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1e1e1e));

    // Until the instrument's type is read only the empty panel shows, not every panel stacked: with the
    // type already "Disable" the others are hidden all the same.
    if (offers (disabledMachineType))
    {
        // This also sets currentType to the disabled type, so setParameterIds() later sees a
        // difference and brings up the real panel. The else branch sets visibility itself, because
        // showMachinePanel() returns at once when the type is already current.
        if (currentType != disabledMachineType)
            showMachinePanel (disabledMachineType);
        else
            for (auto& [type, panel] : panels)
                panel->setVisible (type == disabledMachineType);
    }
}

SynthPanel::~SynthPanel()
{
    typeSelector.removeListener (this);
    for (auto& entry : panels)
        removeChildComponent (entry.second.get());
    panels.clear();
}

std::vector<int> SynthPanel::buildMachineList (int track)
{
    // Fourteen types; tracks 2 and 3 put 5, 4 and 6 in front for 17 in total. A track outside 0 to
    // 11 gets an empty list, and so no panels.
    static const std::vector<int> bdSd { 0, 1, 13, 21, 22, 26, 2, 3, 14, 23, 28, 15, 16, 27 };
    switch (track)
    {
        case 0:
        case 1: return bdSd;
        case 2:
        case 3:
        {
            std::vector<int> list { 5, 4, 6 };
            list.insert (list.end(), bdSd.begin(), bdSd.end());
            return list;
        }
        case 4: return { 7, 15, 16, 27 };
        case 5:
        case 6:
        case 7: return { 8, 15, 16, 27 };
        case 8:
        case 9: return { 9, 17, 10, 18, 24, 15, 16, 27 };
        case 10:
        case 11: return { 11, 19, 25, 12, 20, 15, 16, 27 };
        default: return {};
    }
}

bool SynthPanel::offers (int type) const { return std::find (offeredTypes.begin(), offeredTypes.end(), type) != offeredTypes.end(); }

juce::Component* SynthPanel::getPanel (int type) const
{
    const auto it = panels.find (type);
    return it != panels.end() ? it->second.get() : nullptr;
}

void SynthPanel::addMachine (int type)
{
    offeredTypes.push_back (type);
    addPanelToList (type);
}

void SynthPanel::addPanelToList (int type)
{
    // The type is used as an index into panelMakers, so it has to be in range first.
    if (!juce::isPositiveAndBelow (type, numSelectableMachineTypes))
    {
        TL_LOG_ERROR ("No such panel: {}", type);
        return;
    }
    auto panel = panelMakers[type](*processor, trackIndex);
    if (auto old = panels.find (type); old != panels.end())
        removeChildComponent (old->second.get());
    addAndMakeVisible (*panel);
    panels[type] = std::move (panel);
}

void SynthPanel::setParameterIds (const juce::Identifier& id)
{
    machineTypeId = id;
    addIds ({ id });
    // Reads the present value at once, so the right panel shows without waiting for a change.
    if (int value = 0; sound != nullptr && sound->getValue (id, value) && offers (value) && value != currentType)
        showMachinePanel (value);
}

void SynthPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id == machineTypeId && offers (value) && value != currentType)
        showMachinePanel (value);
}

void SynthPanel::showMachinePanel (int type)
{
    if (!offers (type) || type == currentType)
        return;
    currentType = type;
    // Silent, so the selector does not call setSelected() and write the value back.
    if (const int at = typeNames.indexOf (machineDisplayName (type)); at >= 0)
        typeSelector.setSelectedItemIndex (at, juce::dontSendNotification);
    for (auto& entry : panels)
        entry.second->setVisible (false);
    if (auto* panel = getPanel (type))
        panel->setVisible (true);
}

void SynthPanel::comboBoxChanged (juce::ComboBox*) { setSelected (typeSelector.getSelectedId() - 1); }

void SynthPanel::setSelected (int index)
{
    if (!juce::isPositiveAndBelow (index, static_cast<int> (selectorOrder.size())))
    {
        TL_LOG_ERROR ("Invalid machine type: {}", index);
        return;
    }
    // Two steps lead from the selector row to the type: with 5, 4, 6 offered and selectorOrder 1,
    // 0, 2, row 0 gives position 1 and so type 4.
    const int type = offeredTypes[static_cast<std::size_t> (selectorOrder[static_cast<std::size_t> (index)])];
    // The panel changes before setValue(), so a notification for the new value finds the type
    // already current and does nothing more.
    if (type != currentType)
        showMachinePanel (type);
    setValue (machineTypeId, type);
}

void SynthPanel::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    const auto current = machineDisplayName (currentType);
    // Item ids are the selector row plus 1, which leaves 0 to mean that the menu was dismissed.
    for (int i = 0; i < typeNames.size(); ++i)
        menu.addItem (i + 1, typeNames[i], true, typeNames[i] == current);
    const int chosen = runMenu (menu, juce::PopupMenu::Options().withTargetScreenArea (typeSelector.getScreenBounds()));
    if (chosen > 0)
        setSelected (chosen - 1);
}

void SynthPanel::setHue (int hue)
{
    for (auto& entry : panels)
        if (auto* h = dynamic_cast<HasHue*> (entry.second.get()))
            h->setHue (hue);
}

void SynthPanel::resized()
{
    const int w = std::max (getWidth() - 16, 0), h = std::max (getHeight() - 16, 0);
    const int cw = std::min (w, 80), lh = std::min (h, 20);
    typeLabel.setBounds (8, 4, cw, lh);
    // For a panel of 416 by 216, w is 400 and h is 200: the selector sits at x = 8, y = 20 + 76 +
    // 3 = 99, and the machine panels start at x = 88 and are 320 wide.
    typeSelector.setBounds (8 + (cw - 80) / 2, lh + (h - lh - 28) / 2 + 3, 80, 28);
    // Hidden panels are sized as well, so a switch needs no new layout.
    for (auto& entry : panels)
        entry.second->setBounds (8 + cw, 8, w - cw, h);
}
} // namespace Korrim
