// The waveform panel on the effects processor (no engine behind it): defaults of a new project, the
// layout, the stored choices both ways, the lanes of the channel choices, the speeds, freeze, the
// colours, the subscriptions and the welcome screen; a few pictures.
#include "GuiTestEnvironment.h"
#include "ScopeTestSupport.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "gui_ardelon/WaveformPanel.h"
#include "gui_harness/RenderHarness.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using namespace Ardelon;
using tltest::deliverPostedMessages;
using tltest::waitUntil;

// The expected rectangles below follow from this size; it leaves the display 588 x 148 at (6, 26).
constexpr int panelWidth = 600, panelHeight = 200;

// A panel on an idle processor, sized, coloured and with its first messages already handled. Tests
// change the stored state or click the panel's buttons, deliver the posted messages, and then read
// the buttons and generators directly.
struct PanelFixture
{
    // prepare is passed on to the rig and runs before the processor and the panel exist, so the
    // panel opens on the prepared state instead of being changed afterwards.
    explicit PanelFixture (bool stereo = true, const std::function<void (ArdelonPluginState&)>& prepare = {}) : rig (stereo, prepare)
    {
        panel = std::make_unique<WaveformPanel> (*rig.processor);
        panel->setSize (panelWidth, panelHeight);
        panel->setHue (3);
        // Updates posted during construction are handled here, so that they cannot arrive in the
        // middle of a test.
        EXPECT_TRUE (deliverPostedMessages());
    }
    ~PanelFixture() { panel.reset(); }

    PluginState& state() { return rig.processor->getPluginState(); }

    /** Lets the publisher's thread take every reset asked for so far (a late one would empty the FIFOs
        a test has filled): a probe subscribed after them hears of its stream once they are done. */
    void settlePublisher()
    {
        EXPECT_TRUE (deliverPostedMessages());
        struct Probe : SampleSubscriberIfc
        {
            void receiveSamples (const float*, int) override {}
            void bufferSizeChanged (int) override { told = true; }
            // Atomic because the publisher's thread sets it while the test's thread polls it.
            std::atomic<bool> told { false };
        };
        auto probe = std::make_shared<Probe>();
        rig.processor->getSamplePublisher().subscribe (2, 0, 7, probe);
        // On a timeout the ASSERT leaves this helper alone; the failure is recorded and the
        // calling test carries on.
        ASSERT_TRUE (waitUntil ([&] { return probe->told.load(); }));
    }
    void click (juce::Button& b)
    {
        // triggerClick posts the click instead of performing it, so its effects are visible only
        // after the messages have been delivered.
        b.triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
    }
    // True when the button at index is on and the others are off. With an index outside the array
    // it is true when all of them are off.
    bool onlyOn (const juce::OwnedArray<WaveformPanel::SimpleButton>& buttons, int index)
    {
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->getToggleState() != (i == index))
                return false;
        return true;
    }
    // The area is copied under the generator's mutex, so the caller compares a consistent
    // rectangle after the lock is gone.
    static juce::Rectangle<int> areaOf (WaveformPathGeneratorBase& g)
    {
        const std::lock_guard<std::mutex> l (g.getMutex());
        return g.area;
    }
    static int laneOf (WaveformPathGeneratorBase& g)
    {
        const std::lock_guard<std::mutex> l (g.getMutex());
        return g.lane;
    }

    // Declared before the panel, so the processor is there when the panel is built on it and still
    // there when the panel goes.
    scopetest::IdleProcessor rig;
    std::unique_ptr<WaveformPanel> panel;
};

