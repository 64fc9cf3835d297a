/*
 * Shows the kit's scene or performance entries as an editable four-column table, together with the
 * cell widgets it needs. The rows are filtered copies of the setup's entries, and an editable
 * widget carries its row number in its component ID. A user edit goes through changeRow, which
 * replaces the stored entry and transmits the setup. Change messages from the setup come back
 * through sourceUpdated, which rebuilds the rows and the display. Refreshing a widget sends no
 * notification, so a refresh cannot set off another edit.
 */
#include "gui_korrim/MacroTables.h"

#include "gui_korrim/ModulationPopupMenu.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
ConstrainedComponent::ConstrainedComponent (std::shared_ptr<juce::Component> c) : child (std::move (c))
{
    if (child != nullptr)
        addAndMakeVisible (*child);
}

// Detaches the child before giving up this wrapper's share of it, because another shared_ptr may
// keep the child alive longer.
ConstrainedComponent::~ConstrainedComponent()
{
    if (child != nullptr)
        removeChildComponent (child.get());
    child.reset();
}

void ConstrainedComponent::resized()
{
    if (child != nullptr)
        child->setBounds (margin, margin, juce::jmax (0, getWidth() - 2 * margin), juce::jmax (0, getHeight() - 2 * margin));
}

MacroIdxComponent::MacroIdxComponent (juce::Colour h) : highlight (h) {}

void MacroIdxComponent::setIndex (int newIndex)
{
    index = juce::jlimit (0, 11, newIndex);
    repaint();
}

void MacroIdxComponent::paint (juce::Graphics& g)
{
    // The smaller limit keeps the four by three grid inside the component. At 38 by 32 pixels the
    // limits are 9.6 from the height and 9.5 from the width, so cell is 9.5, x0 is 0 and y0 is
    // 1.75.
    const float cell = juce::jmin (0.3f * static_cast<float> (getHeight()), 0.25f * static_cast<float> (getWidth()));
    const float x0 = (static_cast<float> (getWidth()) - 4.0f * cell) * 0.5f;
    const float y0 = (static_cast<float> (getHeight()) - 3.0f * cell) * 0.5f;
    for (int i = 0; i < 12; ++i)
    {
        // Counting starts at the bottom left and runs rightwards, then up: index 5 gives column 1
        // and rowFromBottom 1, the second square of the middle row.
        const int column = i % 4, rowFromBottom = i / 4;
        const juce::Rectangle<float> square (x0 + static_cast<float> (column) * cell + 2.0f,
                                             y0 + static_cast<float> (2 - rowFromBottom) * cell + 2.0f, cell - 4.0f, cell - 4.0f);
        if (square.isEmpty())
            continue;
        if (i == index)
        {
            g.setColour (highlight);
            g.fillRoundedRectangle (square, 1.5f);
        }
        else
        {
            g.setColour (juce::Colour (0xff646464));
            g.drawRoundedRectangle (square, 1.0f, 1.0f);
        }
    }
}

namespace
{
// The overloads choose by pointer type alone, so callers can pass a null Setup pointer that is
// never dereferenced.
constexpr bool isScene (const SceneSetup*) { return true; }
constexpr bool isScene (const PerformanceSetup*) { return false; }

// The same group number can select different lists: 16 is fxLfoParameterIds for effects and
// lfoParameterIds for a track. Unknown numbers give a static empty list, which keeps the returned
// reference valid.
const std::vector<juce::Identifier>& groupIds (bool effects, int group, int machineType)
{
    static const std::vector<juce::Identifier> none;
    if (effects)
        switch (group)
        {
            case 16: return fxLfoParameterIds;
            case 32: return fxDelayParameterIds;
            case 64: return fxReverbParameterIds;
            case 128: return fxDistParameterIds;
            case 256: return fxCompressorParameterIds;
            default: return none;
        }
    switch (group)
    {
        case 1: return sampleParameterIds;
        case 2: return ampParameterIds;
        case 4: return filterParameterIds;
        case 8: return getMachineParameterIds (machineType);
        case 16: return lfoParameterIds;
        default: return none;
    }
}

// JUCE reads text without a leading number as 0, so the row must be written into the ID before a
// widget reports changes.
int rowOf (const juce::Component& c) { return c.getComponentID().getIntValue(); }
} // namespace

