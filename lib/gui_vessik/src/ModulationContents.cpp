#include "gui_vessik/ModulationContents.h"

#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int highlightIntervalMs = 33;
constexpr float highlightStep = 1.0f / 30.0f;
constexpr int valueLabelRight = 34;
const char* const performanceTooltip = "Activate to use the range (-64,63) instead of (0,127) for the performance knob.";
const char* const fxTooltip = "Activate to use the range (-64,63) instead of (0,127) for the modulation.";

std::unique_ptr<DuodirectionalKnob> makeDepthKnob (VessikAudioProcessor& processor, BaseKnob::Listener* listener)
{
    auto knob = std::make_unique<DuodirectionalKnob> (juce::String());
    knob->setRange (-128.0, 127.0, 1.0);
    knob->setDoubleClickReturnValue (true, 0.0);
    knob->setValueLabelPosition (valueLabelRight);
    knob->referToValue (processor.getPreferences().getSliderMouseWheelValue());
    knob->addListener (listener);
    return knob;
}

void fadeHighlights (const std::vector<std::unique_ptr<DuodirectionalKnob>>& knobs)
{
    for (auto& knob : knobs)
        if (knob->highlight >= 0.0f)
        {
            knob->highlight -= highlightStep;
            knob->repaint();
        }
}

int depthToStored (double knobValue) { return (static_cast<int> (knobValue) + 128) * 256; }

/** The group set of a slot track: CV 12, effects 7, a sound 4. */
int groupSetForTrack (int track) { return track == 5 ? 12 : (track == 4 ? 7 : 4); }

template <typename Row>
bool inRange (const std::vector<Row>& rows, int row)
{
    return row >= 0 && row < static_cast<int> (rows.size());
}
} // namespace

ControllerModulationContent::ControllerModulationContent (VessikAudioProcessor& processor, int rows, MachineDataObject* object,
                                                          const juce::Identifier& placeholder, bool withLabels, const juce::String& tooltip)
    : DataListener<MachineDataObject> (&processor, object, {}), rowCount (juce::jmax (0, rows))
{
    bipolarButton.setTooltip (tooltip);
    bipolarButton.addListener (this);
    for (int r = 0; r < rowCount; ++r)
    {
        if (withLabels)
        {
            destinationLabels.push_back (std::make_unique<SmallLabel> ("Destination " + juce::String (r + 1)));
            depthLabels.push_back (std::make_unique<SmallLabel> ("Depth " + juce::String (r + 1)));
            addAndMakeVisible (*destinationLabels.back());
            addAndMakeVisible (*depthLabels.back());
        }
        destinationBoxes.push_back (std::make_unique<DestinationBox> (processor, object, placeholder));
        addAndMakeVisible (*destinationBoxes.back());
        depthKnobs.push_back (makeDepthKnob (processor, this));
        addAndMakeVisible (*depthKnobs.back());
        depthIds.emplace_back();
    }
    startTimer (highlightIntervalMs);
}

ControllerModulationContent::~ControllerModulationContent()
{
    stopTimer();
    for (auto& knob : depthKnobs)
        knob->removeListener (this);
    bipolarButton.removeListener (this);
}

void ControllerModulationContent::setParameterIds (int row, const juce::Identifier& depthId, const juce::Identifier& destinationId)
{
    if (!inRange (depthIds, row))
        return;
    destinationBoxes[static_cast<std::size_t> (row)]->setParameterId (destinationId);
    depthIds[static_cast<std::size_t> (row)] = depthId;
    addIds ({ depthId });
}

void ControllerModulationContent::setBipolarParameterId (const juce::Identifier& id)
{
    bipolarId.set (id);
    addIds ({ id });
    addAndMakeVisible (bipolarButton);
    resized();
}

void ControllerModulationContent::buttonClicked (juce::Button* b)
{
    const auto id = bipolarId.get();
    if (b == &bipolarButton && !id.isNull() && dataObject != nullptr)
        dataObject->setValueFromGui2 (id, bipolarButton.getToggleState() ? 256 : 0);
}