// Nothing is written to the state here, so the values seen are what the panel falls back on when a
// project has stored no choices of its own.
TEST (WaveformPanel, ANewProjectShowsTheEnvelopeOnlyBothChannelsAtMediumSpeed)
{
    PanelFixture f;
    auto& p = *f.panel;
    EXPECT_TRUE (f.onlyOn (p.getChannelSelector().buttons, 0));
    EXPECT_TRUE (f.onlyOn (p.getSpeedSelector().buttons, 1));
    EXPECT_TRUE (p.envelopeButton.getToggleState());
    for (auto* b : { &p.followerButton, &p.lfoButton, &p.triggerButton, &p.freezeButton })
        EXPECT_FALSE (b->getToggleState()) << b->getName();
    EXPECT_TRUE (p.envelope->visible.load());
    for (auto* g : { p.followerLeft.get(), p.followerRight.get(), p.lfo.get(), p.trigger.get() })
        EXPECT_FALSE (g->visible.load());
    for (auto* g : { p.inputLeft.get(), p.outputLeft.get(), p.inputRight.get(), p.outputRight.get() })
        EXPECT_TRUE (g->visible.load());
    EXPECT_FALSE (p.getDisplay().isFrozen());
    EXPECT_TRUE (p.getDisplay().isVisible());
    // Four audio traces, two followers, and one each for envelope, LFO and trigger. The hidden
    // ones are registered as well; visibility is a flag on the generator and does not take it out
    // of the display.
    EXPECT_EQ (p.getDisplay().getGenerators().size(), 9u);
    EXPECT_EQ (p.envelope->getSourceRate(), 1500);
    // Members of a group wait for each other, so keeping the modulation traces in a group of their
    // own stops a late modulation stream from holding back the audio traces.
    EXPECT_EQ (p.inputLeft->getGroup(), 0);
    EXPECT_EQ (p.lfo->getGroup(), 1);
}

TEST (WaveformPanel, LayoutOfTheRowsAndTheDisplay)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> channels, envelope, follower, trigger, lfo, speed, freeze, display;
    };
    // At 600 x 200 a margin of 4, a row of 18 and a gap of 4 put the display at y = 26; the same
    // at the bottom ends it at 174, which leaves 148. Across, a margin of 6 on both sides leaves
    // 588. The columns after the size are the channel selector, envelope, follower, trigger, LFO,
    // speed selector, freeze and display.
    const Case cases[] = {
        { 600,
          200,
          { 6, 4, 96, 18 },
          { 268, 4, 79, 18 },
          { 351, 4, 79, 18 },
          { 434, 4, 79, 18 },
          { 517, 4, 77, 18 },
          { 6, 178, 243, 18 },
          { 517, 178, 77, 18 },
          { 6, 26, 588, 148 } },
        // Narrow: the toggles get what is left beside the channel selector, the display no height.
        { 50,
          30,
          { 6, 4, 40, 18 },
          { 50, 4, 0, 18 },
          { 50, 4, 0, 18 },
          { 50, 4, 0, 18 },
          { 50, 4, 0, 18 },
          { 6, 22, 6, 4 },
          { 46, 22, 0, 4 },
          { 6, 26, 38, 0 } },
        { 0,
          0,
          { 6, 4, 0, 2 },
          { 4, 4, 0, 0 },
          { 4, 4, 0, 0 },
          { 4, 4, 0, 0 },
          { 4, 4, 0, 0 },
          { 6, 2, 0, 2 },
          { 6, 2, 0, 0 },
          { 6, 6, 0, 0 } },
    };
    PanelFixture f;
    auto& p = *f.panel;
    // One panel goes through all the sizes in turn, so a layout must not depend on the one before.
    // In the small cases widths and heights stop at zero instead of going negative: at a height of
    // 30 the two rows need 52, so the display gets none.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        p.setSize (c.w, c.h);
        EXPECT_EQ (p.getChannelSelector().getBounds(), c.channels);
        EXPECT_EQ (p.envelopeButton.getBounds(), c.envelope);
        EXPECT_EQ (p.followerButton.getBounds(), c.follower);
        EXPECT_EQ (p.triggerButton.getBounds(), c.trigger);
        EXPECT_EQ (p.lfoButton.getBounds(), c.lfo);
        EXPECT_EQ (p.getSpeedSelector().getBounds(), c.speed);
        EXPECT_EQ (p.freezeButton.getBounds(), c.freeze);
        EXPECT_EQ (p.getDisplay().getBounds(), c.display);
    }
    // Three buttons of a third each in a selector of 96: round (31.68) = 32.
    p.setSize (panelWidth, panelHeight);
    // The step between buttons is 32 and each is 4 narrower than its step, so the third starts at
    // 2 x 32 = 64 and is 28 wide.
    EXPECT_EQ (p.getChannelSelector().buttons[0]->getBounds(), juce::Rectangle<int> (0, 0, 28, 18));
    EXPECT_EQ (p.getChannelSelector().buttons[2]->getBounds(), juce::Rectangle<int> (64, 0, 28, 18));
}