template <typename Setup>
MacroTable<Setup>::MacroTable (KorrimAudioProcessor& p) : processor (&p)
{
    const bool scene = isScene (static_cast<Setup*> (nullptr));
    auto& header = getHeader();
    const auto flags = juce::TableHeaderComponent::visible;
    header.addColumn (scene ? "Scene" : "Macro", indexColumn, 38, 38, 38, flags);
    header.addColumn ("Track", trackColumn, 74, 74, 74, flags);
    header.addColumn ("Param", parameterColumn, 132, 132, 132, flags);
    header.addColumn (scene ? "Value" : "Depth", valueColumn, 44, 44, 44, flags);
    setModel (this);
    setOutlineThickness (0);
    setMultipleSelectionEnabled (true);
    setRowHeight (32);
    // The rows must be filled before updateContent asks for their count. The listener is added
    // last, when the table is ready to be rebuilt.
    refreshEntries();
    updateContent();
    getSetup().addChangeListener (this);
}

template <typename Setup>
MacroTable<Setup>::~MacroTable()
{
    getSetup().removeChangeListener (this);
    setModel (nullptr);
}

template <typename Setup>
Setup& MacroTable<Setup>::getSetup()
{
    auto& kit = processor->getKorrimInterface().getKit();
    if constexpr (std::is_same_v<Setup, SceneSetup>)
        return kit.sceneSetup;
    else
        return kit.performanceSetup;
}

template <typename Setup>
void MacroTable<Setup>::transmit()
{
    auto& kit = processor->getKorrimInterface().getKit();
    if constexpr (std::is_same_v<Setup, SceneSetup>)
        kit.transmitSceneSetup();
    else
        kit.transmitPerformanceSetup();
}

// A negative filter keeps every entry; a filter of 3 keeps those whose index is 3. Row numbers
// therefore need not match positions in the setup, which is why edits look entries up by index,
// track and parameter.
template <typename Setup>
void MacroTable<Setup>::refreshEntries()
{
    rows.clear();
    for (const auto& e : getSetup().getEntries())
        if (filter < 0 || e.index() == filter)
            rows.push_back (e);
}

template <typename Setup>
int MacroTable<Setup>::getNumRows()
{
    return static_cast<int> (rows.size());
}

template <typename Setup>
void MacroTable<Setup>::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (selected ? juce::Colour (0xff2b2b2b) : findColour (0x2000100));
}

// Uses each modulation destination number as its item ID, so comboBoxChanged can store the
// selected ID directly. None has its own ID, noneItem, and stands for parameter 0. Without a data
// object for the track, None is the sole choice.
template <typename Setup>
juce::PopupMenu MacroTable<Setup>::makeParameterMenu (int track, int parameter)
{
    juce::PopupMenu menu;
    menu.addItem (noneItem, "None", true, parameter == 0);
    auto& kit = processor->getKorrimInterface().getKit();
    auto* object = kit.getTrackDataObject (track);
    if (object == nullptr)
        return menu;
    const bool effects = track == 12;
    int machineType = 0;
    if (!effects && !object->getValue (Sound_MachineType, machineType))
        machineType = 0;

    for (int group : getParameterGroups (effects ? 3 : 1))
    {
        if (group == 512)
            continue;
        const auto& ids = groupIds (effects, group, machineType);
        // The macro table leaves out groups without ids, while the scene table still lists them as
        // empty submenus.
        if (ids.empty() && !isScene (static_cast<Setup*> (nullptr)))
            continue;
        juce::PopupMenu sub;
        bool ticked = false;
        for (const auto& id : ids)
        {
            int dest = 0;
            if (!object->getModulationDestination (id, dest) || dest <= 0)
                continue; // not a modulation target: nothing to assign
            const bool isCurrent = dest == parameter;
            ticked = ticked || isCurrent;
            sub.addItem (dest, object->getDisplayName (id), true, isCurrent);
        }
        menu.addSubMenu (getParameterGroupName (group, machineType), sub, true, nullptr, ticked);
    }
    return menu;
}