void ControllerModulationContent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id.isNull())
        return;
    if (id == bipolarId.get())
        bipolarButton.setToggleState (value != 0, juce::dontSendNotification);
    for (std::size_t r = 0; r < depthIds.size(); ++r)
        if (id == depthIds[r])
            depthKnobs[r]->setKnobValue (value / 256 - 128, juce::dontSendNotification);
}

void ControllerModulationContent::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    for (std::size_t r = 0; r < depthKnobs.size(); ++r)
        if (&knob == depthKnobs[r].get() && !depthIds[r].isNull() && dataObject != nullptr)
            dataObject->setValueFromGui2 (depthIds[r], depthToStored (value));
}

void ControllerModulationContent::timerCallback() { fadeHighlights (depthKnobs); }

ControllerModulationContent::Rows ControllerModulationContent::layOutRows (int innerWidth)
{
    const int h = getHeight();
    const int inner = juce::jmax (h - 16, 0), strip = juce::jmin (inner, 16);
    if (bipolarButton.isVisible() && bipolarButton.getParentComponent() == this)
        bipolarButton.setBounds (8, 8 + inner - strip, juce::jmin (innerWidth, 64), strip);
    else
        bipolarButton.setBounds ({});
    Rows rows;
    if (rowCount == 0)
        return rows;
    int remaining = inner - strip, y = 8;
    const int rowHeight = remaining / rowCount;
    for (int r = 0; r < rowCount; ++r)
    {
        const int rh = juce::jmin (remaining, rowHeight);
        rows.y.push_back (y);
        rows.height.push_back (rh);
        y += rh;
        remaining -= rh;
    }
    return rows;
}

SoundModulationTabContent::SoundModulationTabContent (VessikAudioProcessor& processor, int rows, MachineDataObject* sound)
    : ControllerModulationContent (processor, rows, sound, Sound_Lfo1Dest1, true, performanceTooltip)
{
}

void SoundModulationTabContent::resized()
{
    const int w = juce::jmax (getWidth() - 16, 0);
    const auto rows = layOutRows (w);
    const int l = juce::jmin (w, 180), e = l + (w - l - 72) / 2;
    for (std::size_t r = 0; r < rows.y.size(); ++r)
    {
        const int y = rows.y[r], rh = rows.height[r];
        const int lh = juce::jmin (rh, 20), g = juce::jmin (rh - lh, 8), b = juce::jmin (rh - lh - g, 28);
        destinationLabels[r]->setBounds (8, y, l, lh);
        destinationBoxes[r]->setBounds (8 + (l - 180) / 2, y + lh + g + (b - 28) / 2, 172, 28);
        depthLabels[r]->setBounds (e + 14, y + (lh - 20) / 2, 66, 20);
        depthKnobs[r]->setBounds (e + 12, y + lh + g + (b - 26) / 2, 72, 26);
    }
}

void SoundModulationTabContent::setHue (int hue)
{
    zandorix::Panel::setHue (hue);
    bipolarButton.setHue (hue);
}

FxModulationTabContent::FxModulationTabContent (VessikAudioProcessor& processor, MachineDataObject* fx)
    : ControllerModulationContent (processor, 5, fx, FX_Lfo1Dest1, false, fxTooltip)
{
}

void FxModulationTabContent::resized()
{
    const int w = juce::jmax (getWidth() - 8, 0);
    const auto rows = layOutRows (w);
    const int k = juce::jmin (w, 72);
    for (std::size_t r = 0; r < rows.y.size(); ++r)
    {
        const int y = rows.y[r], rh = juce::jmin (rows.height[r], 28);
        depthKnobs[r]->setBounds (w - k + 8 + (k - 72) / 2, y + (rh - 26) / 2, 72, 26);
        destinationBoxes[r]->setBounds (8, y, juce::jmax (w - k - 8, 0), rh);
    }
}

