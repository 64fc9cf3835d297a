#include "gui_vessik/PerformancePanel.h"

#include "gui_machine/HouseFonts.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_vessik/ModulationContents.h"
#include "gui_vessik/PolyConfig.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

#include <cmath>

namespace Vessik
{
namespace
{
constexpr int numMacros = Kit::numMacros;
constexpr int numSlots = Kit::numSlots;
constexpr int highlightIntervalMs = 33;
constexpr float highlightStep = 1.0f / 30.0f;
constexpr int bipolarOffset = 0x4000;

std::uint64_t at (int i) { return static_cast<std::uint64_t> (i); }

/** A macro knob's value of a stored value: v >> 8 from the knob's range minimum. */
double knobValue (const PerformanceKnob& knob, int stored) { return (stored >> 8) + knob.getMinimum(); }

int storedValue (const PerformanceKnob& knob, double value)
{
    return static_cast<int> (value) * 256 + (knob.isBipolar() ? bipolarOffset : 0);
}
} // namespace

PerformancePanel::PerformanceButton::PerformanceButton() : juce::Button ("B") { setOpaque (true); }

void PerformancePanel::PerformanceButton::setHue (int newHue)
{
    HasHue::setHue (newHue);
    repaint();
}

void PerformancePanel::PerformanceButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto* lf = LookAndFeelZandorix::from (*this);
    if (lf != nullptr)
        paintToggleBlock (g, *this, hue, lf->getHueShades (hue > 15 ? 14 : hue).medium, 2);
}

void PerformancePanel::SelectedPerformanceInfo::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void PerformancePanel::SelectedPerformanceInfo::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xfff0f0f0));
    g.setFont (getFontAwesome (20.0f));
    g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (0xf044)), juce::Rectangle<int> (4, 0, H, H),
                juce::Justification::centred, false);
    const auto font = juce::Font ("Grotesk Text 65", 22.0f, juce::Font::plain).withPointHeight (12.0f);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (32, 0, juce::jmax (0, W - 32), H), juce::Justification::centredLeft, true);
    const int tw = font.getStringWidth (text);
    g.drawLine ((float) (32 + tw + 8), (float) H / 2.0f, (float) (W - 8), (float) H / 2.0f, 2.0f);
}

//==============================================================================
PerformancePanel::Names::Names (VessikAudioProcessor& p, Kit& k, PerformancePanel& o) : StringListener (&p, &k, {}), owner (o) {}

void PerformancePanel::Names::onDataChanged (Kit*, const juce::Identifier& id, juce::String value)
{
    for (int i = 0; i < numMacros; ++i)
        if (id == getPerformanceNameId (at (i)))
            owner.macroButtons[static_cast<std::size_t> (i)]->setButtonText (value);
}

void PerformancePanel::Names::write (const juce::Identifier& id, const juce::String& text) { setValue (id, text); }

PerformancePanel::PerformancePanel (VessikAudioProcessor& p)
    : IntListener (&p, &p.getVessikInterface().getKit(), {}), kit (p.getVessikInterface().getKit()), names (p, kit, *this)
{
    nameEditor.setEscapeAndReturnKeysConsumed (true);
    nameEditor.setBorder (juce::BorderSize<int> (3));
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);
    nameEditor.setBounds ({});
    infoBar.setOpaque (true);
    infoBar.setText ("MACRO A");

    std::vector<juce::Identifier> intIds, nameIds;
    for (int i = 0; i < numMacros; ++i)
    {
        auto button = std::make_unique<PerformanceButton>();
        button->setTooltip ("Click to select which performance knob you want to edit. Double click to change the name, where ENTER "
                            "confirms and ESCAPE cancels.");
        button->addListener (this);
        addAndMakeVisible (*button);
        macroButtons.push_back (std::move (button));

        auto knob = std::make_unique<PerformanceKnob> (juce::String());
        knob->addListener (this);
        knob->setTooltip ("Change the value of the performance parameter.");
        knob->referToValue (p.getPreferences().getSliderMouseWheelValue());
        addAndMakeVisible (*knob);
        int v = 0;
        if (kit.getValue (getPerformanceBipolarId (at (i)), v))
            knob->setBipolar (v != 0);
        if (kit.getValue (getPerformanceValueId (at (i)), v))
            knob->setValue (knobValue (*knob, v), juce::dontSendNotification);
        if (kit.getDefaultValue (getPerformanceValueId (at (i)), v))
            knob->setDoubleClickReturnValue (true, v >> 8);
        macroKnobs.push_back (std::move (knob));

        intIds.push_back (getPerformanceValueId (at (i)));
        intIds.push_back (getPerformanceBipolarId (at (i)));
        nameIds.push_back (getPerformanceNameId (at (i)));
    }
    addIds (intIds);
    names.addIds (nameIds);

    destinations = std::make_unique<ModulationPerformanceContent> (p, numSlots);
    addAndMakeVisible (*destinations);
    destinations->setBipolarParameterId (getPerformanceBipolarId (0));
    for (int s = 0; s < numSlots; ++s)
        destinations->setParameterIds (s, getPerformanceDepthId (0, at (s)), getPerformanceDestinationId (0, at (s)),
                                       getPerformanceTrackId (0, at (s)));

    macroButtons[0]->setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (infoBar);
    addMouseListener (this, true);
    startTimer (highlightIntervalMs);
}

