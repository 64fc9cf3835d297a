/*
 * Renders the panels that assign modulation destinations and depths, for a sound, the effects, the
 * CV track and a performance macro, plus a single destination box. Before building a panel, make()
 * writes one or two example assignments into the rig's model, so that the image shows filled slots
 * beside the others. Each slot is then bound to its own set of parameters. As elsewhere, the
 * component is placed on an owning backdrop, updated by ticks and a short message loop, and
 * captured.
 */
#include "VessikModulationPages.h"

#include "gui_harness/RenderHarness.h"
#include "gui_vessik/ModulationContents.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace VessikModulationPages
{
namespace
{
// Owns the component under test and stretches it over the whole image, on an opaque grey. The
// pointer is dereferenced in the constructor, so render() returns early when make() gives null.
struct Backdrop : juce::Component
{
    explicit Backdrop (std::unique_ptr<juce::Component> c) : page (std::move (c)) { addAndMakeVisible (*page); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    void resized() override { page->setBounds (getLocalBounds()); }
    std::unique_ptr<juce::Component> page;
};

/** Points slot `slot`'s destination at `target` (number << 8) and its depth off centre. */
void route (MachineDataObject& object, const juce::Identifier& destination, const juce::Identifier& depth, const juce::Identifier& target,
            int depthValue)
{
    // Looks up the target's number on the same object that holds the slot. If the lookup fails the
    // destination keeps its old value, but the depth is still written. A number of 3 would be
    // stored as 3 * 256 = 768.
    int number = 0;
    if (object.getModulationDestination (target, number))
        object.setValueFromGui2 (destination, number * 256);
    object.setValueFromGui2 (depth, depthValue);
}

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig)
{
    using namespace Vessik;
    auto& p = rig.processor();
    auto& kit = p.getVessikInterface().getKit();
    if (name == "VessikModulationTabContent")
    {
        auto& sound = kit.getSound (0);
        // The two depths lie equally far from 0x8000, one 0x4000 above it and the other 0x4000
        // below, so the image shows both directions.
        route (sound, getSoundVelocityDestinationId (0), getSoundVelocityDepthId (0), Sound_Filter1Frequency, 0xC000);
        route (sound, getSoundVelocityDestinationId (1), getSoundVelocityDepthId (1), Sound_AmpPan, 0x4000);
        auto c = std::make_unique<SoundModulationTabContent> (p, 5, &sound);
        // The bound repeats the slot count of 5 passed to the constructor, and the index also
        // reaches into destinationBoxes; the two have to change together.
        for (std::uint64_t s = 0; s < 5; ++s)
        {
            c->setParameterIds (static_cast<int> (s), getSoundVelocityDepthId (s), getSoundVelocityDestinationId (s));
            c->destinationBoxes[s]->categoryMaskIndex = 4;
        }
        c->setBipolarParameterId (Sound_VelocityBipolar);
        c->setHue (3);
        return c;
    }
    if (name == "VessikFxModulationTabContent")
    {
        auto& fx = kit.getFx();
        route (fx, getFxVelocityDestinationId (0), getFxVelocityDepthId (0), FX_DelayFeedback, 0xE000);
        auto c = std::make_unique<FxModulationTabContent> (p, &fx);
        // No slot count is passed to this class, yet five slots are bound, numbered 0 to 4 like
        // those of the sound page.
        for (std::uint64_t s = 0; s < 5; ++s)
            c->setParameterIds (static_cast<int> (s), getFxVelocityDepthId (s), getFxVelocityDestinationId (s));
        c->useEffectsTrack();
        c->useEffectsGroups();
        c->setBipolarParameterId (FX_VelocityBipolar);
        c->setHue (12);
        return c;
    }
    if (name == "VessikCvModulationTabContent")
    {
        auto& cv = kit.getCv();
        route (cv, getCvVelocityDestinationId (0), getCvVelocityDepthId (0), CV_CvCoarse2, 0x2000);
        auto c = std::make_unique<ModulationTabContent> (p, 5, &cv);
        for (std::uint64_t s = 0; s < 5; ++s)
        {
            c->setParameterIds (static_cast<int> (s), getCvVelocityDepthId (s), getCvVelocityDestinationId (s));
            // The CV boxes get a target track as well as a mask index, whereas the sound page
            // above sets only the index.
            c->destinationBoxes[s]->targetTrack = 5;
            c->destinationBoxes[s]->categoryMaskIndex = 12;
        }
        c->setBipolarParameterId (CV_VelocityBipolar);
        c->setHue (7);
        return c;
    }
    if (name == "VessikPerformanceContent")
    {
        // Fills slot 1 of macro 0, leaving slot 0 as the instrument has it. The track value 4
        // belongs with the effects lookup below.
        kit.setValueFromGui2 (getPerformanceTrackId (0, 1), 4);
        int number = 0;
        // route() does not fit here, because it uses one object for both steps: the number comes
        // from the effects, while the destination is stored in the kit.
        if (kit.getFx().getModulationDestination (FX_ReverbDecayTime, number))
            kit.setValueFromGui2 (getPerformanceDestinationId (0, 1), number * 256);
        kit.setValueFromGui2 (getPerformanceDepthId (0, 1), 0xA000);
        auto c = std::make_unique<ModulationPerformanceContent> (p, 5);
        c->setBipolarParameterId (getPerformanceBipolarId (0));
        // Each slot takes three identifiers, depth, destination and track, all for macro 0.
        for (std::uint64_t s = 0; s < 5; ++s)
            c->setParameterIds (static_cast<int> (s), getPerformanceDepthId (0, s), getPerformanceDestinationId (0, s),
                                getPerformanceTrackId (0, s));
        c->setHue (5);
        return c;
    }
    if (name == "VessikDestinationBox")
    {
        // Uses the second track's sound, and the target track of 1 set below is the same
        // zero-based index.
        auto& sound = kit.getSound (1);
        int number = 0;
        // Written before the box is created, so the box starts on a destination that is already
        // chosen.
        if (sound.getModulationDestination (Sound_Osc2PulseWidth, number))
            sound.setValueFromGui2 (Sound_Lfo1Dest1, number * 256);
        auto box = std::make_unique<DestinationBox> (p, &sound, Sound_Lfo1Dest1);
        box->targetTrack = 1;
        box->categoryMaskIndex = 4;
        return box;
    }
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "VessikModulationTabContent", 300, 400, "synth sound page: a controller's destinations and depths" },
        { "VessikFxModulationTabContent", 264, 180, "synth effects modulators: a controller's destinations and depths" },
        { "VessikCvModulationTabContent", 540, 200, "synth CV modulators: a controller's destinations and depths" },
        { "VessikPerformanceContent", 500, 600, "synth performance macro: five slots with their tracks" },
        { "VessikDestinationBox", 200, 28, "synth destination box on an LFO destination" },
    };
    return all;
}

const Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int ticks)
{
    tltest::VessikEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    auto made = make (page.name, rig);
    if (made == nullptr)
        return {};
    // Ownership passes to the view, which is declared after the rig and so destroys the component
    // before the rig goes away.
    Backdrop view (std::move (made));
    view.setSize (width, height);
    rig.tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Has an effect only if the size changed while the message loop ran.
    view.setSize (width, height);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace VessikModulationPages
