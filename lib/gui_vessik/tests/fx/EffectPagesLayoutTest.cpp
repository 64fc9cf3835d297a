/*
 * Checks where the four effect pages place their controls and what they paint beneath them. A
 * layout test sizes a page so that its columns come out as whole pixels, compares exact bounds,
 * then hands it to a helper that resizes it to extreme sizes, so that call has to come last. The
 * paint tests record the page's own drawing without its children and probe it by pixel colour and
 * by counting title glyphs. The last test renders the pages together with their controls over an
 * opaque backdrop and compares the images with stored goldens.
 */
#include "FxPagesFixture.h"

#include "GuiTestEnvironment.h"

namespace tltest
{
using namespace Vessik;
using R = juce::Rectangle<int>;

namespace
{
/** Every child's size is at least zero, at any page size. */
void expectNoNegativeSizes (juce::Component& page)
{
    // The pages keep a margin of 8 on each side. At 40 wide an eight-column page has 24 left, so
    // its columns are 3 wide, and a graph inset by 8 on both sides of two columns would get 6 - 16
    // = -10 unless the layout stops at zero. The tall and the flat size starve one axis at a time.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (10, 12), juce::Point<int> (40, 300), juce::Point<int> (900, 30) })
    {
        page.setSize (size.x, size.y);
        for (auto* child : page.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << size.toString() << " " << child->getName();
            EXPECT_GE (child->getHeight(), 0) << size.toString() << " " << child->getName();
        }
    }
}

/** What the page itself paints, under its controls. */
RenderHarness::Recording ownPaint (juce::Component& page)
{
    // Calls paint directly, so no child draws and a probe under a knob still sees the box.
    return RenderHarness::record (page.getWidth(), page.getHeight(), [&] (juce::Graphics& g) { page.paint (g); });
}

/** The glyphs of one colour drawn inside an area. */
int glyphsIn (const RenderHarness::Recording& rec, juce::Rectangle<float> area, juce::Colour colour)
{
    // A glyph counts by its centre, so one that overhangs the edge still belongs to the area. A
    // space leaves no glyph: "Chorus Width" has 12 characters and gives 11.
    int n = 0;
    for (const auto& op : rec.opsOfKind (RenderHarness::DrawOp::Kind::glyph))
        if (op.colour == colour && area.contains (op.bounds.getCentre()))
            ++n;
    return n;
}
} // namespace

// 416 x 216: iw 400, col 50, ih 200; the top row is 78 high, the bottom row starts at 90.
TEST_F (FxPagesTest, ChorusLayout)
{
    auto p = chorus();
    // Eight columns share the inner width, (416 - 16) / 8 = 50. The graph box takes two of them, x
    // 158 to 258, between the width and pre-delay knobs.
    p->setSize (416, 216);
    EXPECT_EQ (p->volume.getBounds(), R (358, 8, 50, 204));
    EXPECT_EQ (p->depthLabel.getBounds(), R (8, 8, 50, 16));
    EXPECT_EQ (p->depth.getBounds(), R (8, 24, 50, 56));
    EXPECT_EQ (p->speed.getBounds(), R (58, 24, 50, 56));
    EXPECT_EQ (p->width.getBounds(), R (108, 24, 50, 56));
    EXPECT_EQ (p->preDelay.getBounds(), R (258, 24, 50, 56));
    EXPECT_EQ (p->feedback.getBounds(), R (308, 24, 50, 56));
    // The box around it is (158, 8, 100, 72). The graph stands in by 8 at the sides, which leaves
    // 84, and starts 24 down to keep the title clear.
    EXPECT_EQ (p->chorusGraph.getBounds(), R (166, 32, 84, 38));
    EXPECT_EQ (p->delayLabel.getBounds(), R (8, 90, 50, 18));
    // Wider than its column and centred on it: 8 + (50 - 52) / 2 = 7. The reverb send, 56 wide,
    // starts at 58 - 3 = 55 in the same way, so the two bounds overlap by 4 pixels.
    EXPECT_EQ (p->delaySend.getBounds(), R (7, 108, 52, 61));
    EXPECT_EQ (p->reverbLabel.getBounds(), R (58, 90, 50, 20));
    EXPECT_EQ (p->reverbSend.getBounds(), R (55, 110, 56, 58));
    EXPECT_EQ (p->hpFilterLabel.getBounds(), R (108, 90, 50, 16));
    EXPECT_EQ (p->hpFilter.getBounds(), R (108, 106, 50, 54));
    EXPECT_EQ (p->inputFilter.getBounds(), R (166, 106, 84, 86));
    EXPECT_EQ (p->lpFilter.getBounds(), R (258, 106, 50, 54));
    expectNoNegativeSizes (*p);
}

// 616 x 216: iw 600, col 75, ih 200, half 100.
TEST_F (FxPagesTest, DelayLayout)
{
    auto p = delay();
    p->setSize (616, 216);
    EXPECT_EQ (p->volume.getBounds(), R (533, 8, 75, 204));
    EXPECT_EQ (p->timeLabel.getBounds(), R (8, 8, 75, 16));
    EXPECT_EQ (p->time.getBounds(), R (8, 24, 75, 54));
    EXPECT_EQ (p->feedbackLabel.getBounds(), R (8, 113, 75, 16));
    EXPECT_EQ (p->feedback.getBounds(), R (8, 129, 75, 56));
    EXPECT_EQ (p->ring.getBounds(), R (91, 16, 134, 184));
    EXPECT_EQ (p->width.getBounds(), R (233, 24, 75, 54));
    EXPECT_EQ (p->hpFilter.getBounds(), R (233, 129, 75, 54));
    // With no label above it the switch starts at the top margin, 8, where the labelled knobs of
    // this row start at 24.
    EXPECT_EQ (p->pingPong->getBounds(), R (308, 8, 75, 52));
    EXPECT_EQ (p->overdrive.getBounds(), R (383, 24, 75, 54));
    // 56 wide and centred in the column at 458: (75 - 56) / 2 gives 9 in whole pixels, hence 467.
    EXPECT_EQ (p->reverbSend.getBounds(), R (467, 24, 56, 58));
    EXPECT_EQ (p->inputFilter.getBounds(), R (316, 132, 134, 60));
    EXPECT_EQ (p->lpFilterLabel.getBounds(), R (458, 113, 75, 16));
    EXPECT_EQ (p->lpFilter.getBounds(), R (458, 129, 75, 54));
    EXPECT_TRUE (p->pingPong->vertical);
    expectNoNegativeSizes (*p);
}

TEST_F (FxPagesTest, ReverbLayout)
{
    auto p = reverb();
    // The lower labels start 4 below the half line, 108 + 4 = 112, against 113 on the delay page.
    p->setSize (616, 216);
    EXPECT_EQ (p->volume.getBounds(), R (533, 8, 75, 204));
    EXPECT_EQ (p->decayLabel.getBounds(), R (8, 8, 75, 16));
    EXPECT_EQ (p->decayTime.getBounds(), R (8, 24, 75, 84)); // half - 16, no upper limit
    EXPECT_EQ (p->preDelayLabel.getBounds(), R (8, 112, 75, 16));
    EXPECT_EQ (p->preDelay.getBounds(), R (8, 128, 75, 54));
    EXPECT_EQ (p->decayGraph.getBounds(), R (91, 16, 134, 184));
    EXPECT_EQ (p->frequency.getBounds(), R (233, 24, 75, 54));
    EXPECT_EQ (p->hpFilter.getBounds(), R (233, 128, 75, 54));
    EXPECT_EQ (p->shelving.getBounds(), R (316, 32, 134, 60));
    EXPECT_EQ (p->inputFilter.getBounds(), R (316, 132, 134, 60));
    EXPECT_EQ (p->gain.getBounds(), R (458, 24, 75, 54));
    EXPECT_EQ (p->lpFilter.getBounds(), R (458, 128, 75, 54));
    expectNoNegativeSizes (*p);
}

TEST_F (FxPagesTest, ExternalInputLayout)
{
    auto p = extIn();
    // Four columns of 100 here. The reverb send is 82 wide and centred in the third: 208 + (100 -
    // 82) / 2 = 217.
    p->setSize (416, 216);
    EXPECT_EQ (p->volume.getBounds(), R (308, 8, 100, 204));
    EXPECT_EQ (p->chorusLabel.getBounds(), R (8, 8, 100, 16));
    EXPECT_EQ (p->chorusSend.getBounds(), R (8, 24, 100, 57));
    EXPECT_EQ (p->delayLabel.getBounds(), R (108, 8, 100, 16));
    EXPECT_EQ (p->delaySend.getBounds(), R (108, 24, 100, 57));
    EXPECT_EQ (p->reverbLabel.getBounds(), R (208, 8, 100, 16));
    EXPECT_EQ (p->reverbSend.getBounds(), R (217, 24, 82, 57));
    EXPECT_EQ (p->panLabel.getBounds(), R (208, 112, 100, 16));
    EXPECT_EQ (p->pan.getBounds(), R (208, 128, 100, 54));
    expectNoNegativeSizes (*p);
}

//==============================================================================
// Drawing: the boxes, their side lines and titles by probes, then one tolerant golden per page.

TEST_F (FxPagesTest, ChorusPaintsItsBoxesLinesAndTitles)
{
    auto p = chorus();
    p->setSize (416, 216);
    // The hue has to be set before the recording. The expected shades come from the same hue
    // number, so the probes hold no fixed colours.
    p->setHue (12);
    const auto& shades = houseLookAndFeel().getHueShades (12);
    const auto rec = ownPaint (*p);
    // The chorus graph's box (158, 8, 100, 72), its lines at y 43..44; the filter's (158, 82, 100, 126), lines at 144..145.
    EXPECT_EQ (rec.pixel (160, 10), shades.darkest);
    EXPECT_EQ (rec.pixel (255, 78), shades.darkest);
    // x 151 lies left of the box and 264 right of it, so these pixels are dark because a side line
    // runs there. The probe at y 30 shows that the box itself does not reach that far.
    EXPECT_EQ (rec.pixel (151, 43), shades.darkest);
    EXPECT_EQ (rec.pixel (264, 44), shades.darkest);
    EXPECT_NE (rec.pixel (151, 30), shades.darkest);
    EXPECT_EQ (rec.pixel (160, 200), shades.darkest);
    EXPECT_EQ (rec.pixel (151, 144), shades.darkest);
    EXPECT_NE (rec.pixel (151, 120), shades.darkest);
    // "Chorus Width" and "Input Filtering" at the tops of their boxes.
    EXPECT_EQ (glyphsIn (rec, { 158.0f, 14.0f, 100.0f, 18.0f }, shades.bright), 11);
    EXPECT_GE (glyphsIn (rec, { 158.0f, 88.0f, 100.0f, 18.0f }, shades.bright), 10); // shortened with an ellipsis when too long
}

TEST_F (FxPagesTest, DelayAndReverbPaintTheirBoxes)
{
    auto d = delay();
    d->setSize (616, 216);
    d->setHue (11);
    const auto& dShades = houseLookAndFeel().getHueShades (11);
    auto rec = ownPaint (*d);
    // Ring box (83, 8, 150, 200), lines at a quarter: y 58; filter box (308, 112, 150, 96), lines at 116 + 42 = 158.
    EXPECT_EQ (rec.pixel (85, 10), dShades.darkest);
    EXPECT_EQ (rec.pixel (78, 57), dShades.darkest);
    EXPECT_EQ (rec.pixel (237, 57), dShades.darkest);
    EXPECT_EQ (rec.pixel (302, 157), dShades.darkest);
    EXPECT_EQ (rec.pixel (462, 157), dShades.darkest);
    EXPECT_EQ (glyphsIn (rec, { 308.0f, 114.0f, 150.0f, 18.0f }, dShades.bright), 14); // "Input Filtering"

    auto r = reverb();
    r->setSize (616, 216);
    r->setHue (14);
    const auto& rShades = houseLookAndFeel().getHueShades (14);
    rec = ownPaint (*r);
    // Shelving box (308, 7, 150, 97), lines 12 long at its middle y 55; decay box (83, 8, 150, 200), one line on the left at 58.
    EXPECT_EQ (rec.pixel (310, 8), rShades.darkest);
    // The lines cover x 296 to 308 and 458 to 470. The probes sit near their outer ends, so a
    // clearly shorter line would miss them.
    EXPECT_EQ (rec.pixel (297, 55), rShades.darkest);
    EXPECT_EQ (rec.pixel (468, 55), rShades.darkest);
    EXPECT_EQ (rec.pixel (73, 57), rShades.darkest);
    EXPECT_NE (rec.pixel (237, 57), rShades.darkest);
    EXPECT_EQ (glyphsIn (rec, { 308.0f, 12.0f, 150.0f, 18.0f }, rShades.bright), 16); // "Feedback Shelving"
}

TEST_F (FxPagesTest, PagesUnderAnotherLookDrawNoBoxes)
{
    auto c = chorus();
    juce::LookAndFeel_V4 other;
    c->setLookAndFeel (&other);
    c->setSize (416, 216);
    const auto rec = RenderHarness::record (416, 216, [&] (juce::Graphics& g) { c->paint (g); });
    EXPECT_TRUE (rec.ops.empty());
    // The look is declared after the page and so destroyed before it; the page has to let go of it
    // first.
    c->setLookAndFeel (nullptr);
}

TEST_F (FxPagesTest, PagesMatchTheirGoldens)
{
    // An opaque parent gives the goldens a fixed background wherever a page leaves pixels
    // unpainted.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e1e1e)); }
    };
    auto shot = [] (juce::Component& page, int hue, int w, int h, const char* name)
    {
        if (auto* hued = dynamic_cast<HasHue*> (&page))
            hued->setHue (hue);
        Backdrop back;
        back.addAndMakeVisible (page);
        page.setBounds (0, 0, w, h);
        expectMatchesGolden (RenderHarness::snapshot (back, w, h), name);
        back.removeChildComponent (&page);
    };
    auto c = chorus();
    shot (*c, 12, 600, 216, "VessikChorusPanel");
    auto d = delay();
    shot (*d, 11, 600, 216, "VessikDelayPanel");
    auto r = reverb();
    shot (*r, 14, 600, 216, "VessikReverbPanel");
    auto e = extIn();
    shot (*e, 10, 416, 216, "VessikExtInPanel");
}
} // namespace tltest
