/*
 * Builds a voice editing panel from a table of rows and keeps its widgets in step with the
 * parameters of one track. The constructor makes a VoiceControl for the rows of the table, and a
 * control translates between device integers and its own widget. Values come in through
 * onDataChanged() and visibilityChanged(), which find the control by parameter id and call
 * apply(). User changes arrive at the panel's listener callbacks, which offer them to the controls
 * until one claims the widget and sends the new value through write().
 */
#include "gui_korrim/VoicePanel.h"

#include "gui_korrim/BassDrumPanels.h"
#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include <algorithm>

namespace Korrim
{
namespace
{
// Row deltas can be negative, so a narrow column could otherwise produce a negative size.
int nonNegative (int v) { return std::max (0, v); }

/** The track a panel binds: 12 the effects, anything above it the last track, anything below 0 the first. */
int boundTrack (int index)
{
    return index == KorrimAudioProcessor::effectsTrack ? index : juce::jlimit (0, KorrimAudioProcessor::numTracks - 1, index);
}

// Table texts are read as UTF-8. A null pointer becomes an empty string, so a row may leave a text
// out.
juce::String textOf (const char* text) { return text != nullptr ? juce::String (juce::CharPointer_UTF8 (text)) : juce::String(); }

/** Unipolar, bipolar and snap knobs. */
class KnobControl : public VoiceControl
{
public:
    KnobControl (VoicePanel& p, const VoiceControlRow& r) : VoiceControl (p, r)
    {
        if (bipolar)
            knob = std::make_unique<DuodirectionalKnob> (textOf (r.knobText()));
        else
            knob = std::make_unique<UnidirectionalKnob> (textOf (r.knobText()));
        VoiceScheme::setUpKnob (panel, *knob, textOf (r.tooltip), panel.getMouseWheelPreference(), panel);
        // A snap knob has four positions: 0, 1, 2 and 3.
        if (r.kind == VoiceControlKind::snapKnob)
            knob->setRange (0.0, 3.0, 1.0);
        VoiceScheme::setDoubleClickDefault (*knob, panel.getTrackDataObject(), getId(), bipolar);
    }

    void apply (int d) override
    {
        // Set without notification, so a value that came from the track is not reported as a user
        // change and written back.
        knob->setKnobValue (bipolar ? VoiceScheme::deviceToBipolar (d) : VoiceScheme::deviceToUnipolar (d), juce::dontSendNotification);
    }

    // The row's controlCell shifts the left edge and changes the width. A column at 100 with width
    // 90, dx 4 and dw -8 gives a knob at 104 with width 82.
    void layOut (int x, int w, int) override { knob->setBounds (x + row.controlCell.dx, 20, nonNegative (w + row.controlCell.dw), 54); }
    std::vector<juce::Component*> getHitTargets() override { return { knob.get() }; }
    BaseKnob* getKnob() noexcept override { return knob.get(); }

    // Returning true claims the event and ends the search in VoicePanel::knobValueChanged(), so a
    // foreign knob must give false.
    bool knobChanged (BaseKnob& k, double v) override
    {
        if (&k != knob.get())
            return false;
        // Full brightness on a user change; the panel's fadeHighlights() then lowers it step by
        // step.
        k.highlight = 1.0f;
        k.repaint();
        panel.write (getId(), bipolar ? VoiceScheme::bipolarToDevice (v) : VoiceScheme::unipolarToDevice (v));
        return true;
    }

private:
    // Initialised from the base class's row before the constructor body runs, which relies on it
    // to pick the knob type. Reads and writes must use the same flag, or values would be scaled
    // differently in each direction.
    const bool bipolar = row.kind == VoiceControlKind::bipolarKnob;
    std::unique_ptr<BaseKnob> knob;
};

/** The three bass drum waveforms. */
class WaveformControl : public VoiceControl
{
public:
    WaveformControl (VoicePanel& p, const VoiceControlRow& r) : VoiceControl (p, r)
    {
        panel.addAndMakeVisible (selector);
        selector.setTooltip (textOf (r.tooltip));
        selector.addChangeListener (&panel);
    }

    void apply (int d) override
    {
        // Choices are 256 apart in device values, so 512 lights the third button. A value past the
        // last choice lights the last button.
        selector.getButton (VoiceScheme::choiceFromDevice (d, selector.getNumButtons())).setToggleState (true, juce::dontSendNotification);
    }

