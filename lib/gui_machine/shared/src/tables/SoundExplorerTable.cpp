/*
 * Lists the library's sounds for one bank, narrowed by tags and by the track they must fit, and
 * turns what the user does with a row into calls on the library interface. A change message from
 * the library makes updateContent run filterEntries again, which replaces the rows. Row numbers
 * hold only for the current filter, so the menu, the delete key and loading translate a row into
 * its library position before they act. Drops arrive in two steps: itemDropped stores the
 * description and target row, and handleAsyncUpdate carries them out. Until a fresh listing
 * arrives, the rows carry local marks for the sounds just dropped.
 */
#include "gui_shared/tables/SoundExplorerTable.h"

#include <algorithm>

#include "gui_machine/HouseFonts.h"
#include "gui_shared/SoundDragDescription.h"
#include "gui_shared/SoundTags.h"

namespace
{
// Built on the first call and then shared, so painting a cell creates no font.
const juce::Font& boldFont()
{
    static const juce::Font f = juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (10.0f);
    return f;
}
const juce::Font& plainFont()
{
    static const juce::Font f = juce::Font ("Grotesk Text 55", 20.0f, juce::Font::plain).withPointHeight (10.0f);
    return f;
}
} // namespace

SoundExplorerTable::SoundExplorerTable (SoundLibrary& lib, SoundPool* p, MachineDataObject* s, SoundBrowserModel m)
    : juce::TableListBox ({}, nullptr), library (lib), pool (p), settings (s), model (std::move (m))
{
    // The table is its own model, which is why the destructor has to detach it again.
    setModel (this);
    updateContent();
    library.addChangeListener (this);
    struct Column
    {
        int id;
        const char* title;
        int width;
    };
    // The ids are what paintCell compares against. Minimum and maximum equal the width, so the
    // columns keep a fixed size.
    for (const auto& c : { Column { 1, "Bank", 50 }, Column { 2, "Name", 260 }, Column { 3, "Tags", 294 }, Column { 4, "WP", 50 } })
        getHeader().addColumn (c.title, c.id, c.width, c.width, c.width, juce::TableHeaderComponent::visible);
    setRowHeight (20);
    setMultipleSelectionEnabled (true);
    // Listens to the nested row components as well, since a click on a row would otherwise not
    // reach mouseDown here.
    addMouseListener (this, true);
}

SoundExplorerTable::~SoundExplorerTable()
{
    // A drop still waiting must not be carried out on a half-destroyed table.
    cancelPendingUpdate();
    library.removeChangeListener (this);
    removeMouseListener (this);
    // The base class outlives this part of the object and must not call back into a model whose
    // members are gone.
    setModel (nullptr);
}

// Keeps the entries of one bank in order of position. A negative bank gives an empty list, a zero
// tagMask lets any tags pass and a negative trackFilter switches the track test off.
std::vector<SoundExplorerTable::Row> SoundExplorerTable::filterEntries (const std::vector<SoundLibrary::Entry>& entries, int bank,
                                                                        uint32_t tagMask, int trackFilter, const SoundBrowserModel& model)
{
    std::vector<Row> kept;
    if (bank < 0)
        return kept;
    for (const auto& e : entries)
    {
        // The library places every entry within its own size.
        const int position = std::max (0, e.position);
        const auto tags = (uint32_t) e.value;
        // A bank spans 256 positions, so position 300 lies in bank 1 as patch 44. All bits of the
        // mask must be present: mask 5 accepts tags 7 but not tags 4.
        if (position / 256 != bank || (tags & tagMask) != tagMask)
            continue;
        // The listing's slot byte is the machine type (255 for an empty position).
        if (trackFilter >= 0 && !model.fitsTrack (e.slot, trackFilter))
            continue;
        Row r;
        // Provisional, since the sort below can move the row; the loop after it writes the final
        // number.
        r.index = (int) kept.size();
        r.bank = position / 256;
        r.patch = position % 256;
        r.position = position;
        r.name = e.name;
        r.tags = tags;
        r.used = e.used;
        r.writeProtected = e.flag;
        r.machineType = e.slot;
        kept.push_back (r);
    }
    // Stable, so entries that share a position keep the order of the listing.
    std::stable_sort (kept.begin(), kept.end(), [] (const Row& a, const Row& b) { return a.position < b.position; });
    for (size_t i = 0; i < kept.size(); ++i)
        kept[i].index = (int) i;
    return kept;
}

