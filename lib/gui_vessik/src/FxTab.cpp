/*
 * Builds a tab of seven titled effect panels and lays them out in three rows. A static table
 * drives it: an entry holds a title, a page kind, a hue and the parameter ids of that page. The
 * constructor walks the table, lets makePage turn each entry into a component and stores the
 * surrounding StaticPanel at the same index in panels. resized() addresses the panels by that
 * index, so the order of the table also decides where an effect appears.
 */
#include "gui_vessik/FxTab.h"

#include "gui_vessik/ChannelInPanel.h"
#include "gui_vessik/ChorusPanel.h"
#include "gui_vessik/DelayPanel.h"
#include "gui_vessik/FxLFOPanel.h"
#include "gui_vessik/ModulatorsPanel.h"
#include "gui_vessik/ReverbPanel.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
// Keeps sizes at zero or above, so a tab smaller than its margins gives empty panels instead of
// negative widths.
int nn (int v) { return juce::jmax (0, v); }
constexpr int backgroundColourId = 0x2000100;

std::vector<juce::Identifier> idsOf (const FxTab::Section& s)
{
    std::vector<juce::Identifier> out;
    for (const auto* id : s.ids)
        out.push_back (*id);
    return out;
}

std::unique_ptr<juce::Component> makePage (const FxTab::Section& s, VessikAudioProcessor& p)
{
    const auto id = idsOf (s);
    // A position past the end of the list reads as a null Identifier, so an entry with too few ids
    // never indexes outside the vector.
    auto at = [&id] (std::size_t i) { return i < id.size() ? id[i] : juce::Identifier(); };
    switch (s.page)
    {
        case FxTab::Page::chorus:
        {
            auto page = std::make_unique<ChorusPanel> (p);
            page->setParameterIds (at (0), at (1), at (2), at (3), at (4), at (5), at (6), at (7), at (8), at (9));
            page->setHue (s.hue);
            return page;
        }
        case FxTab::Page::delay:
        {
            auto page = std::make_unique<DelayPanel> (p);
            page->setParameterIds (at (0), at (1), at (2), at (3), at (4), at (5), at (6), at (7), at (8));
            page->setHue (s.hue);
            return page;
        }
        case FxTab::Page::reverb:
        {
            auto page = std::make_unique<ReverbPanel> (p);
            page->setParameterIds (at (0), at (1), at (2), at (3), at (4), at (5), at (6));
            page->setHue (s.hue);
            return page;
        }
        case FxTab::Page::inputLeft:
        case FxTab::Page::inputRight:
        {
            auto page = std::make_unique<ChannelInPanel> (p);
            page->setParameterIds (at (0), at (1), at (2), at (3), at (4));
            page->setHue (s.hue);
            return page;
        }
        case FxTab::Page::lfos:
        {
            auto page = std::make_unique<DoubleLfoPanel> (p, &p.getVessikInterface().getKit().getFx());
            // Takes the whole list at once: ten ids for the first LFO, then ten for the second in
            // the same order.
            page->setParameterIds (id);
            page->lfo1.setHue (s.hue); // the pages, not the pair
            page->lfo2.setHue (s.hue);
            return page;
        }
        // The table entry's hue of -1 and its empty id list play no part here.
        case FxTab::Page::modulators: return std::make_unique<ModulatorsPanel> (p);
    }
    return nullptr;
}
} // namespace

