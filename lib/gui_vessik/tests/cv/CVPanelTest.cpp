/*
 * Checks the page of one CV output against a simulated instrument that is started afresh for each
 * test. Values come in on two paths: a test hands them straight to the panel's listener, or stores
 * them in the model and polls the rig so that they travel to the controls. Edits go the other way,
 * from a knob or button to the controller log of the simulated device, where the tests look for
 * them. The rig has to be running before a panel is built on its processor. Further tests pin
 * rectangles, recorded drawing and golden images.
 */
#include "VessikTestEnvironment.h"

#include "GuiTestEnvironment.h"
#include "gui_machine/MenuRunner.h"
#include "gui_vessik/CVPanel.h"
#include "vessik_model/VessikParameterIds.h"

#include <random>

namespace tltest
{
using namespace Vessik;

namespace
{
class CVPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { rig = startedVessikRig(); }

    Cv& cv() { return rig->model().getKit().getCv(); }
    Globals& globals() { return rig->model().getGlobals(); }

    std::unique_ptr<CVPanel> panel (int output, int w = 365, int h = 288)
    {
        auto p = std::make_unique<CVPanel> (rig->processor(), output);
        p->setSize (w, h);
        rig->tick (2);
        return p;
    }

    /** The globals' type of an output as the instrument reports it, then one poll. */
    void setType (CVPanel& p, int type)
    {
        // The value goes straight to the panel's listener and is not set in the globals, so a type
        // outside the valid range can be tried as well. The identifier comes from the panel's own
        // index.
        p.onDataChanged (&globals(), getCvOutputTypeId ((std::uint64_t) p.outputIndex), type);
        rig->tick();
    }

    /** True once the instrument has taken the CV controller value of that parameter. */
    bool instrumentTook (const juce::Identifier& id, int value)
    {
        int transmit = 0;
        if (!cv().getTransmitNumber (id, transmit))
            return false;
        return waitUntil (
            [&]
            {
                // The key holds the transmit number in its upper 16 bits and 5 in its lower ones,
                // so number 3 gives 0x00030005. Each poll goes through the whole log, so a
                // matching entry made before this call counts too; a test that must tell them
                // apart has to clear the log first.
                for (const auto& item : rig->device.controllerLog())
                    if (item.type == 11 && item.argument == 5 && item.key == ((std::uint32_t) transmit << 16 | 5u) &&
                        item.value == (std::uint16_t) value)
                        return true;
                return false;
            },
            5000);
    }

    /** A right press on a child at its centre, delivered as the child gets it; the menu is answered with
        `answer` and its parameter noted. */
    juce::String rightClick (CVPanel& p, juce::Component& child, int answer)
    {
        // The runner has to be in place before the press, because the press opens the menu and the
        // runner answers it instead of a user. The identifier is read while the menu is up. If no
        // menu opens, the returned text stays empty.
        juce::String shownFor;
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                shownFor = p.menu.getParameterId().toString();
                return answer;
            });
        press (p, child, juce::ModifierKeys::rightButtonModifier);
        return shownFor;
    }

    /** A press at a child's centre as the panel hears it through its listener on nested children. */
    static void press (CVPanel& p, juce::Component& child, juce::ModifierKeys mods)
    {
        // The child is both the event's component and its origin, and the position is relative to
        // the child, yet the call goes to the panel. That is the form in which JUCE calls a
        // listener on nested children; the child's own mouseDown is not called here.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = child.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        p.mouseDown (juce::MouseEvent (source, centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &child, &child, now, centre, now, 1, false));
    }

    // Panels keep working on this rig's processor. Tests hold them in local variables, which are
    // destroyed before the fixture and its rig.
    std::unique_ptr<VessikEditorRig> rig;
};

// Lists the visible controls and graphs in this fixed order. Vectors compare element by element,
// so an expected list has to follow the same order. isVisible reads the component's own flag,
// which works for a panel that was never put in a window.
std::vector<juce::Component*> shown (CVPanel& p)
{
    std::vector<juce::Component*> out;
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &p.coarseKnob, &p.fineKnob, &p.bendKnob, &p.slideKnob, &p.sourceSelector, &p.valueKnob, &p.clockKnob, &p.groundedGraph,
             &p.valueGraph, &p.pitchGraph, &p.trigGraph, &p.gateGraph, &p.clockGraph })
        if (c->isVisible())
            out.push_back (c);
    return out;
}
} // namespace

