#include "gui_brenvik/SoundBrowser.h"

#include "gui_machine/MenuRunner.h"
#include "gui_shared/SoundTags.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"

#include <algorithm>

namespace Brenvik
{
namespace
{
int nn (int v) { return std::max (0, v); }
} // namespace

const SoundBrowserModel& soundBrowserModel()
{
    static const SoundBrowserModel model { []
                                           {
                                               juce::StringArray names;
                                               for (int i = 0; i < BrenvikAudioProcessor::numTracks; ++i)
                                                   names.add (getTrackName (i));
                                               return names;
                                           }(),
                                           {},
                                           tagNames };
    return model;
}

TrackOverviewPanel::TrackOverviewPanel (BrenvikAudioProcessor& processor)
{
    auto& model = processor.getBrenvikInterface();
    for (int i = 0; i < (int) tracks.size(); ++i)
    {
        tracks[(size_t) i] =
            std::make_unique<TrackComponent> (&processor, model.getKit().getSound (i), i, model.getSettings(), model.getSoundPool(),
                                              model.getSoundLibrary(), getTrackName (i), soundBrowserModel());
        addAndMakeVisible (*tracks[(size_t) i]);
    }
}

TrackOverviewPanel::~TrackOverviewPanel() = default;

void TrackOverviewPanel::resized()
{
    const int A = nn (getWidth() - 12), B = nn (getHeight() - 12);
    const int K = A / 4, R = B / 2;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            tracks[(size_t) (4 * j + i)]->setBounds (8 + i * K, 8 + j * R, nn (K - 4), nn (R - 4));
}

SoundBrowser::SoundBrowser (BrenvikAudioProcessor& processor)
    : tracksPanel (processor),
      poolTable (processor.getBrenvikInterface().getSoundPool(), processor.getBrenvikInterface().getSoundLibrary(),
                 &processor.getBrenvikInterface().getSettings(), soundBrowserModel()),
      libraryTable (processor.getBrenvikInterface().getSoundLibrary(), &processor.getBrenvikInterface().getSoundPool(),
                    &processor.getBrenvikInterface().getSettings(), soundBrowserModel())
{
    poolTable.menuRunner = [] (juce::PopupMenu& menu) { return runMenu (menu); };
    libraryTable.menuRunner = [] (juce::PopupMenu& menu) { return runMenu (menu); };
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &trackHeading, &poolHeading, &libraryHeading, &tracksPanel, &poolTable, &libraryTable })
        addAndMakeVisible (c);
    libraryTable.addChangeListener (&poolTable);
    poolTable.addChangeListener (&libraryTable);
}

SoundBrowser::~SoundBrowser()
{
    poolTable.removeChangeListener (&libraryTable);
    libraryTable.removeChangeListener (&poolTable);
}

void SoundBrowser::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); }

void SoundBrowser::resized()
{
    const int W = getWidth();
    const int left = std::min (nn (W - 6), juce::roundToInt (0.5f * (float) W));
    trackHeading.setBounds (7, 4, nn (left - 4), 24);
    tracksPanel.setBounds (3, 28, left, 132);
    poolHeading.setBounds (7, 164, nn (left - 4), 24);
    poolTable.setBounds (3, 188, left, 300);

    const int rest = nn (W - 6) - left;
    const int gap = std::min (rest, 8);
    libraryHeading.setBounds (left + gap + 7, 4, nn (rest - gap - 4), 24);
    libraryTable.setBounds (left + gap + 3, 28, rest - gap, 460);
}
} // namespace Brenvik