    void layOut (int x, int w, int) override { selector.setBounds (x + row.controlCell.dx, -2, nonNegative (w + row.controlCell.dw), 70); }
    std::vector<juce::Component*> getHitTargets() override { return { &selector }; }

    bool sourceChanged (SafeChangeBroadcaster& source) override
    {
        if (&source != &selector)
            return false;
        // A negative index means that no button is lit, and then nothing is written. Index 2 goes
        // out as 512, which apply() turns back into 2.
        if (const int index = selector.getSelectedIndex(); index >= 0)
            panel.write (getId(), index * 256);
        return true;
    }

    BassDrumWaveformSelector selector;
};

/** The sharp bass drum's five waveforms and its "Reset" switch, packed in one parameter. */
class SharpWaveformControl : public VoiceControl
{
public:
    SharpWaveformControl (VoicePanel& p, const VoiceControlRow& r) : VoiceControl (p, r), reset ("Reset")
    {
        panel.addAndMakeVisible (selector);
        selector.addChangeListener (&panel);
        selector.setTooltip (textOf (r.tooltip));
        panel.addAndMakeVisible (reset);
        // The button flips its own state before its listeners are called, so writeCurrent()
        // already reads the new state.
        reset.setClickingTogglesState (true);
        reset.addListener (&panel);
        reset.setTooltip (textOf (r.tooltip));
    }

    // Called after the controls of all rows were added, so the switch also ends up in front of
    // widgets from later rows.
    void allControlsAdded() override { reset.toFront (false); }

    ~SharpWaveformControl() override { reset.removeListener (&panel); }

    void apply (int d) override
    {
        const auto v = VoiceScheme::SharpWaveformValue::fromDevice (d);
        // fromDevice() limits the waveform to its own count; this second limit keeps the index
        // within the buttons the selector really has.
        selector.getButton (std::min (v.waveform, selector.getNumButtons() - 1)).setToggleState (true, juce::dontSendNotification);
        reset.setToggleState (v.reset, juce::dontSendNotification);
    }

    // A short panel gives the label less than its usual 20 pixels. layOut() uses the same figure,
    // so the widgets start relative to the label's real height.
    int labelHeight (int h) const override { return juce::jlimit (0, 20, h); }

    void layOut (int x, int w, int h) override
    {
        // Height is handed out from the top: up to 20 for the label, up to 40 for the waveforms
        // and up to 24 for the switch. A height of 70 leaves the switch 10, and a height of 50
        // leaves the waveforms 30 and the switch nothing.
        const int h1 = labelHeight (h);
        const int h2 = juce::jlimit (0, 40, h - h1);
        selector.setBounds (x + row.controlCell.dx, h1 - 8, nonNegative (w + row.controlCell.dw), h2);
        reset.setBounds (x + 2, h1 + h2, nonNegative (w - 4), juce::jlimit (0, 24, h - h1 - h2));
    }

    std::vector<juce::Component*> getHitTargets() override { return { &reset, &selector }; }

    bool sourceChanged (SafeChangeBroadcaster& source) override
    {
        if (&source != &selector)
            return false;
        // Waveform and switch share one parameter, so a change of either writes both.
        writeCurrent();
        return true;
    }

    bool buttonChanged (juce::Button* b) override
    {
        if (b != &reset)
            return false;
        writeCurrent();
        return true;
    }

    BassDrumSharpWaveformSelector selector;
    LabeledOnOffButton reset;

private:
    void writeCurrent()
    {
        // Until the instrument's value arrived no waveform is lit; the switch alone names no value then.
        const int index = selector.getSelectedIndex();
        if (index >= 0)
            panel.write (getId(), VoiceScheme::SharpWaveformValue { index, reset.getToggleState() }.toDevice());
    }
};

/** The plastic bass drum's modulation type. */
class ModulationTypeControl : public VoiceControl
{
public:
    ModulationTypeControl (VoicePanel& p, const VoiceControlRow& r) : VoiceControl (p, r)
    {
        panel.addAndMakeVisible (selector);
        selector.addChangeListener (&panel);
        selector.setTooltip (textOf (r.tooltip));
    }