void FxModulationTabContent::setHue (int hue)
{
    zandorix::Panel::setHue (hue);
    bipolarButton.setHue (hue);
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    for (auto& knob : depthKnobs)
        knob->setColour (BaseKnob::indicatorBackgroundColourId, shades.darkest);
    for (auto& box : destinationBoxes)
    {
        box->button.setColour (0x2002030, shades.dark);
        box->button.setColour (0x2002050, shades.bright);
        box->button.setColour (0x2002031, shades.darkest);
    }
    bipolarButton.setColour (LabeledOnOffButton::backgroundColourId, shades.darkest);
}

void FxModulationTabContent::useEffectsTrack()
{
    for (auto& box : destinationBoxes)
        box->targetTrack = 4;
}

void FxModulationTabContent::useEffectsGroups()
{
    for (auto& box : destinationBoxes)
        box->categoryMaskIndex = 7;
}

ModulationTabContent::ModulationTabContent (VessikAudioProcessor& processor, int rows, MachineDataObject* cv)
    : ControllerModulationContent (processor, rows, cv, FX_Lfo1Dest1, true, performanceTooltip)
{
}

void ModulationTabContent::resized()
{
    const int w = juce::jmax (getWidth() - 16, 0);
    const auto rows = layOutRows (w);
    const int l = juce::jmin (w, 360);
    for (std::size_t r = 0; r < rows.y.size(); ++r)
    {
        const int y = rows.y[r], rh = juce::jmin (rows.height[r], 28);
        destinationLabels[r]->setBounds ({});
        depthLabels[r]->setBounds ({});
        destinationBoxes[r]->setBounds (8 + (l - 360) / 2, y + (rh - 20) / 2, 352, 20);
        depthKnobs[r]->setBounds (12 + l + (w - l - 72) / 2, y + (rh - 26) / 2, 71, 26);
    }
}

void ModulationTabContent::setHue (int hue)
{
    zandorix::Panel::setHue (hue);
    bipolarButton.setHue (hue);
}

ModulationPerformanceContent::ModulationPerformanceContent (VessikAudioProcessor& processor, int rows)
    : DataListener<Kit> (&processor, &processor.getVessikInterface().getKit(), {}),
      kit (&processor.getVessikInterface().getKit()),
      rowCount (juce::jmax (0, rows))
{
    const char* const trackNames[] = { "TRK 1", "TRK 2", "TRK 3", "TRK 4", "FX", "CV" };
    for (int r = 0; r < rowCount; ++r)
    {
        destinationBoxes.push_back (std::make_unique<PerformanceDestinationBox> (processor, kit, 4, 0));
        addAndMakeVisible (*destinationBoxes.back());
        auto selector = std::make_unique<juce::ComboBox>();
        for (int i = 0; i < 6; ++i)
            selector->addItem (trackNames[i], i + 1);
        selector->setSelectedId (1, juce::dontSendNotification);
        selector->addListener (this);
        addAndMakeVisible (*selector);
        trackSelectors.push_back (std::move (selector));
        depthKnobs.push_back (makeDepthKnob (processor, this));
        addAndMakeVisible (*depthKnobs.back());
        depthIds.emplace_back();
        trackIds.emplace_back();
    }
    bipolarButton = std::make_unique<LabeledOnOffButton> ("Bipolar");
    bipolarButton->setTooltip (performanceTooltip);
    bipolarButton->addListener (this);
    addAndMakeVisible (*bipolarButton);
    startTimer (highlightIntervalMs);
}

ModulationPerformanceContent::~ModulationPerformanceContent()
{
    stopTimer();
    for (auto& knob : depthKnobs)
        knob->removeListener (this);
    for (auto& selector : trackSelectors)
        selector->removeListener (this);
    bipolarButton->removeListener (this);
}

void ModulationPerformanceContent::setParameterIds (int row, const juce::Identifier& depthId, const juce::Identifier& destinationId,
                                                    const juce::Identifier& trackId)
{
    if (!inRange (depthIds, row))
        return;
    const auto r = static_cast<std::size_t> (row);
    destinationBoxes[r]->setParameterId (destinationId);
    depthIds[r] = depthId;
    trackIds[r] = trackId;
    addIds ({ depthId, trackId });
}

