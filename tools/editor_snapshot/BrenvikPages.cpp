/*
 * Draws the sampler's sample assignment view, slot chooser, effects panels and track envelope
 * pages on a simulated instrument with a small stored file tree. Rendering prepares the device,
 * waits for the rig to read it, loads three samples into slots and then builds the page. The
 * panels with parameter values come from one helper, which returns null for the two sample pages
 * so that the renderer builds those itself. The finished page is ticked until its content has
 * arrived, then drawn while the rig is still alive.
 */
#include "BrenvikPages.h"

#include "PageBackdrop.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/AmpEnvelopePanel.h"
#include "gui_brenvik/CompressorPanel.h"
#include "gui_brenvik/DelayPanel.h"
#include "gui_brenvik/EnvelopePanel.h"
#include "gui_brenvik/MixerPanel.h"
#include "gui_brenvik/ReverbPanel.h"
#include "gui_brenvik/SampleComboBox.h"
#include "gui_brenvik/SampleSelectionComponent.h"
#include "gui_brenvik/TrackIds.h"
#include "gui_harness/RenderHarness.h"
#include "support/BrenvikEditorRig.h"
#include "support/TestUtil.h"

namespace BrenvikPages
{
namespace
{
using StoredFile = SimBrenvik::BrenvikDevice::StoredFile;

// The storage root: a folder and four files, three of them loaded into slots 2 to 4.
const std::vector<StoredFile> storedFiles {
    { 30, 0, 0, "LOOPS", true },
    { 31, 0x51000001, 24000, "SNARE 09", false },
    { 32, 0x51000002, 12000, "HAT CLOSED", false },
    { 33, 0x51000003, 96000, "RIDE LONG", false },
    { 34, 0x51000004, 4000, "BLIP", false },
};

/** Loads three stored files into slots 2..4 and waits for their names; track 3 plays slot 3. */
bool prepareProject (tltest::BrenvikEditorRig& rig)
{
    auto& fileSystem = rig.model().getSampleFileSystem();
    // The index is shifted by one because entry 0 is the folder: slot 2 gets SNARE 09, slot 3 HAT
    // CLOSED and slot 4 RIDE LONG. BLIP stays stored but unloaded.
    for (int i = 0; i < 3; ++i)
        fileSystem.loadSampleToSlot (2 + i, storedFiles[(size_t) i + 1].fileHash, storedFiles[(size_t) i + 1].fileSize);
    // The slot number sits in the high byte, so slot 3 is written as 768. Track indices count from
    // 0 here, which makes this the fourth track.
    rig.model().getKit().getSound (3).setValueFromGui2 (Brenvik::Sound_SampleSlot, 3 << 8);
    rig.setEditTrackOnInstrument (3);
    // Slot 4 is the last one requested, so its name serves as the sign that loading is done. After
    // 5 seconds without it the result is false and render() gives up with an invalid image.
    return tltest::waitUntil (
        [&]
        {
            juce::String name;
            return rig.model().getSettings().getSampleSlotName (4, name) && name == "RIDE LONG";
        },
        5000);
}
/** The kit tab's and the track tab's pages with their hues and identifiers, on values set as the instrument would. */
std::unique_ptr<juce::Component> makePage (const juce::String& name, tltest::BrenvikEditorRig& rig)
{
    using namespace Brenvik;
    auto& p = rig.processor();
    auto& kit = rig.model().getKit();
    auto& fx = kit.getFx();
    // Writes a value by the route used for data coming from the instrument, not as an edit made in
    // the panel. Most values below are a whole number in the high byte, so 80 << 8 stores 20480
    // and an "on" switch is 256.
    auto set = [] (MachineDataObject& o, const juce::Identifier& id, int v) { o.setValueFromMachine (id, v, false); };
    if (name == "BrenvikMixer")
    {
        // The three calls use indices from 0, so they reach tracks 2, 3 and 4 as the page's
        // description counts them: one muted, one muted in the pattern, one panned fully left.
        set (rig.model().getSettings(), getTrackMuteId (1), 256);
        set (kit, getPatternTrackMuteId (2), 256);
        set (kit.getSound (3), Sound_AmpPan, 0);
        auto page = std::make_unique<MixerPanel> (p);
        page->setHue (9);
        return page;
    }
    if (name == "BrenvikDelay")
    {
        set (fx, FX_DelayTime, 7936);
        set (fx, FX_DelayPingPong, 256);
        set (fx, FX_DelayFeedback, 80 << 8);
        // The panel edits the kit's effects object by pointer, so it must not outlive the rig's
        // model. The values are set before the panel is built, so it finds them in place.
        auto page = std::make_unique<DelayPanel> (p, &fx, ModulationPopupMenu::effectsTrack);
        page->setParameterIds (FX_DelayTime, FX_DelayFeedback, FX_DelayHpFilter, FX_DelayLpFilter, FX_DelayWidth, FX_DelayPingPong,
                               FX_DelayReverbSend, FX_DelayVolume, FX_None);
        page->setHue (11);
        return page;
    }
    if (name == "BrenvikReverb")
    {
        set (fx, FX_ReverbDecayTime, 127 << 8);
        set (fx, FX_ReverbHpFilter, 10 << 8);
        set (fx, FX_ReverbLpFilter, 40 << 8);
        auto page = std::make_unique<ReverbPanel> (p, &fx, ModulationPopupMenu::effectsTrack);
        // The low pass identifier comes before the high pass one here, while the delay panel takes
        // them the other way round. They share a type, so a swap would still compile.
        page->setParameterIds (FX_ReverbPreDelay, FX_ReverbDecayTime, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain, FX_ReverbLpFilter,
                               FX_ReverbHpFilter, FX_ReverbVolume);
        page->setHue (14);
        return page;
    }
    if (name == "BrenvikCompressor")
    {
        set (fx, FX_CompressorThreshold, 60 << 8);
        set (fx, FX_CompressorSidechainFilter, 80 << 8);
        auto page = std::make_unique<CompressorPanel> (p, &fx, ModulationPopupMenu::effectsTrack);
        page->setParameterIds (FX_CompressorThreshold, FX_CompressorMakeupGain, FX_CompressorDryWetMix, FX_CompressorRatio,
                               FX_CompressorSidechainSource, FX_CompressorSidechainFilter, FX_CompressorAttack, FX_CompressorRelease,
                               FX_CompressorLevel);
        page->setHue (12);
        page->stopTimer(); // the meter keeps the level below, not the simulated instrument's
        page->showGainReduction (14500);
        return page;
    }
    // Both variants of a track page share one branch and differ just in this flag: with it the
    // chosen times become 127 << 8, without it an ordinary value such as 60 << 8.
    const bool infinite = name.endsWith ("Infinite");
    auto& sound = kit.getSound (2);
    if (name.startsWith ("BrenvikFilterPage"))
    {
        set (sound, Sound_FilterAttack, 20 << 8);
        set (sound, Sound_FilterDecay, (infinite ? 127 : 60) << 8);
        set (sound, Sound_FilterSustain, 80 << 8);
        set (sound, Sound_FilterRelease, (infinite ? 127 : 50) << 8);
        set (sound, Sound_FilterType, 2 << 8);
        set (sound, Sound_FilterFrequency, 70 << 8);
        set (sound, Sound_FilterResonance, 40 << 8);
        auto page = std::make_unique<EnvelopePanel> (p, sound, 2);
        page->setParameterIds (Sound_FilterAttack, Sound_FilterDecay, Sound_FilterSustain, Sound_FilterRelease, Sound_FilterEnvRestart,
                               Sound_FilterResonance, Sound_FilterFrequency, Sound_FilterEnvDepth, Sound_FilterType);
        page->setHue (11);
        return page;
    }
    if (name.startsWith ("BrenvikAmpPage"))
    {
        set (sound, Sound_AmpAttack, 20 << 8);
        set (sound, Sound_AmpHold, (infinite ? 127 : 30) << 8);
        set (sound, Sound_AmpDecay, (infinite ? 127 : 70) << 8);
        set (sound, Sound_AmpOverdrive, 40 << 8);
        set (sound, Sound_AmpDelaySend, 60 << 8);
        set (sound, Sound_AmpReverbSend, 20 << 8);
        auto page = std::make_unique<AmpEnvelopePanel> (p, sound, 2);
        // The track level is the one identifier built from a track number; its index 2 has to
        // agree with the sound and the track passed to the panel above.
        page->setParameterIds (Sound_AmpAttack, Sound_AmpHold, Sound_AmpDecay, Sound_AmpEnvRestart, Sound_AmpVolume, Sound_AmpDelaySend,
                               Sound_AmpReverbSend, getTrackLevelId (2), Sound_AmpOverdrive, Sound_AmpPan);
        page->setHue (11);
        return page;
    }
    // Reached for the sample assignment page and the slot chooser, which render() builds itself.
    return {};
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all {
        { "BrenvikSampleAssign", 1200, 694, "sampler ASSIGN SAMPLES: the stored files beside the sample slot list" },
        { "BrenvikSampleCombo", 260, 24, "sampler slot chooser, slot 3 selected" },
        { "BrenvikMixer", 596, 242, "sampler MIXER: eight track strips, track 2 muted, track 3 pattern-muted, track 4 panned left" },
        { "BrenvikDelay", 518, 242, "sampler DELAY: one-beat time, ping-pong on, with its ring graph" },
        { "BrenvikReverb", 672, 242, "sampler REVERB: infinite decay, the shelving and input filter graphs" },
        { "BrenvikCompressor", 594, 242, "sampler COMPRESSOR (MASTER): knee, sidechain band and half the gain reduction" },
        { "BrenvikFilterPage", 248, 492, "sampler track FILTER page: envelope, high pass, modulation bars" },
        { "BrenvikFilterPageInfinite", 248, 492, "sampler track FILTER page with infinite decay and release" },
        { "BrenvikAmpPage", 262, 492, "sampler track AMP page: envelope, sends, pan, volume, track level" },
        { "BrenvikAmpPageInfinite", 262, 492, "sampler track AMP page with the hold tied to the note and infinite decay" },
    };
    return all;
}

const Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int ticks)
{
    tltest::BrenvikEditorRigOptions options;
    options.prepareDevice = [] (SimBrenvik::BrenvikDevice& d)
    {
        // The names are registered separately by hash and size, because a slot load refers to a
        // file by these two values. The folder has neither and is skipped.
        d.setStoredFiles (2, storedFiles);
        for (const auto& f : storedFiles)
            if (!f.isDirectory)
                d.setSampleName (f.fileHash, f.fileSize, f.name);
    };
    tltest::BrenvikEditorRig rig (options);
    // The order matters: the samples are loaded through the model, which has to be read from the
    // instrument first.
    if (!rig.waitUntilRead() || !prepareProject (rig))
        return {};

    std::unique_ptr<juce::Component> made = makePage (page.name, rig);
    // Of the pages makePage() leaves null, this one is picked by name and the rest get the slot
    // chooser. A page added to the list without a branch in makePage() would therefore be drawn as
    // the chooser.
    if (made == nullptr && juce::String (page.name) == "BrenvikSampleAssign")
        made = std::make_unique<Brenvik::SampleSelectionComponent> (rig.processor());
    else if (made == nullptr)
    {
        auto combo = std::make_unique<Brenvik::SampleSlotComboBox> (rig.model().getSettings());
        // Runs the pending update directly instead of waiting for the message loop, so it is done
        // before an entry is selected below.
        combo->handleAsyncUpdate();
        // The identifier is the slot number plus one, since JUCE uses 0 for "nothing selected"; 4
        // is slot 3. No notification is sent, so this doesn't count as a user's choice.
        combo->box.setSelectedId (4, juce::dontSendNotification);
        made = std::move (combo);
    }
    PageBackdrop view (std::move (made));
    view.setSize (width, height);
    // Ticks and runs messages until the assignment page lists at least the five stored entries;
    // the other pages are done after the first pass. The result is not checked, so after 5 seconds
    // the page is drawn as it then stands.
    tltest::waitUntil (
        [&]
        {
            rig.tick (juce::jlimit (1, 1000, ticks));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            auto* assign = dynamic_cast<Brenvik::SampleSelectionComponent*> (view.page.get());
            return assign == nullptr || assign->storageTable.getRows().size() >= storedFiles.size();
        },
        5000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace BrenvikPages