    // Uses the same spacing of 256 per choice as the waveform selector, so a device value of 256
    // selects index 1.
    void apply (int d) override { selector.setSelectedIndex (VoiceScheme::choiceFromDevice (d, selector.getNumButtons())); }
    void layOut (int x, int w, int) override { selector.setBounds (x + row.controlCell.dx, 28, nonNegative (w + row.controlCell.dw), 58); }
    std::vector<juce::Component*> getHitTargets() override { return { &selector }; }

    bool sourceChanged (SafeChangeBroadcaster& source) override
    {
        if (&source != &selector)
            return false;
        panel.write (getId(), selector.getSelectedIndex() * 256);
        return true;
    }

    BassDrumPlasticPanel::ModulationTypeComponent selector;
};

/** The transient entry selector and its level slider, both in one parameter. */
class TransientControl : public VoiceControl
{
public:
    TransientControl (VoicePanel& p, const VoiceControlRow& r)
        : VoiceControl (p, r), level ({}, std::make_unique<VerticalSlider::ExtendedSlider>())
    {
        panel.addAndMakeVisible (selector);
        selector.addListener (&panel);
        // Item ids start at 1 because a ComboBox uses id 0 for no selection. An entry number is
        // therefore its item id minus 1.
        selector.addItemList (VoiceScheme::transientTexts(), 1);

        panel.addAndMakeVisible (level);
        level.slider->addListener (&panel);
        // Whole steps mean that the cast to int in writeCurrent() drops no fraction.
        level.slider->setRange (0.0, VoiceScheme::TransientValue::maxLevel, 1.0);
        level.slider->setTooltip (textOf (r.tooltip));
        level.referToValue (panel.getMouseWheelPreference());

        level.setOpaque (false);
        level.slider->setOpaque (false);
        level.backgroundColour = juce::Colours::transparentBlack;
        level.slider->setRepaintsOnMouseActivity (false);
    }

    ~TransientControl() override
    {
        selector.removeListener (&panel);
        level.slider->removeListener (&panel);
    }

    void apply (int d) override
    {
        const auto t = VoiceScheme::TransientValue::fromDevice (d);
        // Remembered so that a later move of the slider is written with the entry it belongs to.
        entry = t.entry;
        selector.setSelectedId (t.itemId(), juce::dontSendNotification);
        level.setValue (t.level, juce::dontSendNotification);
        // Entry 0 is "Off" and packs to 0 whatever the level, so the slider has no effect there
        // and is disabled.
        level.setEnabled (t.entry != 0);
    }

    int labelHeight (int h) const override { return juce::jlimit (0, 20, h); }

    void layOut (int x, int w, int h) override
    {
        // Centres the 24 pixel high selector in a band of at most 62 pixels that starts at 10. At
        // height 100 the top is 10 + (62 - 24) / 2 = 29, and it stays at 29 for any height from 82
        // up.
        selector.setBounds (x + 2, 10 + (std::min (h - 20, 62) - 24) / 2, 52, 24);
        // The slider is 40 pixels narrower than the column, and a column of 40 or less gives it
        // zero width.
        level.setBounds (x + 48, 5, w - std::min (w, 40), nonNegative (h - 4));
    }

    std::vector<juce::Component*> getHitTargets() override { return { &selector, &level }; }

    bool comboChanged (juce::ComboBox* c) override
    {
        if (c != &selector)
            return false;
        // Id 0 means that nothing is selected. The event is still claimed, but the entry is kept
        // and nothing is written.
        if (selector.getSelectedId() > 0)
        {
            entry = selector.getSelectedId() - 1;
            writeCurrent();
        }
        return true;
    }

    bool sliderChanged (juce::Slider* s) override
    {
        if (s != level.slider.get())
            return false;
        writeCurrent();
        return true;
    }

