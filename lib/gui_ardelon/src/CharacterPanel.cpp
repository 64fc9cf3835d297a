/*
 * Draws a selector of eight circuits and four knobs, and binds them to five parameters of one
 * preset object. A knob move reaches knobValueChanged and a circuit click reaches sourceUpdated
 * through a change message; both convert the shown value to a raw one and store it with setValue.
 * Changes of the preset come back through onDataChanged, which moves the matching widget.
 * setParameterIds has to supply the ids first, because these routes tell parameters apart by them.
 * A timer separately shows modulation and fades the knob highlights.
 */
#include "gui_ardelon/CharacterPanel.h"

#include "gui_ardelon/PresetPanelSupport.h"

#include "gui_machine/LookAndFeelZandorix.h"

#include <cmath>

namespace Ardelon
{
namespace
{
// The position in this list is the circuit number used everywhere else: buttons are created in
// this order, and getSelectedCircuit returns the index.
const char* const circuitNames[CharacterKnob::numCircuits] = { "Clean Boost",  "Saturation",   "Enhancement", "Mid Drive",
                                                               "Rough Crunch", "Classic Dist", "Round Fuzz",  "High Gain" };
constexpr int backgroundColourId = 0x2000100;

// Checks that the colour is set on the component or its look and feel before asking for it, since
// a JUCE look and feel asserts on an id it does not know. Black is used when neither has it.
juce::Colour backgroundOf (juce::Component& c)
{
    return c.isColourSpecified (backgroundColourId) || c.getLookAndFeel().isColourSpecified (backgroundColourId)
               ? c.findColour (backgroundColourId)
               : juce::Colours::black;
}
} // namespace

// The shared radio group makes JUCE switch off the other buttons of the same parent when one goes
// on, so a click cannot leave two circuits selected.
CharacterKnob::CharacterButton::CharacterButton (const juce::String& circuitName) : juce::Button (circuitName)
{
    setButtonText (circuitName);
    setRadioGroupId (1);
    setClickingTogglesState (true);
}

// Without the expected look and feel there are no shades to draw with, so the button stays blank.
void CharacterKnob::CharacterButton::paintButton (juce::Graphics& g, bool, bool)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (shades.dark);
    g.fillRoundedRectangle (bounds, 1.0f);
    if (getToggleState())
    {
        g.setColour (shades.bright);
        // A plain rectangle over the rounded one fills the corners too, so the selected button is
        // square.
        g.fillRect (bounds);
        g.setColour (juce::Colour (0xfff0f0f0));
        // withPointHeight replaces the height of 20 given to the constructor; the selected name
        // ends up at 11 points and bold, the others at 10 and plain.
        g.setFont (juce::Font ("Grotesk Text 75", 20.0f, juce::Font::bold).withPointHeight (11.0f));
    }
    else
    {
        g.setColour (shades.bright);
        g.setFont (juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (10.0f));
    }
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, true);
}

CharacterKnob::CharacterKnob()
{
    for (const auto* name : circuitNames)
    {
        auto* b = buttons.add (new CharacterButton (name));
        b->addListener (this);
        addAndMakeVisible (b);
    }
    // Being opaque obliges paint to cover the whole area, which its fillAll does before anything
    // can return early.
    setOpaque (true);
    // Setting the size runs resized, which indexes all eight buttons, so this has to follow the
    // loop that creates them.
    setSize (384, 172);
}

CharacterKnob::~CharacterKnob()
{
    for (auto* b : buttons)
        b->removeListener (this);
}

// A number outside 0 to 7 clears the selection. No notification is sent, so showing a value from
// the preset does not write it back.
void CharacterKnob::setCircuit (int circuit)
{
    if (circuit >= 0 && circuit < numCircuits)
        buttons[circuit]->setToggleState (true, juce::dontSendNotification);
    else
        for (auto* b : buttons)
            b->setToggleState (false, juce::dontSendNotification);
    repaint();
}

// Returns 0 for the first circuit and also when no button is on.
int CharacterKnob::getSelectedCircuit() const
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return i;
    return 0;
}

void CharacterKnob::buttonClicked (juce::Button*)
{
    // The connecting lines are drawn by this component, not by the buttons, and their colour
    // depends on the toggle states.
    repaint();
    sendChangeMessage();
}

void CharacterKnob::setHue (int newHue)
{
    HasHue::setHue (newHue);
    for (auto* b : buttons)
        b->setHue (newHue);
    repaint();
}