// Checks the path from the stored number through the posted update to the generators, then the way
// back from a click to the stored number.
TEST (WaveformPanel, ChannelChoicesGiveTheLanesAndAreasOfTheTraces)
{
    PanelFixture f;
    auto& p = *f.panel;
    // The halves are separated by 2 pixels: (148 - 2) / 2 = 73 rows each, so the lower one starts
    // at 26 + 73 + 2 = 101 and ends with the display at 174.
    const juce::Rectangle<int> d (6, 26, 588, 148), upper (6, 26, 588, 73), lower (6, 101, 588, 73);
    const std::vector<WaveformPathGeneratorBase*> left = { p.inputLeft.get(), p.outputLeft.get(), p.followerLeft.get() };
    const std::vector<WaveformPathGeneratorBase*> right = { p.inputRight.get(), p.outputRight.get(), p.followerRight.get() };
    struct Case
    {
        int stored;
        int selected; // -1: none on
        int leftLane, rightLane;
        juce::Rectangle<int> leftArea, rightArea;
    };
    // With both channels shown, the left traces take lane 2 above and the right ones lane 3 below.
    // With one channel, its traces take lane 1 over the whole display, while the other side gets
    // lane 0 and an area without height, which keeps it out of the drawn batches.
    const Case cases[] = {
        { 0, 0, 2, 3, upper, lower },
        { 1, 1, 1, 0, d, { 6, 26, 588, 0 } },
        { 2, 2, 0, 1, { 6, 26, 588, 0 }, d },
        { 7, -1, 2, 3, upper, lower }, // outside 0..2: no button, laid out as "L+R"
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        f.state().setInt (WaveformPanelVisibleChannels, c.stored);
        EXPECT_TRUE (deliverPostedMessages());
        // With selected at -1 the comparison is false for every button, so all three are expected
        // to be off.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (p.getChannelSelector().buttons[i]->getToggleState(), i == c.selected) << i;
        for (auto* g : left)
        {
            EXPECT_EQ (f.laneOf (*g), c.leftLane);
            EXPECT_EQ (f.areaOf (*g), c.leftArea);
        }
        for (auto* g : right)
        {
            EXPECT_EQ (f.laneOf (*g), c.rightLane);
            EXPECT_EQ (f.areaOf (*g), c.rightArea);
        }
        // The modulation traces keep lane 1 and the full area whatever channels are chosen. Their
        // rings have one point per pixel column, 588 at scale 1.
        for (auto* g : { p.envelope.get(), p.lfo.get(), p.trigger.get() })
        {
            EXPECT_EQ (f.laneOf (*g), 1);
            EXPECT_EQ (f.areaOf (*g), d);
            EXPECT_TRUE (g->lineMode);
            EXPECT_EQ (g->getRing().size(), 588u);
        }
    }

    // Clicking "R" stores its index.
    f.click (*p.getChannelSelector().buttons[2]);
    EXPECT_EQ (f.state().getInt (WaveformPanelVisibleChannels, -1), 2);
    EXPECT_EQ (f.laneOf (*p.inputRight), 1);
}