    juce::ComboBox selector;
    VerticalSlider level;
    // The entry last applied or picked, where 0 is "Off". The level is not stored beside it but
    // read from the slider when writing.
    int entry = 0;

private:
    void writeCurrent()
    {
        panel.write (getId(), VoiceScheme::TransientValue { entry, static_cast<int> (level.slider->getValue()) }.toDevice());
    }
};
} // namespace

//==============================================================================
std::array<juce::Range<int>, 8> layOutVoiceColumns (const VoicePanelTable& table, int width)
{
    std::array<juce::Range<int>, 8> columns {};
    // The base width is an eighth of the panel even when the table has fewer columns, so five
    // columns without deltas leave the right part empty. A width of 805 gives 100 per column.
    const int cw = std::max (0, width) / 8;
    int x = 0;
    for (int k = 0; k < 8; ++k)
    {
        // A column takes the base width plus its delta, limited to the space that is left, so no
        // column passes the right edge. With width 800 and a delta of 10 on the first column, the
        // first two ranges are 0 to 110 and 110 to 210. Columns beyond the table's count become
        // empty ranges where the last one ended.
        const int w =
            k < table.numColumns ? juce::jlimit (0, std::max (0, width - x), cw + table.columnWidthDelta[static_cast<size_t> (k)]) : 0;
        columns[static_cast<size_t> (k)] = { x, x + w };
        x += w;
    }
    return columns;
}

//==============================================================================
VoicePanel::VoicePanel (KorrimAudioProcessor& p, int trackIndex, const VoicePanelTable& t)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, p.getKorrimInterface().getKit().getTrackDataObject (boundTrack (trackIndex)),
                                                           {}),
      processor (p),
      table (t),
      trackObject (dataObject),
      menu (&p.getKorrimInterface().getKit(), boundTrack (trackIndex), true),
      watchedIds (getMachineParameterIds (t.machineType))
{
    // Both labels and controls gain one entry per row, null where there is none, because resized()
    // pairs them by index.
    for (std::size_t i = 0; i < table.numRows; ++i)
    {
        const auto& row = table.rows[i];
        if (row.label != nullptr)
        {
            auto label = std::make_unique<SmallLabel> (textOf (row.label));
            label->setJustificationType (juce::Justification::centredTop);
            addAndMakeVisible (*label);
            labels.push_back (std::move (label));
        }
        else
            labels.push_back (nullptr);
        controls.push_back (makeControl (row));
    }

    // Rows flagged as fading contribute their knob. A control without one may add a null pointer,
    // which the fading code skips.
    for (auto& c : controls)
        if (c != nullptr && c->row.fades)
            fadingKnobs.push_back (c->getKnob());
    // A second pass, since allControlsAdded() may change the stacking order and needs all widgets
    // to be children already.
    for (auto& c : controls)
        if (c != nullptr)
        {
            c->allControlsAdded();
            lookupOrder.push_back (c.get());
        }
    // Lower ranks are tried first on a right click, which decides the result where widgets
    // overlap. The stable sort keeps table order among equal ranks.
    std::stable_sort (lookupOrder.begin(), lookupOrder.end(),
                      [] (const VoiceControl* a, const VoiceControl* b) { return a->row.lookupRank < b->row.lookupRank; });

    addIds (watchedIds);
    // The second argument asks for events from nested children too, so a right click on a knob or
    // selector also reaches mouseDown().
    addMouseListener (this, true);
    startTimer (VoiceScheme::fadeIntervalMs);
}

VoicePanel::~VoicePanel()
{
    stopTimer();
    removeMouseListener (this);
}

std::unique_ptr<VoiceControl> VoicePanel::makeControl (const VoiceControlRow& row)
{
    switch (row.kind)
    {
        case VoiceControlKind::unipolarKnob:
        case VoiceControlKind::bipolarKnob:
        case VoiceControlKind::snapKnob: return std::make_unique<KnobControl> (*this, row);
        case VoiceControlKind::waveformSelector: return std::make_unique<WaveformControl> (*this, row);
        case VoiceControlKind::sharpWaveform: return std::make_unique<SharpWaveformControl> (*this, row);
        case VoiceControlKind::modulationType: return std::make_unique<ModulationTypeControl> (*this, row);
        case VoiceControlKind::transient: return std::make_unique<TransientControl> (*this, row);
        // Custom rows leave the switch for the table's own factory. Without a factory the result
        // is null, and the loops over the controls pass over that row.
        case VoiceControlKind::custom: break;
    }
    jassert (table.customFactory != nullptr);
    return table.customFactory != nullptr ? table.customFactory (*this, row) : nullptr;
}

VoiceControl* VoicePanel::findControl (const juce::Identifier& id) const
{
    // The first match wins, so if two rows of a table shared an id, incoming values would reach
    // just the earlier one.
    for (auto& c : controls)
        if (c != nullptr && c->getId() == id)
            return c.get();
    return nullptr;
}

