/*
 * Shows the current preset's name and slot, lets the user load, save, rename and reload presets,
 * and carries the input gain, the level meters and the processing mode. Edits go from a control to
 * the parameter objects, the sound pool or the plug-in state. Changes come back through
 * onDataChanged and sourceUpdated, which set the controls without notification so that they don't
 * write the value back. The preset list is rebuilt whole by updatePresetList whenever a name or
 * the slot may have changed.
 */
#include "gui_ardelon/PresetNamePanel.h"

#include "ardelon_model/ArdelonInterface.h"
#include "ardelon_storage/ArdelonParameterIds.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_machine/MenuRunner.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include <limits>

namespace Ardelon
{
namespace
{
// The right edge of the rename button, 562 + 68, so the name controls fill the block exactly.
constexpr int leftBlockWidth = 630;
constexpr int saveMenuNoChoice = 999;

/** The text of a slot in the menus: its number from 1, ". " and its name. */
juce::String slotText (int slot, const juce::String& name) { return juce::String (slot + 1) + ". " + name; }
} // namespace

PresetNamePanel::PresetNamePanel (ArdelonAudioProcessor& p, MachineDataObject& presetObject)
    : NameListener (&p, &presetObject, {}),
      SettingsListener (&p, &p.getArdelonInterface().getSettings(), {}),
      processor (p),
      preset (presetObject),
      nameId (Preset_Name),
      slotId (Settings_Preset)
{
    // 2. Controls.
    addChildComponent (nameEditor);
    // Clicks on the label can't open its editor; the rename button does that through showEditor,
    // and the label stays hidden until then.
    nameEditor.setEditable (false, false, false);
    addAndMakeVisible (presetList);
    addAndMakeVisible (renameButton);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (clearButton);
    presetList.addListener (this);
    nameEditor.addListener (this);
    for (auto* b : { &saveButton, &clearButton, &renameButton, &activeButton })
        b->addListener (this);
    saveButton.setWantsKeyboardFocus (false);
    clearButton.setWantsKeyboardFocus (false);

    // 3. The preset list, and the plug-in state for the trim and the mode (a load changes both).
    processor.getArdelonInterface().getSoundPool().addChangeListener (this);
    processor.getArdelonState().addChangeListener (this);

    // 4.
    addAndMakeVisible (presetHeading);
    presetHeading.setColour (SmallLabel::textColourId, juce::Colour (0xff7c7c7c));
    presetHeading.setFont (juce::Font ("Grotesk Text 65", 11.0f, juce::Font::plain));

    // 5. Both marked dirty, so the first poll shows the current values.
    NameListener::addIds ({ nameId });
    SettingsListener::addIds ({ slotId, Settings_Active });

    // 6.
    activeButton.setColour (ActionButton::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (activeButton);

    // 7.-8.
    inputLeft = makeMeter (0, 0, inputMeterTooltip ("left"));
    inputRight = makeMeter (0, 1, inputMeterTooltip ("right"));
    const juce::String inputTip ("Amount of pre-effect gain (dB) into the plugin.");
    inputHeading.setJustificationType (juce::Justification::centred);
    inputHeading.setTooltip (inputTip);
    addAndMakeVisible (inputHeading);

    // 9. The input gain.
    inputGain.setHue (9);
    inputGain.setSizeMode (1);
    inputGain.decimals = 1;
    inputGain.setRange (ArdelonPluginState::minInputTrimDb, ArdelonPluginState::maxInputTrimDb, 0.1);
    inputGain.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    inputGain.referToValue (processor.getPreferences().getSliderMouseWheelValue());
    inputGain.setTooltip (inputTip);
    inputGain.addListener (this);
    // Shows the stored trim silently; the listener is already attached, and a notification would
    // write the value back to the state.
    inputGain.setKnobValue (processor.getArdelonState().getInputTrimGainDb(), juce::dontSendNotification);
    inputGain.setValueLabelPosition (juce::Justification::centredRight);
    addAndMakeVisible (inputGain);

    // 10.-11.
    outputLeft = makeMeter (1, 0, outputMeterTooltip ("left"));
    outputRight = makeMeter (1, 1, outputMeterTooltip ("right"));
    outputHeading.setJustificationType (juce::Justification::centred);
    outputHeading.setTooltip ("Amount of post-effect gain (dB) out of the plugin.");
    addAndMakeVisible (outputHeading);

    // 12. Channel processing mode.
    int id = 1;
    for (const auto* mode : { "L/R", "M/S", "Mid", "Side" })
        processingMode.addItem (mode, id++);
    processingMode.setTooltip ("Sets the audio processing mode.");
    processingMode.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    processingMode.addListener (this);
    // The listener is registered already, so the notification arrives later in comboBoxChanged,
    // which stores the same index again.
    processingMode.setSelectedItemIndex (processor.getArdelonState().getInt (ChannelProcessingMode, 0), juce::sendNotificationAsync);
    addAndMakeVisible (processingMode);

    // 13.
    int active = 0;
    if (processor.getArdelonInterface().getSettings().getValue (Settings_Active, active))
        activeButton.setToggleState (active != 0, juce::dontSendNotification);

    // 14.
    presetList.setOpaque (true);
    processingMode.setOpaque (true);
    applyColours();
    updatePresetList();
}

PresetNamePanel::~PresetNamePanel()
{
    // The registrations with the pool, the state, the publisher and the controls are undone while
    // the members they refer to still exist.
    processor.getArdelonInterface().getSoundPool().removeChangeListener (this);
    processor.getArdelonState().removeChangeListener (this);
    auto& publisher = processor.getSamplePublisher();
    for (auto* m : { &inputLeft, &inputRight, &outputLeft, &outputRight })
    {
        (*m)->removeMouseListener (this);
        publisher.unsubscribe (std::weak_ptr<SampleSubscriberIfc> (*m));
    }
    presetList.removeListener (this);
    processingMode.removeListener (this);
    nameEditor.removeListener (this);
    inputGain.removeListener (this);
    for (auto* b : { &saveButton, &clearButton, &renameButton, &activeButton })
        b->removeListener (this);
}

juce::String PresetNamePanel::inputMeterTooltip (const juce::String& channelName)
{
    return "This meter displays the plugin's " + channelName + " input channel level after the pre-effect gain.";
}

juce::String PresetNamePanel::outputMeterTooltip (const juce::String& channelName)
{
    return "This meter displays the plugin's " + channelName + " output channel level.";
}

std::shared_ptr<PlainHorizontalLevelMeter> PresetNamePanel::makeMeter (int side, int channel, const juce::String& tooltip)
{
    // A shared_ptr holds the meter so that the publisher can be given a weak_ptr, which doesn't
    // keep it alive. Listening with nested children included lets clicks on the peak label inside
    // the meter reach mouseUp.
    auto m = std::make_shared<PlainHorizontalLevelMeter>();
    m->dbScale = true;
    m->showPeakLabel = true;
    m->peakLabel.setVisible (true);
    m->barThickness = 5;
    m->setTooltip (tooltip);
    addAndMakeVisible (*m);
    processor.getSamplePublisher().subscribe (side, 0, channel, std::weak_ptr<SampleSubscriberIfc> (m));
    m->startMeterTimer();
    m->addMouseListener (this, true);
    return m;
}

void PresetNamePanel::applyColours()
{
    // Without a LookAndFeelZandorix the colours stay as they are. The meters use the fixed hues 4,
    // 2 and 0 for the bar, warning and clip colours; the two boxes follow the panel's own hue.
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    for (auto* m : { inputLeft.get(), inputRight.get(), outputLeft.get(), outputRight.get() })
    {
        m->barColour = lf->getHueShades (4).bright;
        m->warningColour = lf->getHueShades (2).bright;
        m->clipColour = lf->getHueShades (0).bright;
        m->repaint();
    }
    inputGain.setColour (BaseKnob::indicatorBackgroundColourId,
                         lf->getHouseColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::UIColour::widgetBackground));
    const auto boxBackground = lf->getHueShades (hue).darkest;
    presetList.setColour (juce::ComboBox::backgroundColourId, boxBackground);
    processingMode.setColour (juce::ComboBox::backgroundColourId, boxBackground);
}

void PresetNamePanel::setHue (int newHue)
{
    // The base class goes first, since applyColours reads the hue it sets.
    zandorix::Panel::setHue (newHue);
    applyColours();
}

void PresetNamePanel::lookAndFeelChanged() { applyColours(); }

std::vector<juce::String> PresetNamePanel::copyNames() const
{
    // The names are copied under the pool's lock and used after its release, so building menus
    // doesn't hold up other users of the pool. The result has numSlots entries, indexed by slot
    // from 0.
    auto& pool = processor.getArdelonInterface().getSoundPool();
    std::vector<juce::String> names;
    names.reserve (numSlots);
    const juce::ScopedLock l (pool.lock);
    for (int i = 0; i < numSlots; ++i)
        names.push_back (pool.getEntry (i).name.substring (0, maxNameLength));
    return names;
}

int PresetNamePanel::currentSlot() const
{
    int slot = 0;
    if (!processor.getArdelonInterface().getSettings().getValue (slotId, slot))
        slot = 0;
    return slot;
}

void PresetNamePanel::addSlotBank (juce::PopupMenu& menu, int firstSlot, int endSlot, const std::vector<juce::String>& names,
                                   int tickedSlot) const
{
    // endSlot is exclusive, and names must reach up to it. For slots 32 to 63 the submenu is
    // labelled "33-64", and slot 40 appears as "41. " and its name, with the id firstSlotId + 40.
    // The submenu is ticked too when it holds the ticked slot, which shows the way to it.
    juce::PopupMenu bank;
    for (int i = firstSlot; i < endSlot; ++i)
        bank.addItem (firstSlotId + i, slotText (i, names[(size_t) i]), true, i == tickedSlot);
    const bool ticked = firstSlot <= tickedSlot && tickedSlot < endSlot;
    menu.addSubMenu (juce::String (firstSlot + 1) + "-" + juce::String (endSlot), bank, true, nullptr, ticked);
}

void PresetNamePanel::updatePresetList()
{
    // Rebuilds the menu from scratch: the current preset on top under currentItemId, then the
    // submenus. The top item takes its name from the preset object and the banks take theirs from
    // the pool, so a changed name that isn't saved yet can differ between the two.
    const auto names = copyNames();
    presetList.clear (juce::dontSendNotification);

    juce::String name;
    if (!preset.getStringValue (nameId, name))
        name = "---";
    name = name.substring (0, maxNameLength);
    const int slot = currentSlot();

    auto* root = presetList.getRootMenu();
    // Slot -1 has no number to show and gets "::: " instead; slot 4 would read "5. " and the name.
    root->addItem (currentItemId, slot == -1 ? "::: " + name : slotText (slot, name));
    root->addSeparator();
    // Banks are always 32 long, so numSlots has to be a multiple of 32, or names would be read
    // past its end. The smallest int as ticked slot lies in no bank, so nothing is ticked here.
    for (int first = 0; first < numSlots; first += 32)
        addSlotBank (*root, first, first + 32, names, std::numeric_limits<int>::min());
    // Selecting silently keeps comboBoxChanged from running for a mere refresh.
    presetList.setSelectedId (currentItemId, juce::dontSendNotification);
}

juce::PopupMenu PresetNamePanel::buildSaveMenu()
{
    const auto names = copyNames();
    const int slot = currentSlot();
    juce::PopupMenu menu;
    for (int first = 0; first < numSlots; first += 32)
        addSlotBank (menu, first, first + 32, names, slot);
    return menu;
}

void PresetNamePanel::showSaveMenu()
{
    auto menu = buildSaveMenu();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (saveButton.getScreenBounds())
                             .withMinimumWidth (saveButton.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (22)
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
    const int result = runMenu (menu, options);
    // A dismissed menu gives 0. Any other id is turned back into a slot from 0 and checked against
    // numSlots before the pool saves, so firstSlotId + 5 saves to slot 5, shown as "6. ".
    if (result == 0 || result == saveMenuNoChoice)
        return;
    const int slot = result - firstSlotId;
    if (juce::isPositiveAndBelow (slot, numSlots))
        processor.getArdelonInterface().getSoundPool().savePreset (slot);
}

void PresetNamePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, juce::String text)
{
    if (id != nameId)
        return;
    // Setting the label silently avoids labelTextChanged, which would send the name back as an
    // edit.
    nameEditor.setText (text.substring (0, maxNameLength), juce::dontSendNotification);
    updatePresetList();
}

void PresetNamePanel::onDataChanged (Ardelon::Settings*, const juce::Identifier& id, int value)
{
    if (id == Settings_Active)
        activeButton.setToggleState (value != 0, juce::dontSendNotification);
    else if (id == slotId)
        updatePresetList();
}

void PresetNamePanel::labelTextChanged (juce::Label* label)
{
    if (label != &nameEditor)
        return;
    // The name is written to the preset first, because updatePresetList reads it from there.
    NameListener::setValue (nameId, nameEditor.getText());
    updatePresetList();
}

void PresetNamePanel::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The instrument keeps 32 bytes of name.
    editor.setInputRestrictions (maxNameLength);
}

