#include <gtest/gtest.h>

#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "gui_faltrum/OperatorControls.h"
#include "gui_harness/RenderHarness.h"

using namespace Faltrum;

namespace
{
/** Records every callback of the three controls, tagged by which listener got it. */
struct Recorder : HarmonicsComponent::Listener, DetuneComponent::Listener, FeedbackComponent::Listener
{
    explicit Recorder (std::vector<std::pair<int, double>>& l, int t) : log (l), tag (t) {}
    void harmonicsChanged (double v) override { log.emplace_back (tag, v); }
    void detuneChanged (double v) override { log.emplace_back (tag, v); }
    void feedbackChanged (double v) override { log.emplace_back (tag, v); }
    std::vector<std::pair<int, double>>& log;
    int tag;
};

int visibleFrame (const FramedValueControl& c)
{
    int shown = -1, count = 0;
    for (size_t i = 0; i < c.getFrames().size(); ++i)
        if (c.getFrames()[i]->isVisible() && c.getFrames()[i]->getAlpha() > 0.0f)
        {
            shown = (int) i;
            ++count;
        }
    return count == 1 ? shown : -1 - count;
}

TEST (OperatorControls, HarmonicsFrames)
{
    HarmonicsComponent h;
    ASSERT_EQ (h.getFrames().size(), 27u);
    for (const auto& f : h.getFrames())
        EXPECT_TRUE (f->hasDrawable());
    EXPECT_EQ (HarmonicsComponent::frameNames().size(), 27);
    EXPECT_EQ (HarmonicsComponent::frameNames()[14], "Odd Even Mix");
    EXPECT_TRUE (h.isOpaque());
    // Built: every frame transparent, none chosen yet.
    EXPECT_EQ (visibleFrame (h), -1);

    const std::pair<double, int> cases[] = { { 0, 0 },   { 0.95, 0 }, { 0.97, 1 }, { 13, 13 }, { -13, 13 }, { 25.9, 26 },
                                             { 25, 25 }, { 26, 26 },  { -26, 26 }, { 40, 26 }, { -1e9, 26 } };
    for (const auto& [v, frame] : cases)
    {
        h.setValue (v);
        EXPECT_EQ (h.getFrameIndex(), frame) << v;
        EXPECT_EQ (visibleFrame (h), frame) << v;
    }
    h.setValue (0);
    EXPECT_EQ (HarmonicsComponent::frameNames()[h.getFrameIndex()], "Sine 1");
    h.setValue (26);
    EXPECT_EQ (HarmonicsComponent::frameNames()[h.getFrameIndex()], "Bell 3");

    // Stretched and centred over the whole control, not mirrored.
    h.setSize (88, 32);
    EXPECT_EQ (h.getFrames()[0]->placement.getFlags(), 100);
    EXPECT_EQ (h.getFrames()[5]->getBounds(), juce::Rectangle<int> (0, 0, 88, 32));
    EXPECT_TRUE (h.getFrames()[5]->getTransform().isIdentity());
}

TEST (OperatorControls, DetuneFramesAreMirroredAndNotResized)
{
    DetuneComponent d;
    ASSERT_EQ (d.getFrames().size(), 64u);
    const std::pair<double, int> cases[] = { { 0, 0 },    { 1.99, 0 },    { 2, 1 },    { 64, 32 },
                                             { 127, 63 }, { 127.99, 63 }, { 500, 63 }, { -3, 0 } };
    for (const auto& [v, frame] : cases)
    {
        d.setValue (v);
        EXPECT_EQ (visibleFrame (d), frame) << v;
    }
    d.setSize (80, 28);
    EXPECT_EQ (d.getFrames()[0]->placement.getFlags(), 804);
    EXPECT_EQ (d.getFrames()[3]->getTransform(), juce::AffineTransform (-1, 0, 80, 0, 1, 0));
    EXPECT_EQ (d.getFrames()[3]->getBounds(), juce::Rectangle<int> (0, 0, 80, 28));
}

TEST (OperatorControls, DragArithmetic)
{
    struct Case
    {
        int control; // 0 harmonics, 1 detune, 2 feedback
        double start;
        juce::Point<float> offset;
        int mods;
        double expected;
    };
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    const Case cases[] = {
        { 0, 0, { 0, -300 }, 0, 26 },                                                                   // clamped, not 30
        { 0, 0, { 0, -300 }, ctrl, 3 },                                                                 // fine steps
        { 0, 0, { 50, 0 }, 0, 5 },                                                                      // right raises harmonics
        { 0, 0, { 0, 400 }, 0, -26 },                                                                   // down to the lower end
        { 0, 10, { 20, 30 }, ctrl, 9.9 },                                                               // 10 + 0.2 - 0.3
        { 1, 64, { 100, 0 }, 0, 54 },                                                                   // right lowers detune
        { 1, 64, { 0, 100 }, 0, 54 },                                                                   // down lowers it
        { 1, 64, { -50, -50 }, 0, 74 },                                                                 // up and left add
        { 1, 64, { -100, 0 }, ctrl, 65 }, { 1, 5, { 0, 300 }, 0, 0 },     { 2, 60, { 10, -5 }, 0, 75 }, // feedback: + dx - dy, no fine mode
        { 2, 60, { 10, -5 }, ctrl, 75 },  { 2, 100, { 100, 0 }, 0, 127 }, { 2, 10, { -20, 0 }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        HarmonicsComponent h;
        DetuneComponent d;
        FeedbackComponent f;
        juce::Component* target = c.control == 0 ? (juce::Component*) &h : c.control == 1 ? (juce::Component*) &d : &f;
        target->setSize (80, 28);
        std::vector<std::pair<int, double>> log;
        Recorder r (log, 0);
        h.addListener (&r);
        d.addListener (&r);
        f.addListener (&r);
        h.setValue (c.start);
        d.setValue (c.start);
        f.setValue (c.start);
        EXPECT_TRUE (log.empty()) << "setValue notifies no one";

        const juce::Point<float> from (40, 14);
        dragOn (*target, from, from + c.offset, c.mods);
        const double value = c.control == 0 ? h.getValue() : c.control == 1 ? d.getValue() : f.getValue();
        EXPECT_NEAR (value, c.expected, 1e-9) << c.control << " " << c.offset.toString();
        // The drag step and the release each report the same final value.
        ASSERT_EQ (log.size(), 2u);
        EXPECT_NEAR (log[0].second, c.expected, 1e-9);
        EXPECT_NEAR (log[1].second, c.expected, 1e-9);
    }
}

TEST (OperatorControls, ClicksListenersAndRelease)
{
    HarmonicsComponent h;
    h.setSize (88, 32);
    h.setValue (7);
    std::vector<std::pair<int, double>> log;
    Recorder first (log, 1), second (log, 2);
    h.addListener (&first);
    h.addListener (&second);
    h.addListener (&first); // a second add is ignored

    // A click without movement changes nothing and calls no one.
    h.mouseDown (dragEventOn (h, { 10, 10 }, { 10, 10 }));
    h.mouseUp (dragEventOn (h, { 10, 10 }, { 10, 10 }));
    EXPECT_EQ (h.getValue(), 7);
    EXPECT_TRUE (log.empty());

    // Two drag steps and the release: the most recent listener first, once each per step.
    h.mouseDown (dragEventOn (h, { 10, 10 }, { 10, 10 }));
    h.mouseDrag (dragEventOn (h, { 10, 10 }, { 10, 0 }));
    h.mouseDrag (dragEventOn (h, { 10, 10 }, { 10, -10 }));
    h.mouseUp (dragEventOn (h, { 10, 10 }, { 10, -10 }));
    const std::vector<std::pair<int, double>> expected { { 2, 8 }, { 1, 8 }, { 2, 9 }, { 1, 9 }, { 2, 9 }, { 1, 9 } };
    ASSERT_EQ (log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i)
    {
        EXPECT_EQ (log[i].first, expected[i].first) << i;
        EXPECT_NEAR (log[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_EQ (visibleFrame (h), 9);

    // A second press starts from where the drag left off.
    log.clear();
    h.removeListener (&second);
    dragOn (h, { 0, 0 }, { 0, -10 });
    EXPECT_NEAR (h.getValue(), 10, 1e-9);
    EXPECT_EQ (log.size(), 2u);
}

TEST (OperatorControls, PicturesFillTheirBackground)
{
    HarmonicsComponent h;
    h.setValue (0);
    const auto image = RenderHarness::snapshot (h, 101, 76);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff262a29));
    EXPECT_EQ (image.getPixelAt (99, 74), juce::Colour (0xff262a29));
    // One period of the sine at natural size: its crest and trough in the stroke colour.
    EXPECT_LT (distanceTo (image.getPixelAt (25, 10), 0xff444f4d), 12);
    EXPECT_LT (distanceTo (image.getPixelAt (75, 65), 0xff444f4d), 12);
    EXPECT_EQ (image.getPixelAt (25, 38), juce::Colour (0xff262a29));

    // Detune frame 0: three flat lines at 17.55, 29.65, 41.7 of a 74 x 59 drawing, centred at natural size.
    DetuneComponent d;
    d.setValue (0);
    const auto lines = RenderHarness::snapshot (d, 80, 63);
    const int top = (63 - 59) / 2;
    for (float y : { 17.55f, 29.65f, 41.7f })
        EXPECT_LT (distanceTo (lines.getPixelAt (40, top + (int) y), 0xff444f4d), 12) << y;
    EXPECT_EQ (lines.getPixelAt (40, top + 23), juce::Colour (0xff262a29));

    // Detune bends mirrored: before mirroring the upper line rises at its right end, so on screen at its left.
    d.setValue (127);
    const auto bent = RenderHarness::snapshot (d, 80, 63);
    const auto rowOfTopLine = [&] (int x)
    {
        for (int y = 0; y < 63; ++y)
            if (distanceTo (bent.getPixelAt (x, y), 0xff444f4d) < 12)
                return y;
        return -1;
    };
    EXPECT_LT (rowOfTopLine (6), rowOfTopLine (74));
}

TEST (OperatorControls, FeedbackSquares)
{
    EXPECT_TRUE (FeedbackComponent::squaresFor (0, 80, 28).empty());
    const auto one = FeedbackComponent::squaresFor (12, 80, 28);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_NEAR (one[0].getWidth(), 150.0 * 12 / 127, 1e-4);
    EXPECT_NEAR (one[0].getWidth(), 14.17, 0.01);
    // Centred on (w' / 2 + 4, h' / 2 + 4) = (40, 14).
    EXPECT_NEAR (one[0].getCentreX(), 40.0f, 1e-4);
    EXPECT_NEAR (one[0].getCentreY(), 14.0f, 1e-4);
    const auto all = FeedbackComponent::squaresFor (127, 80, 28);
    ASSERT_EQ (all.size(), 11u);
    EXPECT_EQ (all[0].getWidth(), 150.0f);
    EXPECT_EQ (all[10].getWidth(), 0.0f);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_EQ (all[i].getPosition(), all[0].getPosition() + juce::Point<float> (8.0f * i, 8.0f * i));
    EXPECT_EQ (FeedbackComponent::squaresFor (127, 4, 2)[0].getPosition(), juce::Point<float> (4 - 75, 4 - 75));

    // Drawn rotated about the centre in the hue's shades 3 (background) and 2 (squares).
    FeedbackComponent f;
    f.setSize (80, 28);
    f.setHue (3);
    f.setValue (12);
    const auto& shades = houseLookAndFeel().getHueShades (3);
    auto rec = RenderHarness::recordComponent (f);
    ASSERT_FALSE (rec.ops.empty());
    EXPECT_EQ (rec.ops[0].colour, shades.darkest);
    EXPECT_EQ (rec.pixel (2, 2), shades.darkest);
    bool squareDrawn = false;
    for (size_t i = 1; i < rec.ops.size(); ++i)
        squareDrawn = squareDrawn || rec.ops[i].colour == shades.dark;
    EXPECT_TRUE (squareDrawn);
    // The square's corner points up after the turn: the pixel 10 px straight above the centre is lit,
    // while one at the unrotated corner (33, 7) is not.
    EXPECT_LT (distanceTo (rec.pixel (40, 4), shades.dark.getARGB()), 60);
    EXPECT_EQ (rec.pixel (33, 7), shades.darkest);

    // Out-of-range hue: row 14.
    f.setHue (99);
    EXPECT_EQ (RenderHarness::recordComponent (f).pixel (2, 2), houseLookAndFeel().getHueShades (14).darkest);

    // Under another look-and-feel: nothing at all.
    juce::LookAndFeel_V4 other;
    f.setLookAndFeel (&other);
    EXPECT_TRUE (RenderHarness::recordComponent (f).ops.empty());
    f.setLookAndFeel (nullptr);
}
} // namespace