const std::array<FxTab::Section, 7>& FxTab::sections()
{
    // Ids are positional, because makePage passes entry n as argument n of setParameterIds. For
    // the delay, position 0 is FX_DelayTime and position 8 is FX_DelaySendLevel; swapping two ids
    // would swap the parameters behind two controls.
    static const std::array<Section, 7> table { {
        { "GLISSANE CHORUS",
          Page::chorus,
          12,
          { &FX_ChorusPreDelay, &FX_ChorusSpeed, &FX_ChorusDepth, &FX_ChorusWidth, &FX_ChorusHpFilter, &FX_ChorusLpFilter,
            &FX_ChorusFeedback, &FX_ChorusDelaySend, &FX_ChorusReverbSend, &FX_ChorusSendLevel } },
        { "DIVEDOVIR DELAY",
          Page::delay,
          11,
          { &FX_DelayTime, &FX_DelayFeedback, &FX_DelayWidth, &FX_DelayHpFilter, &FX_DelayLpFilter, &FX_DelayOverdrive, &FX_DelayMode,
            &FX_DelayReverbSend, &FX_DelaySendLevel } },
        { "UMBRAFOLD REVERB",
          Page::reverb,
          14,
          { &FX_ReverbPreDelay, &FX_ReverbDecayTime, &FX_ReverbShelvingFrequency, &FX_ReverbShelvingGain, &FX_ReverbHpFilter,
            &FX_ReverbLpFilter, &FX_ReverbSendlevel } },
        { "EXT / INPUT LEFT",
          Page::inputLeft,
          10,
          { &FX_ExtIn1ChorusSend, &FX_ExtIn1DelaySend, &FX_ExtIn1ReverbSend, &FX_ExtIn1Lev, &FX_ExtIn1Pan } },
        { "EXT / INPUT RIGHT",
          Page::inputRight,
          10,
          { &FX_ExtIn2ChorusSend, &FX_ExtIn2DelaySend, &FX_ExtIn2ReverbSend, &FX_ExtIn2Lev, &FX_ExtIn2Pan } },
        { "FX LFOs", Page::lfos, 12, { &FX_Lfo1Waveform, &FX_Lfo1Depth1, &FX_Lfo1Depth2, &FX_Lfo1Dest1, &FX_Lfo1Dest2,
                                       &FX_Lfo1Speed,    &FX_Lfo1Mult,   &FX_Lfo1Start,  &FX_Lfo1Fade,  &FX_Lfo1Trig,
                                       &FX_Lfo2Waveform, &FX_Lfo2Depth1, &FX_Lfo2Depth2, &FX_Lfo2Dest1, &FX_Lfo2Dest2,
                                       &FX_Lfo2Speed,    &FX_Lfo2Mult,   &FX_Lfo2Start,  &FX_Lfo2Fade,  &FX_Lfo2Trig } },
        { "MODULATORS", Page::modulators, -1, {} },
    } };
    return table;
}

FxTab::FxTab (VessikAudioProcessor& p)
{
    const auto& table = sections();
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        auto panel = std::make_unique<Zandorix::StaticPanel>();
        panel->setTitle (table[i].title);
        addAndMakeVisible (*panel);
        // release() gives up the page's pointer to the panel, so the tab keeps no handle on the
        // page itself.
        panel->setContentComponent (makePage (table[i], p).release());
        panels[i] = std::move (panel);
    }
    setOpaque (true);
}

FxTab::~FxTab()
{
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        it->reset();
}

// The tab is opaque, so JUCE draws nothing behind it and this fill has to cover the full area.
void FxTab::paint (juce::Graphics& g) { g.fillAll (findColour (backgroundColourId)); }

void FxTab::resized()
{
    // At 1016 x 616 this gives iw 1000, ih 600, row 200, col 500 and rh 192. The top panels then
    // span x 8 to 504 and 512 to 1008, with 8 pixels between neighbours in both directions.
    const int iw = nn (getWidth() - 16), ih = nn (getHeight() - 16), row = ih / 3, col = iw / 2;
    const int rh = nn (row - 8);
    panels[0]->setBounds (8, 12, nn (col - 4), rh);
    panels[1]->setBounds (col + 12, 12, nn (iw - col - 4), rh);
    const int rw = iw - col, q = rw / 2;
    panels[2]->setBounds (8, row + 12, nn (col - 4), rh);
    panels[3]->setBounds (col + 12, row + 12, nn (q - 8), rh);
    panels[4]->setBounds (col + q + 12, row + 12, nn (rw - q - 4), rh);
    // Three quarters of the width, computed from the same halves as the row above so the gaps line
    // up: with iw 1000, panels 3 and 5 both end at 754, and panels 4 and 6 both start at 762.
    const int w3 = iw / 2 + iw / 4;
    panels[5]->setBounds (8, 2 * row + 12, nn (w3 - 4), rh);
    panels[6]->setBounds (w3 + 12, 2 * row + 12, nn (iw - w3 - 4), rh);
}
} // namespace Vessik
