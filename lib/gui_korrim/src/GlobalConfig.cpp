/*
 * Builds the page of global settings: seven titled panels in four columns, each wrapping a content
 * page bound to the processor and to the shared settings or globals. The constructor creates each
 * page, gives it its ids where it needs them and passes it to fill, which hooks it into its panel.
 * resized then places the panels, with widths that follow the window and fixed heights.
 */
#include "gui_korrim/GlobalConfig.h"

#include "gui_korrim/ClickPanels.h"
#include "gui_korrim/MidiSettingsPanels.h"
#include "gui_korrim/VoiceRoutingPanel.h"
#include "gui_shared/GlobalSlotPanel.h"
#include "korrim_model/Globals.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
namespace
{
// Puts a page into its panel and returns a plain pointer for later access. The unique_ptr gives up
// the page in release, so the caller must not delete the returned pointer.
template <typename PageType>
PageType* fill (juce::Component& owner, Zandorix::StaticPanel& panel, const juce::String& title, std::unique_ptr<PageType> page, int hue)
{
    owner.addAndMakeVisible (panel);
    panel.setTitle (title);
    page->setHue (hue);
    auto* raw = page.get();
    panel.setContentComponent (page.release());
    return raw;
}
} // namespace

GlobalConfig::GlobalConfig (KorrimAudioProcessor& processor)
{
    auto& model = processor.getKorrimInterface();
    auto& globals = model.getGlobals();

    globalSlot = fill (*this, globalSlotPanel, "GLOBAL SLOT",
                       std::make_unique<GlobalSlotPanel> (processor, model.getSettings(), Settings_GlobalSlot), 9);

    {
        auto page = std::make_unique<MidiSyncPanel> (processor, globals);
        // The ids go in while page still holds the object; after the std::move below it is empty.
        page->setParameterIds (Midi_SyncIn, Midi_SyncOut, Midi_TransportIn, Midi_TransportOut, Midi_ProgramChangeIn, Midi_ProgramChangeOut);
        midiSync = fill (*this, midiSyncPanel, "MIDI SYNC", std::move (page), 4);
    }
    {
        auto page = std::make_unique<MidiPortConfigPanel> (processor, globals);
        page->setParameterIds (MidiPortConfigPanel::hostParameterIds());
        midiPorts = fill (*this, midiPortConfigPanel, "MIDI PORT CONFIG", std::move (page), 4);
    }
    midiChannels = fill (*this, midiChannelsPanel, "MIDI CHANNELS", std::make_unique<MidiChannelsPanel> (processor, globals), 4);
    click = fill (*this, clickPanel, "CLICK TRACK", std::make_unique<ClickPanel> (processor, globals, Globals::acceptsEdits), 4);
    {
        auto page = std::make_unique<VoiceRoutingPanel> (processor, globals);
        page->setParameterIds (Globals_VoiceMuteFromMainMask, Globals_VoiceMuteFromFxMask);
        page->makeGlobalVariant (Globals::acceptsEdits);
        voiceRouting = fill (*this, voiceRoutingPanel, "VOICE ROUTING", std::move (page), 4);
    }
    sequencer = fill (*this, sequencerConfigPanel, "SEQUENCER CONFIG",
                      std::make_unique<SequencerConfigPanel> (processor, globals, Globals::acceptsEdits), 4);
}

GlobalConfig::~GlobalConfig() = default;

void GlobalConfig::paint (juce::Graphics& g) { g.fillAll (findColour (Zandorix::StaticPanel::backgroundColourId)); }

void GlobalConfig::resized()
{
    const int W = getWidth();
    // For a width of 1000, q is 250 and the first three columns are 246 wide. The last takes what
    // remains, 1000 - 6 - 750 - 4 = 240, and so absorbs the rounding of q.
    const int q = juce::roundToInt (W / 4.0);
    const int limit = juce::jmax (0, W - 6);
    auto place = [limit] (Zandorix::StaticPanel& p, int x, int y, int w, int h)
    {
        // In a very small window the requested width can be negative, which ends up as 0 here.
        const int width = juce::jlimit (0, juce::jmax (0, limit - (x - 5)), w);
        p.setBounds (x, y, width, juce::jmax (0, h));
    };
    place (globalSlotPanel, 5, 36, q - 4, 200);
    place (midiSyncPanel, 5, 240, q - 4, 200);
    place (clickPanel, 5, 444, q - 4, 182);
    place (midiChannelsPanel, q + 5, 36, q - 4, 596);
    place (midiPortConfigPanel, 2 * q + 5, 36, q - 4, 396);
    place (sequencerConfigPanel, 2 * q + 5, 436, q - 4, 196);
    place (voiceRoutingPanel, 3 * q + 5, 36, W - 6 - 3 * q - 4, 596);
}
} // namespace Korrim
