/*
 * Lists the samples and folders of a SampleFiles object in a three-column table and sends the
 * user's previews, folder changes and loads back to it. A change message only sets a flag; a 100
 * ms timer sees the flag, fetches the listing and rebuilds the row copies. Painting, cell buttons,
 * opening and dragging read those copies under one lock, which the rebuild also takes. The preview
 * buttons hold a reference to the table and use its files object even in their destructor, so they
 * must be gone before the table is.
 */
#include "gui_shared/tables/VaultbayTable.h"

#include "gui_machine/HouseFonts.h"

#include <utility>

namespace
{
juce::Font cellFont() { return juce::Font ("Grotesk Text 55", 14.0f, juce::Font::plain).withPointHeight (10.0f); }
} // namespace

VaultbayTable::VaultbayPreviewButton::VaultbayPreviewButton (VaultbayTable& owner) : table (owner) {}

VaultbayTable::VaultbayPreviewButton::~VaultbayPreviewButton()
{
    // A button taken away while held (its row reloaded or the table closed) ends its preview.
    if (previewing)
        table.files->stopSamplePreview();
}

// Holding the button down starts the preview, and a change to another state stops it. The table's
// lock is held across the range check and the read, so the row can't be rebuilt between them. If
// the button is down on a row that no longer exists, neither branch runs.
void VaultbayTable::VaultbayPreviewButton::buttonStateChanged()
{
    const juce::ScopedLock sl (table.lock);
    if (getState() == juce::Button::buttonDown && juce::isPositiveAndBelow (row, (int) table.rows.size()))
    {
        const auto& r = table.rows[(size_t) row];
        // The start call stands on the left of || so that it is made even when a preview is
        // already marked. A refused restart then leaves the mark set, and the destructor still
        // stops the earlier preview.
        previewing = table.files->startSamplePreview ((uint32_t) r.hash, (uint32_t) r.size, (uint8_t) table.track) || previewing;
    }
    else if (getState() != juce::Button::buttonDown)
    {
        table.files->stopSamplePreview();
        previewing = false;
    }
}

VaultbayTable::VaultbayTable (std::unique_ptr<SampleFiles> f, int t) : track (t), files (std::move (f))
{
    jassert (files != nullptr);
    list.setModel (this);
    auto& header = list.getHeader();
    const int flags = juce::TableHeaderComponent::visible;
    // Minimum and maximum equal the width, which fixes the columns. The ids 1, 2 and 3 are what
    // paintCell and refreshComponentForCell test for.
    header.addColumn ("", 1, 28, 28, 28, flags);
    header.addColumn ("Name", 2, 204, 204, 204, flags);
    header.addColumn ("Preview", 3, 60, 60, 60, flags);
    addAndMakeVisible (list);
    list.setMultipleSelectionEnabled (true);
    list.getViewport()->setScrollBarsShown (true, false);
    // The list is kept so that the destructor unregisters from the same broadcasters.
    sources = files->getChangeSources();
    for (auto* source : sources)
        source->addChangeListener (this);
    // The first timer tick fills the table; until then it has no rows.
    dirty = true;
    startTimer (100);
}

VaultbayTable::~VaultbayTable()
{
    // The timer and the change sources are cut off first so that neither can call into a table
    // being torn down, then the list lets go of its model pointer.
    stopTimer();
    for (auto* source : sources)
        source->removeChangeListener (this);
    list.setModel (nullptr);
}

// Buttons read the track at the moment they are pressed, so existing ones use the new track from
// the next press without being rebuilt.
void VaultbayTable::setTrack (int newTrack)
{
    if (newTrack == track)
        return;
    track = newTrack;
    repaint();
}

void VaultbayTable::resized() { list.setBounds (getLocalBounds()); }

void VaultbayTable::sourceUpdated (SafeChangeBroadcaster&) { dirty = true; }

void VaultbayTable::timerCallback()
{
    if (!dirty)
        return;
    // Cleared before the reload, so a change that arrives during it causes another reload on the
    // next tick.
    dirty = false;
    const int before = getNumRows();
    const auto range = list.getVerticalScrollBar().getCurrentRange();
    reloadListing();
    // With the same number of rows the old scroll range still fits, so a mere name update doesn't
    // move the list under the user.
    if (getNumRows() == before)
        list.getVerticalScrollBar().setCurrentRange (range);
    repaint();
}

