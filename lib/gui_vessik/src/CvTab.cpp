/*
 * Assembles the CV page: four output sections in a two by two grid, with a tabbed modulator
 * section to their right. That section holds two pages, one with envelopes and LFOs, the other
 * with velocity, aftertouch and three further controllers. The constructors build the panels from
 * small tables or getter functions, point them at the kit's Cv object and give them their
 * parameter ids and hues. The resized methods then share out the space, shrinking the later
 * sections first where heights are capped.
 */
#include "gui_vessik/CvTab.h"

#include "gui_vessik/CVPanel.h"
#include "gui_vessik/FilterEnvelopePanel.h"
#include "gui_vessik/LFOPanel.h"
#include "gui_vessik/ModulationContents.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int backgroundColourId = 0x2000100;
constexpr int cvMenuKind = 6;
constexpr int cvTrack = 5;
// Indexed by output, so A and B in the top row share one hue and C and D in the bottom row share
// the other.
constexpr int outputHues[] = { 13, 13, 14, 14 };
constexpr int envelopeHue = 11, lfoHue = 12, modulatorHue = 10;

// Returns a reference, so the pointers that the panels receive refer to the kit's own Cv and not
// to a copy.
Cv& cvOf (VessikAudioProcessor& p) { return p.getVessikInterface().getKit().getCv(); }

// Looks the colour up at each paint, so a changed colour shows after a plain repaint.
void fillBackground (juce::Component& c, juce::Graphics& g) { g.fillAll (c.findColour (backgroundColourId)); }

// Gives both boxes of a panel the same mask index and track. The index depends on the source: 8
// and 9 for the LFOs, 10 and 11 for the envelopes, while makeController uses 12.
void targetBoxes (DestinationBox& a, DestinationBox& b, int categoryMaskIndex)
{
    for (auto* box : { &a, &b })
    {
        box->categoryMaskIndex = categoryMaskIndex;
        box->targetTrack = cvTrack;
    }
}

/** One controller source of the CV track: five rows on the source's getters. */
ModulationTabContent* makeController (VessikAudioProcessor& p, const juce::Identifier& (*depth) (std::uint64_t),
                                      const juce::Identifier& (*destination) (std::uint64_t))
{
    // Taking the getters as function pointers lets one function serve all five controllers. Row 0
    // is bound to depth (0) and destination (0), and so on up to row 4.
    auto* content = new ModulationTabContent (p, 5, &cvOf (p));
    for (auto& box : content->destinationBoxes)
    {
        box->targetTrack = cvTrack;
        box->categoryMaskIndex = 12;
    }
    for (std::uint64_t row = 0; row < 5; ++row)
        content->setParameterIds ((int) row, depth (row), destination (row));
    return content;
}
} // namespace

