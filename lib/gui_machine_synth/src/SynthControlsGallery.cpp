/*
 * Lists sample controls, each with a name, a caption, a size and a function that builds the
 * control in a fixed state. A control is built only when its function is called, and the caller
 * then owns it. Setters that take a notification argument are told to send none, so a sample shows
 * a state without acting out a user's edit.
 */
#include "gui_synth/SynthButtons.h"
#include "gui_synth/SynthGallery.h"
#include "gui_synth/SynthKnobs.h"

namespace SynthGallery
{
namespace
{
template <typename T>
std::unique_ptr<juce::Component> made (std::unique_ptr<T> c)
{
    // Hands ownership to the base type, so each lambda has the same return type whatever control
    // it builds.
    return std::unique_ptr<juce::Component> (c.release());
}
} // namespace

const std::vector<Entry>& controlEntries()
{
    // Built on the first call and kept until the program ends, so references and pointers to its
    // entries stay valid.
    static const std::vector<Entry> list {
        { "UniHighResKnob", "filter cutoff knob at 64.50 (raw 16512), hue 11", 70, 80,
          []
          {
              auto c = std::make_unique<UniHighResKnob> ("Cutoff");
              c->setHue (11);
              c->setSizeMode (1);
              // The knob works in raw units: 64.50 * 256 = 16512.
              c->setKnobValue (16512.0, juce::dontSendNotification);
              c->highlight = 0.0f;
              return made (std::move (c));
          } },
        { "ConeSlider", "mixer level cone at 90 of 0..127, hue 13", 60, 80,
          []
          {
              auto c = std::make_unique<ConeSlider>();
              c->setHue (13);
              c->setValue (90.0, juce::dontSendNotification);
              return made (std::move (c));
          } },
        { "VelButtonCombo", "velocity curve 2 chosen", 60, 28,
          []
          {
              auto c = std::make_unique<VelButtonCombo>();
              c->value = 2;
              return made (std::move (c));
          } },
        { "PerformanceKnob", "performance macro knob, bipolar at -20, hue 10", 80, 100,
          []
          {
              auto c = std::make_unique<PerformanceKnob> ("Macro");
              c->setHue (10);
              c->setSizeMode (1);
              // The bipolar range comes first: -20 lies outside 0..127, and switching afterwards
              // would also shift the value by 64.
              c->setBipolar (true);
              c->setKnobValue (-20.0, juce::dontSendNotification);
              c->highlight = 0.0f;
              return made (std::move (c));
          } },
        { "ButtonWithArrow", "modulation destination face \"LFO 1 Depth\", closed", 120, 20,
          []
          {
              auto c = std::make_unique<ButtonWithArrow>();
              c->setButtonText ("LFO 1 Depth");
              return made (std::move (c));
          } },
        { "OnOffButton", "switch on, hue 11", 28, 16,
          []
          {
              auto c = std::make_unique<OnOffButton>();
              c->setHue (11);
              c->setToggleState (true, juce::dontSendNotification);
              return made (std::move (c));
          } },
    };
    return list;
}

} // namespace SynthGallery