std::vector<juce::Identifier> VoicePanel::getRightClickOrder()
{
    // Gives one entry per hit target in the order findRightClickTarget() tries them, so a control
    // with two targets, such as the transient, has its id listed twice in a row.
    std::vector<juce::Identifier> order;
    for (auto* c : lookupOrder)
        for (auto* target : c->getHitTargets())
            if (target != nullptr)
                order.push_back (c->getId());
    return order;
}

juce::Identifier VoicePanel::findRightClickTarget (juce::Point<int> position)
{
    // Target bounds are converted to panel coordinates before the test, so a target may be nested
    // deeper than a direct child. The first hit in rank order wins, and a point outside all
    // targets gives a null identifier.
    for (auto* c : lookupOrder)
        for (auto* target : c->getHitTargets())
            if (target != nullptr && getLocalArea (target, target->getLocalBounds()).contains (position))
                return c->getId();
    return {};
}

// Shared way out for the controls' values and for the reset choice of the modulation menu.
void VoicePanel::write (const juce::Identifier& id, int deviceValue) { setValue (id, deviceValue); }

juce::Value& VoicePanel::getMouseWheelPreference() { return processor.getPreferences().getSliderMouseWheelValue(); }

void VoicePanel::fadeHighlights() { VoiceScheme::fadeHighlights (fadingKnobs); }

void VoicePanel::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    // The event may have started in a child widget, so its position is converted to the panel's
    // coordinates before the lookup.
    const auto id = findRightClickTarget (e.getEventRelativeTo (this).getPosition());
    if (id.isNull())
        return;
    VoiceScheme::showModulationMenu (menu, trackObject, id, [this] (const juce::Identifier& i, int v) { write (i, v); });
}

void VoicePanel::visibilityChanged()
{
    // isShowing() also needs the parents to be visible, so a panel turned visible inside a hidden
    // parent reads nothing here.
    if (!isShowing())
        return;
    // Pulls the current value of the watched parameters in one go, so the controls need not wait
    // for a change to be delivered. Values without a control on this panel are dropped.
    VoiceScheme::refreshFromObject (trackObject, watchedIds,
                                    [this] (const juce::Identifier& id, int value)
                                    {
                                        if (auto* c = findControl (id))
                                            c->apply (value);
                                    });
    // The controls now show values the listener's cache has not seen: a value that comes back to
    // what the cache holds (a machine's default read after the machine was chosen) would otherwise
    // never be delivered, and the control would keep the value read here.
    markAllDirty();
}

void VoicePanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

void VoicePanel::resized()
{
    const auto columns = layOutVoiceColumns (table, getWidth());
    const int h = getHeight();
    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        auto* c = controls[i].get();
        if (c == nullptr)
            continue;
        // The limit keeps a row with a column outside 0 to 7 from indexing past the array; it
        // lands in the first or last column.
        const auto& column = columns[static_cast<size_t> (juce::jlimit (0, 7, c->row.column))];
        if (auto* label = labels[i].get())
            label->setBounds (column.getStart() + c->row.labelCell.dx, 0, nonNegative (column.getLength() + c->row.labelCell.dw),
                              c->labelHeight (h));
        c->layOut (column.getStart(), column.getLength(), h);
    }
}

void VoicePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int deviceValue)
{
    // The panel watches the parameters of the whole machine type, so an id without a control here
    // is possible and ignored.
    if (auto* c = findControl (id))
        c->apply (deviceValue);
}

void VoicePanel::knobValueChanged (BaseKnob& knob, double value)
{
    // Controls are asked in table order, and the first that returns true ends the search. The
    // other widget callbacks below work in the same way.
    for (auto& c : controls)
        if (c != nullptr && c->knobChanged (knob, value))
            return;
}

void VoicePanel::sliderValueChanged (juce::Slider* slider)
{
    for (auto& c : controls)
        if (c != nullptr && c->sliderChanged (slider))
            return;
}

void VoicePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    for (auto& c : controls)
        if (c != nullptr && c->sourceChanged (source))
            return;
}

void VoicePanel::comboBoxChanged (juce::ComboBox* box)
{
    for (auto& c : controls)
        if (c != nullptr && c->comboChanged (box))
            return;
}

void VoicePanel::buttonClicked (juce::Button* button)
{
    for (auto& c : controls)
        if (c != nullptr && c->buttonChanged (button))
            return;
}
} // namespace Korrim
