/*
 * Shows the sound pool as a fixed set of rows in which the row number is also the slot number.
 * Each change message from the pool or the settings makes refresh copy the pool's listing into the
 * rows. Deleting and dropping go through the pool or library interface and are followed by
 * updateSoundPoolAsync, which requests a new listing. Drops are stored by itemDropped and carried
 * out later by handleAsyncUpdate, which marks the filled rows at once so that they look taken
 * until that listing arrives.
 */
#include "gui_shared/tables/SoundSlotsTable.h"

#include <algorithm>
#include <utility>

#include "gui_machine/IconFontButtons.h"
#include "gui_shared/SoundDragDescription.h"
#include "gui_shared/SoundTags.h"

namespace
{
const juce::Font& cellFont()
{
    static const juce::Font f = juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (10.0f);
    return f;
}
const juce::Identifier activeEditTrackId { "Settings_ActiveEditTrack" };
} // namespace

SoundSlotsTable::SoundSlotsTable (SoundPool& p, SoundLibrary& l, MachineDataObject* s, SoundBrowserModel m)
    : juce::TableListBox ({}, nullptr), pool (p), library (l), settings (s), model (std::move (m)), rows ((size_t) SoundPool::numEntries)
{
    // Numbers the slots before any listing has come in, so that an empty table already shows them.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].slotIndex = (int64_t) i;
    struct Column
    {
        int id;
        const char* title;
        int width;
    };
    // Column 4 has no title because it holds only the delete button made in
    // refreshComponentForCell.
    for (const auto& c : { Column { 1, "Slot", 46 }, Column { 2, "Name", 190 }, Column { 3, "Tags", 186 }, Column { 4, "", 40 } })
        getHeader().addColumn (c.title, c.id, c.width, c.width, c.width, juce::TableHeaderComponent::visible);
    setRowHeight (20);
    setModel (this);
    setRepaintsOnMouseActivity (true);
    setMultipleSelectionEnabled (true);
    pool.addChangeListener (this);
    // The cast gives null both for missing settings and for settings that are not a broadcaster;
    // either way the table just does without those messages.
    if (auto* b = dynamic_cast<SafeChangeBroadcaster*> (settings))
        b->addChangeListener (this);
    addMouseListener (this, true);
    // Sent last, once this table is registered, so that the pool's current content reaches the
    // rows through sourceUpdated.
    pool.sendChangeMessage();
}

SoundSlotsTable::~SoundSlotsTable()
{
    cancelPendingUpdate();
    // Mirrors the cast in the constructor, so settings must still exist when the table is
    // destroyed.
    if (auto* b = dynamic_cast<SafeChangeBroadcaster*> (settings))
        b->removeChangeListener (this);
    pool.removeChangeListener (this);
    removeMouseListener (this);
    setModel (nullptr);
}

void SoundSlotsTable::refresh()
{
    const auto entries = pool.getEntries();
    // Bounded by both sizes: extra entries are ignored, and rows beyond a short listing keep what
    // they had.
    for (size_t i = 0; i < entries.size() && i < rows.size(); ++i)
    {
        auto& r = rows[i];
        r.slotIndex = (int64_t) i;
        r.name = entries[i].name;
        r.used = entries[i].used;
        r.tagMask = (uint32_t) entries[i].value;
        r.machineType = entries[i].slot; // the listing's slot byte is the machine type
    }
    updateContent();
    repaint();
}

// The source does not matter, because any message reloads all rows from the pool.
void SoundSlotsTable::sourceUpdated (SafeChangeBroadcaster&) { refresh(); }

void SoundSlotsTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    // A drop target looks like a selected row, whether or not its slot is free.
    g.fillAll (findColour (selected || row == dropRow ? selectedRowColourId : (row % 2) != 0 ? oddRowColourId : evenRowColourId));
}

void SoundSlotsTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    g.setFont (cellFont());
    g.setColour (findColour (selected || row == dropRow ? selectedTextColourId : textColourId));
    // Slots are counted from 0 inside and from 1 on screen, so slotIndex 0 shows as 1.
    if (column == 1)
        g.drawText (juce::String (r.slotIndex + 1), 0, 0, width - 8, height, juce::Justification::centredRight, true);
    else if (column == 2)
        g.drawText (r.name, 0, 0, width, height, juce::Justification::centredLeft, true);
    else if (column == 3)
        g.drawText (tagMaskToNames (r.tagMask, model.tagNames).joinIntoString (", "), 0, 0, width, height, juce::Justification::centredLeft,
                    true);
}

