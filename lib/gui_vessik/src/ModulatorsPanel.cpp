/*
 * Shows five modulation source pages in one viewport, with a row of radio buttons to choose
 * between them. The pages are members that live as long as the panel, and the viewport only
 * borrows the one on show. The order returned by contents() ties everything together: the id
 * table, the buttons and the button widths are all matched to the pages by index, so they must be
 * reordered together.
 */
#include "gui_vessik/ModulatorsPanel.h"

#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
using IdGetter = const juce::Identifier& (*) (std::uint64_t);
// Widths in the order of contents(), 284 pixels in total.
constexpr int buttonWidths[] = { 48, 56, 64, 64, 52 };
} // namespace

ModulatorsPanel::ModulatorsPanel (VessikAudioProcessor& p)
    : velocityContent (p, &p.getVessikInterface().getKit().getFx()),
      aftertouchContent (p, &p.getVessikInterface().getKit().getFx()),
      modWheelContent (p, &p.getVessikInterface().getKit().getFx()),
      pitchBendContent (p, &p.getVessikInterface().getKit().getFx()),
      breathContent (p, &p.getVessikInterface().getKit().getFx())
{
    // Depth getter first, then destination getter, in the order of contents(). A different order
    // would bind a page to another source's parameters.
    const std::pair<IdGetter, IdGetter> ids[] = { { getFxVelocityDepthId, getFxVelocityDestinationId },
                                                  { getFxAftertouchDepthId, getFxAftertouchDestinationId },
                                                  { getFxModWheelDepthId, getFxModWheelDestinationId },
                                                  { getFxPitchBendDepthId, getFxPitchBendDestinationId },
                                                  { getFxBreathDepthId, getFxBreathDestinationId } };
    const auto all = contents();
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        auto& c = *all[i];
        c.useEffectsTrack();
        c.useEffectsGroups();
        // Velocity is the one source here that is given a bipolar parameter.
        if (&c == &velocityContent)
            c.setBipolarParameterId (FX_VelocityBipolar);
        for (std::uint64_t row = 0; row < 5; ++row)
            c.setParameterIds ((int) row, ids[i].first (row), ids[i].second (row));
        c.setHue (hue);
    }
    for (auto& b : sourceButtons)
    {
        addAndMakeVisible (b);
        // The shared group id makes switching one button on switch the others off.
        b.setRadioGroupId (1);
        b.setClickingTogglesState (true);
        b.setHue (hue);
        b.addListener (this);
    }
    for (auto* c : all)
        c->setSize (contentWidth, contentHeight);
    addAndMakeVisible (contentViewport);
    // Passing false leaves ownership with the panel; the viewport must not delete a member.
    contentViewport.setViewedComponent (&velocityContent, false);
    sourceButtons[0].setToggleState (true, juce::dontSendNotification);
}

ModulatorsPanel::~ModulatorsPanel()
{
    // Detaches the page before the members are destroyed, so their order of destruction does not
    // matter.
    contentViewport.setViewedComponent (nullptr, false);
    for (auto& b : sourceButtons)
        b.removeListener (this);
}

std::array<FxModulationTabContent*, 5> ModulatorsPanel::contents()
{
    return { &velocityContent, &aftertouchContent, &modWheelContent, &pitchBendContent, &breathContent };
}

void ModulatorsPanel::buttonClicked (juce::Button* b)
{
    const auto all = contents();
    for (std::size_t i = 0; i < sourceButtons.size(); ++i)
        if (b == &sourceButtons[i])
        {
            contentViewport.setViewedComponent (all[i], false);
            contentViewport.resized();
        }
}

void ModulatorsPanel::resized()
{
    const int W = juce::jmax (getWidth() - 16, 0), H = juce::jmax (getHeight() - 16, 0), bh = juce::jmin (H, 20);
    int x = 8, rest = W;
    for (std::size_t i = 0; i < sourceButtons.size(); ++i)
    {
        // Buttons take their widths from the left until the row is used up: with 200 pixels they
        // get 48, 56, 64, 32 and 0.
        const int w = juce::jmin (rest, buttonWidths[i]);
        sourceButtons[i].setBounds (x, 8, w, bh);
        x += w;
        rest -= w;
    }
    contentViewport.setBounds (8, 8 + bh, W, H - bh);
}

void ModulatorsPanel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        g.setColour (lf->getHueShades (hue).darkest);
        g.fillRect (8, 8, juce::jmax (getWidth() - 16, 0), juce::jmax (getHeight() - 16, 0));
    }
}
} // namespace Vessik
