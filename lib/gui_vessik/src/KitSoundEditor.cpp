/*
 * Hosts the kit, the four tracks, FX and CV as tabs and keeps the tab titles and the selected tab
 * in step with the model. Tab 0 is the kit, tabs 1 to 4 are the tracks, 5 is FX and 6 is CV, and
 * the index arithmetic throughout relies on that order. Changes of the active track setting select
 * a tab, while a change reported by the tab bar is written to the processor's volatile state. Name
 * changes in the kit or a sound only retitle tabs.
 */
#include "gui_vessik/KitSoundEditor.h"

#include "gui_machine/StaticPanel.h"
#include "gui_vessik/CvTab.h"
#include "gui_vessik/FxTab.h"
#include "gui_vessik/KitTab.h"
#include "gui_vessik/TheTrackTab.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/Settings.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int tabColourId = Zandorix::StaticPanel::backgroundColourId;

juce::String shortTrackPrefix (int tab) { return "TR " + juce::String (tab) + " - "; }
} // namespace

std::unique_ptr<juce::Component> createTrackPage (VessikAudioProcessor& processor, int track)
{
    return std::make_unique<TheTrackTab> (processor, track);
}

KitSoundEditor::SoundNameHandler::SoundNameHandler (VessikAudioProcessor& processor, Sound& sound, int index, MyTabbedComponent& t)
    : MachineDataObject::Listener<juce::String, Sound> (&processor, &sound, { Sound_Name }), tabIndex (index), tabs (t)
{
    // Remembers the name the tab was first titled with, for comparison with the first
    // notification. If the sound has no readable name, nameAtStart stays empty and the first
    // notification retitles the tab.
    juce::String name;
    if (sound.getStringValue (Sound_Name, name))
        nameAtStart = name;
}

void KitSoundEditor::SoundNameHandler::onDataChanged (Sound*, const juce::Identifier& id, juce::String name)
{
    if (id != Sound_Name)
        return;
    // Swallows one first report that merely repeats the starting name. Tab 2 titled "TR 2 - KICK"
    // keeps that title when "KICK" arrives first; a later "SNARE" makes it "Track 2 - SNARE". The
    // reset below means later reports are no longer compared.
    const bool unchanged = nameAtStart.has_value() && *nameAtStart == name;
    nameAtStart.reset();
    if (!unchanged)
        tabs.setTabName (tabIndex, "Track " + juce::String (tabIndex) + " - " + name);
}

//==============================================================================
KitSoundEditor::KitSoundEditor (VessikAudioProcessor& p)
    : MachineDataObject::Listener<int, Settings> (&p, &p.getVessikInterface().getSettings(), {}),
      MachineDataObject::Listener<juce::String, Kit> (&p, &p.getVessikInterface().getKit(), {}),
      processor (p)
{
    tabs = std::make_unique<MyTabbedComponent> (MyTabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabs);

    const auto colour = tabColour();
    // The order of the addTab calls fixes the indices used elsewhere: kitTab, track + 1 and the
    // setting's value + 1.
    tabs->addTab ("Kit", colour, new KitTab (processor));
    for (int track = 0; track < 4; ++track)
        tabs->addTab ("TR " + juce::String (track + 1), colour, createTrackPage (processor, track).release());
    tabs->addTab ("FX", colour, new FxTab (processor));
    tabs->addTab ("CV", colour, new CvTab (processor));

    tabs->tabDepth = 22;
    resized();
    tabs->getTabbedButtonBar().addChangeListener (this);

    auto& kit = processor.getVessikInterface().getKit();
    juce::String kitName;
    if (kit.getStringValue (Kit_Name, kitName))
        tabs->setTabName (kitTab, "Kit - " + kitName);
    nameTrackTabsFromKit();

    // The handler gets track + 1 because the kit page occupies tab 0.
    for (int track = 0; track < 4; ++track)
        soundNameHandlers[(size_t) track] = std::make_unique<SoundNameHandler> (processor, kit.getSound (track), track + 1, *tabs);

    // Both listener bases start with empty id lists, and the ids are added only now that the tabs
    // exist for the callbacks to use.
    MachineDataObject::Listener<int, Settings>::addIds ({ Settings_ActiveEditTrack });
    MachineDataObject::Listener<juce::String, Kit>::addIds ({ Kit_Name });
    setOpaque (true);
}

KitSoundEditor::~KitSoundEditor()
{
    // The bar is reached through tabs, so the listener has to come off before tabs is destroyed.
    tabs->getTabbedButtonBar().removeChangeListener (this);
    tabs.reset();
    for (auto& handler : soundNameHandlers)
        handler.reset();
}

juce::Colour KitSoundEditor::tabColour() const
{
    // A colour set on this component wins over the one from the look and feel.
    return isColourSpecified (tabColourId) ? findColour (tabColourId) : getLookAndFeel().findColour (tabColourId);
}

void KitSoundEditor::nameTrackTabsFromKit()
{
    auto& kit = processor.getVessikInterface().getKit();
    for (int tab = 1; tab <= 4; ++tab)
    {
        juce::String name;
        if (kit.getSound (tab - 1).getStringValue (Sound_Name, name))
            tabs->setTabName (tab, shortTrackPrefix (tab) + name);
    }
}

void KitSoundEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); }

// Leaves 16 pixels above the tabs and 76 below: a height of 600 gives tabs 508 high, ending at
// 524. The clamps keep the height at zero when the editor is shorter than 92.
void KitSoundEditor::resized() { tabs->setBounds (0, 16, getWidth(), std::max (0, std::max (0, getHeight() - 16) - 76)); }

void KitSoundEditor::lookAndFeelChanged()
{
    // The callback does nothing while there are no tabs to recolour.
    if (tabs == nullptr)
        return;
    const auto colour = tabColour();
    auto& bar = tabs->getTabbedButtonBar();
    for (int i = 0; i < bar.getNumTabs(); ++i)
    {
        if (bar.getTabBackgroundColour (i) != colour)
        {
            bar.setTabBackgroundColour (i, colour);
            bar.repaint();
        }
        if (i == bar.getCurrentTabIndex())
            tabs->repaint();
    }
}

void KitSoundEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const int k = tabs->getCurrentTabIndex();
    auto& state = processor.getVolatileState();
    // Track tabs have the same number as the track they select; Kit, FX and CV select none, stored
    // as -1.
    if (k >= 1 && k <= 4)
        state.setSelectedTrack (k);
    else
        state.setSelectedTrack (-1);
    state.kitEditorTab.store (k);
    // Sent after both values are stored, so listeners that read the state see the new tab and
    // track together.
    state.sendChangeMessage ({});
    resized();
    repaint();
}

void KitSoundEditor::onDataChanged (Settings*, const juce::Identifier& id, int value)
{
    // Values 0 to 3 open track tabs 1 to 4, 4 opens FX and 5 opens CV. Other values leave the
    // current tab alone, and no value leads to the kit tab.
    if (id == Settings_ActiveEditTrack && value >= 0 && value <= 5)
        tabs->getTabbedButtonBar().setCurrentTabIndex (value + 1);
}

void KitSoundEditor::onDataChanged (Kit*, const juce::Identifier& id, juce::String text)
{
    if (id == Kit_Name)
    {
        juce::String name;
        if (processor.getVessikInterface().getKit().getStringValue (Kit_Name, name))
            tabs->setTabName (kitTab, "Kit - " + name);
    }
    else if (id == Sound_Name)
        nameTrackTabsFromKit();
    juce::ignoreUnused (text);
}
} // namespace Vessik