juce::Component* SoundSlotsTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    // No component is ever created for the other columns, so there is none to free.
    if (column != 4)
        return nullptr;
    // A slot filled by a dragged track is marked used before its name is known, so while the name
    // is empty it gets no delete button.
    if (row < 0 || row >= (int) rows.size() || !rows[(size_t) row].used || rows[(size_t) row].name.isEmpty())
    {
        delete existing;
        return nullptr;
    }
    // An existing button is reused. The cast fails for null as well as for a different component,
    // and then a new button is made; deleting null does no harm.
    auto* button = dynamic_cast<TrashbinButton*> (existing);
    if (button == nullptr)
    {
        delete existing;
        button = new TrashbinButton();
        button->margin = 1;
        button->bottomInset = 0;
        // Keeps the button out of keyboard focus, which leaves the delete and return keys to the
        // table.
        button->setWantsKeyboardFocus (false);
        button->setOpaque (false);
        button->setColour (0x20206202, juce::Colours::transparentBlack);
        button->setColour (0x20206203, juce::Colours::transparentBlack);
        button->setTooltip ("Click to delete sound from your Sound Pool.");
        button->addListener (this);
        button->setVisible (true);
    }
    // Set on each refresh, since a reused button may now stand in another row. buttonClicked finds
    // the slot by this text alone.
    button->setComponentID (juce::String (rows[(size_t) row].slotIndex));
    return button;
}

juce::String SoundSlotsTable::getCellTooltip (int, int)
{
    return "Drop a sound from the Vaultbay into a Sound Pool slot. The Sound Pool contains the sounds that you can sound lock with the "
           "step "
           "sequencer.";
}

juce::var SoundSlotsTable::getDragSourceDescription (const juce::SparseSet<int>& selection)
{
    std::vector<SoundDrag::Item> items;
    for (int i = 0; i < selection.size(); ++i)
    {
        const int r = selection[i];
        if (r < 0 || r >= (int) rows.size())
            continue;
        const auto& row = rows[(size_t) r];
        // The slot number fills both number fields, as row and slot are the same here. Empty slots
        // are included and carry their used state.
        items.push_back ({ (int) row.slotIndex, (int) row.slotIndex, row.name, row.used, row.machineType });
    }
    return SoundDrag::makePoolItems (items);
}

void SoundSlotsTable::buttonClicked (juce::Button* b)
{
    const auto id = b->getComponentID();
    const int slot = id.getIntValue();
    // Text that is empty or not a number would also read as 0 and remove the first slot, so the ID
    // is checked as text too.
    if (id.isEmpty() || !id.containsOnly ("0123456789") || slot < 0 || slot >= SoundPool::numEntries || pool.poolInterface == nullptr)
        return;
    pool.poolInterface->removePoolSound (slot);
    // The row itself is left alone; it changes when the new listing comes in.
    pool.poolInterface->updateSoundPoolAsync();
}

void SoundSlotsTable::loadRow (int row)
{
    if (row < 0 || row >= (int) rows.size() || !rows[(size_t) row].used || settings == nullptr || pool.poolInterface == nullptr)
        return;
    int value = -1;
    if (!settings->getValue (activeEditTrackId, value))
        return;
    const int track = model.trackOfActiveValue (value);
    // A value that stands for something other than a sound track maps outside this range.
    if (track < 0 || track >= model.getNumTracks())
        return; // only sound tracks take a pool sound
    pool.poolInterface->loadPoolSoundToTrack (track, (int) rows[(size_t) row].slotIndex);
}

void SoundSlotsTable::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showMenuForSelection();
}

void SoundSlotsTable::showMenuForSelection()
{
    const int row = getSelectedRow (0);
    if (row < 0 || row >= (int) rows.size() || !rows[(size_t) row].used)
        return; // an empty slot has nothing to load
    // Read before the menu opens, as the rows can be refreshed while it is showing.
    const int slot = (int) rows[(size_t) row].slotIndex;
    juce::PopupMenu menu;
    for (int n = 1; n <= model.getNumTracks(); ++n)
        menu.addItem (n, "Load sound into track " + juce::String (n));
    const int result = menuRunner ? menuRunner (menu) : menu.show();
    // A dismissed menu returns 0 and fails the range test. Ids start at 1 and tracks at 0, hence
    // the subtraction.
    if (result >= 1 && result <= model.getNumTracks() && pool.poolInterface != nullptr)
        pool.poolInterface->loadPoolSoundToTrack (result - 1, slot);
}

