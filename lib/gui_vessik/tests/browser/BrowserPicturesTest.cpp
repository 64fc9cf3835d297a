#include "VessikTestEnvironment.h"

#include "gui_vessik/KitSoundEditor.h"
#include "gui_vessik/SoundBrowser.h"
#include "vessik_model/Settings.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
/** A section on its own, with the instrument's listings and names shown. */
juce::Image picture (juce::Component& page, VessikEditorRig& rig, int w, int h)
{
    page.setSize (w, h);
    rig.tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    return RenderHarness::snapshot (page, w, h);
}
} // namespace

TEST (VessikBrowserPictures, BrowserWithFiltersShownAndFolded)
{
    auto rig = startedVessikRig();
    SoundBrowser browser (rig->processor());
    browser.libraryPanel->tagButtons.getButton (1).triggerClick();
    expectMatchesGolden (picture (browser, *rig, 1200, 652), "VessikSoundBrowser");
    browser.libraryPanel->hideFilterButton.triggerClick();
    expectMatchesGolden (picture (browser, *rig, 1200, 652), "VessikSoundBrowserHiddenFilters");
}

TEST (VessikBrowserPictures, KitSoundEditorTabBar)
{
    auto rig = startedVessikRig();
    KitSoundEditor editor (rig->processor());
    // The instrument's edit track picks the tab: 5 is the CV page.
    rig->model().getSettings().setValueFromMachine (Settings_ActiveEditTrack, 5, false);
    // The tab bar only: the pages have pictures of their own.
    const auto image = picture (editor, *rig, 1200, 728);
    juce::Image bar (juce::Image::ARGB, 1200, 40, true);
    {
        juce::Graphics g (bar);
        g.drawImageAt (image, 0, 0);
    }
    expectMatchesGolden (bar, "VessikKitSoundEditorTabs");
}
} // namespace tltest
