// A track's LFO page on the sampler's rig: device values on knobs, selectors and shape, what the
// controls write, the live output and modulation spans, the destination box and its menu, the layout.
#include "KitPageFixture.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/LfoPanel.h"
#include "gui_machine/MenuRunner.h"
#include "gui_machine/ValueTexts.h"

namespace tltest
{
namespace
{
using namespace Brenvik;

// The tests use this one index to pick the sound, build the panel and fill the live record, so all
// three mean the same track. As it is not 0, a panel that read the first track's live data instead
// would fail the live output and span checks.
constexpr int trackIndex = 5;

// The base constructor waits for the rig's read, calls the function given here, sets the bounds
// and then ticks once. The panel is therefore complete, with its parameters assigned, before the
// first delivery reaches it. The base destructor releases the page while the rig still exists.
struct LfoPage : KitPageFixture<LfoPanel>
{
    LfoPage()
        : KitPageFixture (
              [] (BrenvikAudioProcessor& p)
              {
                  auto page =
                      std::make_unique<LfoPanel> (p, p.getBrenvikInterface().getKit().getSound (trackIndex), trackIndex, 0, trackIndex);
                  // The ids are matched by position: a swapped pair would tie a control to the
                  // wrong parameter. They are set inside the make function so that the fixture's
                  // first tick already finds them.
                  page->setParameterIds (Sound_LfoSpeed, Sound_LfoMult, Sound_LfoFade, Sound_LfoTrig, Sound_LfoStart, Sound_LfoWaveform,
                                         Sound_LfoDest, Sound_LfoDepth);
                  page->setHue (12);
                  return page;
              },
              { 0, 0, 676, 146 })
    {
    }
    Sound& sound() { return kit().getSound (trackIndex); }

    // Looks up the number by which the sound knows a parameter as a modulation target.
    // Sound_LfoDest carries that number in its high byte, hence the callers' `<< 8`, and the menu
    // uses it plus one as item id. An unknown parameter fails the test and yields -1, but the test
    // goes on.
    int destinationOf (const juce::Identifier& id)
    {
        int d = -1;
        EXPECT_TRUE (sound().getModulationDestination (id, d)) << id.toString();
        return d;
    }

    // Feeds one live output value through the real decoder, in a record that is zero apart from
    // its two markers and this track's byte. The signed value travels as its bit pattern: -127 is
    // stored as 129. This only updates the realtime state; the tests call timerCallback()
    // afterwards to make the panel read it.
    void lfoOutput (std::int8_t value)
    {
        PrivateDataRecord record {};
        record.startMarker = privateDataStartMarker;
        record.endMarker = privateDataEndMarker;
        record.tracks[trackIndex].lfoDisplayValue = static_cast<std::uint8_t> (value);
        ASSERT_TRUE (rig.processor().getRealtimeState().decode (record));
    }

    /** A left (or right) press on the destination box as the framework delivers it. */
    static void press (DestinationBox& box, bool right = false)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = box.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const auto mods = juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
        box.mouseDown (juce::MouseEvent (source, centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box, now, centre, now, 1, false));
    }
};

/** The items of a menu with their ticks, submenus kept by name. */
struct MenuPicture
{
    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
    };
    // Holds the top-level items that open no submenu, in menu order.
    std::vector<Item> top;
    std::map<juce::String, std::vector<Item>> submenus;
    // Holds the tick on the submenu's own entry, which is separate from the ticks of the items
    // inside it.
    std::map<juce::String, bool> submenuTicked;
    juce::ReferenceCountedObjectPtr<DestinationBox::ItalicComponent> none;

    explicit MenuPicture (juce::PopupMenu& menu)
    {
        // The iterator does not descend into submenus by default, so the inner loop walks them and
        // the grouping by name is kept.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.subMenu != nullptr)
            {
                submenuTicked[item.text] = item.isTicked;
                for (juce::PopupMenu::MenuItemIterator s (*item.subMenu); s.next();)
                    submenus[item.text].push_back ({ s.getItem().itemID, s.getItem().text, s.getItem().isTicked });
                continue;
            }
            // The first top-level item with an ItalicComponent is taken. For an item with another
            // custom component or with none, the cast gives null and the search goes on.
            if (none == nullptr)
                none = dynamic_cast<DestinationBox::ItalicComponent*> (item.customComponent.get()); // kept alive past the menu
            top.push_back ({ item.itemID, item.text, item.isTicked });
        }
    }
};
} // namespace