// A chunk is the number of samples that go into one point. The three speeds stand for 64, 256 and
// 1024 samples at 48000 Hz, and a trace scales that by its own source rate, so traces of different
// rates cover the same time in a column.
TEST (WaveformPanel, SpeedsSetTheChunksOfEveryTraceAndAreStored)
{
    PanelFixture f;
    auto& p = *f.panel;
    f.rig.processor->setRateAndBufferSizeDetails (48000.0, 256);
    // Called directly so that the panel takes up the new rate at once, without waiting for a
    // notice.
    p.handleAsyncUpdate();
    EXPECT_EQ (p.inputLeft->getChunkSize(), 256);
    // The modulation streams run at 1500 Hz, so the medium speed gives 256 x 1500 / 48000 = 8
    // samples per point.
    EXPECT_EQ (p.envelope->getChunkSize(), 8);

    f.click (*p.getSpeedSelector().buttons[2]);
    EXPECT_EQ (f.state().getInt (WaveformPanelSpeed, -1), 2);
    EXPECT_TRUE (f.onlyOn (p.getSpeedSelector().buttons, 2));
    EXPECT_EQ (p.inputLeft->getChunkSize(), 1024);
    EXPECT_EQ (p.outputRight->getChunkSize(), 1024);
    // 1024 x 1500 / 48000 = 32 for the modulation traces, the same stretch of time as 1024 audio
    // samples.
    EXPECT_EQ (p.lfo->getChunkSize(), 32);

    f.click (*p.getSpeedSelector().buttons[0]);
    EXPECT_EQ (p.inputLeft->getChunkSize(), 64);
    EXPECT_EQ (p.trigger->getChunkSize(), 2);

    // The rate after a buffer-size notice; below 22050 the audio traces take 22050.
    f.state().setInt (WaveformPanelSpeed, 2);
    f.rig.processor->setRateAndBufferSizeDetails (96000.0, 256);
    p.handleAsyncUpdate();
    // Twice the rate needs twice the samples for the same time, 1024 x 2 = 2048. The envelope
    // stays at 32, because its rate does not follow the processor's.
    EXPECT_EQ (p.inputLeft->getChunkSize(), 2048);
    EXPECT_EQ (p.envelope->getChunkSize(), 32);
    f.rig.processor->setRateAndBufferSizeDetails (8000.0, 256);
    p.handleAsyncUpdate();
    EXPECT_EQ (p.inputLeft->getSourceRate(), 22050);

    // A stored index outside 0..2 turns no button on and is the slowest speed.
    f.state().setInt (WaveformPanelSpeed, 9);
    EXPECT_TRUE (deliverPostedMessages());
    for (auto* b : p.getSpeedSelector().buttons)
        EXPECT_FALSE (b->getToggleState());
    // The slowest speed packs the most samples into a point, so an unknown index above or below
    // the range ends at 1024.
    EXPECT_EQ (WaveformPanel::samplesPerPointFor (9), 1024);
    EXPECT_EQ (WaveformPanel::samplesPerPointFor (-1), 1024);
}

TEST (WaveformPanel, TogglesStoreTheirKeysAndFollowTheState)
{
    PanelFixture f;
    auto& p = *f.panel;
    f.click (p.followerButton);
    // The fallback passed in is the opposite of the expected value, so the check passes only if
    // the click really stored something. The same holds for the envelope below, which starts out
    // on.
    EXPECT_TRUE (f.state().getBool (WaveformPanelFollowerVisible, false));
    EXPECT_TRUE (p.followerLeft->visible.load());
    EXPECT_TRUE (p.followerRight->visible.load());
    f.click (p.envelopeButton);
    EXPECT_FALSE (f.state().getBool (WaveformPanelEnvelopeVisible, true));
    EXPECT_FALSE (p.envelope->visible.load());

    struct Case
    {
        const juce::Identifier* key;
        juce::Button* button;
        WaveformPathGeneratorBase* generator;
    };
    const Case cases[] = { { &WaveformPanelLfoVisible, &p.lfoButton, p.lfo.get() },
                           { &WaveformPanelTriggerVisible, &p.triggerButton, p.trigger.get() },
                           { &WaveformPanelEnvelopeVisible, &p.envelopeButton, p.envelope.get() } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key->toString());
        // This direction starts at the state: the button and the generator have to follow without
        // a click. Setting true and then false makes both changes visible, whatever the clicks
        // above left behind.
        f.state().setBool (*c.key, true);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_TRUE (c.button->getToggleState());
        EXPECT_TRUE (c.generator->visible.load());
        f.state().setBool (*c.key, false);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_FALSE (c.button->getToggleState());
        EXPECT_FALSE (c.generator->visible.load());
    }
}