// Each type value shows its name, its one graph and only its controls; a type change lays out anew.
TEST_F (CVPanelTest, TypeTableChoosesNameGraphAndControls)
{
    auto p = panel (0);
    // The type state is one above the type, so Grounded, type 0, reads as 1.
    EXPECT_EQ (p->getTypeState(), 1 + valueOf (globals(), getCvOutputTypeId (0)));
    struct Case
    {
        int type;
        const char* name;
        std::vector<juce::Component*> expected;
    };
    // One panel runs through all the cases in this order, so each also proves that the controls of
    // the type before it are hidden again. Type 3 stands between the two pitch types to make the
    // pitch page disappear and come back.
    const Case cases[] = {
        { 0, "Grounded", { &p->groundedGraph } },
        { 1, "Pitch V/Oct", { &p->coarseKnob, &p->fineKnob, &p->bendKnob, &p->slideKnob, &p->sourceSelector, &p->pitchGraph } },
        { 3, "Value Linear", { &p->valueKnob, &p->valueGraph } },
        { 2, "Pitch Hz/V", { &p->coarseKnob, &p->fineKnob, &p->bendKnob, &p->slideKnob, &p->sourceSelector, &p->pitchGraph } },
        { 4, "Note Trig", { &p->sourceSelector, &p->trigGraph } },
        { 5, "Gate", { &p->sourceSelector, &p->gateGraph } },
        { 6, "Clock", { &p->clockKnob, &p->clockGraph } },
        { -1, "Error", {} },
        { 7, "Error", {} },
        { std::numeric_limits<int>::max(), "Error", {} },
        { std::numeric_limits<int>::min(), "Error", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        setType (*p, c.type);
        EXPECT_EQ (p->typeLabel.getText(), juce::String (c.name));
        EXPECT_EQ (shown (*p), c.expected);
        EXPECT_EQ (p->sourceLabel.isVisible(), p->sourceSelector.isVisible());
        EXPECT_EQ (p->valueLabel.isVisible(), p->valueKnob.isVisible());
    }
}

// The instrument's initial calibration reaches the graphs; the page writes nothing into the globals.
TEST_F (CVPanelTest, GraphsFollowTheGlobalsCalibration)
{
    const int before[] = { valueOf (globals(), getCvOutputTrigLevelId (1)), valueOf (globals(), getCvOutputValueVoltageMaxId (1)) };
    auto p = panel (1);
    EXPECT_DOUBLE_EQ (p->trigGraph.level, 5.0);
    EXPECT_DOUBLE_EQ (p->gateGraph.level, 5.0);
    EXPECT_DOUBLE_EQ (p->clockGraph.level, 5.0);
    EXPECT_EQ (p->trigGraph.length, 32);
    EXPECT_EQ (p->clockGraph.length, 32);
    EXPECT_EQ (p->trigGraph.polarity, valueOf (globals(), getCvOutputTrigPolarityId (1)) > 0);
    EXPECT_DOUBLE_EQ (p->valueGraph.lowVoltage, 0.0);
    EXPECT_DOUBLE_EQ (p->valueGraph.highVoltage, 5.0);
    EXPECT_DOUBLE_EQ (p->pitchGraph.voltage1, 0.0);
    EXPECT_DOUBLE_EQ (p->pitchGraph.voltage2, 1.0);

    // The globals count in thousandths of a volt: -2500 becomes -2.5 and 3000 becomes 3.0. The
    // clock graph has no settings of its own here; it follows the trig polarity and length of the
    // output.
    p->onDataChanged (&globals(), getCvOutputValueVoltageMixId (1), -2500);
    p->onDataChanged (&globals(), getCvOutputNoteVoltage2Id (1), 3000);
    p->onDataChanged (&globals(), getCvOutputTrigPolarityId (1), 0);
    p->onDataChanged (&globals(), getCvOutputTrigLengthId (1), 100);
    EXPECT_DOUBLE_EQ (p->valueGraph.lowVoltage, -2.5);
    EXPECT_DOUBLE_EQ (p->pitchGraph.voltage2, 3.0);
    EXPECT_FALSE (p->clockGraph.polarity);
    EXPECT_EQ (p->clockGraph.length, 100);
    EXPECT_EQ (valueOf (globals(), getCvOutputTrigLevelId (1)), before[0]);
    EXPECT_EQ (valueOf (globals(), getCvOutputValueVoltageMaxId (1)), before[1]);
}

// Knobs show the stored value (bipolar ones around 64 x 256) and write it back in the same form, at
// the instrument.
TEST_F (CVPanelTest, KnobsShowAndWriteTheirEncodings)
{
    auto p = panel (2);
    const auto ids = cvOutputIds (2);
    struct Case
    {
        BaseKnob* knob;
        juce::Identifier id;
        // The stored form is 256 times the knob value, and the bipolar knobs add 64 first. Fine
        // stored as 70 * 256 shows 70 - 64 = 6, and bend turned to 10 writes (10 + 64) * 256 =
        // 18944. The unipolar value knob turned to 3 writes 768.
        int stored, shown, turnedTo, written;
    } const cases[] = {
        { &p->coarseKnob, ids.coarse, 64 * 256, 0, -64, 0 },      { &p->fineKnob, ids.fine, 70 * 256, 6, 63, 127 * 256 },
        { &p->bendKnob, ids.bend, 0, -64, 10, 74 * 256 },         { &p->slideKnob, ids.slide, 20 * 256, 20, 127, 127 * 256 },
        { &p->valueKnob, ids.value, 127 * 256, 127, 3, 3 * 256 }, { &p->clockKnob, ids.clock, 11 * 256, 11, 4, 4 * 256 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        ASSERT_TRUE (cv().setValueFromMachine (c.id, c.stored, false));
        rig->tick();
        EXPECT_EQ (c.knob->getValue(), (double) c.shown);
        // The synchronous notification runs the knob's edit before setValue returns, so the
        // highlight can be checked at once. JUCE sends nothing for an unchanged value, so turnedTo
        // has to differ from shown in each case.
        c.knob->setValue (c.turnedTo, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (c.knob->highlight, 1.0f);
        EXPECT_TRUE (instrumentTook (c.id, c.written));
    }
    EXPECT_EQ (clockDivisionText (0), "1");
    EXPECT_EQ (clockDivisionText (11), "64");
    EXPECT_EQ (clockDivisionText (12), "");
    // The knob value is a position in this list and not the division itself: 4 gives "6", and 12
    // lies past the end and gives an empty text.
    const char* const divisions[] = { "1", "2", "3", "4", "6", "8", "12", "16", "24", "32", "48", "64" };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (clockDivisionText (i), divisions[i]);
}

// A button's index is stored times 256, so button 4 writes 1024. Reading drops the remainder: 2 *
// 256 + 255 still lights button 2. Values that lead outside the six buttons, such as 6 * 256 or
// -256, light none of them.
TEST_F (CVPanelTest, SourceSelectorWritesAndShowsTheButtonIndex)
{
    auto p = panel (3);
    auto& buttons = p->sourceSelector.getButtons();
    EXPECT_EQ (buttons[4]->getButtonText(), "FX");
    EXPECT_EQ (buttons[0]->getConnectedEdgeFlags(), juce::Button::ConnectedOnBottom);
    EXPECT_EQ (buttons[2]->getConnectedEdgeFlags(), juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    EXPECT_EQ (buttons[5]->getConnectedEdgeFlags(), juce::Button::ConnectedOnTop);
    // triggerClick posts the click, so nothing is written until the messages are delivered.
    buttons[4]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (instrumentTook (CV_CvSource4, 4 * 256));

    struct Case
    {
        int value, lit;
    } const cases[] = { { 5 * 256, 5 }, { 0, 0 }, { 2 * 256 + 255, 2 }, { 6 * 256, -1 }, { -256, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        p->sourceSelector.onDataChanged (&cv(), CV_CvSource4, c.value);
        for (int b = 0; b < CVSourceSelector::numButtons; ++b)
            EXPECT_EQ (buttons[(std::size_t) b]->getToggleState(), b == c.lit) << b;
    }
}

// The right click names the shown control under the mouse; "Reset to default" sends knobs to 0 through
// their own edit path and the selector to "Track 1".
TEST_F (CVPanelTest, RightClickMenuAndResetToDefault)
{
    auto p = panel (0);
    setType (*p, 1);
    ASSERT_TRUE (p->coarseKnob.isVisible());
    // The value knob of type 3 takes over the place where the coarse knob stood. The overlap is
    // what makes the next check count: the menu has to name the control now shown and not the
    // hidden one.
    const auto coarseBounds = p->coarseKnob.getBounds();
    EXPECT_EQ (rightClick (*p, p->coarseKnob, 0), CV_CvCoarse1.toString());

    setType (*p, 3);
    ASSERT_TRUE (p->valueKnob.getBounds().intersects (coarseBounds));
    EXPECT_EQ (rightClick (*p, p->valueKnob, 0), CV_CvValue1.toString());

    // A left press opens nothing.
    {
        bool opened = false;
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                opened = true;
                return 0;
            });
        press (*p, p->valueKnob, juce::ModifierKeys::leftButtonModifier);
        EXPECT_FALSE (opened);
    }

    // The knob is moved off 0 first, so that the reset is a real change and has something to send.
    p->valueKnob.setValue (30, juce::sendNotificationSync);
    rightClick (*p, p->valueKnob, ModulationPopupMenu::resetItem);
    EXPECT_EQ (p->valueKnob.getValue(), 0.0);
    EXPECT_TRUE (instrumentTook (CV_CvValue1, 0));

    setType (*p, 6);
    p->clockKnob.setValue (5, juce::sendNotificationSync);
    rightClick (*p, p->clockKnob, ModulationPopupMenu::resetItem);
    EXPECT_EQ (p->clockKnob.getValue(), 0.0);
    EXPECT_EQ (clockDivisionText (p->clockKnob.getValue()), "1");
    EXPECT_TRUE (instrumentTook (CV_CvClock1, 0));

    setType (*p, 1);
    p->coarseKnob.setValue (-20, juce::sendNotificationSync);
    rightClick (*p, p->coarseKnob, ModulationPopupMenu::resetItem);
    // A bipolar knob at 0 is stored as 64 * 256 = 16384, so its reset does not write 0 as the
    // value and clock knobs do.
    EXPECT_TRUE (instrumentTook (CV_CvCoarse1, 64 * 256));

    setType (*p, 4);
    p->sourceSelector.getButtons()[3]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (instrumentTook (CV_CvSource1, 3 * 256));
    // The press lands on a button inside the selector, yet the menu belongs to the selector's
    // parameter.
    EXPECT_EQ (rightClick (*p, *p->sourceSelector.getButtons()[3], ModulationPopupMenu::resetItem), CV_CvSource1.toString());
    EXPECT_TRUE (p->sourceSelector.getButtons()[0]->getToggleState());
    EXPECT_FALSE (p->sourceSelector.getButtons()[3]->getToggleState());
    EXPECT_TRUE (instrumentTook (CV_CvSource1, 0));
}

// The page keeps a margin of 8 on each side, so 365 by 288 leaves W = 365 - 16 = 349 and H = 288 -
// 16 = 272. The expected rectangles are built from these two.
TEST_F (CVPanelTest, LayoutRectangles)
{
    auto p = panel (1, 365, 288); // W 349, H 272
    EXPECT_EQ (p->typeLabel.getBounds(), juce::Rectangle<int> (12, 8, 126, 24));
    EXPECT_EQ (p->jack.getBounds(), juce::Rectangle<int> (8 + 349 - 70 + 6, 12, 58, 16));

    setType (*p, 1);
    EXPECT_EQ (p->pitchGraph.getBounds(), juce::Rectangle<int> (8, 32, 349, 115));
    // Whole-number division gives columns of 87, so the four knobs cover 348 of the 349 pixels and
    // the slide knob starts at 8 + 261 = 269.
    const int q = 349 / 4;
    EXPECT_EQ (p->coarseLabel.getBounds(), juce::Rectangle<int> (8, 155, q, 16));
    EXPECT_EQ (p->coarseKnob.getBounds(), juce::Rectangle<int> (8, 171, q, 52));
    EXPECT_EQ (p->slideKnob.getBounds(), juce::Rectangle<int> (8 + 3 * q, 171, q, 52));
    // Source slot of 60 from y 215: selector 22 high at 251, label 16 above it.
    EXPECT_EQ (p->sourceSelector.getBounds(), juce::Rectangle<int> (8, 251, 349, 22));
    EXPECT_EQ (p->sourceLabel.getBounds(), juce::Rectangle<int> (8, 235, 349, 16));

    setType (*p, 4);
    EXPECT_EQ (p->sourceSelector.getBounds(), juce::Rectangle<int> (8, 256, 349, 22));
    EXPECT_EQ (p->sourceLabel.getBounds(), juce::Rectangle<int> (8, 240, 349, 16));

    setType (*p, 6);
    EXPECT_EQ (p->clockLabel.getBounds(), juce::Rectangle<int> (8, 153, 349, 16));
    EXPECT_EQ (p->clockKnob.getBounds(), juce::Rectangle<int> (8, 169, 349, 52));

    setType (*p, 3);
    EXPECT_EQ (p->valueLabel.getBounds(), juce::Rectangle<int> (8, 155, 349, 16));
    EXPECT_EQ (p->valueKnob.getBounds(), juce::Rectangle<int> (8, 171, 349, 52));

    // The source selector's columns: round(w / 6) - 1 each, less 2 for the gap.
    EXPECT_EQ (p->sourceSelector.getButtons()[0]->getBounds(), juce::Rectangle<int> (0, 0, 55, 22));
    // For 349 pixels round(349 / 6) - 1 is 57, so the last button starts at 285 and ends at 340.
    EXPECT_EQ (p->sourceSelector.getButtons()[5]->getBounds(), juce::Rectangle<int> (5 * 57, 0, 55, 22));

    // Narrow: the jack stands over the label's end at W - 21; small: nothing goes negative.
    p->setSize (116, 200);
    EXPECT_EQ (p->jack.getX(), 100 - 21);
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (20, 30), juce::Point<int> (365, 40) })
        for (int type : { 1, 3, 4, 6 })
        {
            // JUCE lays a component out on setSize only when the size really changes. The first
            // type of each size therefore tests the layout by resizing, and the later types, at
            // the same size, test the one made by the type change.
            setType (*p, type);
            p->setSize (size.x, size.y);
            for (auto* c : p->getChildren())
            {
                EXPECT_GE (c->getWidth(), 0);
                EXPECT_GE (c->getHeight(), 0);
            }
        }
}

// Only the header is painted, in black; the jack lights the tip of A and C and the ring of B and D.
TEST_F (CVPanelTest, HeaderAndJackDrawing)
{
    auto a = panel (0, 200, 150);
    const auto rec = RenderHarness::recordComponent (*a);
    ASSERT_FALSE (rec.fills().empty());
    EXPECT_EQ (rec.fills().front().bounds, juce::Rectangle<float> (8, 8, 184, 24));
    EXPECT_EQ (rec.fills().front().colour, juce::Colour (0xff000000));
    EXPECT_EQ (rec.pixel (3, 100).getAlpha(), 0); // the margin stays transparent

    auto b = panel (1);
    for (int hue : { 13, 20 })
        for (auto* jack : { &a->jack, &b->jack })
        {
            SCOPED_TRACE (hue);
            jack->setHue (hue);
            // A fixed size keeps the expected rectangles independent of the two panels, which have
            // different widths.
            jack->setSize (58, 16);
            const auto r = RenderHarness::recordComponent (*jack);
            const auto k = ::houseLookAndFeel().getHueShades (hue).bright;
            const auto lit = k.withAlpha ((juce::uint8) 0xff), dim = k.withAlpha ((juce::uint8) 0x4c);
            const bool tip = jack == &a->jack;
            // From the right: cable 54..57, sleeve 33..49, ring 20..30, tip 9..17.
            const std::vector<RenderHarness::DrawOp> fills = r.fills();
            ASSERT_EQ (fills.size(), 5u);
            EXPECT_EQ (fills[0].colour, juce::Colour (0xff000000));
            const juce::Rectangle<float> expected[] = { { 54, 0, 4, 16 }, { 33, 4, 17, 8 }, { 20, 4, 11, 8 }, { 9, 4, 9, 8 } };
            // The colours run in the same order as the rectangles. Cable and sleeve stay dim for
            // both jacks; for A the ring is dim and the tip lit, for B the reverse.
            const juce::Colour colours[] = { dim, dim, tip ? dim : lit, tip ? lit : dim };
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ (fills[(std::size_t) i + 1].bounds, expected[i]) << i;
                EXPECT_EQ (fills[(std::size_t) i + 1].colour, colours[i]) << i;
            }
            EXPECT_TRUE (r.opsOfKind (RenderHarness::DrawOp::Kind::fillPath).empty()); // no room for the cone
        }
    EXPECT_TRUE (a->jack.isOpaque());
}