// Circuits 0 to 3 climb the left column and 4 to 7 descend the right one, so the numbers run
// clockwise from the bottom left. At 384 by 172 a column is 115 wide and a cell 43 high, which
// leaves buttons of 107 by 35.
void CharacterKnob::resized()
{
    const int w = getWidth(), h = getHeight();
    const int column = std::min (w, (int) std::lround (w * 0.3));
    const int cell = (int) std::lround (h * 0.25);
    auto left = juce::Rectangle<int> (0, 0, column, h);
    auto right = juce::Rectangle<int> (w - column, 0, column, h);
    // The limit matters when rounding goes up: at height 174 a cell is 44, and the fourth one gets
    // only the remaining 42.
    for (int i = 0; i < 4; ++i)
        buttons[i]->setBounds (left.removeFromBottom (std::min (left.getHeight(), cell)).reduced (4));
    for (int i = 4; i < 8; ++i)
        buttons[i]->setBounds (right.removeFromTop (std::min (right.getHeight(), cell)).reduced (4));
}

void CharacterKnob::paint (juce::Graphics& g)
{
    const auto background = backgroundOf (*this);
    g.fillAll (background);
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    const int w = getWidth(), h = getHeight();
    // At 384 by 172, k is 108, cw is 168 and the centre is (192, 86). The disc diameter d is 168 -
    // 90 = 78.
    const int k = (int) std::lround (w * 0.28);
    const int cw = std::max (0, w - 2 * k);
    const juce::Point<float> centre ((float) (k + cw / 2), (float) (h / 2));
    const int d = std::min (h, cw) - 90;
    for (int i = 0; i < numCircuits; ++i)
    {
        const auto& b = *buttons[i];
        const bool leftSide = i < 4;
        const float y = (float) b.getBounds().getCentreY();
        const float from = (float) (leftSide ? b.getRight() : b.getX());
        // These are the top and bottom rows. Their lines run level for longer before turning to
        // the centre: on the left at 384 wide they bend at x = 156, the inner ones at 133.
        const bool outer = i == 0 || i == 3 || i == 4 || i == 7;
        const float bend = leftSide ? (float) (k + (outer ? 48 : 25)) : (float) (k + cw - (outer ? 48 : 25));
        juce::Path line;
        line.startNewSubPath (from, y);
        line.lineTo (bend, y);
        line.lineTo (centre);
        g.setColour (b.getToggleState() ? shades.bright : shades.dark);
        g.strokePath (line, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    // In a small component no room is left for the disc, but the lines are still drawn.
    if (d <= 0)
        return;
    const juce::Rectangle<float> disc ((float) (k + (cw - d) / 2), (float) ((h - d) / 2), (float) d, (float) d);
    // Filling the disc with the background hides where the lines meet, so it must come after them.
    g.setColour (background);
    g.fillEllipse (disc);
    g.setColour (shades.bright);
    g.drawEllipse (disc, 2.0f);
}

// The listener base starts with no ids; setParameterIds adds them. The three slots are looked up
// once here and reused on every timer tick.
CharacterPanel::CharacterPanel (ArdelonAudioProcessor& p, MachineDataObject& presetObject)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &presetObject, {}),
      processor (p),
      preset (presetObject),
      menu (presetObject),
      driveSlot (storageIndexOfRow ("Drive")),
      wetSlot (storageIndexOfRow ("Wet Level")),
      mixSlot (storageIndexOfRow ("Dry/Wet Mix"))
{
    // Each knob carries its parameter's name (where a host or a test finds it).
    for (BaseKnob* k : { (BaseKnob*) &drive, (BaseKnob*) &wetLevel, (BaseKnob*) &dryWetMix, (BaseKnob*) &presetVolume })
        k->setName (k->name);
    for (auto* label : { &driveLabel, &wetLabel, &mixLabel, &volumeLabel })
    {
        label->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (label);
    }
    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &drive, "Amount of character (gain into circuit)." },
        { &wetLevel, "Distorted+filtered signal level." },
        { &dryWetMix, "A mix between the clean signal and the distorted+filtered signal." },
        { &presetVolume, "Sets the volume of the preset" },
    };
    for (const auto& [knob, tip] : knobs)
    {
        addAndMakeVisible (knob);
        knob->referToValue (processor.getPreferences().getSliderMouseWheelValue());
        knob->addListener (this);
        knob->setTooltip (tip);
    }
    addAndMakeVisible (circuits);
    circuits.addChangeListener (this);
    // With true, clicks on nested children are reported here as well, which is how mouseDown sees
    // a right-click on a knob.
    addMouseListener (this, true);
    startTimer (33);
}

CharacterPanel::~CharacterPanel()
{
    // The timer goes first because its callback uses the knobs and the processor.
    stopTimer();
    circuits.removeChangeListener (this);
    removeMouseListener (this);
    for (auto* knob : { (BaseKnob*) &drive, (BaseKnob*) &wetLevel, (BaseKnob*) &dryWetMix, (BaseKnob*) &presetVolume })
        knob->removeListener (this);
}