TEST (WaveformPanel, FreezeIsNotStoredAndAReopenedPanelStartsUnfrozen)
{
    PanelFixture f;
    // The complete state is compared as XML, so a change to any stored value would show, not just
    // one under an expected key.
    const auto before = f.state().copyState().toXmlString();
    f.click (f.panel->freezeButton);
    EXPECT_TRUE (f.panel->getDisplay().isFrozen());
    EXPECT_EQ (f.state().copyState().toXmlString(), before);

    // The new panel is built before the assignment destroys the old one, so for a moment two
    // panels share the processor.
    f.panel = std::make_unique<WaveformPanel> (*f.rig.processor);
    EXPECT_FALSE (f.panel->freezeButton.getToggleState());
    EXPECT_FALSE (f.panel->getDisplay().isFrozen());
}

TEST (WaveformPanel, AProcessorWithoutAStereoInputAddsNoRightHandTraces)
{
    PanelFixture f (false);
    auto& p = *f.panel;
    // The rig asks for the reduced layout without looking at the answer, so this makes sure the
    // processor really took it before the rest relies on it.
    ASSERT_LE (f.rig.processor->getBus (true, 0)->getNumberOfChannels(), 1);
    const auto shown = p.getDisplay().getGenerators();
    // The nine traces less the right-hand input, output and follower.
    EXPECT_EQ (shown.size(), 6u);
    for (const auto& g : shown)
        EXPECT_TRUE (g != p.inputRight && g != p.outputRight && g != p.followerRight);

    // "R" leaves the left-hand audio traces without height: no audio is drawn.
    f.state().setInt (WaveformPanelVisibleChannels, 2);
    EXPECT_TRUE (deliverPostedMessages());
    f.rig.processor->setRateAndBufferSizeDetails (48000.0, 256);
    p.handleAsyncUpdate();
    // A reset still waiting on the publisher's thread would empty the FIFOs after the feed below,
    // so it has to be done first.
    f.settlePublisher();
    for (auto* g : { p.inputLeft.get(), p.outputLeft.get() })
        scopetest::feed (*g, 0.5f, 256 * 20);
    p.getDisplay().updateGenerators();
    // 256 x 20 samples at 256 per point are 20 points. The traces are consumed although they have
    // no height, so their FIFOs do not fill up while the right channel is shown.
    EXPECT_EQ (p.inputLeft->getWritePosition(), 20);
    const auto b = p.getDisplay().buildFrame();
    EXPECT_TRUE (b.filledVertices.empty());
}

TEST (WaveformPanel, HueSetsTheTraceColours)
{
    PanelFixture f;
    auto& p = *f.panel;
    // The fixture sets hue 3, so the expected output colours come from the same shades.
    const auto shades = houseLookAndFeel().getHueShades (3);
    EXPECT_EQ (p.inputLeft->getDrawingColour(), juce::Colour (0xff444444));
    EXPECT_EQ (p.inputRight->getDrawingColour(), juce::Colour (0xff444444));
    // Input and output traces share an area, and an alpha of 0x80, 128 of 255, lets what lies
    // under the output show through.
    EXPECT_EQ (p.outputLeft->getDrawingColour(), shades.bright.withAlpha ((juce::uint8) 0x80));
    EXPECT_EQ (p.outputRight->getDrawingColour(), shades.bright.withAlpha ((juce::uint8) 0x80));
    // Line traces opaque, filled ones half.
    EXPECT_EQ (p.envelope->getDrawingColour(), juce::Colour (0xffeb9f6a));
    EXPECT_EQ (p.lfo->getDrawingColour(), juce::Colour (0xff9b85cb));
    EXPECT_EQ (p.trigger->getDrawingColour(), juce::Colour (0xff2dbc95));
    EXPECT_EQ (p.followerLeft->getDrawingColour(), juce::Colour (0x802dbce6));
    EXPECT_EQ (p.followerRight->getDrawingColour(), juce::Colour (0x802dbce6));
}