// Bank 1 with patch 44 reads "B045": banks 0 to 15 become A to P and patches are counted from 1.
// Values outside the ranges are clamped to the nearest end.
juce::String SoundExplorerTable::positionText (int bank, int patch)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + std::clamp (bank, 0, 15))) +
           juce::String (std::clamp (patch, 0, 255) + 1).paddedLeft ('0', 3);
}

// The ids are read back by applyMenuResult: a track's id is its index plus one, which leaves 0 for
// a dismissed menu, and 100 means the pool. Track ids must therefore stay below 100.
std::vector<std::pair<int, juce::String>> SoundExplorerTable::menuEntries (int machineType, const SoundBrowserModel& model)
{
    std::vector<std::pair<int, juce::String>> out;
    for (int n = 1; n <= model.getNumTracks(); ++n)
        if (model.fitsTrack (machineType, n - 1))
            out.emplace_back (n, "Load sound into " + model.trackNames[n - 1]);
    out.emplace_back (100, "Load to Sound Pool");
    return out;
}

// A slot counts as free only when it is unused, has no name and its flag is clear. Returns -1 when
// there is none.
int SoundExplorerTable::firstFreePoolSlot (const std::vector<SoundPool::Entry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].used && entries[i].name.isEmpty() && !entries[i].flag)
            return (int) i;
    return -1;
}

void SoundExplorerTable::applyMenuResult (int result, int position)
{
    auto* lib = library.libraryInterface;
    position = std::clamp (position, 0, library.getNumEntries() - 1);
    if (lib == nullptr)
        return;
    // Id 1 stands for track 0, hence the subtraction. A result of 0 matches neither branch, and a
    // full pool leaves the request without effect.
    if (result >= 1 && result <= model.getNumTracks())
        lib->loadLibrarySoundToTrack (result - 1, position);
    else if (result == 100 && pool != nullptr)
        if (const int slot = firstFreePoolSlot (pool->getEntries()); slot >= 0)
            lib->copyLibrarySoundToPool (position, slot);
}

// Takes row numbers and returns library positions in ascending order, leaving out write-protected
// rows and rows that no longer exist.
std::vector<int> SoundExplorerTable::positionsToDelete (const juce::SparseSet<int>& selection) const
{
    std::vector<int> positions;
    for (int i = 0; i < selection.size(); ++i)
    {
        const int r = selection[i];
        if (r >= 0 && r < (int) rows.size() && !rows[(size_t) r].writeProtected)
            positions.push_back (rows[(size_t) r].position);
    }
    std::sort (positions.begin(), positions.end());
    return positions;
}

void SoundExplorerTable::removePositions (std::vector<int> positions, const juce::String& question, const juce::String& jobName)
{
    if (positions.empty())
        return;
    // The job captures the library and the positions, not the table or its row numbers, so a
    // listing that rebuilds the rows in the meantime cannot change which sounds are cleared.
    auto* lib = &library;
    askThenRun (deletion, question, jobName,
                [positions = std::move (positions), lib]
                {
                    for (int position : positions)
                        lib->clearSlot (position);
                });
}

// Does not look at write protection; deleteKeyPressed tests it before calling.
void SoundExplorerTable::removePatch (int position)
{
    removePositions ({ std::clamp (position, 0, library.getNumEntries() - 1) },
                     "Are you sure you want to delete this sound from your library?", "RemovePatch");
}

void SoundExplorerTable::removePatches (const juce::SparseSet<int>& selection)
{
    removePositions (positionsToDelete (selection),
                     "Are you sure you want to delete the " + juce::String (selection.size()) +
                         " selected sounds from your Vaultbay Library?",
                     "RemoveSounds");
}

void SoundExplorerTable::deleteKeyPressed (int lastRow)
{
    const auto selection = getSelectedRows();
    // With one row or none selected, the row passed in decides, not the selection.
    if (selection.size() > 1)
        removePatches (selection);
    else if (lastRow >= 0 && lastRow < (int) rows.size() && !rows[(size_t) lastRow].writeProtected)
        removePatch (rows[(size_t) lastRow].position);
}