PerformancePanel::~PerformancePanel()
{
    stopTimer();
    removeMouseListener (this);
    nameEditor.removeListener (this);
    for (auto& b : macroButtons)
        b->removeListener (this);
    for (auto& k : macroKnobs)
        k->removeListener (this);
}

void PerformancePanel::onDataChanged (Kit*, const juce::Identifier& id, int value)
{
    for (int i = 0; i < numMacros; ++i)
    {
        auto& knob = *macroKnobs[static_cast<std::size_t> (i)];
        if (id == getPerformanceValueId (at (i)))
            knob.setKnobValue (knobValue (knob, value), juce::dontSendNotification);
        else if (id == getPerformanceBipolarId (at (i)))
            knob.setBipolar (value != 0);
    }
}

void PerformancePanel::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    for (int i = 0; i < numMacros; ++i)
        if (&knob == macroKnobs[static_cast<std::size_t> (i)].get())
        {
            const auto& id = getPerformanceValueId (at (i));
            if (!id.isNull())
                kit.setValueFromGui2 (id, storedValue (*macroKnobs[static_cast<std::size_t> (i)], value));
        }
}

void PerformancePanel::buttonClicked (juce::Button* b)
{
    for (int i = 0; i < numMacros; ++i)
        if (b == macroButtons[static_cast<std::size_t> (i)].get())
        {
            selectMacro (i);
            return;
        }
}

void PerformancePanel::selectMacro (int index)
{
    if (index < 0 || index >= numMacros)
        return;
    selected = index;
    for (int i = 0; i < numMacros; ++i)
        macroButtons[static_cast<std::size_t> (i)]->setToggleState (i == index, juce::dontSendNotification);
    destinations->clearIds();
    destinations->clearRowIds();
    destinations->setBipolarParameterId (getPerformanceBipolarId (at (index)));
    for (int s = 0; s < numSlots; ++s)
        destinations->setParameterIds (s, getPerformanceDepthId (at (index), at (s)), getPerformanceDestinationId (at (index), at (s)),
                                       getPerformanceTrackId (at (index), at (s)));
    infoBar.setText (macroButtons[static_cast<std::size_t> (index)]->getButtonText());
}

void PerformancePanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The open name editor lies over its button: its double clicks select words and are its own.
    if (e.eventComponent == &nameEditor || nameEditor.isParentOf (e.eventComponent))
        return;
    const auto pos = e.getEventRelativeTo (this).getPosition();
    for (int i = 0; i < numMacros; ++i)
    {
        auto& button = *macroButtons[static_cast<std::size_t> (i)];
        if (!button.getBounds().contains (pos))
            continue;
        nameEditor.setText (button.getButtonText(), juce::sendNotification);
        nameEditor.setBounds (button.getBounds());
        nameEditor.toFront (true);
        nameEditor.grabKeyboardFocus();
        editedNameId = getPerformanceNameId (at (i));
        return;
    }
}

void PerformancePanel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (nameEditor.getWidth() > 0 && !editedNameId.isNull())
        names.write (editedNameId, nameEditor.getText());
    nameEditor.setBounds ({});
}

void PerformancePanel::hideNameEditor()
{
    nameEditor.setText ({}, juce::sendNotification);
    nameEditor.setBounds ({});
}

void PerformancePanel::textEditorEscapeKeyPressed (juce::TextEditor&) { hideNameEditor(); }

void PerformancePanel::textEditorFocusLost (juce::TextEditor&) { hideNameEditor(); }

void PerformancePanel::timerCallback()
{
    for (auto& knob : macroKnobs)
        if (knob->highlight >= 0.0f)
        {
            knob->highlight -= highlightStep;
            knob->repaint();
        }
}

void PerformancePanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = juce::jmax (0, W - 16), cw = w / 5;
    juce::Rectangle<int> area (8, 8, w, juce::jmax (0, H - 16));
    auto take = [&area] (int h) { return area.removeFromTop (juce::jlimit (0, area.getHeight(), h)); };
    auto fraction = [H] (double f) { return static_cast<int> (std::lround (H * f)); };

    auto layOutRow = [this, cw] (juce::Rectangle<int> row, int first)
    {
        const auto inner = row.reduced (0, 2);
        const int h1 = inner.getHeight();
        for (int k = 0; k < 5; ++k)
        {
            const auto i = static_cast<std::size_t> (first + k);
            const int x = row.getX() + k * cw;
            const int bw = juce::jmin (100, juce::jmax (0, cw - 4));
            macroButtons[i]->setBounds (x + 2 + (cw - 4 - bw) / 2, inner.getY() + (30 - 28) / 2, bw, juce::jmin (28, h1));
            macroKnobs[i]->setBounds (x, inner.getY() + 30 + 4 + (h1 - 30 - 52) / 2, cw, 52);
        }
    };
    layOutRow (take (fraction (0.2)), 0);
    take (15);
    layOutRow (take (fraction (0.2)), 5);
    take (16);
    infoBar.setBounds (take (24));
    destinations->setBounds (take (fraction (0.5)));
}
} // namespace Vessik
