/*
 * Checks the oscillator widgets from the bottom up: first the unit waveform path as bare geometry,
 * then the button rows that choose a waveform, then the display that scales the path and puts a
 * slider over it. Expected numbers are worked out by hand and compared with the path's points and
 * bounds, with colours and with rendered pixels. The tests keep programmatic changes, which stay
 * silent, apart from user changes, which reach listeners. Button clicks are posted, so those tests
 * wait for the message loop before they look at the result. One test drives a real pointer,
 * because the held state comes from the mouse itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GraphTestSupport.h"
#include "gui_harness/XTestInput.h"
#include "gui_synth/OscillatorWidgets.h"

using graphtest::ChangeCounter;

namespace
{
// Collects the end points of move and line elements in drawing order. Curve and close elements are
// skipped, so the comparison suits paths made of straight segments.
std::vector<juce::Point<float>> pointsOf (const juce::Path& p)
{
    std::vector<juce::Point<float>> out;
    for (juce::Path::Iterator it (p); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            out.push_back ({ it.x1, it.y1 });
    return out;
}

// Searches for the point with a tolerance of 1e-4 on both axes, which absorbs the rounding of the
// seven-decimal constants. Order, duplicates and extra points go unnoticed, so this proves
// presence and nothing more.
bool hasPoint (const std::vector<juce::Point<float>>& pts, juce::Point<float> q)
{
    for (auto p : pts)
        if (std::abs (p.x - q.x) < 1.0e-4f && std::abs (p.y - q.y) < 1.0e-4f)
            return true;
    return false;
}

struct WaveCase
{
    // Passed in this order to createOscillatorWaveformPath: the slider value, then the waveform
    // index.
    int v, w;
    std::vector<juce::Point<float>> period; // points of the unit period, typed from the formulas
};
} // namespace

TEST (OscillatorWaveformPath, PeriodPointsAndFourCopies)
{
    // For the saw at 1, f = 62/63 = 0.984127 and g = 0.4920635, so the line starts at y = 1 - g =
    // 0.5079365 and jumps at x = 1 - f = 0.015873. At -32 the same rule gives a start of 0.75 and
    // a jump at 0.5. For the pulses p = (0 + 64) / 127 = 0.503937, the x of the edge, and q = 0.25
    // * 0.496063 = 0.1240157, the first level of the transistor pulse.
    const WaveCase cases[] = {
        { 0, 0, { { 0, 0.5f }, { 0, 1 }, { 0.5f, 0.5f }, { 1, 0 }, { 1, 0.5f } } },
        // saw at 1: f = 1 - 1/63, g = f / 2
        { 1, 0, { { 0, 0.5079365f }, { 0.0079365f, 0.5f }, { 0.015873f, 0.4920635f }, { 0.015873f, 0.5f }, { 1, 0.0079365f } } },
        // saw at -32: f = 0.5, g = 0.25
        { -32, 0, { { 0, 0.75f }, { 0.25f, 0.5f }, { 0.5f, 0.25f }, { 0.5f, 0.75f }, { 0.75f, 0.5f }, { 1, 0.25f } } },
        // transistor pulse at 0: p = 64/127, q = 0.25 - 0.25p
        { 0, 1, { { 0, 0.1240157f }, { 0.5039370f, 0.1240157f }, { 0.5039370f, 0.8759843f }, { 1, 0.75f } } },
        { 0, 2, { { 0, 0 }, { 0.5039370f, 0 }, { 0.5039370f, 1 }, { 1, 1 } } },
        // triangle: g > 0.5 and d > 0.5
        { 0,
          3,
          { { -0.2522755f, 0.5f },
            { 0, 0.7460475f },
            { 0, 0.7539215f },
            { 0.2576439f, 0.5f },
            { 0.5039370f, 0.2585554f },
            { 0.7477245f, 0.5f } } },
        // triangle: g <= 0.5, f = 0 below -26, tail
        { -40, 3, { { 0, 0.3422407f }, { 0.1889764f, 0.1590718f }, { 0.5296454f, 0.5f }, { 1, 0.9642879f } } },
        // triangle: g > 0.5, d <= 0.5, h = 1 above 26, tail
        { 50, 3, { { 0, 0.9895220f }, { 0.4956720f, 0.5f }, { 0.8976378f, 0.0959380f }, { 1, 0.1942464f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.v) + " / " + juce::String (c.w));
        const auto pts = pointsOf (createOscillatorWaveformPath (c.v, c.w));
        // The period is repeated from x = -1 to 3, so a point at 0.5 has to turn up at -0.5, 0.5,
        // 1.5 and 2.5. A point that lies left of the period, such as the triangle's -0.2522755, is
        // shifted in the same way.
        for (auto q : c.period)
            for (float shift : { -1.0f, 0.0f, 1.0f, 2.0f })
                EXPECT_TRUE (hasPoint (pts, { q.x + shift, q.y })) << q.x + shift << ", " << q.y;
    }
}

TEST (OscillatorWaveformPath, PulsesAtTheEndsAreFlatAndValuesAreClamped)
{
    // At -64 the pulse width p is 0 and at 63 it is 127/127 = 1, so no edge is left inside the
    // period. The values -200 and 500 must be clamped to those ends and give the same flat line.
    for (int w : { 1, 2 })
        for (int v : { -64, 63, -200, 500 })
        {
            const auto b = createOscillatorWaveformPath (v, w).getBounds();
            // The flat line sits at mid height, not at the pulse's high or low level, and still
            // spans the four periods.
            EXPECT_FLOAT_EQ (b.getY(), 0.5f);
            EXPECT_FLOAT_EQ (b.getHeight(), 0.0f);
            EXPECT_FLOAT_EQ (b.getX(), -1.0f);
            EXPECT_FLOAT_EQ (b.getRight(), 3.0f);
        }
    // Choices 4 to 7 have no waveform to draw, and -1 and 8 are outside the range of choices; both
    // groups give an empty path.
    for (int w : { 4, 5, 6, 7, -1, 8 })
        EXPECT_TRUE (createOscillatorWaveformPath (0, w).isEmpty());
}

TEST (SelectOscillatorWaveform, ButtonsLayoutAndSelection)
{
    const char* glyphs[] = { "W", "1", "3", "2", "_", "`", "T", "V" };
    const int margins[] = { 1, 1, 1, 1, 2, 2, 2, 1 }, insets[] = { 1, 1, 1, 1, 0, 0, 0, 0 };
    // The constructor flag changes button 6: true offers feedback from filter 1, false offers the
    // neighbour oscillator.
    SelectOscillatorWaveform first (true), second (false);
    // 326 / 8 is 40 in whole pixels, so the buttons take 320 px and the last 6 px stay unused.
    first.setSize (326, 30);
    for (int i = 0; i < 8; ++i)
    {
        auto& b = *first.buttons[(size_t) i];
        EXPECT_EQ (b.getButtonText(), glyphs[i]);
        EXPECT_EQ (b.margin, margins[i]);
        EXPECT_EQ (b.bottomInset, insets[i]);
        // Sharing a radio group makes JUCE switch the other buttons off when one is switched on.
        EXPECT_EQ (b.getRadioGroupId(), 2);
        EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (40 * i, 0, 40, 30));
    }
    EXPECT_EQ (first.buttons[6]->getTooltip(), "Select FEEDBACK FROM FILTER 1.");
    EXPECT_EQ (second.buttons[6]->getButtonText(), "U");
    EXPECT_EQ (second.buttons[6]->getTooltip(), "Select NEIGHBOUR oscillator as source.");
    EXPECT_EQ (second.buttons[7]->getTooltip(), "Turn OFF the sound source.");

    ChangeCounter changes (first);
    // Selecting from code must move the toggle state without a change message; otherwise a model
    // update would come back as an edit.
    first.setSelectedIndex (3);
    EXPECT_EQ (first.getSelectedIndex(), 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (first.buttons[(size_t) i]->getToggleState(), i == 3);
    EXPECT_EQ (changes.delivered(), 0);

    // triggerClick posts the click instead of running it, hence the wait. The count is read again
    // at the end to catch a second message, for example from button 3 being switched off by the
    // radio group.
    first.buttons[5]->triggerClick();
    ASSERT_TRUE (tltest::waitUntil ([&] { return changes.count == 1; }));
    EXPECT_EQ (first.getSelectedIndex(), 5);
    EXPECT_TRUE (first.buttons[5]->getToggleState());
    EXPECT_FALSE (first.buttons[3]->getToggleState());
    EXPECT_EQ (changes.delivered(), 1);
}

TEST (SelectOscillatorWaveform, HueColoursEveryButton)
{
    SelectOscillatorWaveform row (true);
    // Hue 3 is used as it is; hue 20 is above 15 and borrows the shades of hue 14, while the
    // button's own hue field still has to read 20.
    for (int hue : { 3, 20 })
    {
        row.setHue (hue);
        const auto colour0 = houseLookAndFeel().getHueShades (hue > 15 ? 14 : hue).bright;
        for (auto& b : row.buttons)
        {
            EXPECT_EQ (b->findColour (0x2002050), colour0);
            // the button's own hue then dims its unlit glyph
            EXPECT_EQ (b->findColour (0x20206204), colour0.withAlpha ((juce::uint8) 0x57));
            EXPECT_EQ (b->hue, hue);
        }
    }
}

namespace
{
// Writes the listener's id and the value into one number, so a log shared by several recorders
// also shows the order of the calls. The log is held by reference and must outlive the recorder.
struct Recorder : OscillatorSelector::Listener
{
    Recorder (std::vector<int>& log, int id) : log (log), id (id) {}
    void oscillatorValueChanged (OscillatorSelector*, int value) override { log.push_back (id * 1000 + value); }
    std::vector<int>& log;
    int id;
};
} // namespace

TEST (OscillatorSelector, ValueSliderAndListeners)
{
    OscillatorSelector osc (true);
    osc.setSize (200, 80);
    EXPECT_EQ (osc.getWaveform(), 2);
    EXPECT_EQ (osc.getValue(), 0);
    EXPECT_EQ (osc.slider.getMinimum(), -64.0);
    EXPECT_EQ (osc.slider.getMaximum(), 63.0);
    EXPECT_EQ (osc.slider.getInterval(), 1.0);
    EXPECT_EQ (osc.slider.getBounds(), osc.getLocalBounds());
    EXPECT_FALSE (osc.slider.isScrollWheelEnabled());

    std::vector<int> log;
    Recorder a (log, 1), b (log, 2);
    osc.addListener (&a);
    osc.addListener (&b);
    // Adding the same listener again must have no effect; a second entry would show up as an extra
    // call in the log.
    osc.addListener (&a);

    osc.setValue (20); // silent: no listener call
    EXPECT_EQ (osc.slider.getValue(), 20.0);
    EXPECT_TRUE (log.empty());
    // The path is emptied on purpose as a marker: if it is still empty after setting 20 again,
    // nothing was rebuilt. The saved copy is then put back.
    const auto before = osc.path;
    osc.path.clear();
    osc.setValue (20); // unchanged: nothing rebuilt
    EXPECT_TRUE (osc.path.isEmpty());
    osc.path = before;

    osc.slider.setValue (-64.0, juce::sendNotificationSync);
    EXPECT_EQ (osc.getValue(), -64);
    // The listener added last is called first, so the log holds 2000 - 64 = 1936 and then 1000 -
    // 64 = 936.
    EXPECT_EQ (log, (std::vector<int> { 2000 - 64, 1000 - 64 }));
    log.clear();
    osc.slider.setValue (63.0, juce::sendNotificationSync);
    EXPECT_EQ (log, (std::vector<int> { 2063, 1063 }));

    // The slider covers the whole widget and is what the pointer meets, so the tooltip has to be
    // handed on to it.
    osc.setTooltip ("Click and drag horizontally to change pulse width.");
    EXPECT_EQ (osc.slider.getTooltip(), "Click and drag horizontally to change pulse width.");
}

TEST (OscillatorSelector, PathTransformAndTexts)
{
    OscillatorSelector osc (false);
    osc.setSize (204, 100);
    // A plain pulse away from its ends reaches both y = 0 and y = 1, so its bounds test the full
    // height of the mapping.
    osc.setWaveform (2);
    osc.setValue (10);
    // Unit x -1..3 maps to ((x + 0.75) * 0.4) * 200 + 2; unit y 0..1 to (y * 96 + 8) * 0.7 + 14.
    const auto b = osc.path.getBounds();
    // The expected edges are x = -18 and 302 and y = 19.6 and 86.8. The wave therefore runs past
    // both sides of the 204 px widget, and its outer ends are cut off when drawn.
    EXPECT_NEAR (b.getX(), -0.25f * 0.4f * 200.0f + 2.0f, 1.0e-3);
    EXPECT_NEAR (b.getRight(), 3.75f * 0.4f * 200.0f + 2.0f, 1.0e-3);
    EXPECT_NEAR (b.getY(), 8.0f * 0.7f + 14.0f, 1.0e-3);
    EXPECT_NEAR (b.getBottom(), 104.0f * 0.7f + 14.0f, 1.0e-3);

    const char* texts[] = { "External Input Left", "External Input Right", "Neighbour", "OFF" };
    for (int w = 4; w < 8; ++w)
    {
        osc.setWaveform (w);
        EXPECT_EQ (osc.waveformText(), texts[w - 4]);
        EXPECT_TRUE (osc.path.isEmpty());
    }
    // The text for choice 6 depends on the constructor flag, as the button in the selection row
    // does.
    OscillatorSelector first (true);
    first.setWaveform (6);
    EXPECT_EQ (first.waveformText(), "Filter 1 Feedback");
}

TEST (OscillatorSelector, DrawsTheWaveInColourZero)
{
    OscillatorSelector osc (true);
    osc.setHue (4);
    osc.setWaveform (2);
    osc.setValue (1);
    const auto image = RenderHarness::snapshot (osc, 200, 80);
    const auto shades = houseLookAndFeel().getHueShades (4);
    int lit = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            lit += RenderHarness::channelDistance (image.getPixelAt (x, y), shades.bright) < 8 ? 1 : 0;
    // The threshold asks for clearly more than a few stray pixels without fixing the exact stroke;
    // the tolerance of 8 per pixel leaves out most blended edge pixels.
    EXPECT_GT (lit, 200);
    EXPECT_LT (RenderHarness::channelDistance (image.getPixelAt (1, 1), shades.darkest), 4);
}

// The wave turns grey (colour 0 at saturation 0) only while a real mouse button holds the slider.
TEST (OscillatorSelector, GreyedWhileTheSliderIsHeld)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();
    OscillatorSelector osc (true);
    osc.setHue (4);
    osc.setWaveform (0);
    osc.setBounds (60, 60, 200, 80);
    // The widget needs a window of its own, since real pointer events are delivered to native
    // windows.
    osc.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    osc.setVisible (true);
    ASSERT_TRUE (tltest::waitUntil ([&] { return osc.isShowing(); }));

    const auto colour0 = houseLookAndFeel().getHueShades (4).bright;
    const auto grey = colour0.withSaturation (0.0f);
    // The two colours must lie well beyond the matching tolerance of 8, or the counts below could
    // not tell them apart.
    ASSERT_GT (RenderHarness::channelDistance (colour0, grey), 40);
    const auto countNear = [] (const juce::Image& image, juce::Colour c)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += RenderHarness::channelDistance (image.getPixelAt (x, y), c) < 8 ? 1 : 0;
        return n;
    };

    const auto idle = RenderHarness::snapshot (osc, 200, 80);
    EXPECT_GT (countNear (idle, colour0), 200);
    EXPECT_EQ (countNear (idle, grey), 0);

    ASSERT_TRUE (input.moveToUntil (XTestInput::centreOf (osc), [&] { return osc.slider.isMouseOver(); }))
        << "the pointer never reached the slider";
    input.press();
    ASSERT_TRUE (tltest::waitUntil ([&] { return osc.slider.isMouseButtonDown(); }));
    // The picture has to be taken between press and release; it is judged once the button is up
    // again.
    const auto held = RenderHarness::snapshot (osc, 200, 80);
    input.release();
    ASSERT_TRUE (tltest::waitUntil ([&] { return !osc.slider.isMouseButtonDown(); }));
    EXPECT_GT (countNear (held, grey), 200);
    EXPECT_EQ (countNear (held, colour0), 0);
    EXPECT_EQ (osc.getValue(), 0); // a press without a drag keeps the pulse width

    const auto released = RenderHarness::snapshot (osc, 200, 80);
    EXPECT_GT (countNear (released, colour0), 200);
    osc.removeFromDesktop();
}

TEST (SUBOscSelector, ChoicesWithoutTitle)
{
    SUBOscSelector sub;
    sub.setSize (300, 30);
    ASSERT_EQ (sub.getNumButtons(), 5);
    const char* shows[] = { "OFF", "|", "[", "}", "5th" };
    for (int i = 0; i < 5; ++i)
    {
        auto* b = sub.getChoice (i);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getButtonText(), shows[i]);
        EXPECT_EQ (b->getWidth(), 40);
        EXPECT_EQ (b->getHeight(), 24);
        // The three middle choices are icon-font buttons and the outer two, "OFF" and "5th", are
        // plain text, so the cast must fail for 0 and 4.
        const bool icon = i >= 1 && i <= 3;
        EXPECT_EQ (dynamic_cast<ColourfulFontButton*> (b) != nullptr, icon);
        if (auto* f = dynamic_cast<ColourfulFontButton*> (b))
        {
            EXPECT_EQ (f->margin, 4);
            EXPECT_EQ (f->bottomInset, 0);
        }
    }
    // An empty title area means that the row gives no space to a heading.
    EXPECT_TRUE (sub.getTitle().getBounds().isEmpty());
    EXPECT_TRUE (sub.getChoice (1)->getTooltip().startsWith ("Adds a square waveform, ONE OCTAVE below"));
    EXPECT_TRUE (sub.getChoice (4)->getTooltip().endsWith ("using just one track."));

    ChangeCounter changes (sub);
    sub.getChoice (2)->triggerClick();
    ASSERT_TRUE (tltest::waitUntil ([&] { return changes.count > 0; }));
    EXPECT_EQ (sub.selectedIndex, 2);
    EXPECT_FALSE (sub.getChoice (0)->getToggleState());

    sub.setHue (8);
    const auto colour0 = houseLookAndFeel().getHueShades (8).bright;
    for (int i = 0; i < 5; ++i) // colour 0, then the text choices' own hue dims their unlit text
        EXPECT_EQ (sub.getChoice (i)->findColour (0x2002050).withAlpha ((juce::uint8) 0xff), colour0);
}