void SoundExplorerTable::loadPatch (int row)
{
    static const juce::Identifier activeEditTrack { "Settings_ActiveEditTrack" };
    if (row < 0 || row >= (int) rows.size() || !rows[(size_t) row].used || settings == nullptr || library.libraryInterface == nullptr)
        return;
    int value = -1;
    // Without a stored active track there is no target, so nothing is loaded.
    if (!settings->getValue (activeEditTrack, value))
        return;
    const int track = model.trackOfActiveValue (value);
    if (track < 0 || track >= model.getNumTracks())
        return; // only sound tracks take a library sound
    library.libraryInterface->loadLibrarySoundToTrack (track, rows[(size_t) row].position);
}

// The rows are replaced before the base call, because that call makes the list ask its model for
// the row count. Local marks set by a drop are lost here in favour of the library's own entries.
void SoundExplorerTable::updateContent()
{
    rows = filterEntries (library.getEntries(), bank, tagMask, trackFilter, model);
    juce::TableListBox::updateContent();
}

void SoundExplorerTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    int id = (row % 2) == 0 ? evenRowColourId : oddRowColourId;
    // Selection wins over the drop colours. An unselected drop target shows as refused when its
    // row is used or write-protected.
    if (selected)
        id = selectedRowColourId;
    else if (row == dropRow && row >= 0 && row < (int) rows.size())
        id = rows[(size_t) row].used || rows[(size_t) row].writeProtected ? refusedDropColourId : selectedRowColourId;
    g.fillAll (findColour (id));
}

void SoundExplorerTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    g.setColour (findColour (selected || row == dropRow ? selectedTextColourId : textColourId));
    juce::String text;
    if (column == 4)
    {
        if (r.writeProtected)
        {
            g.setFont (getFontAwesome (20.0f));
            // The icon box is a square as wide as the row is high. In a cell 50 wide and 20 high
            // it runs from x = 13 to 33.
            g.drawText (juce::String::charToString ((juce::juce_wchar) 0xf023), width / 2 - 12, 0, height, height,
                        juce::Justification::centred, false);
        }
        // A separator one pixel wide at the cell's right edge; this column returns early and so
        // draws its own.
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (width - 1, 0, 1, height);
        return;
    }
    g.setFont (column == 3 ? plainFont() : boldFont());
    if (column == 1)
        text = positionText (r.bank, r.patch);
    else if (column == 2)
        text = r.name;
    else if (column == 3)
        text = tagMaskToNames (r.tags, model.tagNames).joinIntoString (", ");
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0x33000000));
    g.fillRect (width - 1, 0, 1, height);
}

juce::Component* SoundExplorerTable::refreshComponentForCell (int, int, bool, juce::Component* existing)
{
    // The list hands over ownership of the old component, so it is freed here. Returning null
    // leaves the cell to paintCell.
    delete existing;
    return nullptr;
}

juce::String SoundExplorerTable::getCellTooltip (int, int)
{
    return "The Vaultbay is where your sounds are saved. Drag a sound from this table and drop it on one of the tracks (to assign it as "
           "the "
           "track sound) or into a Sound Pool slot (to make it accessible for sound locking).";
}

juce::var SoundExplorerTable::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    std::vector<SoundDrag::Item> items;
    for (int i = 0; i < selectedRows.size(); ++i)
    {
        const int r = selectedRows[i];
        // The selection can name rows that a newer, shorter listing no longer has.
        if (r < 0 || r >= (int) rows.size())
            continue;
        const auto& row = rows[(size_t) r];
        items.push_back ({ row.position, row.index, row.name, row.used, row.machineType });
    }
    return SoundDrag::makeLibraryItems (items);
}

// A message from any broadcaster other than the library only clears the selection.
void SoundExplorerTable::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &library)
    {
        updateContent();
        repaint();
    }
    else
        deselectAllRows();
}

void SoundExplorerTable::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showMenuForSelection();
}

