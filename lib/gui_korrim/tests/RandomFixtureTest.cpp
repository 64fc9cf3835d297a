/*
 * Feeds the mixer and both variants of the voice routing panel with device records made from a
 * seed, to show that odd stored values neither break drawing nor push controls out of range. For
 * each seed a fresh rig loads the records, the panels are built on its model and rendered, and the
 * shown values are compared with the kit. Two clicks then prove that the page can still send a
 * change to the device.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/MidiPadsComponent.h"
#include "gui_korrim/MixerPanel.h"
#include "gui_korrim/VoiceRoutingPanel.h"
#include "korrim_model/Globals.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
using namespace Korrim;

// Records full of values the pages never expect: each seed renders, shows values in range and takes
// clicks, with nothing crashing (the asan preset checks the rest).
TEST (RandomFixtureE2E, EverySeedRendersAndReacts)
{
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
    {
        // Adds the seed to each failure message, so a failing set of records can be produced
        // again.
        SCOPED_TRACE (seed);
        KorrimEditorRigOptions options;
        // The seed is captured by value, so the stored callback doesn't depend on the loop
        // variable.
        options.prepareDevice = [seed] (SimKorrim::KorrimDevice& d) { SimKorrim::applyRandomFixture (d, seed); };
        auto rig = startedRig (options);
        MixerPanel mixer (rig->processor());
        VoiceRoutingPanel routing (rig->processor(), rig->model().getKit());
        routing.setParameterIds (Kit_TrackMuteFromMainMask, Kit_TrackMuteFromFxMask);
        VoiceRoutingPanel global (rig->processor(), rig->model().getGlobals());
        // The second panel edits the masks in the globals instead of those in the kit, so both
        // sources are exercised.
        global.setParameterIds (Globals_VoiceMuteFromMainMask, Globals_VoiceMuteFromFxMask);
        global.setBounds (0, 0, 300, 400);
        global.makeGlobalVariant (Korrim::Globals::acceptsEdits);
        rig->tick (2);

        // The images are thrown away: these calls are here to run the layout and paint code with
        // the odd values.
        RenderHarness::snapshot (mixer, 666, 330);
        RenderHarness::snapshot (routing, 400, 210);
        RenderHarness::snapshot (global, 300, 400);
        for (auto& s : mixer.strips)
        {
            EXPECT_GE (s->level.getValue(), 0);
            EXPECT_LE (s->level.getValue(), 127);
        }
        // Only bits 0..11 decide a button.
        int fx = 0;
        rig->model().getKit().getValue (Kit_TrackMuteFromFxMask, fx);
        // The kit's mask is compared only while the panel isn't switched to the global setting.
        if (!routing.useGlobal.getToggleState())
        {
            // The bits are inverted, as a set bit means muted and the button is then off. With fx
            // = 5, buttons 0 and 2 are off and button 1 is on. Bits from 12 up may be set at
            // random and are not looked at.
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ (routing.fxButtons[(size_t) i]->getToggleState(), (fx & (1 << i)) == 0) << i;
        }

        // Taken before the clicks, so that a write from loading the rig can't satisfy the wait
        // below.
        const auto before = rig->numRealtimeWrites();
        // triggerClick only posts a message, so the clicks take effect when the posted messages
        // are delivered.
        mixer.strips[0]->mute.triggerClick();
        routing.mainButtons[0]->triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_TRUE (rig->waitForRealtimeWrite (before, [] (const RealtimeWrite& w) { return w.dataType == 25 && w.index == 0; }));
    }
}
} // namespace tltest
