#include "EditorTestEnvironment.h"

#include <set>

#include "gui_harness/XTestInput.h"
#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/SoundBrowser.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
// A real pointer drag through the X server: a library sound that fits SD 2 dropped on its strip.
TEST (XTestSoundBrowserE2E, DraggingALibrarySoundOntoAStripLoadsItIntoTheTrack)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();

    auto rig = startedRig ({ juce::AudioProcessor::wrapperType_VST, [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); } });
    SoundBrowser page (rig->processor());
    page.setBounds (20, 20, 1200, 728);
    page.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    page.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return page.isShowing() && page.getPeer() != nullptr; }, 5000));
    rig->tick (2);

    auto& library = page.explorerPanel->table;
    ASSERT_GT (library.getNumRows(), 1);
    ASSERT_EQ (library.getRows()[1].name, "FACTORY SD"); // machine type 1 sits on BD 1 .. CP 4
    auto* row = library.getComponentForRowNumber (1);
    ASSERT_NE (row, nullptr);
    auto& strip = *page.overviewPanel->tracks[1];

    const auto from = XTestInput::onScreen (*row, { 80, row->getHeight() / 2 });
    // Where the library last saw the pointer dragged: each step is handled before the next is sent.
    struct DragSpy : juce::MouseListener
    {
        void mouseDrag (const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
        juce::Point<int> last;
    } spy;
    library.addMouseListener (&spy, true);
    const auto buttonHeld = [] { return juce::Desktop::getInstance().getMainMouseSource().isDragging(); };
    /** Drags the row onto a strip in small steps, each one delivered; returns the drop states seen. */
    auto dragOnto = [&] (TrackComponent& target)
    {
        std::set<int> seen;
        const auto to = XTestInput::centreOf (target);
        EXPECT_TRUE (input.moveToUntil (from, [&] { return library.isMouseOver (true); })) << "the pointer never reached the library";
        input.press();
        EXPECT_TRUE (waitUntil (buttonHeld, 5000));
        for (int i = 1; i <= 20; ++i)
        {
            const auto step = from + (to - from) * i / 20;
            input.moveTo (step);
            EXPECT_TRUE (waitUntil ([&] { return spy.last == step; }, 5000)) << "step " << i;
            EXPECT_TRUE (deliverPostedMessages());
            seen.insert (target.trackAndName->dropState);
        }
        input.release();
        // Done once the drag image is gone (a refused one first slides back, on the desktop's animator):
        // only then may a new drag start, and no image outlives the display.
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&library);
        EXPECT_TRUE (waitUntil (
            [&]
            {
                return !buttonHeld() && (container == nullptr || !container->isDragAndDropActive()) &&
                       !juce::Desktop::getInstance().getAnimator().isAnimating();
            },
            5000));
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (target.trackAndName->dropState, TrackComponent::noDrag);
        return seen;
    };
    auto loadsSince = [&] (size_t from)
    {
        std::vector<std::vector<uint8_t>> out;
        const auto all = rig->device.port().received();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].command == 67 && all[i].dataType == 37)
                out.push_back (all[i].payload);
        return out;
    };

    // BT 5 does not take the sound: red, and nothing is loaded.
    auto before = rig->device.port().received().size();
    EXPECT_TRUE (dragOnto (*page.overviewPanel->tracks[4]).count (TrackComponent::refused));
    EXPECT_TRUE (rig->waitUntilIdle());
    EXPECT_TRUE (loadsSince (before).empty());

    before = rig->device.port().received().size();
    EXPECT_TRUE (dragOnto (strip).count (TrackComponent::fits)) << "the strip showed the fitting sound green";

    // Library to track: command 67, data type 37, payload (position 1, track 1).
    const std::vector<uint8_t> positionOneTrackOne { 0, 0, 0, 1, 0, 0, 0, 1 };
    EXPECT_TRUE (waitUntil ([&] { return !loadsSince (before).empty(); }, 5000));
    EXPECT_TRUE (rig->waitUntilIdle());
    library.removeMouseListener (&spy);
    EXPECT_EQ (loadsSince (before), (std::vector<std::vector<uint8_t>> { positionOneTrackOne }));

    // A real right click on a pool row selects it and shows its menu once, through the runner.
    auto& pool = *page.slotsPanel->table;
    int menus = 0;
    juce::String firstItem;
    Korrim::ScopedMenuRunner runner (
        [&] (juce::PopupMenu& menu)
        {
            ++menus;
            juce::PopupMenu::MenuItemIterator it (menu);
            if (it.next())
                firstItem = it.getItem().text;
            return 0;
        });
    auto* poolRow = pool.getComponentForRowNumber (2);
    ASSERT_NE (poolRow, nullptr);
    ASSERT_TRUE (input.moveToUntil (XTestInput::onScreen (*poolRow, { 100, poolRow->getHeight() / 2 }),
                                    [&] { return poolRow->isMouseOver (true); }));
    input.click (XTestInput::onScreen (*poolRow, { 100, poolRow->getHeight() / 2 }), 3);
    EXPECT_TRUE (waitUntil ([&] { return menus >= 1; }, 5000));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (firstItem, "Load sound into track 1");
    EXPECT_TRUE (pool.isRowSelected (2));
    EXPECT_TRUE (waitUntil ([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000));
    page.removeFromDesktop();
}
} // namespace tltest
