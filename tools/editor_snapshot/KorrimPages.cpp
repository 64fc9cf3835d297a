/*
 * Renders pages of the Korrim editor, from single header controls to the whole window, on a
 * simulated instrument. The page list joins a table kept here with the sound, effect and voice
 * panel pages and the sound browser gallery. Rendering prepares the device with showcase or seeded
 * content, waits until it has been read, and then asks the gallery, the local factories and the
 * other page makers in turn for a component. What they make goes on a backdrop, is polled, given
 * message loop time, laid out and snapshotted.
 */
#include "KorrimPages.h"
#include "PageBackdrop.h"
#include "KorrimSoundFxPages.h"
#include "KorrimSoundPages.h"
#include "KorrimVoicePanelPages.h"

#include "gui_harness/RenderHarness.h"
#include "gui_korrim/ClickPanels.h"
#include "gui_korrim/GlobalConfig.h"
#include "gui_korrim/KorrimKitSoundEditor.h"
#include "gui_korrim/PluginAudioProcessorEditor.h"
#include "gui_korrim/SampleSelectionComponent.h"
#include "gui_korrim/KitTab.h"
#include "gui_korrim/MidiPadsComponent.h"
#include "gui_korrim/MidiSettingsPanels.h"
#include "gui_korrim/MixerPanel.h"
#include "gui_korrim/PerformancePanel.h"
#include "gui_korrim/ScenePanel.h"
#include "gui_korrim/SoundBrowserGallery.h"
#include "gui_korrim/VoiceRoutingPanel.h"
#include "gui_shared/AudioCaptureControlPanel.h"
#include "plugin_base/AudioRecorder.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/GlobalSlotPanel.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/PluginRoutingComponent.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "korrim_model/Globals.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"
#include "sim_korrim_device/KorrimSoundShowcase.h"
#include "support/KorrimEditorRig.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace KorrimPages
{
namespace
{
using Factory = std::function<std::unique_ptr<juce::Component> (tltest::KorrimEditorRig&)>;

/** A page behind a plain dark editor background, as its host would show it. */
using Backdrop = PageBackdrop;

/** A global settings page with the hue its tab gives it. */
template <typename PageType>
std::unique_ptr<juce::Component> hued (std::unique_ptr<PageType> page)
{
    // Done while the page still has its own type, as the return converts it to a plain component
    // pointer, which has no setHue.
    page->setHue (4);
    return page;
}

/** The capture panel writes into the rig's temporary home and shows a capture 83 s old. */
AudioCaptureControlPanel::Services captureServices (tltest::KorrimEditorRig& rig)
{
    // The folder lies below the rig's home and is created before the preferences name it, so it
    // exists when the panel is built.
    auto folder = rig.home.getChildFile ("Captures");
    folder.createDirectory();
    rig.preferences->setAudioCaptureFolder (folder.getFullPathName());
    // Starts from the default services and replaces those that depend on the clock, open dialogs
    // or folders, or look up the documents folder; a service not set below keeps its default.
    auto services = AudioCaptureControlPanel::defaultServices();
    auto& recorders = rig.processor().getRecorders();
    // The clock is tied to the capture's start rather than to real time, so the age shown does not
    // depend on how long the render takes. 83 s are 83,000,000,000 ns, which needs 64 bits. The
    // recorders are held by reference, so the rig has to outlive the panel.
    services.nowNs = [&recorders] { return recorders.getCaptureStartNs() + 83LL * 1000000000; };
    // An empty optional stands for no folder chosen, so no dialog can block the render. The two
    // services below do nothing for the same reason.
    services.chooseFolder = [] (const juce::String&, const juce::File&) { return std::optional<juce::File>(); };
    services.openFolder = [] (const juce::File&) {};
    services.showWarning = [] (const juce::String&, const juce::String&, juce::Component*) {};
    // The folder is captured by value, as the local variable is gone when the panel calls this.
    services.documentsFolder = [folder] { return folder; };
    return services;
}

const std::map<juce::String, Factory>& factories()
{
    // Built once, at the first call. An entry makes its component only when it is called with a
    // rig, so a render pays just for the page it asks for. The key has to equal the name in the
    // page table below, since that is how the two are joined.
    static const std::map<juce::String, Factory> f {
        { "WelcomeScreen",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<TandemlinkWelcomeScreen> (rig.processor()); } },
        { "FooterBar",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<FooterBar> (rig.processor().getNotificationManager()); } },
        { "HeaderSyncSettings",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<HeaderSyncSettings> (rig.processor()); } },
        { "DeviceSelector",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<YetAnotherDeviceSelector> (rig.processor()); } },
        { "SidechainRouting",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<PluginRoutingComponent> (rig.processor(), nullptr); } },
        { "TotalRecallPage",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<TotalRecallComponent> (rig.processor(), nullptr); } },
        { "GlobalSlotPanel",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<GlobalSlotPanel> (rig.processor(), rig.model().getSettings(), Korrim::Settings_GlobalSlot); } },
        { "AudioCaptureControlPanel",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<AudioCaptureControlPanel> (rig.processor(), captureServices (rig)); } },
        { "AudioCaptureControlPanelCapturing",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          {
              // Shows rows 1 and 3 switched on, counted from 0. They are switched on before the
              // capture starts, and the synchronous notification makes sure that the buttons'
              // listeners have run by then.
              auto panel = std::make_unique<AudioCaptureControlPanel> (rig.processor(), captureServices (rig));
              for (int row : { 1, 3 })
                  panel->rows[(size_t) row].captureButton->setToggleState (true, juce::sendNotificationSync);
              panel->startCapture();
              // Stands in for the panel's timer: twenty steps in a row bring the display forward
              // without waiting for real time to pass.
              for (int tick = 0; tick < 20; ++tick)
                  panel->timerCallback();
              return panel;
          } },
        { "KorrimLevelMixer",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<Korrim::MixerPanel> (rig.processor()); } },
        { "KorrimVoiceRouting",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          {
              // The same panel class serves the kit and the global page. The object passed in and
              // the parameter ids have to belong together: the kit with Kit ids here, the globals
              // with Globals ids in the next entry.
              auto p = std::make_unique<Korrim::VoiceRoutingPanel> (rig.processor(), rig.model().getKit());
              p->setParameterIds (Korrim::Kit_TrackMuteFromMainMask, Korrim::Kit_TrackMuteFromFxMask);
              return p;
          } },
        { "KorrimVoiceRoutingGlobal",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          {
              auto p = std::make_unique<Korrim::VoiceRoutingPanel> (rig.processor(), rig.model().getGlobals());
              p->setParameterIds (Korrim::Globals_VoiceMuteFromMainMask, Korrim::Globals_VoiceMuteFromFxMask);
              // Turns the panel into its global form after it is bound; whether it can be edited
              // follows the one constant in Globals that the click and sequencer pages also use.
              p->makeGlobalVariant (Korrim::Globals::acceptsEdits);
              return p;
          } },
        { "KorrimPads",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<Korrim::MidiPadsComponent> (rig.processor().getKeyboardState()); } },
        { "KorrimKeyboard",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          {
              auto k = std::make_unique<Korrim::ZandorixMidiKeyboardComponent> (rig.processor().getKeyboardState());
              // The range is set first because JUCE limits the lowest visible key to the available
              // range.
              k->setAvailableRange (Korrim::ZandorixMidiKeyboardComponent::lowestNote, Korrim::ZandorixMidiKeyboardComponent::highestNote);
              k->setLowestVisibleKey (Korrim::ZandorixMidiKeyboardComponent::lowestNote);
              return k;
          } },
        { "KorrimScenes",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<Korrim::ScenePanel> (rig.processor()); } },
        { "KorrimPerformance",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<Korrim::PerformancePanel> (rig.processor()); } },
        { "KorrimKitTab",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<Korrim::KitTab> (rig.processor()); } },
        { "KorrimTrackTab",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<Korrim::TrackTab> (rig.processor(), 0, rig.model().getKit().getSound (0)); } },
        { "KorrimFxTab",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component> { return Korrim::FxTab::create (rig.processor()); } },
        { "KorrimSampleAssign",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          {
              return std::make_unique<Korrim::SampleSelectionComponent> (rig.processor(), rig.model().getKit().getSound (0),
                                                                         Korrim::Sound_SampleSlot);
          } },
        { "KorrimGlobalConfig",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return std::make_unique<Korrim::GlobalConfig> (rig.processor()); } },
        { "KorrimEditor",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          {
              // Rendered in software: no OpenGL context, no first-start overlay.
              setenv (Korrim::PluginAudioProcessorEditor::noOpenGlVariable, "1", 1);
              // The preference and the environment variable have to be in place before the editor
              // is constructed on the next line. The variable belongs to the process, so it stays
              // set for later renders too.
              rig.preferences->showWelcome = false;
              return std::make_unique<Korrim::PluginAudioProcessorEditor> (rig.processor());
          } },
        { "KorrimMidiSync",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return hued (std::make_unique<Korrim::MidiSyncPanel> (rig.processor(), rig.model().getGlobals())); } },
        { "KorrimMidiPorts",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          {
              auto p = std::make_unique<Korrim::MidiPortConfigPanel> (rig.processor(), rig.model().getGlobals());
              // The ids come from the panel class itself, so this page needs no list of its own to
              // keep in step.
              p->setParameterIds (Korrim::MidiPortConfigPanel::hostParameterIds());
              // Ownership passes through the helper and out again, so the local pointer is empty
              // after this.
              return hued (std::move (p));
          } },
        { "KorrimMidiChannels",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          { return hued (std::make_unique<Korrim::MidiChannelsPanel> (rig.processor(), rig.model().getGlobals())); } },
        { "KorrimClick",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component> {
              return hued (std::make_unique<Korrim::ClickPanel> (rig.processor(), rig.model().getGlobals(), Korrim::Globals::acceptsEdits));
          } },
        { "KorrimSequencer",
          [] (tltest::KorrimEditorRig& rig) -> std::unique_ptr<juce::Component>
          {
              return hued (std::make_unique<Korrim::SequencerConfigPanel> (rig.processor(), rig.model().getGlobals(),
                                                                           Korrim::Globals::acceptsEdits));
          } },
    };
    return f;
}
} // namespace