void VaultbayTable::reloadListing()
{
    // Fetched before the lock is taken, which keeps the lock short.
    const auto entries = files->getFiles();
    {
        const juce::ScopedLock sl (lock);
        rows.clear();
        for (const auto& e : entries)
        {
            Row r;
            if (e.isParent)
                r.name = "..";
            else
                r.name = e.hasName ? e.name : juce::String ("<wait>");
            r.key = (int) e.id;
            r.isFolder = e.isDirectory;
            // The 32-bit hash and size are kept as int, so 0x80000001 is stored as -2147483647.
            // Readers must cast back to uint32_t, as the preview, load and drag code do.
            r.hash = e.isDirectory ? 0 : (int) e.hash;
            r.size = e.isDirectory ? 0 : (int) e.size;
            rows.push_back (r);
        }
    }
    list.updateContent();
}

std::vector<VaultbayTable::Row> VaultbayTable::getRows() const
{
    const juce::ScopedLock sl (lock);
    return rows;
}

int VaultbayTable::getNumRows()
{
    const juce::ScopedLock sl (lock);
    return (int) rows.size();
}

void VaultbayTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll (findColour (selected ? selectedRowColourId : (row % 2 == 0 ? evenRowColourId : oddRowColourId)));
}

void VaultbayTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    g.setColour (findColour (selected ? selectedTextColourId : textColourId));
    g.setFont (cellFont());
    const juce::ScopedLock sl (lock);
    if (!juce::isPositiveAndBelow (row, (int) rows.size()))
        return;
    const auto& r = rows[(size_t) row];
    if (column == 1)
    {
        if (r.isFolder)
        {
            g.setFont (getFontAwesome (13.0f));
            g.drawText (juce::String::charToString ((juce::juce_wchar) 0xf114), 5, 3, 16, 16, juce::Justification::centred, true);
        }
        else
        {
            g.setFont (getFontZandorix (13.0f));
            g.drawText ("M", -1, 6, 16, 16, juce::Justification::centred, true);
        }
    }
    else if (column == 2)
    {
        g.drawText (r.name, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
    g.setColour (juce::Colour (0x33000000));
    g.fillRect (width - 1, 0, 1, height);
}

// The list hands over ownership of the existing component: it must be returned or deleted here. A
// preview button is reused with its row number updated; for folders, other columns and rows past
// the end the cell is left without a component.
juce::Component* VaultbayTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    const juce::ScopedLock sl (lock);
    if (column == 3 && juce::isPositiveAndBelow (row, (int) rows.size()) && !rows[(size_t) row].isFolder)
    {
        auto* button = dynamic_cast<VaultbayPreviewButton*> (existing);
        if (button == nullptr)
        {
            delete existing;
            button = new VaultbayPreviewButton (*this);
        }
        button->row = row;
        return button;
    }
    delete existing;
    return nullptr;
}

void VaultbayTable::openRow (int row)
{
    // The row is copied so that the lock is free before the files object is called.
    Row r;
    {
        const juce::ScopedLock sl (lock);
        if (!juce::isPositiveAndBelow (row, (int) rows.size()))
            return;
        r = rows[(size_t) row];
    }
    if (r.isFolder)
    {
        files->enterDirectory ((uint32_t) r.key);
        // Asks for a reload on the next tick, whether or not a source reports the change of
        // folder.
        dirty = true;
    }
    else
    {
        files->loadSampleToSlot (-1, (uint32_t) r.hash, (uint32_t) r.size);
    }
}

void VaultbayTable::cellDoubleClicked (int row, int, const juce::MouseEvent&) { openRow (row); }

void VaultbayTable::returnKeyPressed (int lastRowSelected) { openRow (lastRowSelected); }

void VaultbayTable::selectedRowsChanged (int) { sendChangeMessage ({}); }

// Describes the drag as an array of [name, hash, size] arrays, leaving out folders and nameless
// rows. Going through uint32_t to int64 keeps large values positive: a stored -1 is sent as
// 4294967295.
juce::var VaultbayTable::getDragSourceDescription (const juce::SparseSet<int>& selection)
{
    juce::Array<juce::var> items;
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < selection.size(); ++i)
    {
        const int row = selection[i];
        if (!juce::isPositiveAndBelow (row, (int) rows.size()))
            continue;
        const auto& r = rows[(size_t) row];
        if (r.isFolder || r.name.isEmpty())
            continue;
        items.add (juce::Array<juce::var> { r.name, (juce::int64) (uint32_t) r.hash, (juce::int64) (uint32_t) r.size });
    }
    return items;
}
