#include "BrenvikPages.h"

#include "PageBackdrop.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/SampleComboBox.h"
#include "gui_brenvik/SampleSelectionComponent.h"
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
    for (int i = 0; i < 3; ++i)
        fileSystem.loadSampleToSlot (2 + i, storedFiles[(size_t) i + 1].fileHash, storedFiles[(size_t) i + 1].fileSize);
    rig.model().getKit().getSound (3).setValueFromGui2 (Brenvik::Sound_SampleSlot, 3 << 8);
    rig.setEditTrackOnInstrument (3);
    return tltest::waitUntil (
        [&]
        {
            juce::String name;
            return rig.model().getSettings().getSampleSlotName (4, name) && name == "RIDE LONG";
        },
        5000);
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all {
        { "BrenvikSampleAssign", 1200, 694, "sampler ASSIGN SAMPLES: the stored files beside the sample slot list" },
        { "BrenvikSampleCombo", 260, 24, "sampler slot chooser, slot 3 selected" },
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
        d.setStoredFiles (2, storedFiles);
        for (const auto& f : storedFiles)
            if (!f.isDirectory)
                d.setSampleName (f.fileHash, f.fileSize, f.name);
    };
    tltest::BrenvikEditorRig rig (options);
    if (!rig.waitUntilRead() || !prepareProject (rig))
        return {};

    std::unique_ptr<juce::Component> made;
    if (juce::String (page.name) == "BrenvikSampleAssign")
        made = std::make_unique<Brenvik::SampleSelectionComponent> (rig.processor());
    else
    {
        auto combo = std::make_unique<Brenvik::SampleSlotComboBox> (rig.model().getSettings());
        combo->handleAsyncUpdate();
        combo->box.setSelectedId (4, juce::dontSendNotification);
        made = std::move (combo);
    }
    PageBackdrop view (std::move (made));
    view.setSize (width, height);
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