CvTab::CvEnvelopesAndLfo::CvEnvelopesAndLfo (VessikAudioProcessor& p)
{
    struct Envelope
    {
        const char* tab;
        int mask, categoryMaskIndex;
        // The order is that of the setParameterIds call below: two depths, two destinations,
        // shape, attack, decay, sustain, release, gate length. A list with fewer than ten entries
        // would still compile and leave null identifiers at its end.
        std::array<juce::Identifier, 10> ids;
    } const envelopeRows[] = {
        { "FILTER",
          0x1E00,
          10,
          { CV_Env1Depth1, CV_Env1Depth2, CV_Env1Dest1, CV_Env1Dest2, CV_Env1Shape, CV_Env1Attack, CV_Env1Decay, CV_Env1Sustain,
            CV_Env1Release, CV_Env1GateLength } },
        { "USER",
          0x200,
          11,
          { CV_Env2Depth1, CV_Env2Depth2, CV_Env2Dest1, CV_Env2Dest2, CV_Env2Shape, CV_Env2Attack, CV_Env2Decay, CV_Env2Sustain,
            CV_Env2Release, CV_Env2GateLength } },
    };
    envelopes.setTitle ("ENVELOPES");
    // The bound is fixed, so a row added to the table gets no tab until this 2 is raised and
    // envelopePanels has room for it.
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& e = envelopeRows[i];
        auto* panel = new FilterEnvelopePanel (p, &cvOf (p), cvMenuKind, e.mask, "CV");
        targetBoxes (panel->destinationA, panel->destinationB, e.categoryMaskIndex);
        panel->setParameterIds (e.ids[0], e.ids[1], e.ids[2], e.ids[3], e.ids[4], e.ids[5], e.ids[6], e.ids[7], e.ids[8], e.ids[9]);
        panel->setHue (envelopeHue);
        envelopes.addTab (e.tab, panel);
        envelopePanels[i] = panel;
    }
    envelopes.selectFirstTab();
    envelopes.setName ("CVEnvelopes");

    struct Lfo
    {
        const char* tab;
        int categoryMaskIndex;
        // Starts with the waveform, unlike the envelope rows; then come two depths, two
        // destinations, speed, mult, start, fade and trig, as setParameterIds is called below.
        std::array<juce::Identifier, 10> ids;
    } const lfoRows[] = {
        { "LFO 1",
          8,
          { CV_Lfo1Waveform, CV_Lfo1Depth1, CV_Lfo1Depth2, CV_Lfo1Dest1, CV_Lfo1Dest2, CV_Lfo1Speed, CV_Lfo1Mult, CV_Lfo1Start, CV_Lfo1Fade,
            CV_Lfo1Trig } },
        { "LFO 2",
          9,
          { CV_Lfo2Waveform, CV_Lfo2Depth1, CV_Lfo2Depth2, CV_Lfo2Dest1, CV_Lfo2Dest2, CV_Lfo2Speed, CV_Lfo2Mult, CV_Lfo2Start, CV_Lfo2Fade,
            CV_Lfo2Trig } },
    };
    lfos.setTitle ("LFOs");
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& l = lfoRows[i];
        auto* panel = new LFOPanel (p, &cvOf (p), cvMenuKind, 0x200, 23);
        targetBoxes (panel->destinationA, panel->destinationB, l.categoryMaskIndex);
        panel->setParameterIds (l.ids[0], l.ids[1], l.ids[2], l.ids[3], l.ids[4], l.ids[5], l.ids[6], l.ids[7], l.ids[8], l.ids[9]);
        panel->setHue (lfoHue);
        lfos.addTab (l.tab, panel);
        lfoPanels[i] = panel;
    }
    lfos.selectFirstTab();
    lfos.setName ("CVLFOs");

    addAndMakeVisible (envelopes);
    addAndMakeVisible (lfos);
}

void CvTab::CvEnvelopesAndLfo::paint (juce::Graphics& g) { fillBackground (*this, g); }

void CvTab::CvEnvelopesAndLfo::resized()
{
    // The envelopes take up to 276 pixels and the LFOs the rest. A height of 500 puts the
    // envelopes at 4 to 276 and the LFOs at 280 to 500; at 200 the LFOs get no height.
    const int h = juce::jmax (0, getHeight() - 4), e = juce::jmin (h, 276);
    envelopes.setBounds (0, 4, getWidth(), juce::jmax (0, e - 4));
    lfos.setBounds (0, e + 4, getWidth(), h - e);
}

//==============================================================================
CvTab::CvModulators::CvModulators (VessikAudioProcessor& p)
{
    // The order matters, as the code below picks the contents by index: velocity, aftertouch, then
    // the three tabs of controllers.
    contents = { makeController (p, getCvVelocityDepthId, getCvVelocityDestinationId),
                 makeController (p, getCvAftertouchDepthId, getCvAftertouchDestinationId),
                 makeController (p, getCvModWheelDepthId, getCvModWheelDestinationId),
                 makeController (p, getCvPitchBendDepthId, getCvPitchBendDestinationId),
                 makeController (p, getCvBreathDepthId, getCvBreathDestinationId) };
    // Of the five sources, velocity alone is given a bipolar parameter.
    contents[0]->setBipolarParameterId (CV_VelocityBipolar);
    for (auto* c : contents)
    {
        c->setHue (modulatorHue);
        c->bipolarButton.setHue (modulatorHue);
    }
    velocity.setTitle ("VELOCITY");
    velocity.setContentComponent (contents[0]);
    aftertouch.setTitle ("AFTERTOUCH");
    aftertouch.setContentComponent (contents[1]);
    controllers.setTitle ("MODULATION");
    controllers.addTab ("MOD WHEEL", contents[2]);
    controllers.addTab ("PITCH BEND", contents[3]);
    controllers.addTab ("BREATH", contents[4]);
    controllers.selectFirstTab();
    controllers.setTitle ({});
    addAndMakeVisible (velocity);
    addAndMakeVisible (aftertouch);
    addAndMakeVisible (controllers);
}

