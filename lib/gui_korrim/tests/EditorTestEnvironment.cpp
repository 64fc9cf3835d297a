/*
 * Prepares the display and JUCE once for the whole test program and gives the tests their shared
 * helpers. GoogleTest calls SetUp before the first test and TearDown after the last. The helpers
 * start a rig, compare images with goldens and hand mouse events straight to a component.
 */
#include "EditorTestEnvironment.h"

#include "gui_harness/VirtualDisplay.h"
#include "gui_machine/LookAndFeelZandorix.h"

namespace
{
class EditorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        atoms = std::make_unique<VirtualDisplayAtoms>();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        lookAndFeel = std::make_unique<LookAndFeelZandorix>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp, and the default is cleared first so that
        // JUCE doesn't keep a pointer to a deleted look and feel.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        juce.reset();
        atoms.reset();
    }
    std::unique_ptr<VirtualDisplayAtoms> atoms;
    // The member may share its name with the namespace, since a name before :: is looked up only
    // among namespaces and types.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
};

// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new EditorEnvironment());
} // namespace

namespace tltest
{
std::unique_ptr<KorrimEditorRig> startedRig (KorrimEditorRigOptions options)
{
    auto rig = std::make_unique<KorrimEditorRig> (std::move (options));
    // A failed read is reported, but the rig is still returned.
    EXPECT_TRUE (rig->waitUntilRead());
    return rig;
}

void expectMatchesGolden (const juce::Image& image, const juce::String& name)
{
    const juce::File golden = juce::File (TL_GUI_GOLDEN_DIR).getChildFile (name + ".png");
    const juce::File out (TL_GUI_OUTPUT_DIR);
    out.createDirectory();
    // Written before the comparison, so the image is there whatever the result.
    RenderHarness::writePng (image, out.getChildFile (name + ".png"));
    const auto result = RenderHarness::compareWithGolden (image, golden, out.getChildFile (name + "-diff.png"), 32, 0.02f);
    EXPECT_TRUE (result.matches) << name << ": " << result.message;
}

void clickOn (juce::Component& c, juce::ModifierKeys mods, int clicks)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down (source, centre, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                                 &c, now, centre, now, clicks, false);
    // The handlers are called directly, so no hit test runs and a covered component gets the click
    // too.
    c.mouseDown (down);
    const juce::MouseEvent up (source, centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, clicks, false);
    c.mouseUp (up);
    if (clicks == 2)
        c.mouseDoubleClick (up);
}
} // namespace tltest

namespace tltest
{
void doubleClick (juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Sends the double click alone, without the press and release that clickOn sends first.
    c.mouseDoubleClick (juce::MouseEvent (source, centre, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, 2, false));
}
} // namespace tltest
