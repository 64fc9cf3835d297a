/*
 * Keeps the list of voice panel classes, pairing the table of a class with a function that creates
 * the panel. Callers can look up a class by name or machine type from its table and then build the
 * panel for a track. A new panel class must be added to this list to be found.
 */
#include "gui_korrim/VoicePanels.h"

#include "gui_korrim/BassDrumPanels.h"
#include "gui_korrim/CymbalCowbellPanels.h"
#include "gui_korrim/DualVCOPanel.h"
#include "gui_korrim/HihatPanels.h"
#include "gui_korrim/NoMachinePanel.h"
#include "gui_korrim/NoiseImpulsePanels.h"
#include "gui_korrim/RimshotClapPanels.h"
#include "gui_korrim/SnareDrumPanels.h"
#include "gui_korrim/TomPanels.h"

#include <algorithm>

namespace Korrim
{
namespace
{
// Panel needs a static panelTable() and a constructor that takes a processor and a track. The
// table is stored as a function, so listing a class creates no panel.
template <typename Panel>
VoicePanelClass entry()
{
    return { &Panel::panelTable,
             [] (KorrimAudioProcessor& p, int track) -> std::unique_ptr<VoicePanel> { return std::make_unique<Panel> (p, track); } };
}
} // namespace

const std::vector<VoicePanelClass>& voicePanelClasses()
{
    // Built on the first call and constant afterwards, so the pointers that findVoicePanelClass()
    // returns stay valid.
    static const std::vector<VoicePanelClass> classes = []
    {
        std::vector<VoicePanelClass> c { entry<BassDrumHardPanel>(),      entry<BassDrumClassicPanel>(),
                                         entry<SnareDrumHardPanel>(),     entry<SnareDrumClassicPanel>(),
                                         entry<RimshotHardPanel>(),       entry<RimshotClassicPanel>(),
                                         entry<HandClapClassicPanel>(),   entry<BassTomClassicPanel>(),
                                         entry<TomClassicPanel>(),        entry<BassDrumFMPanel>(),
                                         entry<SnareDrumFMPanel>(),       entry<BassDrumPlasticPanel>(),
                                         entry<BassDrumSilkyPanel>(),     entry<SnareDrumNaturalPanel>(),
                                         entry<BassDrumSharpPanel>(),     entry<ClosedHihatClassicPanel>(),
                                         entry<OpenHihatClassicPanel>(),  entry<ClosedHihatMetallicPanel>(),
                                         entry<OpenHihatMetallicPanel>(), entry<HihatBasicPanel>(),
                                         entry<CymbalClassicPanel>(),     entry<CowbellClassicPanel>(),
                                         entry<CymbalMetallicPanel>(),    entry<CowbellMetallicPanel>(),
                                         entry<CymbalRidePanel>(),        entry<NoiseGenPanel>(),
                                         entry<ImpulsePanel>(),           entry<DualVCOPanel>(),
                                         entry<NoMachinePanel>() };
        // Orders the classes by machine type, whatever the order in the list above. Classes with
        // equal types keep the order they are written in.
        std::stable_sort (c.begin(), c.end(),
                          [] (const VoicePanelClass& a, const VoicePanelClass& b)
                          { return a.table().machineType < b.table().machineType; });
        return c;
    }();
    return classes;
}

const VoicePanelClass* findVoicePanelClass (const juce::String& className)
{
    // The name must match in full, including case. An unknown name gives a null pointer, which the
    // caller has to check.
    for (const auto& c : voicePanelClasses())
        if (className == c.table().className)
            return &c;
    return nullptr;
}
} // namespace Korrim