void CvTab::CvModulators::paint (juce::Graphics& g) { fillBackground (*this, g); }

void CvTab::CvModulators::resized()
{
    // Velocity and aftertouch each claim up to 196 pixels, in that order, and controllers gets
    // what is left. A height of 600 gives them 192, 192 and 204, with 4 pixel gaps.
    const int h = juce::jmax (0, getHeight() - 4), m1 = juce::jmin (h, 196), m2 = juce::jmin (h - m1, 196);
    velocity.setBounds (0, 4, getWidth(), juce::jmax (0, m1 - 4));
    aftertouch.setBounds (0, m1 + 4, getWidth(), juce::jmax (0, m2 - 4));
    controllers.setBounds (0, m1 + 4 + m2, getWidth(), h - m1 - m2);
}

//==============================================================================
CvTab::CvTab (VessikAudioProcessor& p)
{
    // Tells JUCE that nothing behind this component needs drawing, so paint has to cover the whole
    // area, which fillAll does.
    setOpaque (true);
    const char* const titles[] = { "CV OUTPUT A", "CV OUTPUT B", "CV OUTPUT C", "CV OUTPUT D" };
    for (int k = 0; k < 4; ++k)
    {
        auto& section = outputs[(std::size_t) k];
        addAndMakeVisible (section);
        section.setTitle (titles[k]);
        // k selects the output for the panel and also indexes the title, the hue and the stored
        // pointer, so these must stay in the same order.
        auto* panel = new CVPanel (p, k);
        panel->setHue (outputHues[k]);
        section.addTab ("CONTROLS", panel);
        section.selectFirstTab();
        outputPanels[(std::size_t) k] = panel;
    }
    addAndMakeVisible (modulators);
    modulators.setTitle ("MODULATORS");
    envelopesAndLfo = new CvEnvelopesAndLfo (p);
    controllerModulators = new CvModulators (p);
    modulators.addTab ("ENV & LFO", envelopesAndLfo);
    modulators.addTab ("MODULATORS", controllerModulators);
    modulators.selectFirstTab();
    setOpaque (true);
}

CvTab::~CvTab() = default;

void CvTab::paint (juce::Graphics& g) { fillBackground (*this, g); }

void CvTab::resized()
{
    const int w = juce::jmax (0, getWidth() - 16), h = juce::jmax (0, getHeight() - 16);
    // The output grid stops growing at 734 pixels, and extra width goes to the modulators. At a
    // total width of 1150, w is 1134, the outputs span 8 to 742, and the modulators start at 746
    // and are 396 wide.
    const int g = juce::jmin (w, 734), half = g / 2, hh = h / 2;
    outputs[0].setBounds (8, 8, juce::jmax (0, half - 2), juce::jmax (0, hh - 4));
    outputs[1].setBounds (half + 10, 8, juce::jmax (0, g - half - 2), juce::jmax (0, hh - 4));
    outputs[2].setBounds (8, hh + 8, juce::jmax (0, half - 2), h - hh);
    outputs[3].setBounds (half + 10, hh + 8, juce::jmax (0, g - half - 2), h - hh);
    // Up to a total width of 754 nothing is left over, and the clamp gives the modulators zero
    // width instead of a negative one.
    modulators.setBounds (g + 12, 8, juce::jmax (0, w - g - 4), h);
}
} // namespace Vessik