void SoundExplorerTable::showMenuForSelection()
{
    const int row = getSelectedRow (0);
    if (row < 0 || row >= (int) rows.size())
        return;
    // Fetched before the menu opens: the menu runs the message loop, and a listing that arrives
    // meanwhile may put another sound in this row.
    const int position = rows[(size_t) row].position;
    juce::PopupMenu menu;
    for (const auto& [id, text] : menuEntries (library.getEntry (position).slot, model))
        menu.addItem (id, text);
    // When menuRunner is set it supplies the result in place of the modal menu.
    const int result = menuRunner ? menuRunner (menu) : menu.show();
    applyMenuResult (result, position);
}

// Refuses only the library's own sounds. Other unknown descriptions get this far too, but
// handleAsyncUpdate finds neither pool items nor a track in them and changes no row.
bool SoundExplorerTable::isInterestedInDragSource (const SourceDetails& details)
{
    return SoundDrag::formOf (details.description) != SoundDrag::Form::library;
}

void SoundExplorerTable::itemDragMove (const SourceDetails& details)
{
    const auto p = details.localPosition;
    dropRow = -1;
    if (p.x >= 0 && p.x < getWidth() && getRowHeight() > 0)
    {
        auto* vp = getViewport();
        const int top = vp != nullptr ? vp->getY() : 0;
        const int scroll = vp != nullptr ? vp->getViewPositionY() : 0;
        // Converts to a height within the scrolled list, taken 8 pixels above the drag position.
        // With p.y = 75, scroll 40 and top 30 this gives 77, which is row 3 at a row height of 20.
        const int y = p.y - 8 + scroll - top;
        // Tested before dividing, since integer division rounds towards zero and would turn -5
        // into row 0.
        const int r = y >= 0 ? y / getRowHeight() : -1;
        dropRow = r >= 0 && r < (int) rows.size() ? r : -1;
    }
    repaint();
}

void SoundExplorerTable::itemDragExit (const SourceDetails&)
{
    dropRow = -1;
    repaint();
}

void SoundExplorerTable::itemDropped (const SourceDetails& details)
{
    // Only one drop is held, so a second one before the callback would replace it. The row is the
    // one the last itemDragMove found.
    pendingDrop = details.description;
    pendingDropRow = dropRow;
    triggerAsyncUpdate();
}

bool SoundExplorerTable::isFreeRow (int r) const { return r >= 0 && r < (int) rows.size() && !rows[(size_t) r].used; }

void SoundExplorerTable::handleAsyncUpdate()
{
    // Taking the values out also empties the members, so a drop cannot be carried out twice.
    const auto description = std::exchange (pendingDrop, {});
    const int d = std::exchange (pendingDropRow, -1);
    auto* lib = library.libraryInterface;

    if (SoundDrag::formOf (description) == SoundDrag::Form::pool)
    {
        const auto items = SoundDrag::readItems (description, SoundDrag::Form::pool);
        std::vector<bool> taken;
        for (const auto& r : rows)
            taken.push_back (r.used);
        // Each pair names an item and the row it goes to. Both are used as indices without another
        // check, so the placement must stay within items and rows.
        for (const auto& [k, r] : SoundDrag::placeUntilTaken (items, d, taken))
        {
            auto& row = rows[(size_t) r];
            const int slot = items[(size_t) k]->index;
            if (slot < 0 || slot >= SoundPool::numEntries)
                continue;
            row.name = items[(size_t) k]->name;
            row.used = true; // taken until the new listing arrives
            if (lib != nullptr)
            {
                lib->copyPoolSoundToLibrary (slot, row.position);
                // Asks for a new listing of just the bank that holds the target position.
                lib->updateSoundLibraryBankAsync (row.position / 256);
            }
        }
    }
    else if (const auto track = SoundDrag::readTrack (description); track.has_value() && isFreeRow (d))
    {
        // A dragged track fills exactly one row, and only a free one; its mark also lasts until
        // the next listing.
        rows[(size_t) d].used = true;
        library.saveTrackSound (*track, rows[(size_t) d].position);
    }
    dropRow = -1;
    // Calls the base version on purpose: the override would filter the library's old entries again
    // and wipe the marks just set.
    juce::TableListBox::updateContent();
    repaint();
}