// Each case sends a raw device value and checks what the controls make of it. Speed and depth use
// the full value around 16384, so 20000 shows as 3616. The other parameters carry their number in
// the high byte: multiplier 12 arrives as 3072, and fade is centred on 64, so 0 shows as -64.
TEST (BrenvikLfoPage, DeviceValuesOnKnobsSelectorsAndShape)
{
    LfoPage f;
    auto& p = *f.page;
    struct Case
    {
        const char* what;
        juce::Identifier id;
        int device;
        std::function<void()> check;
    };
    const Case cases[] = {
        { "speed at its centre", Sound_LfoSpeed, 16384,
          [&]
          {
              EXPECT_EQ (p.speed.getValue(), 0.0);
              EXPECT_EQ (p.speed.label.getText(), "0.00");
          } },
        { "speed at the bottom", Sound_LfoSpeed, 0, [&] { EXPECT_EQ (p.speed.getValue(), -16384.0); } },
        { "multiplier 12: 1, free running", Sound_LfoMult, 12 << 8,
          [&]
          {
              EXPECT_EQ (p.multiplier.getValue(), 12.0);
              EXPECT_EQ (p.multiplier.valueToText (12.0), "1");
              EXPECT_EQ (p.multiplier.valueToIcon (12.0).getBounds(), lfoMultiplierToIcon (23.0).getBounds());
          } },
        { "multiplier 10: 1k, tempo synced", Sound_LfoMult, 10 << 8,
          [&]
          {
              EXPECT_EQ (p.multiplier.valueToText (p.multiplier.getValue()), "1k");
              EXPECT_EQ (p.multiplier.valueToIcon (10.0).getBounds(), lfoMultiplierToIcon (0.0).getBounds());
              EXPECT_NE (p.multiplier.valueToIcon (10.0).getBounds(), p.multiplier.valueToIcon (12.0).getBounds()) << "two marks";
          } },
        { "multiplier 23: 2k", Sound_LfoMult, 23 << 8, [&] { EXPECT_EQ (p.multiplier.valueToText (p.multiplier.getValue()), "2k"); } },
        { "fade at its centre", Sound_LfoFade, 64 << 8, [&] { EXPECT_EQ (p.fade.getValue(), 0.0); } },
        { "fade in", Sound_LfoFade, 0, [&] { EXPECT_EQ (p.fade.getValue(), -64.0); } },
        { "trigger mode HOLD", Sound_LfoTrig, 2 << 8,
          [&]
          {
              EXPECT_EQ (p.trig.selectedIndex, 2);
              EXPECT_TRUE (p.trig.getChoice (2)->getToggleState());
              EXPECT_FALSE (p.trig.getChoice (0)->getToggleState());
              EXPECT_EQ (p.shape.graph.triggerMode, 2);
          } },
        { "start phase", Sound_LfoStart, 40 << 8,
          [&]
          {
              EXPECT_EQ (p.startPhase.getValue(), 40.0);
              EXPECT_EQ (p.shape.graph.startPhase, 40);
          } },
        { "waveform", Sound_LfoWaveform, 3 << 8,
          [&]
          {
              EXPECT_EQ (p.waveform.getWaveform(), 3);
              EXPECT_EQ (p.shape.graph.waveform, 3);
          } },
        { "depth", Sound_LfoDepth, 20000, [&] { EXPECT_EQ (p.depth.getValue(), 20000.0 - 16384.0); } },
        { "destination", Sound_LfoDest, f.destinationOf (Sound_FilterDecay) << 8,
          [&] { EXPECT_EQ (p.destination.getButton().getButtonText(), f.sound().getDisplayName (Sound_FilterDecay)); } },
    };
    // Taken before the first case, so that a write echoed by any of them is counted by the check
    // after the loop.
    const auto from = f.sentSoFar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Kept from before the delivery, as the waveform case must prove that the curve itself
        // changed and not just the stored number.
        const auto path = p.shape.graph.getPath().toString();
        f.fromInstrument (f.sound(), c.id, c.device);
        c.check();
        if (c.id == Sound_LfoWaveform)
        {
            EXPECT_NE (p.shape.graph.getPath().toString(), path) << "the shape is rebuilt";
        }
    }
    // The marker value 1000 differs from the 20000 left by the depth case, so it is a real change.
    // It must be the only item to arrive since `from`.
    EXPECT_TRUE (f.nothingSentSince (from, f.sound(), Sound_LfoDepth, 1000)) << "nothing written back";

    // A destination value that names no parameter leaves the text.
    const auto text = p.destination.getButton().getButtonText();
    // The handler is called directly, because fromInstrument() would also require the sound to
    // accept the value.
    p.destination.onDataChanged (&f.sound(), Sound_LfoDest, 200 << 8);
    EXPECT_EQ (p.destination.getButton().getButtonText(), text);
}

