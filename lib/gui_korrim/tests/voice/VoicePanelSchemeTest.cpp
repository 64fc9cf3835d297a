// The voice panels' value encodings, the grid and the small choice selector, without an instrument.

#include "VoicePanelFixture.h"

#include "gui_korrim/BassDrumPanels.h"
#include "gui_korrim/TomPanels.h"
#include "gui_korrim/VoicePanelScheme.h"

namespace tltest::voice
{
using namespace Korrim;
using namespace Korrim::VoiceScheme;

// Both knob kinds use 256 device units per knob step and differ by the bipolar offset of 64.
// Writing applies no clamp: 127 as a bipolar value gives 191 * 256 = 48896, beyond the top of
// 32512, and -64 as a unipolar one gives -16384. Staying in range is left to the knobs' own
// limits.
TEST (VoiceScheme, KnobConversions)
{
    struct Case
    {
        double control;
        int bipolarDevice, unipolarDevice;
    };
    // (int) v truncates toward zero; the bipolar centre 0 is 64 << 8.
    const Case cases[] = { { -64, 0, -64 * 256 },   { -1, 63 * 256, -256 }, { 0, 16384, 0 },          { 1, 65 * 256, 256 },
                           { 63, 32512, 63 * 256 }, { 2.9, 66 * 256, 512 }, { 127, 191 * 256, 32512 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (bipolarToDevice (c.control), c.bipolarDevice) << c.control;
        EXPECT_EQ (unipolarToDevice (c.control), c.unipolarDevice) << c.control;
    }

    struct Shown
    {
        int device, bipolar, unipolar;
    };
    // Reading drops the low byte, so a whole block of 256 device values shows alike: 255 still
    // shows -64 and 256 is the first to show -63.
    const Shown shown[] = { { 0, -64, 0 }, { 255, -64, 0 }, { 256, -63, 1 }, { 16384, 0, 64 }, { 16385, 0, 64 }, { 32512, 63, 127 } };
    for (const auto& s : shown)
    {
        EXPECT_EQ (deviceToBipolar (s.device), s.bipolar) << s.device;
        EXPECT_EQ (deviceToUnipolar (s.device), s.unipolar) << s.device;
    }

    // Double-click values: the registered default >> 8, minus 64 when bipolar.
    EXPECT_EQ (defaultToKnob (16384, true), 0);
    EXPECT_EQ (defaultToKnob (16384, false), 64);
    // 25800 / 256 is about 100.8; the shift gives 100 where rounding would give 101.
    EXPECT_EQ (defaultToKnob (100 * 256 + 200, false), 100);
    EXPECT_EQ (defaultToKnob (0, true), -64);
}

// With step = device / 256, step 0 is off and above it step = (entry - 1) * 5 + level + 1, with
// levels 0..4. Step 13 gives entry 12 / 5 + 1 = 3 and level 12 % 5 = 2. Negative values read as
// off.
TEST (VoiceScheme, TransientEncoding)
{
    struct Case
    {
        int device;
        int entry, level, item;
        const char* text;
    };
    // The entry has no upper clamp: 65535 is step 255, which gives entry 51 at level 4. The item
    // id is the entry plus one, because a combo box keeps id 0 for "nothing selected".
    const Case cases[] = {
        { 0, 0, 0, 1, "Off" },         { 255, 0, 0, 1, "Off" },     { -256, 0, 0, 1, "Off" },   { -1, 0, 0, 1, "Off" },
        { 256, 1, 0, 2, "Tic" },       { 5 * 256, 1, 4, 2, "Tic" }, { 6 * 256, 2, 0, 3, "A1" }, { 13 * 256, 3, 2, 4, "B1" },
        { 55 * 256, 11, 4, 12, "E2" }, { 56 * 256, 12, 0, 13, "" }, { 65535, 51, 4, 52, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device);
        const auto t = TransientValue::fromDevice (c.device);
        EXPECT_EQ (t.entry, c.entry);
        EXPECT_EQ (t.level, c.level);
        EXPECT_EQ (t.itemId(), c.item);
        // Items 13 and 52 ask for indices 12 and 51, past the twelve texts, so the lookup has to
        // tolerate an index out of range.
        EXPECT_EQ (transientTexts()[c.item - 1], c.text);
    }
    EXPECT_EQ (transientTexts().size(), 12);

    struct Write
    {
        int entry, level, device;
    };
    // Entry 0 writes 0 whatever the level, so { 0, 3 } loses its level. Entry 11 at level 4 is (10
    // * 5 + 4 + 1) * 256 = 55 * 256.
    const Write writes[] = { { 0, 0, 0 }, { 0, 3, 0 }, { 1, 0, 256 }, { 1, 4, 5 * 256 }, { 2, 0, 6 * 256 }, { 11, 4, 55 * 256 } };
    for (const auto& w : writes)
        EXPECT_EQ ((TransientValue { w.entry, w.level }.toDevice()), w.device) << w.entry << "/" << w.level;
}

// A sharp waveform takes two steps of 256, the even one with Reset on and the odd one with it off:
// 2304 is step 9, so waveform 9 / 2 = 4 without Reset.
TEST (VoiceScheme, SharpWaveformAndChoices)
{
    struct Case
    {
        int device, waveform;
        bool reset;
    };
    // The waveform is held within 0..4, but Reset comes from the step before that clamp. 2560 is
    // step 10 and shows waveform 4 with Reset on; clamping the step to 9 first would turn Reset
    // off.
    const Case cases[] = { { 0, 0, true },    { 256, 0, false },   { 512, 1, true },   { 1024, 2, true }, { 2304, 4, false },
                           { 2560, 4, true }, { 65535, 4, false }, { -256, 0, false }, { -512, 0, true } };
    for (const auto& c : cases)
    {
        const auto v = SharpWaveformValue::fromDevice (c.device);
        EXPECT_EQ (v.waveform, c.waveform) << c.device;
        EXPECT_EQ (v.reset, c.reset) << c.device;
    }
    EXPECT_EQ ((SharpWaveformValue { 2, true }.toDevice()), 1024);
    EXPECT_EQ ((SharpWaveformValue { 2, false }.toDevice()), 1280);
    EXPECT_EQ ((SharpWaveformValue { 4, false }.toDevice()), 2304);

    // Each row is a device value, the number of choices and the expected index, which is the step
    // held within 0..count - 1: 600 is step 2, and of two choices that gives the last, 1.
    const int choices[][3] = { { 0, 3, 0 },  { 256, 3, 1 },    { 512, 3, 2 }, { 768, 3, 2 }, { 65535, 3, 2 },
                               { -1, 3, 0 }, { -65535, 2, 0 }, { 256, 2, 1 }, { 600, 2, 1 }, { 1024, 4, 3 } };
    for (const auto& c : choices)
        EXPECT_EQ (choiceFromDevice (c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

TEST (VoiceScheme, GridColumns)
{
    // 803 = 8 * 100 + 3: the three pixels at the right stay empty.
    const auto plain = layOutVoiceColumns (BassDrumClassicPanel::panelTable(), 803);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (plain[(size_t) k], juce::Range<int> (k * 100, k * 100 + 100)) << k;

    // The FM panel widens its sixth column by 4 and narrows the seventh by as much.
    const auto fm = layOutVoiceColumns (BassDrumFMPanel::panelTable(), 803);
    EXPECT_EQ (fm[5], juce::Range<int> (500, 604));
    EXPECT_EQ (fm[6], juce::Range<int> (604, 700));
    EXPECT_EQ (fm[7], juce::Range<int> (700, 800));

    const auto tom = layOutVoiceColumns (BassTomClassicPanel::panelTable(), 800);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (tom[(size_t) k], juce::Range<int> (k * 100, k * 100 + 100)) << k;
    // The tom table fills five columns, and the remaining three entries must come back empty.
    EXPECT_TRUE (tom[5].isEmpty() && tom[6].isEmpty() && tom[7].isEmpty());

    // At these widths a column is at most 1 pixel wide, less than the 4 pixels the FM panel takes
    // from its seventh, so plain subtraction would go below zero. A negative panel width must not
    // give negative lengths either.
    for (int w : { -5, 0, 1, 7, 8, 15 })
        for (const auto& r : layOutVoiceColumns (BassDrumFMPanel::panelTable(), w))
            EXPECT_GE (r.getLength(), 0) << w;
}

TEST (VoiceScheme, ModulationTypeSelector)
{
    BassDrumPlasticPanel::ModulationTypeComponent m;
    ASSERT_EQ (m.getNumButtons(), 2);
    EXPECT_EQ (m.getButton (0).getButtonText(), "A");
    EXPECT_EQ (m.getButton (1).getButtonText(), "B");
    EXPECT_TRUE (m.getButton (0).getToggleState());
    EXPECT_FALSE (m.getButton (1).getToggleState());
    EXPECT_EQ (m.getSelectedIndex(), 0);
    EXPECT_EQ (m.getButton (0).getRadioGroupId(), 1);
    // A click must not toggle a button by itself; the selector sets the lit states, which keeps
    // them in step with the selected index.
    EXPECT_FALSE (m.getButton (0).getClickingTogglesState());

    // The second button starts at half + 1; both are half - 2 wide and h - 2 high, up to 28. For
    // 101 x 58, half is 50, which gives x 51, width 48 and height 28. Sizes smaller than the
    // margins give 0: width 3 has half 2 and leaves nothing.
    struct Layout
    {
        int w, h;
        juce::Rectangle<int> a, b;
    };
    // half = roundToInt (w * 0.5f), ties to even: 113 gives 56, 101 gives 50.
    const Layout layouts[] = { { 113, 58, { 1, 1, 54, 28 }, { 57, 1, 54, 28 } },
                               { 101, 58, { 1, 1, 48, 28 }, { 51, 1, 48, 28 } },
                               { 100, 20, { 1, 1, 48, 18 }, { 51, 1, 48, 18 } },
                               { 3, 1, { 1, 1, 0, 0 }, { 3, 1, 0, 0 } },
                               { 0, 0, { 1, 1, 0, 0 }, { 1, 1, 0, 0 } } };
    for (const auto& l : layouts)
    {
        m.setSize (l.w, l.h);
        EXPECT_EQ (m.getButton (0).getBounds(), l.a) << l.w << "x" << l.h;
        EXPECT_EQ (m.getButton (1).getBounds(), l.b) << l.w << "x" << l.h;
    }

    m.setHue (13);
    EXPECT_EQ (m.getButton (0).hue, 13);
    EXPECT_EQ (m.getButton (1).hue, 13);
    m.setTooltip ("which");
    EXPECT_EQ (m.getButton (1).getTooltip(), "which");

    struct Counter : SafeChangeListener
    {
        void sourceUpdated (SafeChangeBroadcaster& s) override { seen.push_back (s.changedId.toString()); }
        std::vector<juce::String> seen;
    } counter;
    m.addChangeListener (&counter);
    // triggerClick only posts the click, so the index and lit states are read after
    // deliverMessages has run.
    m.getButton (1).triggerClick();
    deliverMessages();
    EXPECT_EQ (m.getSelectedIndex(), 1);
    EXPECT_FALSE (m.getButton (0).getToggleState());
    EXPECT_TRUE (m.getButton (1).getToggleState());
    m.getButton (1).triggerClick(); // the lit choice stays lit and reports again
    deliverMessages();
    EXPECT_TRUE (m.getButton (1).getToggleState());
    EXPECT_EQ (counter.seen, (std::vector<juce::String> { "", "" }));

    // Indices out of range are clamped, -3 to 0 and 99 to 1, and exactly one button is lit after
    // each call.
    for (int index : { -3, 0, 1, 2, 99 })
    {
        m.setSelectedIndex (index);
        EXPECT_EQ (m.getSelectedIndex(), juce::jlimit (0, 1, index));
        EXPECT_NE (m.getButton (0).getToggleState(), m.getButton (1).getToggleState());
    }
    EXPECT_EQ (counter.seen.size(), 2u) << "setting the index sends nothing";
    // The counter is declared after the selector and so is destroyed before it; removing it first
    // leaves no listener behind that is gone.
    m.removeChangeListener (&counter);
}
} // namespace tltest::voice