// An output beyond D keeps the grounded layout, watches nothing and writes nothing.
TEST_F (CVPanelTest, AnOutputBeyondDWritesNothing)
{
    auto p = panel (4);
    EXPECT_EQ (p->getTypeState(), 1);
    EXPECT_EQ (shown (*p), std::vector<juce::Component*> { &p->groundedGraph });
    EXPECT_FALSE (p->jack.active);
    // Emptied after the panel is built, so that whatever the start of the rig logged does not
    // count as a write of this page.
    rig->device.clearControllerLog();
    p->coarseKnob.setValue (10, juce::sendNotificationSync);
    p->sourceSelector.getButtons()[2]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    rig->tick (3);
    EXPECT_TRUE (rig->device.controllerLog().empty());
}

// Any value the instrument sends for any watched identifier lays out and draws without a fault.
TEST_F (CVPanelTest, HostileValuesLayOutAndDraw)
{
    auto p = panel (0);
    std::mt19937 random (20261227);
    const int extremes[] = { 0, -1, 1, 255, 256, 32767, -32768, 65535, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() };
    std::vector<juce::Identifier> globalIds {
        getCvOutputTypeId (0),         getCvOutputTrigPolarityId (0),    getCvOutputTrigLengthId (0),
        getCvOutputTrigLevelId (0),    getCvOutputValueVoltageMixId (0), getCvOutputValueVoltageMaxId (0),
        getCvOutputNoteVoltage1Id (0), getCvOutputNoteVoltage2Id (0)
    };
    const auto ids = cvOutputIds (0);
    std::vector<juce::Identifier> cvIds { ids.coarse, ids.fine, ids.bend, ids.slide, ids.source, ids.value, ids.clock };
    for (int round = 0; round < 200; ++round)
    {
        // Even rounds draw from the extremes, odd ones from -100000 to 99999. The fixed seed makes
        // each run use the same values.
        auto pick = [&] { return round % 2 == 0 ? extremes[random() % std::size (extremes)] : (int) (random() % 200000) - 100000; };
        for (auto& id : globalIds)
            p->onDataChanged (&globals(), id, pick());
        for (auto& id : cvIds)
        {
            const int v = pick();
            p->onDataChanged (&cv(), id, v);
            p->sourceSelector.onDataChanged (&cv(), id, v);
        }
        // Runs through -1 to 7, the seven types and one value beyond each end. It comes after the
        // random values because one of them is the type, which would otherwise choose the page
        // that is drawn.
        setType (*p, round % 9 - 1);
        const auto image = RenderHarness::snapshot (*p, 365, 288);
        ASSERT_TRUE (image.isValid());
        for (auto* knob : { (BaseKnob*) &p->coarseKnob, (BaseKnob*) &p->clockKnob })
            ASSERT_TRUE (knob->getValue() >= knob->getMinimum() && knob->getValue() <= knob->getMaximum());
    }
}

TEST_F (CVPanelTest, PagesMatchTheirGoldens)
{
    auto p = panel (0, 365, 288);
    // The panel stands alone here, without the tab that gives it its hue, so the golden images
    // need one set by hand.
    p->setHue (13);
    for (int type : { 1, 4, 6 })
    {
        setType (*p, type);
        expectMatchesGolden (RenderHarness::snapshot (*p, 365, 288), "CVPanelType" + juce::String (type));
    }
}
} // namespace tltest