TEST (BrenvikLfoPage, ControlsWriteWhatTheInstrumentReceives)
{
    LfoPage f;
    auto& p = *f.page;
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::Identifier id;
        int value;
        std::function<void()> check;
    };
    // Puts the speed knob at 0, so that moving it to -16384 in the first case is a real change.
    f.fromInstrument (f.sound(), Sound_LfoSpeed, 16384);
    // The expected values reverse the display offsets: speed 100.75 loses its fraction and becomes
    // 100 + 16384 = 16484, where rounding would give 16485. triggerClick() only posts a message,
    // so the trigger mode changes later than the call, and the loop has to wait for it.
    const Case cases[] = {
        { "speed at the bottom", [&] { p.speed.setValue (-16384.0, juce::sendNotificationSync); }, Sound_LfoSpeed, 0, {} },
        { "speed, fraction dropped", [&] { p.speed.setValue (100.75, juce::sendNotificationSync); }, Sound_LfoSpeed, 16484, {} },
        { "multiplier", [&] { p.multiplier.setValue (10.0, juce::sendNotificationSync); }, Sound_LfoMult, 10 << 8, {} },
        { "fade at its centre", [&] { p.fade.setValue (0.0, juce::sendNotificationSync); }, Sound_LfoFade, 64 << 8, {} },
        { "fade in", [&] { p.fade.setValue (-64.0, juce::sendNotificationSync); }, Sound_LfoFade, 0, {} },
        { "start phase", [&] { p.startPhase.setValue (40.0, juce::sendNotificationSync); }, Sound_LfoStart, 40 << 8,
          [&] { EXPECT_EQ (p.shape.graph.startPhase, 40); } },
        { "depth", [&] { p.depth.setValue (0.0, juce::sendNotificationSync); }, Sound_LfoDepth, 16384, {} },
        { "trigger mode ONE", [&] { p.trig.getChoice (3)->triggerClick(); }, Sound_LfoTrig, 3 << 8,
          [&] { EXPECT_EQ (p.shape.graph.triggerMode, 3); } },
        { "waveform", [&] { p.waveform.setWaveform (4, true); }, Sound_LfoWaveform, 4 << 8,
          [&] { EXPECT_EQ (p.shape.graph.waveform, 4); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Taken anew for each case, so that only items sent by this action can satisfy the wait
        // below.
        const auto from = f.sentSoFar();
        c.act();
        EXPECT_TRUE (LfoPage::holds (f.sound(), c.id, c.value)) << LfoPage::valueOf (f.sound(), c.id);
        EXPECT_TRUE (f.instrumentReceived (f.sound(), c.id, c.value, from));
        // Cases without a page check hold an empty function, and calling one would throw.
        if (c.check)
            c.check();
        f.rig.tick();
    }
}

TEST (BrenvikLfoPage, LiveOutputSpansAndHighlights)
{
    LfoPage f;
    auto& p = *f.page;
    // Both -127 and -128 must read as -1. Divided by 127, -128 would give about -1.008 and put the
    // marker outside its range.
    for (auto [output, live] : { std::pair<std::int8_t, float> { -127, -1.0f }, { 127, 1.0f }, { 0, 0.0f }, { -128, -1.0f } })
    {
        SCOPED_TRACE (output);
        f.lfoOutput (output);
        p.timerCallback();
        EXPECT_EQ (p.shape.markerPosition, live);
    }

    auto& t = f.rig.processor().getRealtimeState().getTrack (trackIndex);
    // The number is the knob's slot in the track's range and resetFlag arrays. The slots are not
    // consecutive: start phase uses 6.
    const std::pair<BaseKnob*, int> knobs[] = { { &p.speed, 1 }, { &p.multiplier, 2 }, { &p.fade, 3 }, { &p.startPhase, 6 } };
    for (const auto& [knob, slot] : knobs)
    {
        SCOPED_TRACE (slot);
        // Cleared first, so that the 1 expected below can only come from the panel having read
        // this span.
        t.resetFlag[(size_t) slot].store (0);
        t.range[(size_t) slot].store (RealtimeTrackData::pack ({ -0.5f, 0.25f }));
        p.timerCallback();
        EXPECT_EQ (knob->modulationStart, -0.5f);
        EXPECT_EQ (knob->modulationEnd, 0.25f);
        EXPECT_EQ (t.resetFlag[(size_t) slot].load(), 1);
        // A span with its high end at -0.25 and its low end at 0.5 is inverted; the end is
        // expected to be raised to 0.5.
        t.range[(size_t) slot].store (RealtimeTrackData::pack ({ 0.5f, -0.25f }));
        p.timerCallback();
        EXPECT_EQ (knob->modulationEnd, 0.5f) << "high below low reads as low";
    }

    p.depth.setValue (10.0, juce::sendNotificationSync);
    // The timer is driven by hand, so the highlight depends on the number of calls and not on the
    // clock. The tolerance allows for rounding over the 15 steps.
    for (int i = 0; i < 15; ++i)
        p.timerCallback();
    EXPECT_NEAR (p.depth.highlight, 0.5f, 1e-4f);
}

TEST (BrenvikLfoPage, DestinationMenu)
{
    LfoPage f;
    auto& box = f.page->destination;
    // Item ids are the destination number plus one, since a popup menu returns 0 when it is
    // dismissed.
    const int none = f.destinationOf (Sound_None);
    const int decay = f.destinationOf (Sound_FilterDecay);
    f.fromInstrument (f.sound(), Sound_LfoDest, decay << 8);

    int result = 0, shown = 0;
    std::unique_ptr<MenuPicture> picture;
    // Stands in for the user: it records the menu and answers with `result`. Both are captured by
    // reference, so each later assignment to `result` decides the next choice, and each opening
    // replaces `picture`.
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu& menu)
        {
            ++shown;
            picture = std::make_unique<MenuPicture> (menu);
            return result;
        });

    // Opened by a press, asynchronously.
    LfoPage::press (box);
    // The press only marks the box as open. The menu itself appears once messages are delivered,
    // which is why the count is still 0 here and is waited for below.
    EXPECT_EQ (shown, 0);
    EXPECT_TRUE (box.menuOpen);
    EXPECT_TRUE (box.getButton().isOpen());
    ASSERT_TRUE (waitUntil ([&] { return shown == 1; }));
    EXPECT_FALSE (box.menuOpen);
    EXPECT_FALSE (box.getButton().isOpen());

    ASSERT_EQ (picture->top.size(), 1u);
    EXPECT_EQ (picture->top[0].id, none + 1);
    ASSERT_NE (picture->none, nullptr);
    EXPECT_FALSE (picture->none->current);
    EXPECT_EQ (picture->none->textColour(), juce::Colour (0xffa0a0a0));
    EXPECT_EQ (picture->none->fontName(), "Grotesk Text 56");
    int w = 0, h = 0;
    picture->none->getIdealSize (w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (20, 21));
    ASSERT_EQ (picture->submenus.size(), 3u);
    for (const auto& group : DestinationBox::groupsOf (0))
    {
        SCOPED_TRACE (group.name);
        // Indexing the map with a missing name would add an empty list, which the size check on
        // the next line then catches.
        const auto& items = picture->submenus[group.name];
        ASSERT_EQ (items.size(), 8u);
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].id, f.destinationOf (group.ids[i]) + 1);
            EXPECT_EQ (items[i].text, f.sound().getDisplayName (group.ids[i]));
            EXPECT_EQ (items[i].ticked, group.ids[i] == Sound_FilterDecay);
        }
        EXPECT_EQ (picture->submenuTicked[group.name], juce::String (group.name) == "Filter");
    }
    EXPECT_EQ (DestinationBox::groupsOf (1).size(), 0u);

    // Choosing "None" writes the none destination; reopened, "None" is the current one.
    auto from = f.sentSoFar();
    result = none + 1;
    box.showMenu();
    EXPECT_TRUE (LfoPage::holds (f.sound(), Sound_LfoDest, none << 8));
    EXPECT_TRUE (f.instrumentReceived (f.sound(), Sound_LfoDest, none << 8, from));
    f.rig.tick();
    // With 0 the menu is opened just to be looked at, and the choice made above stays in place.
    result = 0;
    box.showMenu();
    ASSERT_NE (picture->none, nullptr);
    EXPECT_TRUE (picture->none->current);
    EXPECT_EQ (picture->none->textColour(), juce::Colour (0xfff0f0f0));
    EXPECT_EQ (picture->none->fontName(), "Grotesk Text 75");
    for (const auto& [name, ticked] : picture->submenuTicked)
        EXPECT_FALSE (ticked) << name;

    // An item writes its destination and shows its name.
    const int pan = f.destinationOf (Sound_AmpPan);
    from = f.sentSoFar();
    result = pan + 1;
    box.showMenu();
    // Checked before the next tick, so the name must come from the choice itself and not from a
    // later poll.
    EXPECT_EQ (box.getButton().getButtonText(), f.sound().getDisplayName (Sound_AmpPan));
    EXPECT_TRUE (f.instrumentReceived (f.sound(), Sound_LfoDest, pan << 8, from));
    f.rig.tick();

    // Dismissed, or a choice that names nothing: nothing is written.
    from = f.sentSoFar();
    // 0 is a dismissed menu; 250 would stand for destination 249, which names no parameter. The
    // pan write has already arrived, so it lies before `from` and does not disturb the count.
    for (int nothing : { 0, 250 })
    {
        result = nothing;
        box.showMenu();
    }
    EXPECT_TRUE (f.nothingSentSince (from, f.sound(), Sound_LfoDepth, 2000));

    // Disabled, right-button: nothing opens. A box gone before its menu opens does nothing.
    shown = 0;
    box.setEnabled (false);
    LfoPage::press (box);
    box.setEnabled (true);
    LfoPage::press (box, true);
    // Opening is asynchronous, so the queue has to be emptied before a count of 0 proves anything.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (shown, 0);
    LfoPage::press (box);
    // Destroys the page while the opening is still queued. `box` refers into that page and must
    // not be used from here on.
    f.page.reset();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (shown, 0);
}