const std::vector<Page>& pages()
{
    // Names, default sizes and descriptions of the pages made by the local factories. A page added
    // here also needs a factory under the same name, or rendering falls through to the other page
    // makers.
    static const std::vector<Page> p {
        { "WelcomeScreen", 1200, 708, "first-start overlay of the plug-in" },
        { "FooterBar", 1200, 40, "editor footer: notifications, version and logo" },
        { "HeaderSyncSettings", 150, 24, "header sync mode selector" },
        { "DeviceSelector", 160, 20, "header device selector" },
        { "SidechainRouting", 332, 210, "sidechain input routing pop-up" },
        { "TotalRecallPage", 292, 266, "Zazoz Uzaver page" },
        { "GlobalSlotPanel", 120, 80, "global slot buttons (display only)" },
        { "AudioCaptureControlPanel", 620, 564, "audio capture panel, idle" },
        { "AudioCaptureControlPanelCapturing", 620, 564, "audio capture panel while capturing" },
        { "KorrimLevelMixer", 666, 330, "level mixer: 12 track strips and FX" },
        { "KorrimVoiceRouting", 400, 210, "kit voice routing with the global switch" },
        { "KorrimVoiceRoutingGlobal", 300, 400, "global voice routing (display only)" },
        { "KorrimPads", 750, 60, "track pads" },
        { "KorrimKeyboard", 449, 60, "on-screen keyboard, notes 12..59" },
        { "KorrimScenes", 1000, 400, "scene macros: scene buttons and the scene table" },
        { "KorrimPerformance", 1000, 400, "performance macros: macro faders and the performance table" },
        { "KorrimKitTab", 1200, 650, "kit tab: kit name and commands, mixer, routing, scenes and performance" },
        { "KorrimTrackTab", 1200, 712, "track tab of BD 1: sound settings, synth, sample, modulators, envelopes" },
        { "KorrimFxTab", 1200, 712, "effects tab: delay, reverb, distortion, LFO, compressor" },
        { "KorrimSampleAssign", 676, 192, "sample assignment: the slot table beside the sample storage" },
        { "KorrimGlobalConfig", 1200, 632, "global settings: seven panels in four columns" },
        { "KorrimEditor", 1200, 708, "the whole editor window (--keyboard: with the keyboard strip)" },
        { "KorrimMidiSync", 300, 170, "MIDI sync settings (display only)" },
        { "KorrimMidiPorts", 400, 350, "MIDI port configuration (display only)" },
        { "KorrimMidiChannels", 300, 430, "MIDI channels (display only)" },
        { "KorrimClick", 300, 130, "click track settings (display only)" },
        { "KorrimSequencer", 300, 80, "sequencer settings (display only)" },
    };
    // Joined once, at the first call, by a lambda that is run on the spot; later calls return the
    // same vector, so pointers into it stay valid.
    static const std::vector<Page> all = []
    {
        // The local table is passed through the three other modules from the inside out, and the
        // gallery's entries are appended last.
        auto pages = withSoundPages (withSoundFxPages (withVoicePanelPages (p)));
        for (const auto& e : Korrim::SoundBrowserGallery::entries())
            pages.push_back ({ e.name, e.width, e.height, e.description });
        return pages;
    }();
    return all;
}