// Empty slots in the selection are passed over; the rest come back in ascending order.
std::vector<int> SoundSlotsTable::slotsToDelete (const juce::SparseSet<int>& selection) const
{
    std::vector<int> slots;
    for (int i = 0; i < selection.size(); ++i)
    {
        const int r = selection[i];
        if (r >= 0 && r < (int) rows.size() && rows[(size_t) r].used)
            slots.push_back ((int) rows[(size_t) r].slotIndex);
    }
    std::sort (slots.begin(), slots.end());
    return slots;
}

// Goes by the selection alone and ignores the row it is given.
void SoundSlotsTable::deleteKeyPressed (int)
{
    auto slots = slotsToDelete (getSelectedRows());
    if (slots.empty())
        return;
    // Counts only used slots: five selected rows of which two are empty ask about 3 sounds. It has
    // to be built before slots is moved into the job.
    const auto question = slots.size() == 1 ? juce::String ("Are you sure you want to delete this sound from your Sound Pool?")
                                            : "Are you sure you want to delete the " + juce::String ((int) slots.size()) +
                                                  " selected sounds from your Sound Pool?";
    // The job keeps this pointer and its own list of slots, so it needs nothing from the table
    // when it runs.
    auto* ifc = pool.poolInterface;
    askThenRun (deletion, question, "RemovePoolSounds",
                [slots = std::move (slots), ifc]
                {
                    if (ifc == nullptr)
                        return;
                    for (int slot : slots)
                        ifc->removePoolSound (slot);
                    // One request after the whole batch instead of one per removed sound.
                    ifc->updateSoundPoolAsync();
                });
}

void SoundSlotsTable::cellDoubleClicked (int row, int, const juce::MouseEvent&) { loadRow (row); }
void SoundSlotsTable::returnKeyPressed (int lastRowSelected) { loadRow (lastRowSelected); }

bool SoundSlotsTable::isInterestedInDragSource (const SourceDetails& details)
{
    return SoundDrag::formOf (details.description) != SoundDrag::Form::pool;
}

void SoundSlotsTable::itemDragMove (const SourceDetails& details)
{
    const auto p = details.localPosition;
    // Gives -1 when the point, taken 8 pixels above the drag position, is over no row.
    dropRow = getRowContainingPosition (p.x, p.y - 8);
    repaint();
}

void SoundSlotsTable::itemDragExit (const SourceDetails&)
{
    dropRow = -1;
    repaint();
}

void SoundSlotsTable::itemDropped (const SourceDetails& details)
{
    // The work waits for handleAsyncUpdate, so the drop callback returns before the rows change.
    pendingDropDescription = details.description;
    pendingDropRow = dropRow;
    triggerAsyncUpdate();
}

void SoundSlotsTable::handleAsyncUpdate()
{
    const auto description = std::exchange (pendingDropDescription, {});
    const int d = std::exchange (pendingDropRow, -1);
    const auto form = SoundDrag::formOf (description);

    if (form == SoundDrag::Form::library)
    {
        const auto items = SoundDrag::readItems (description, SoundDrag::Form::library);
        std::vector<bool> taken;
        for (const auto& r : rows)
            taken.push_back (r.used);
        bool placed = false;
        // The pair holds the item's number and the target row, and the row is passed on directly
        // as the pool slot.
        for (const auto& [k, r] : SoundDrag::placeOnConsecutiveRows (items, d, taken))
        {
            const int position = items[(size_t) k]->index;
            if (auto* lib = library.libraryInterface)
                lib->copyLibrarySoundToPool (position, r);
            auto& row = rows[(size_t) r];
            // The name comes from the library's current entry, not from the text carried by the
            // drag.
            row.name = library.getEntry (position).name;
            row.used = true; // taken until the new listing arrives
            placed = true;
        }
        // One listing is requested for all copied sounds, and none if nothing found a place.
        if (placed && pool.poolInterface != nullptr)
            pool.poolInterface->updateSoundPoolAsync();
    }
    else if (form == SoundDrag::Form::track)
    {
        const auto track = SoundDrag::readTrack (description);
        // Everything is checked before the row is marked; otherwise a slot could look taken with
        // no save under way.
        if (track.has_value() && d >= 0 && d < (int) rows.size() && !rows[(size_t) d].used && pool.poolInterface != nullptr)
        {
            rows[(size_t) d].used = true;
            pool.poolInterface->saveTrackSoundToPool (*track, d);
            pool.poolInterface->updateSoundPoolAsync();
        }
    }
    dropRow = -1;
    // Also refreshes the cell components, so a slot that now has a sound and a name can get its
    // delete button.
    updateContent();
    repaint();
}