void PresetNamePanel::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Runs however the editing ends, so the list takes the label's place again and is rebuilt with
    // the name now in the preset.
    nameEditor.setVisible (false);
    resized();
    updatePresetList();
}

void PresetNamePanel::buttonClicked (juce::Button* button)
{
    if (button == &renameButton)
    {
        if (nameEditor.isVisible())
        {
            nameEditor.setVisible (false);
            resized();
            return;
        }
        // The label must be visible before showEditor, as a hidden component can't take the
        // keyboard focus.
        nameEditor.setVisible (true);
        textBeforeRename = presetList.getText();
        // The list shows "number. name", so cutting after the first ". " leaves the name alone:
        // "12. Lead. A" gives "Lead. A".
        nameEditor.setText (textBeforeRename.fromFirstOccurrenceOf (". ", false, false), juce::dontSendNotification);
        nameEditor.showEditor();
        resized();
    }
    else if (button == &saveButton)
    {
        showSaveMenu();
    }
    else if (button == &clearButton)
    {
        processor.getArdelonInterface().getSoundPool().reloadPreset();
    }
    else if (button == &activeButton)
    {
        // The switch shows the new state once the instrument reports it.
        SettingsListener::setValue (Settings_Active, activeButton.getToggleState() ? 0 : 1);
    }
}

void PresetNamePanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &processingMode)
    {
        // A box without a selection reports -1, which must not reach the state.
        const int index = processingMode.getSelectedItemIndex();
        if (index >= 0)
            processor.getArdelonState().setInt (ChannelProcessingMode, index);
        return;
    }
    if (box != &presetList)
        return;
    // Only a slot's item loads: the shown item (99, also as a cleared box reports it) would ask the
    // instrument to reload its current preset and lose the user's edits.
    const int slot = presetList.getSelectedId() - firstSlotId;
    if (juce::isPositiveAndBelow (slot, numSlots))
        processor.getArdelonInterface().loadPresetFromSlot (slot);
    // Selects currentItemId again whatever was picked. As a ComboBox reports only changes of its
    // selected id, this also lets the same slot be picked twice in a row.
    updatePresetList();
}

void PresetNamePanel::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == &inputGain)
        processor.getArdelonState().setInputTrimGainDb (value);
}

void PresetNamePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // Both sources arrive here and are told apart by address; for the state, changedId picks the
    // control to update.
    if (&source == &processor.getArdelonInterface().getSoundPool())
    {
        updatePresetList();
        return;
    }
    if (&source != &processor.getArdelonState())
        return;
    auto& state = processor.getArdelonState();
    if (source.changedId == InputTrimGain_dB)
        inputGain.setKnobValue (state.getInputTrimGainDb(), juce::dontSendNotification);
    else if (source.changedId == ChannelProcessingMode)
        processingMode.setSelectedItemIndex (state.getInt (ChannelProcessingMode, 0), juce::dontSendNotification);
}