const Page* find (const juce::String& name)
{
    // Searches the joined list from the front, so if a name occurred twice the earlier page would
    // be found. An unknown name gives null.
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, const Options& options)
{
    tltest::KorrimEditorRigOptions rigOptions;
    rigOptions.wrapper = options.standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    // A negative seed wraps around to a large unsigned one: -1 becomes 4294967295. Only 0 selects
    // the showcase.
    const auto seed = static_cast<std::uint32_t> (options.seed);
    const bool soundPage = isSoundPage (page.name);
    // The seed and the flag are captured by value, so the callback does not depend on these
    // locals. It has to be in the options before the rig is constructed from them.
    rigOptions.prepareDevice = [seed, soundPage] (SimKorrim::KorrimDevice& d)
    {
        if (seed == 0)
            SimKorrim::applyShowcase (d);
        else
            SimKorrim::applyRandomFixture (d, seed);
        // Applied last, so that a sound page gets its sound content on top of either the showcase
        // or the seeded device.
        if (soundPage)
            SimKorrim::applySoundShowcase (d);
    };
    tltest::KorrimEditorRig rig (rigOptions);
    if (!rig.waitUntilRead())
        return {};
    if (options.keyboard)
    {
        // Set before the component is made, so that an editor finds the keyboard already switched
        // on when it is constructed.
        rig.processor().getPluginState().setBool (StateIds::OpenedKeyboard, true);
        // Only the default height is extended: 708 becomes 768 and leaves the editor's own area
        // its full size. A height that differs from the default is taken as the caller's wish and
        // kept.
        if (juce::String (page.name) == "KorrimEditor" && height == page.height)
            height += 60;
    }
    // The gallery is asked first, so its entry would win over a local factory of the same name.
    const auto* browserEntry = Korrim::SoundBrowserGallery::find (page.name);
    // The count is tested before at(), which would throw for an unknown name. A page found in
    // neither place goes to the voice panel maker, which gives null for a name it does not make.
    auto made = browserEntry != nullptr              ? browserEntry->create (rig.processor())
                : factories().count (page.name) != 0 ? factories().at (page.name) (rig)
                                                     : makeVoicePanelPage (page.name, rig);
    // The remaining makers are tried only while there is no component yet, so the first one that
    // knows the name decides.
    if (made == nullptr)
        made = makeSoundFxPage (page.name, rig);
    if (made == nullptr)
        made = makeSoundPage (page.name, rig);
    // No maker knew the name: the result is an invalid image, the same as for an instrument that
    // could not be read.
    if (made == nullptr)
        return {};
    // The view takes ownership of the component. It is declared after the rig and therefore
    // destroyed first, while the processor that the component refers to still exists.
    Backdrop view (std::move (made));
    view.setSize (width, height);
    // The count is limited to 0 to 1000, so that a wrong option cannot keep the render polling
    // without end.
    rig.tick (juce::jlimit (0, 1000, options.ticks));
    // Gives asynchronous updates 50 ms to arrive, since messages that were only posted would
    // otherwise not be in the picture.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Repeated because the messages just handled may have changed the size; if they did not, JUCE
    // sees equal bounds and leaves the layout alone.
    view.setSize (width, height);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace KorrimPages