TEST (WaveformPanel, EachGeneratorReceivesItsOwnStream)
{
    PanelFixture f;
    auto& p = *f.panel;
    f.rig.processor->setRateAndBufferSizeDetails (48000.0, 256);
    auto& publisher = f.rig.processor->getSamplePublisher();
    // One published stream and the generators expected to hear it. The second receiver may be
    // null; the follower stream alone uses both, for its left and right traces.
    struct Stream
    {
        int kind, channel;
        float value;
        WaveformPathGeneratorBase* receivers[2];
    };
    // Every stream carries a value of its own, so a generator wired to the wrong kind or channel
    // reads a number that gives it away.
    const Stream streams[] = {
        { 0, 0, 0.1f, { p.inputLeft.get(), nullptr } },  { 1, 0, 0.2f, { p.outputLeft.get(), nullptr } },
        { 0, 1, 0.3f, { p.inputRight.get(), nullptr } }, { 1, 1, 0.4f, { p.outputRight.get(), nullptr } },
        { 2, 0, 0.5f, { p.envelope.get(), nullptr } },   { 2, 1, 0.6f, { p.followerLeft.get(), p.followerRight.get() } },
        { 2, 2, 0.7f, { p.trigger.get(), nullptr } },    { 2, 3, 0.8f, { p.lfo.get(), nullptr } },
    };
    // The blocks are published again on every poll: a subscription or a reset may take effect
    // after the first ones, and samples sent too early would be lost to that generator. The wait
    // ends once every receiver holds at least 64 samples.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            for (const auto& s : streams)
            {
                const std::vector<float> samples (64, s.value);
                publisher.publish (s.kind, 0, s.channel, samples.data(), 64);
            }
            // The block is closed for each of the three kinds after all their channels have been
            // published.
            for (int d = 0; d < 3; ++d)
                publisher.endBlock (d);
            for (const auto& s : streams)
                for (auto* g : s.receivers)
                    if (g != nullptr && g->getNumReady() < 64)
                        return false;
            return true;
        },
        5000));
    for (const auto& s : streams)
        for (auto* g : s.receivers)
            if (g != nullptr)
            {
                float first = 0.0f;
                // The first sample is enough, since a stream repeats a single value throughout.
                ASSERT_TRUE (g->read (&first, 1));
                EXPECT_FLOAT_EQ (first, s.value) << s.kind << " " << s.channel;
            }

    // A buffer-size notice for the input streams sets the audio traces' rate.
    f.rig.processor->setRateAndBufferSizeDetails (96000.0, 256);
    // The new rate is already on the processor; this notice is what makes the panel look at it.
    // Input and output traces both follow, though the notice names just one kind, and the wait is
    // needed because it travels through another thread.
    publisher.setBufferSize (0, 128);
    EXPECT_TRUE (waitUntil ([&] { return p.inputLeft->getSourceRate() == 96000 && p.outputRight->getSourceRate() == 96000; }));
    EXPECT_EQ (p.envelope->getSourceRate(), 1500);
}

// The stored scale is a percentage, so 120 becomes a factor of 1.2. The rings grow with the
// physical pixels, while the display's bounds stay in logical units and do not change.
TEST (WaveformPanel, AZoomChangeRescalesTheDisplayAndItsRings)
{
    PanelFixture f;
    auto& p = *f.panel;
    f.state().setInt (StateIds::UIScale, 120);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FLOAT_EQ (p.getDisplay().scale.load(), 1.2f);
    // One point per physical pixel column: 588 x 1.2 = 705.6.
    for (auto* g : { p.envelope.get(), p.inputLeft.get(), p.followerRight.get() })
        EXPECT_EQ (g->getRing().size(), 706u);
    EXPECT_EQ (p.getDisplay().getBounds(), juce::Rectangle<int> (6, 26, 588, 148));
}

TEST (WaveformPanel, TheDisplayHidesWhileTheWelcomeScreenShows)
{
    PanelFixture f;
    // The preferences call their listeners directly, so the display is already hidden when this
    // returns and no messages have to be delivered.
    f.rig.preferences->showWelcome (true);
    EXPECT_FALSE (f.panel->getDisplay().isVisible());
    f.rig.preferences->showWelcome (false);
    EXPECT_TRUE (f.panel->getDisplay().isVisible());

    // The flag is set without telling the listeners, so the second panel can learn of it only by
    // asking when it is built.
    f.rig.preferences->welcome = true;
    auto second = std::make_unique<WaveformPanel> (*f.rig.processor);
    EXPECT_FALSE (second->getDisplay().isVisible());
}

