/*
 * Lists sample envelope, oscillator and graph widgets in fixed states, and looks up a sample by
 * name across this list and the one from controlEntries(). An entry holds a factory function, so a
 * widget is constructed only when a caller runs it, and the caller owns the result. Some factories
 * depend on the order of their steps, because part of the state is a plain field that a setter
 * reads or overwrites.
 */
#include "gui_synth/SynthGallery.h"

#include "gui_synth/EnvelopeWidgets.h"
#include "gui_synth/OscillatorWidgets.h"
#include "gui_synth/SynthGraphs.h"

namespace SynthGallery
{
namespace
{
template <typename T>
std::unique_ptr<juce::Component> made (std::unique_ptr<T> c)
{
    return std::unique_ptr<juce::Component> (c.release());
}
} // namespace

const std::vector<Entry>& entries()
{
    // Never changed after its first use, which lets find() return pointers into it.
    static const std::vector<Entry> list {
        { "SelectEnvelopeShape", "envelope shape row, shape 1 with restart, hue 7", 560, 24,
          []
          {
              auto c = std::make_unique<SelectEnvelopeShape>();
              c->setHue (7);
              // The value is twice the shape number plus one for restart: 2 * 1 + 1 = 3.
              c->setValue (3);
              return made (std::move (c));
          } },
        { "SelectOscillatorWaveform", "waveform row of the first oscillator, pulse chosen, hue 4", 326, 30,
          []
          {
              auto c = std::make_unique<SelectOscillatorWaveform> (true);
              c->setHue (4);
              c->setSelectedIndex (2);
              return made (std::move (c));
          } },
        { "SUBOscSelector", "sub-oscillator choice, two octaves below chosen, hue 4", 220, 30,
          []
          {
              auto c = std::make_unique<SUBOscSelector>();
              c->setHue (4);
              // The index is written straight to the field, so the loop below sets the buttons'
              // toggle states to match it.
              c->selectedIndex = 2;
              for (int i = 0; i < c->getNumButtons(); ++i)
                  c->getChoice (i)->setToggleState (i == 2, juce::dontSendNotification);
              return made (std::move (c));
          } },
        { "OscillatorSelector", "triangle display at pulse width 20, hue 4", 200, 80,
          []
          {
              auto c = std::make_unique<OscillatorSelector> (true);
              c->setHue (4);
              c->setWaveform (3);
              c->setValue (20);
              return made (std::move (c));
          } },
        { "EnvelopeSelector", "envelope graph 40/60/80/50 with restart, hue 7", 220, 220,
          []
          {
              auto c = std::make_unique<EnvelopeSelector<EnvDataInfRelease>>();
              c->setHue (7);
              c->setAttack (40);
              c->setDecay (60);
              c->setSustain (80);
              c->setRelease (50);
              c->restart = true;
              return made (std::move (c));
          } },
        { "FourPoleFilterComponent", "four-pole response at cutoff 80, resonance 100, boost on, hue 6", 400, 150,
          []
          {
              auto c = std::make_unique<zandorix::FourPoleFilterComponent>();
              c->setHue (6);
              c->setSize (400, 150);
              // A plain field that does not rebuild the curve, so it is set before the two setters
              // that do. The size comes earlier still, because the curve is sampled across the
              // width.
              c->boost = true;
              c->setResonance (100.0f);
              c->setFrequency (80.0f * 256.0f);
              return made (std::move (c));
          } },
        { "ReverbDecayGraph", "reverb decay cube at 90 of 1..129, hue 9", 120, 100,
          []
          {
              auto c = std::make_unique<ReverbDecayGraph>();
              c->setValue (90.0);
              // setValue() raises the highlight to 1 when the value changes, so it is cleared
              // afterwards; otherwise the cube would be drawn in light grey.
              c->highlight = 0.0f;
              return made (std::move (c));
          } },
    };
    return list;
}

// Returns the first exact, case-sensitive match, searching entries() before controlEntries(), or
// nullptr when neither has the name.
const Entry* find (const juce::String& name)
{
    for (const auto* list : { &entries(), &controlEntries() })
        for (const auto& e : *list)
            if (name == e.name)
                return &e;
    return nullptr;
}

} // namespace SynthGallery