// Ids and knob ranges are set before addIds starts the listening, so that a value arriving
// afterwards finds its widget and the right range. The casts decide which form of the range helper
// is used.
void CharacterPanel::setParameterIds (const juce::Identifier& d, const juce::Identifier& circuitSelect, const juce::Identifier& wet,
                                      const juce::Identifier& mix, const juce::Identifier& volume)
{
    driveId = d;
    circuitId = circuitSelect;
    wetId = wet;
    mixId = mix;
    volumeId = volume;
    setKnobRangeFromParameter (static_cast<BaseKnob&> (wetLevel), preset, wetId);
    setKnobRangeFromParameter (static_cast<HighResKnob&> (dryWetMix), preset, mixId);
    setKnobRangeFromParameter (static_cast<BaseKnob&> (presetVolume), preset, volumeId);
    setKnobRangeFromParameter (static_cast<BaseKnob&> (drive), preset, driveId);
    addIds ({ driveId, circuitId, wetId, mixId, volumeId });
}

// Converts the raw value to the shown one first, since the widgets work in shown values.
void CharacterPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw)
{
    const int v = shownFromRaw (preset, id, raw);
    if (id == circuitId)
        circuits.setCircuit (v);
    else if (id == driveId)
        drive.setKnobValue ((double) v, juce::dontSendNotification);
    else if (id == wetId)
        wetLevel.setKnobValue ((double) v, juce::dontSendNotification);
    else if (id == mixId)
        dryWetMix.setHighResValue ((double) v);
    else if (id == volumeId)
        presetVolume.setKnobValue ((double) v, juce::dontSendNotification);
}

void CharacterPanel::knobValueChanged (BaseKnob& knob, double value)
{
    // Full highlight marks the knob just moved; fadeHighlights in the timer lowers it again.
    knob.highlight = 1.0f;
    knob.repaint();
    const juce::Identifier* id = &knob == &drive          ? &driveId
                                 : &knob == &wetLevel     ? &wetId
                                 : &knob == &dryWetMix    ? &mixId
                                 : &knob == &presetVolume ? &volumeId
                                                          : nullptr;
    if (id != nullptr)
        setValue (*id, rawFromKnobValue (preset, *id, value));
}

void CharacterPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &circuits)
        setValue (circuitId, rawFromShown (preset, circuitId, circuits.getSelectedCircuit()));
}

// Runs about 30 times a second. The preset volume has no slot, so it takes part in the fading
// only.
void CharacterPanel::timerCallback()
{
    auto& table = processor.getPrivateDataValues();
    showModulation (drive, table, driveSlot);
    showModulation (wetLevel, table, wetSlot);
    showModulation (dryWetMix, table, mixSlot);
    fadeHighlights ({ &drive, &wetLevel, &dryWetMix, &presetVolume });
}

void CharacterPanel::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        return;
    // The event may come from a child and then holds that child's coordinates, so it is converted
    // before the comparison with knob bounds.
    const auto at = event.getEventRelativeTo (this).getPosition();
    const std::pair<BaseKnob*, const juce::Identifier*> knobs[] = {
        { &drive, &driveId }, { &wetLevel, &wetId }, { &dryWetMix, &mixId }, { &presetVolume, &volumeId }
    };
    for (const auto& [knob, id] : knobs)
        if (knob->getBounds().contains (at))
        {
            if (!id->isNull())
                menu.showMenu (*id);
            return;
        }
}

// The right 120 pixels hold two rows of two 60 pixel cells. Each cell uses 16 for the label and 55
// for the knob out of a row of 80, and the circuits get the rest less a gap of 8.
void CharacterPanel::resized()
{
    auto inner = getLocalBounds().reduced (8);
    auto block = inner.removeFromRight (std::min (120, inner.getWidth()));
    circuits.setBounds (inner.withTrimmedRight (std::min (8, inner.getWidth())));
    auto row1 = block.removeFromTop (80);
    auto row2 = block.removeFromTop (80);
    auto place = [] (juce::Rectangle<int> row, SmallLabel& firstLabel, BaseKnob& first, SmallLabel& secondLabel, BaseKnob& second)
    {
        auto firstCell = row.removeFromLeft (60);
        auto secondCell = row.removeFromLeft (60);
        const int knobWidth = firstCell.getWidth();
        firstLabel.setBounds (firstCell.removeFromTop (16));
        first.setBounds (firstCell.getX(), firstLabel.getBottom(), knobWidth, 55);
        secondLabel.setBounds (secondCell.removeFromTop (16));
        second.setBounds (secondCell.getX(), secondLabel.getBottom(), knobWidth, 55);
    };
    place (row1, driveLabel, drive, volumeLabel, presetVolume);
    // Widens the volume label by 4 on each side, from 60 to 68, keeping its centre. It must follow
    // place, which sets the bounds it starts from.
    volumeLabel.setBounds (volumeLabel.getBounds().withX (volumeLabel.getX() - 4).withWidth (volumeLabel.getWidth() + 8));
    place (row2, wetLabel, wetLevel, mixLabel, dryWetMix);
}
} // namespace Ardelon
