/*
 * Draws one track's sound tab offscreen on a rig of its own and returns the picture, after the
 * requested ticks and a spell of message dispatching.
 */
#include "VessikTrackTabPage.h"

#include "PageBackdrop.h"
#include "gui_harness/RenderHarness.h"
#include "gui_vessik/TheTrackTab.h"
#include "support/VessikEditorRig.h"

namespace VessikTrackTabPage
{
juce::Image render (int track, int w, int h, float scale, int ticks)
{
    tltest::VessikEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    PageBackdrop view (std::make_unique<Vessik::TheTrackTab> (rig.processor(), track));
    view.setSize (w, h);
    // Clamped, so 0 still gives one tick.
    rig.tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return RenderHarness::snapshot (view, w, h, scale);
}
} // namespace VessikTrackTabPage