TEST (BrenvikLfoPage, RightClickOrderAndLayout)
{
    LfoPage f;
    auto& p = *f.page;
    int shown = 0;
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return 0;
        });
    const std::pair<juce::Component*, juce::Identifier> order[] = {
        { &p.speed, Sound_LfoSpeed }, { &p.multiplier, Sound_LfoMult },  { &p.startPhase, Sound_LfoStart },
        { &p.fade, Sound_LfoFade },   { &p.destination, Sound_LfoDest }, { &p.depth, Sound_LfoDepth },
    };
    // The six ids all differ, so an id left over from the previous click cannot pass. The runner
    // answers 0, so no click chooses anything.
    for (const auto& [control, id] : order)
    {
        SCOPED_TRACE (id.toString());
        p.rightClick.handleRightClick (control->getScreenBounds().getCentre());
        EXPECT_EQ (p.modulationMenu.getParameterId(), id);
    }
    // The clicks above may have opened menus, so the count starts again for the shape.
    shown = 0;
    p.rightClick.handleRightClick (p.shape.getScreenBounds().getCentre());
    EXPECT_EQ (shown, 0) << "the shape has no menu";

    // 676 x 146: a 660, b 130; the left column 162; the right area from x 178, y 22, 116 high.
    struct Box
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    };
    // The columns join without gaps: the destination label ends at 186 + 118 = 304, the depth
    // label at 370, and four columns of 74 follow up to 666. Knobs with a 20 high label start at
    // 22 + 20 = 42. The depth knob is centred in its column: 317 + 20 is midway between 304 and
    // 370.
    const Box boxes[] = {
        { &p.waveform, { 10, 8, 166, 20 } },    { &p.trig, { 8, 118, 166, 20 } },
        { &p.shape, { 16, 36, 146, 74 } },      { &p.destinationLabel, { 186, 22, 118, 16 } },
        { &p.depthLabel, { 304, 22, 66, 16 } }, { &p.destination, { 182, 64, 122, 21 } },
        { &p.depth, { 317, 54, 40, 61 } },      { &p.startPhaseLabel, { 370, 22, 74, 20 } },
        { &p.startPhase, { 370, 42, 74, 59 } }, { &p.fade, { 444, 42, 74, 60 } },
        { &p.speed, { 518, 42, 74, 61 } },      { &p.multiplierLabel, { 592, 22, 74, 20 } },
        { &p.multiplier, { 592, 42, 74, 61 } },
    };
    for (const auto& b : boxes)
        EXPECT_EQ (b.c->getBounds(), b.bounds) << b.c->getName();
    EXPECT_EQ (p.trig.getButtonBounds().getWidth(), 33);
    EXPECT_EQ (p.trig.getButtonBounds().getHeight(), 12);
    // The backing is 168 wide unless the page less its two margins of 8 is narrower: 150 gives
    // 134. At 10 the difference would be -6, which must become 0.
    EXPECT_EQ (LfoPanel::columnBacking (676, 146), juce::Rectangle<int> (8, 8, 168, 130));
    EXPECT_EQ (LfoPanel::columnBacking (150, 100), juce::Rectangle<int> (8, 8, 134, 84));
    EXPECT_EQ (LfoPanel::columnBacking (10, 10), juce::Rectangle<int> (8, 8, 0, 0));
    // Shrinks from the normal size to nothing. At 16 x 16 the margins use up the whole page, and
    // below that any unguarded subtraction turns negative. This comes last because it destroys the
    // layout checked above.
    for (auto size : { juce::Point<int> (676, 146), juce::Point<int> (300, 100), juce::Point<int> (120, 30), juce::Point<int> (16, 16),
                       juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        expectNoNegativeSizes (p, size.toString());
    }
}

TEST (BrenvikLfoPage, Picture)
{
    LfoPage f;
    f.fromInstrument (f.sound(), Sound_LfoWaveform, 1 << 8);
    f.fromInstrument (f.sound(), Sound_LfoStart, 32 << 8);
    f.fromInstrument (f.sound(), Sound_LfoMult, 14 << 8);
    f.fromInstrument (f.sound(), Sound_LfoDest, f.destinationOf (Sound_FilterFrequency) << 8);
    f.lfoOutput (64);
    // The snapshot shows what the panel last read, so the live output has to be taken in before
    // the picture is made.
    f.page->timerCallback();
    const auto image = f.page->createComponentSnapshot (f.page->getLocalBounds());
    // The point lies inside the backing, which starts at x 8, but left of the shape at x 16 and
    // above the trigger row at y 118, so nothing covers it. The exact colour is tested here
    // because the golden comparison is tolerant.
    EXPECT_EQ (image.getPixelAt (12, 100), houseLookAndFeel().getHueShades (LfoPanel::backingHue).darkest) << "the left column's backing";
    expectMatchesGolden (*f.page, "BrenvikLfoPage");
}
} // namespace tltest