void ModulationPerformanceContent::setBipolarParameterId (const juce::Identifier& id)
{
    bipolarId.set (id);
    addIds ({ id });
}

void ModulationPerformanceContent::clearRowIds()
{
    std::fill (depthIds.begin(), depthIds.end(), juce::Identifier());
    std::fill (trackIds.begin(), trackIds.end(), juce::Identifier());
}

void ModulationPerformanceContent::targetRow (int row, int track)
{
    if (!inRange (destinationBoxes, row))
        return;
    auto& box = *destinationBoxes[static_cast<std::size_t> (row)];
    box.categoryMaskIndex = groupSetForTrack (track);
    box.targetTrack = track;
    box.refresh();
}

void ModulationPerformanceContent::buttonClicked (juce::Button* b)
{
    if (b == bipolarButton.get())
        setValue (bipolarId.get(), bipolarButton->getToggleState() ? 1 : 0);
}

void ModulationPerformanceContent::comboBoxChanged (juce::ComboBox* c)
{
    for (std::size_t r = 0; r < trackSelectors.size(); ++r)
        if (c == trackSelectors[r].get())
        {
            const int k = c->getSelectedId();
            if (k < 1)
                return;
            setValue (trackIds[r], k - 1);
            targetRow (static_cast<int> (r), k - 1);
        }
}

void ModulationPerformanceContent::onDataChanged (Kit*, const juce::Identifier& id, int value)
{
    if (id.isNull())
        return;
    if (id == bipolarId.get())
        bipolarButton->setToggleState (value == 1, juce::dontSendNotification);
    for (std::size_t r = 0; r < depthIds.size(); ++r)
    {
        if (id == trackIds[r])
        {
            trackSelectors[r]->setSelectedId (value + 1, juce::dontSendNotification);
            targetRow (static_cast<int> (r), value);
        }
        if (id == depthIds[r])
            depthKnobs[r]->setKnobValue ((value >> 8) - 128, juce::dontSendNotification);
    }
}

void ModulationPerformanceContent::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    for (std::size_t r = 0; r < depthKnobs.size(); ++r)
        if (&knob == depthKnobs[r].get())
            setValue (depthIds[r], depthToStored (value));
}

void ModulationPerformanceContent::timerCallback() { fadeHighlights (depthKnobs); }

void ModulationPerformanceContent::resized()
{
    const int w = juce::jmax (getWidth() - 16, 0), h = getHeight();
    const int inner = w - 20;
    int remaining = juce::jmax (h - 16, 0);
    const int rowHeight = juce::roundToInt (h / 6.0);
    const int c1 = juce::jmin (inner, 88), c2 = juce::jmin (inner - c1, 258), c3 = juce::jmin (inner - c1 - c2, 25),
              c4 = juce::jmin (inner - c1 - c2 - c3, 92);
    int y = 8;
    for (std::size_t r = 0; r < static_cast<std::size_t> (rowCount); ++r)
    {
        const int rh = juce::jmin (remaining, rowHeight);
        const int top = y + (rh - rowHeight) / 2;
        trackSelectors[r]->setBounds (18 + (c1 - 88) / 2, top + (rowHeight - 28) / 2, 80, 28);
        destinationBoxes[r]->setBounds (18 + c1 + (c2 - 258) / 2, top + (rowHeight - 28) / 2, 258, 28);
        depthKnobs[r]->setBounds (18 + c1 + c2 + c3 + (c4 - 92) / 2, top + (rowHeight - 32) / 2, 92, 32);
        y += rh;
        remaining -= rh;
    }
    bipolarButton->setBounds (18, y + 2 + (juce::jmin (remaining, rowHeight) - rowHeight) / 2, juce::jmax (juce::jmin (inner, 80), 0),
                              rowHeight);
}
} // namespace Vessik
