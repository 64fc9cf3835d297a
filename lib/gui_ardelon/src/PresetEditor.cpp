/*
 * Assembles the editing page of one sound: a name strip on top and titled sections below, each
 * filled with a panel. The constructor does the wiring: it builds a panel, gives it its parameter
 * identifiers and a hue, and passes it to its section or tab while a plain pointer is kept. The
 * sound object comes from the processor's interface and is shared by the panels that edit
 * parameters. The layout is a fixed grid, cut from the local bounds in resized.
 */
#include "gui_ardelon/PresetEditor.h"

#include "gui_ardelon/CharacterPanel.h"
#include "gui_ardelon/EnvelopeFollowerPanel.h"
#include "gui_ardelon/EqualizerPanel.h"
#include "gui_ardelon/FilterPanel.h"
#include "gui_ardelon/LFOPanel.h"
#include "gui_ardelon/ModulationPanel.h"
#include "gui_ardelon/WaveformPanel.h"

#include "ardelon_model/ArdelonInterface.h"
#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

namespace Ardelon
{
namespace
{
/** The LFO multiplier's largest step: its range's maximum in device units of 256. */
int lfoMultiplierMaximum (const MachineDataObject& sound)
{
    int logical = 0;
    // Looks up the identifier's table row and turns the range's maximum into whole steps, so a
    // maximum of 5888 gives 23. An identifier the sound can't resolve falls through to the 23
    // below.
    if (sound.getParameterNumber (Preset_LfoMultiplier, logical))
        return getParameter (logical).getRange().max / 256;
    return 23;
}

template <typename P>
P* placeIn (Zandorix::StaticPanel& section, std::unique_ptr<P> content, int hue)
{
    // The hue is set while the unique_ptr still owns the panel. After the release the section
    // holds it, and the returned pointer is for reaching the panel, not for deleting it.
    content->setHue (hue);
    auto* raw = content.get();
    section.setContentComponent (content.release());
    return raw;
}
} // namespace

PresetEditor::PresetEditor (ArdelonAudioProcessor& processor)
{
    auto& sound = processor.getArdelonInterface().getSound();

    namePanel = std::make_unique<PresetNamePanel> (processor, sound);
    addAndMakeVisible (*namePanel);

    addAndMakeVisible (characterSection);
    characterSection.setTitle ("CHARACTER");
    auto c = std::make_unique<CharacterPanel> (processor, sound);
    c->setParameterIds (Preset_DistDrive, Preset_DistCircuitSelect, Preset_DistWetLevel, Preset_DistDryWetMix, Preset_DistPresetVolume);
    character = placeIn (characterSection, std::move (c), 13);

    addAndMakeVisible (waveformSection);
    waveformSection.setTitle ("WAVEFORM & METERING");
    waveform = placeIn (waveformSection, std::make_unique<WaveformPanel> (processor), 9);

    addAndMakeVisible (filterSection);
    filterSection.setTitle ("FILTER (2-POLE MULTIMODE)");
    auto f = std::make_unique<FilterPanel> (processor, sound);
    f->setParameterIds (Preset_FilterResonance, Preset_FilterFrequency, Preset_EnvFilterDepth, Preset_LfoFilterDepth, Preset_FilterMode,
                        Preset_FilterFrequencyPan, Preset_FilterDirt);
    filter = placeIn (filterSection, std::move (f), 11);

    addAndMakeVisible (equalizerSection);
    equalizerSection.setTitle ("EQUALIZER");
    auto e = std::make_unique<EqualizerPanel> (processor, sound);
    // The circuit selector is given to the character panel as well, so both panels are bound to
    // the same parameter.
    e->setParameterIds (Preset_EqualizerLow, Preset_EqualizerHigh, Preset_DistCircuitSelect);
    equalizer = placeIn (equalizerSection, std::move (e), 10);

    addAndMakeVisible (followerSection);
    followerSection.setTitle ("ENVELOPE FOLLOWER");
    auto ef = std::make_unique<EnvelopeFollowerPanel> (processor, sound);
    ef->setParameterIds (Preset_EnvBase, Preset_EnvWidth, Preset_EnvAttack, Preset_EnvRelease, Preset_EnvThreshold, Preset_EnvDepth1,
                         Preset_EnvDest1, Preset_EnvMode);
    follower = placeIn (followerSection, std::move (ef), 12);

    addAndMakeVisible (modulators);
    modulators.setTitle ("MODULATORS");
    auto l = std::make_unique<LFOPanel> (processor, sound, lfoMultiplierMaximum (sound));
    l->setParameterIds (Preset_LfoWaveform, Preset_LfoDepth1, Preset_LfoDest1, Preset_LfoSpeed, Preset_LfoMultiplier, Preset_LfoStartPhase,
                        Preset_LfoFade, Preset_LfoMode);
    l->setHue (12);
    // The plain pointer has to be taken before release, which leaves l empty.
    lfo = l.get();
    modulators.addTab ("LFO", l.release());
    auto m = std::make_unique<ModulationPanel> (processor, sound, Preset_EnvDest2, Preset_EnvDepth2, Preset_LfoDest2, Preset_LfoDepth2,
                                                Preset_ControlVoltageDestA, Preset_ControlVoltageAmountA, Preset_ControlVoltageDestB,
                                                Preset_ControlVoltageAmountB, Preset_ExpressionDestA, Preset_ExpressionAmountA,
                                                Preset_ExpressionDestB, Preset_ExpressionAmountB);
    m->setHue (12);
    more = m.get();
    modulators.addTab ("MORE", m.release());
    modulators.selectFirstTab();
}

PresetEditor::~PresetEditor() = default;

void PresetEditor::paint (juce::Graphics& g) { g.fillAll (findColour (Zandorix::StaticPanel::backgroundColourId)); }

void PresetEditor::resized()
{
    // The order of the cuts decides who gets the rest: the equalizer takes what remains of the
    // row, and the waveform, 546 wide like the character section above it, takes the full
    // remaining height. The rows fit exactly at a height of 662: 2 + 34 + 200 + 212 + 212 + 2. At
    // a width of 1400 the equalizer is left with 1394 - 546 - 502 = 346, less 2 at each side.
    auto area = getLocalBounds().reduced (3, 2);
    auto cell = [] (juce::Rectangle<int> r) { return r.reduced (2); };

    namePanel->setBounds (cell (area.removeFromTop (34)));
    auto row = area.removeFromTop (200);
    characterSection.setBounds (cell (row.removeFromLeft (546)));
    filterSection.setBounds (cell (row.removeFromLeft (502)));
    equalizerSection.setBounds (cell (row));
    waveformSection.setBounds (cell (area.removeFromLeft (546)));
    modulators.setBounds (cell (area.removeFromTop (212)));
    followerSection.setBounds (cell (area.removeFromTop (212)));
}
} // namespace Ardelon