// JUCE hands over the cell's old widget and expects it back, or deleted and replaced. A widget of
// the right type is reused, possibly for another row, so its content is set anew on each call.
template <typename Setup>
juce::Component* MacroTable<Setup>::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    const auto& entry = rows[static_cast<size_t> (row)];
    const auto rowText = juce::String (row);

    switch (column)
    {
        case indexColumn:
        {
            auto* grid = dynamic_cast<MacroIdxComponent*> (existing);
            if (grid == nullptr)
            {
                delete existing;
                grid = isScene (static_cast<Setup*> (nullptr)) ? static_cast<MacroIdxComponent*> (new SceneIdxComponent())
                                                               : new PerformanceIdxComponent();
            }
            grid->setIndex (entry.index());
            return grid;
        }
        case trackColumn:
        case parameterColumn:
        {
            auto* cell = dynamic_cast<ConstrainedComponent*> (existing);
            if (cell == nullptr)
            {
                delete existing;
                auto box = std::make_shared<juce::ComboBox> (column == trackColumn ? "Track" : "Parameter");
                if (column == trackColumn)
                {
                    box->setWantsKeyboardFocus (false);
                    // Item IDs are the track number plus one because JUCE reserves 0 for no
                    // selection: track 0 gets ID 1, and FX, track 12, gets 13.
                    for (int t = 0; t <= 12; ++t)
                        box->addItem (t == 12 ? juce::String ("FX") : getTrackName (t), t + 1);
                }
                else
                    box->setTextWhenNothingSelected ("None");
                box->addListener (this);
                cell = new ConstrainedComponent (box);
            }
            auto* box = dynamic_cast<juce::ComboBox*> (cell->getChild());
            if (box == nullptr)
                return cell;
            box->setComponentID (rowText);
            // Showing a row reflects the entry; it never writes it back.
            if (column == trackColumn)
                box->setSelectedId (juce::jlimit (0, 12, entry.track) + 1, juce::dontSendNotification);
            else
            {
                *box->getRootMenu() = makeParameterMenu (entry.track, entry.parameter);
                // The menu has to be replaced before this call, since the combo box looks the ID
                // up among its items to find the text.
                box->setSelectedId (entry.parameter == 0 ? noneItem : entry.parameter, juce::dontSendNotification);
            }
            return cell;
        }
        case valueColumn:
        {
            auto* knob = dynamic_cast<DuodirectionalKnob*> (existing);
            if (knob == nullptr)
            {
                delete existing;
                knob = new DuodirectionalKnob ("Value");
                knob->setValueLabelPosition (2);
                knob->addListener (this);
            }
            knob->setKnobValue (juce::jlimit (-64, 63, knobOf (entry.value)), juce::dontSendNotification);
            knob->setComponentID (rowText);
            return knob;
        }
        default: delete existing; return nullptr;
    }
}

// Applies the change to the stored entry rather than to the copy in rows, so fields it does not
// touch keep their current values. The lock covers lookup and replacement together and is released
// before transmit. A row out of range or an entry already gone leaves the setup as it was, but
// transmission still takes place.
template <typename Setup>
template <typename Change>
void MacroTable<Setup>::changeRow (int row, Change change)
{
    if (row >= 0 && row < getNumRows())
    {
        auto& setup = getSetup();
        const juce::ScopedLock sl (setup.lock);
        const auto key = rows[static_cast<size_t> (row)];
        if (auto found = setup.findEntry (key.index(), key.track, key.parameter))
        {
            auto updated = *found;
            change (updated);
            setup.replaceEntry (key, updated);
        }
    }
    transmit();
    updateContent();
}

template <typename Setup>
void MacroTable<Setup>::deleteKeyPressed (int)
{
    const auto selected = getSelectedRows();
    if (selected.isEmpty())
        return;
    auto& setup = getSetup();
    // Selected numbers index rows, not the setup, so a removal does not shift the ones still to
    // come; rows must not be rebuilt until the loop ends.
    for (int i = 0; i < selected.size(); ++i)
    {
        const int row = selected[i];
        if (row >= 0 && row < getNumRows())
        {
            const auto& e = rows[static_cast<size_t> (row)];
            setup.removeEntry (e.index(), e.track, e.parameter);
        }
    }
    transmit();
}

template <typename Setup>
void MacroTable<Setup>::sourceUpdated (SafeChangeBroadcaster&)
{
    refreshEntries();
    updateContent();
    repaint();
}

template <typename Setup>
void MacroTable<Setup>::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;
    const int id = box->getSelectedId();
    // The names given in refreshComponentForCell tell the two boxes apart, so they must match
    // these strings.
    if (box->getName() == "Track")
    {
        if (id < 1 || id > 13)
            return;
        changeRow (rowOf (*box), [id] (Entry& e) { e.track = id - 1; });
    }
    else if (box->getName() == "Parameter")
        changeRow (rowOf (*box), [id] (Entry& e) { e.parameter = id == noneItem ? 0 : id; });
}

template <typename Setup>
void MacroTable<Setup>::knobValueChanged (BaseKnob& knob, double newValue)
{
    changeRow (rowOf (knob), [newValue] (Entry& e) { e.value = valueOf (juce::jlimit (-64.0, 63.0, newValue)); });
}

// The member templates are defined in this source file, so other translation units depend on the
// two instantiations made here.
template class MacroTable<SceneSetup>;
template class MacroTable<PerformanceSetup>;
} // namespace Korrim