void PresetNamePanel::resetPeaks (PlainLevelMeter& a, PlainLevelMeter& b)
{
    for (auto* m : { &a, &b })
    {
        m->peakDb = -std::numeric_limits<float>::infinity();
        m->setPeakText (m->peakDb);
    }
}

void PresetNamePanel::mouseUp (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    // The event carries the component that was clicked, here a label inside a meter. Clicking
    // either channel's label resets both channels of that side.
    if (c == &inputLeft->peakLabel || c == &inputRight->peakLabel)
        resetPeaks (*inputLeft, *inputRight);
    else if (c == &outputLeft->peakLabel || c == &outputRight->peakLabel)
        resetPeaks (*outputLeft, *outputRight);
}

void PresetNamePanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int left = juce::jmin (W, leftBlockWidth);
    // Below a width of 630 the block is shifted by half the shortfall and so cut equally on both
    // sides: at W = 500, dx is -65 and the block runs from -65 to 565. From 630 on dx is 0.
    const int dx = (left - leftBlockWidth) / 2;
    const int y24 = (H - 24) / 2, y20 = (H - 20) / 2;

    presetHeading.setBounds (dx, y24, 60, 24);
    presetList.setBounds (dx + 60, y24, 344, 24);
    nameEditor.setBounds (presetList.getBounds());
    saveButton.setBounds (dx + 408, y24, 74, 24);
    clearButton.setBounds (dx + 486, y24, 74, 24);
    renameButton.setBounds (dx + 562, y24, 68, 24);

    // The right-hand group is cut from left to right and needs 502 pixels after a gap of 60, so
    // everything fits from a width of 1192. When area runs out, later cuts are empty, though
    // centred keeps its fixed sizes.
    juce::Rectangle<int> area (left + 60, 0, juce::jmax (0, W - left - 60), H);
    auto centred = [] (juce::Rectangle<int> cell, int w, int h, int y)
    { return juce::Rectangle<int> (cell.getCentreX() - w / 2, y, w, h); };
    auto meterCell = [H] (juce::Rectangle<int> cell, PlainLevelMeter& top, PlainLevelMeter& bottom)
    {
        top.setBounds (cell.getX(), 4, cell.getWidth(), H / 2);
        bottom.setBounds (cell.getX(), H / 2 - 2, cell.getWidth(), H / 2);
    };

    activeButton.setBounds (centred (area.removeFromLeft (60), 60, 20, y20));
    area.removeFromLeft (12);
    inputHeading.setBounds (area.removeFromLeft (30));
    inputGain.setBounds (area.removeFromLeft (80).reduced (4));
    area.removeFromLeft (10);
    meterCell (area.removeFromLeft (80), *inputLeft, *inputRight);
    area.removeFromLeft (10);
    processingMode.setBounds (centred (area.removeFromLeft (72), 72, 20, y20));
    area.removeFromLeft (16);
    outputHeading.setBounds (area.removeFromLeft (36));
    area.removeFromLeft (16);
    meterCell (area.removeFromLeft (80), *outputLeft, *outputRight);
}
} // namespace Ardelon