// Draws two scripted panels and compares them with stored pictures: both channels with the
// envelope, and the left channel with every modulation trace.
TEST (WaveformPanel, Pictures)
{
    struct Case
    {
        const char* name;
        int channels;
        bool allTraces;
    };
    const Case cases[] = { { "waveform_panel_lr", 0, false }, { "waveform_panel_left_all_traces", 1, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The choices are written before the panel is built, so the pictures also cover opening a
        // project that has them stored. The envelope is not among the keys set here and keeps its
        // default of being visible.
        PanelFixture f (
            true,
            [&] (ArdelonPluginState& s)
            {
                s.setInt (WaveformPanelVisibleChannels, c.channels);
                for (const auto* key : { &WaveformPanelFollowerVisible, &WaveformPanelLfoVisible, &WaveformPanelTriggerVisible })
                    s.setBool (*key, c.allTraces);
            });
        auto& p = *f.panel;
        f.rig.processor->setRateAndBufferSizeDetails (48000.0, 256);
        p.handleAsyncUpdate();
        f.settlePublisher();
        // The fastest speed takes 64 audio samples and 2 modulation samples per point, which are
        // the chunk sizes used below, so each round of the loop adds one point to every trace.
        p.setSpeed (0);
        // A ring's worth of scripted signals: a sine in, its half back, slow modulation.
        const int points = 588, audioChunk = 64, modChunk = 2;
        for (int i = 0; i < points; ++i)
        {
            std::vector<float> in ((size_t) audioChunk), out ((size_t) audioChunk);
            for (int k = 0; k < audioChunk; ++k)
            {
                const double t = (double) (i * audioChunk + k) / 48000.0;
                // A 220 Hz sine whose loudness swells and fades slowly, so the band changes its
                // height across the picture instead of filling an even block.
                in[(size_t) k] =
                    (float) (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) * (0.5 + 0.5 * std::sin (t * 9.0)));
                out[(size_t) k] = 0.5f * in[(size_t) k];
            }
            const double m = (double) i / points;
            const float env[2] = { (float) (0.5 + 0.5 * std::sin (m * 12.0)), (float) (0.5 + 0.5 * std::sin (m * 12.0)) };
            const float fol[2] = { (float) (0.3 + 0.2 * std::sin (m * 30.0)), (float) (0.3 + 0.2 * std::sin (m * 30.0)) };
            const float lfo[2] = { (float) std::sin (m * 20.0), (float) std::sin (m * 20.0) };
            // The trigger switches every 60 points, starting high; 588 points give ten stretches,
            // the last one cut short.
            const float trig[2] = { (i / 60) % 2 == 0 ? 1.0f : 0.0f, (i / 60) % 2 == 0 ? 1.0f : 0.0f };
            for (auto* g : { p.inputLeft.get(), p.inputRight.get() })
                g->receiveSamples (in.data(), audioChunk);
            for (auto* g : { p.outputLeft.get(), p.outputRight.get() })
                g->receiveSamples (out.data(), audioChunk);
            p.envelope->receiveSamples (env, modChunk);
            p.followerLeft->receiveSamples (fol, modChunk);
            p.followerRight->receiveSamples (fol, modChunk);
            p.lfo->receiveSamples (lfo, modChunk);
            p.trigger->receiveSamples (trig, modChunk);
            // Draining every 100 points keeps the FIFOs from having to hold the whole picture at
            // once. The last update comes at i = 499, and the 88 points after it are taken by the
            // frame that the snapshot draws.
            if (i % 100 == 99)
                p.getDisplay().updateGenerators();
        }
        const auto image = RenderHarness::snapshot (p, panelWidth, panelHeight);
        const juce::File out (TL_GUI_OUTPUT_DIR);
        out.createDirectory();
        // Written before the comparison, so the picture can be looked at even when it does not
        // match.
        RenderHarness::writePng (image, out.getChildFile (juce::String (c.name) + ".png"));
        const auto result =
            RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile (juce::String (c.name) + ".png"),
                                              out.getChildFile (juce::String (c.name) + "_diff.png"), 40, 0.03f);
        // EXPECT rather than ASSERT, so a mismatch in the first picture does not keep the second
        // from being drawn.
        EXPECT_TRUE (result.matches) << result.message;
    }
}
} // namespace
