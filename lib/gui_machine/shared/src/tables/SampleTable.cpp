/*
 * Shows the instrument's sample slots as a table with preview and remove buttons, and accepts
 * sample files dragged onto a row. The rows are a cached copy of what the slots report. Change
 * messages merely mark that copy as outdated, and a timer reloads it while keeping the scroll
 * position. Row 0 stands for "OFF", and clearing and dropping both refuse it. Drops write to the
 * cached rows as well as the files, so new names show without waiting for a reload.
 */
#include "gui_shared/tables/SampleTable.h"

#include "gui_machine/HouseFonts.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>
#include <utility>

namespace
{
juce::Font cellFont() { return juce::Font ("Grotesk Text 55", 14.0f, juce::Font::plain).withPointHeight (10.0f); }

/** One dragged storage file: [name (text), hash, size]; anything else is not a sample file. */
bool readSampleItem (const juce::var& item, juce::String& name, uint32_t& hash, uint32_t& size)
{
    const auto* parts = item.getArray();
    if (parts == nullptr || parts->size() < 3 || !(*parts)[0].isString())
        return false;
    // Reads the number as 64-bit and keeps the low 32 bits, so a hash stored as the signed value
    // -1 becomes 4294967295. Text is accepted too.
    auto number = [] (const juce::var& v, uint32_t& out)
    {
        if (!(v.isInt() || v.isInt64() || v.isString() || v.isDouble()))
            return false;
        out = (uint32_t) v.toString().getLargeIntValue();
        return true;
    };
    name = (*parts)[0].toString();
    return number ((*parts)[1], hash) && number ((*parts)[2], size);
}
} // namespace

SampleTable::SampleSlotPreviewButton::SampleSlotPreviewButton (SampleTable& owner) : table (owner) {}

SampleTable::SampleSlotPreviewButton::~SampleSlotPreviewButton()
{
    // Taken away while held (a reload or the table closing): the preview must not go on.
    if (previewing)
        table.files->stopSamplePreview();
}

// Plays while the button is held. Each other state change, hovering included, takes the second
// branch, so a stop can be requested when nothing is playing.
void SampleTable::SampleSlotPreviewButton::buttonStateChanged()
{
    if (getState() == juce::Button::buttonDown)
    {
        uint32_t hash = 0, size = 0;
        // Asks the slots for the file at the moment of the press instead of using the table's
        // cached row. A failed start leaves an earlier successful one recorded, so the destructor
        // still stops it.
        if (juce::isPositiveAndBelow (row, numSlots) && table.slots->getSlotFile (row, hash, size))
            previewing = table.files->startSamplePreview (hash, size, (uint8_t) table.track) || previewing;
    }
    else
    {
        table.files->stopSamplePreview();
        previewing = false;
    }
}

SampleTable::SampleSlotRemoveButton::SampleSlotRemoveButton (SampleTable& owner)
    : FontButton ("s", [] (float h) { return getFontZandorix (h); }), table (owner)
{
    margin = 2;
    bottomInset = 0;
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setColour (FontButton::backgroundColourId, juce::Colour (0x00000000));
    setColour (FontButton::backgroundOnColourId, juce::Colour (0x00000000));
    setVisible (true);
}

// The reload started by this call may delete this very button, so nothing that touches its members
// should follow.
void SampleTable::SampleSlotRemoveButton::clicked() { table.clearSlot (row); }

SampleTable::SampleTable (std::unique_ptr<SampleFiles> f, std::unique_ptr<SampleSlots> s, int t)
    : juce::TableListBox ({}, nullptr), track (t), files (std::move (f)), slots (std::move (s))
{
    jassert (files != nullptr && slots != nullptr);
    // Fills the rows before the model is attached, so that the table's callbacks find them
    // complete.
    reloadSampleSlots();
    setModel (this);
    auto& header = getHeader();
    const int flags = juce::TableHeaderComponent::visible;
    // The ids 1, 2, 4 and 5 are what paintCell() and refreshComponentForCell() compare against;
    // they are not positions.
    header.addColumn ("Pos", 1, 28, 28, 28, flags);
    header.addColumn ("Name", 2, 200, 200, 200, flags);
    header.addColumn ("Preview", 4, 55, 55, 55, flags);
    header.addColumn ("Remove", 5, 55, 55, 55, flags);
    // Slot names come from the slots' own cache: follow it as well, or a name that arrives after its
    // slot's record would wait for an unrelated change.
    sources = slots->getChangeSources();
    for (auto* source : files->getChangeSources())
        sources.push_back (source);
    for (auto* source : sources)
        source->addChangeListener (this);
    getViewport()->setScrollBarsShown (true, false);
    // Collects changes for up to half a second, so a burst of messages leads to one reload.
    startTimer (500);
}

SampleTable::~SampleTable()
{
    stopTimer();
    // The sources were obtained from files and slots, so the table unregisters before those
    // members are destroyed.
    for (auto* source : sources)
        source->removeChangeListener (this);
    // The table is its own model and has to detach while its overrides still exist.
    setModel (nullptr);
}

void SampleTable::setTrack (int newTrack)
{
    if (newTrack == track)
        return;
    track = newTrack;
    repaint();
}

// Rebuilds every row from scratch. A slot whose name is not known yet still keeps its hash and
// size; a slot without a file keeps the row's defaults.
void SampleTable::reloadSampleSlots()
{
    rows.assign (numSlots, {});
    rows[0] = { 0, "OFF", 0, 0 };
    for (int slot = 1; slot < numSlots; ++slot)
    {
        auto& r = rows[(size_t) slot];
        r.slot = slot;
        if (slots->getSlotFile (slot, r.hash, r.size))
        {
            if (!slots->getSampleName (r.hash, r.name))
                TL_LOG_DEBUG ("Could not get sample slot name for index {}", slot);
        }
        else
        {
            TL_LOG_DEBUG ("Could not get sample slot name for index {}", slot);
            TL_LOG_DEBUG ("Could not get sample slot file size for index {}", slot);
            TL_LOG_DEBUG ("Could not get sample slot file hash for index {}", slot);
        }
    }
    updateContent();
    repaint();
}

void SampleTable::clearSlot (int slot)
{
    if (slot < 1 || slot >= numSlots)
        return; // "OFF" is no slot the instrument can empty
    files->removeSampleFromSlot (slot);
    reloadSampleSlots();
}

void SampleTable::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (std::find (sources.begin(), sources.end(), &source) != sources.end())
        dirty = true;
}

void SampleTable::timerCallback()
{
    if (!dirty)
        return;
    // Cleared before the reload, so a change that arrives during it leads to another pass.
    dirty = false;
    // Reloading can move the list, so the visible range is saved here and restored afterwards.
    const auto range = getVerticalScrollBar().getCurrentRange();
    reloadSampleSlots();
    getVerticalScrollBar().setCurrentRange (range);
    repaint();
}

void SampleTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (!juce::isPositiveAndBelow (row, numSlots))
        return;
    auto colour = findColour (selected ? selectedRowColourId : (row % 2 == 0 ? evenRowColourId : oddRowColourId));
    // Highlights the row under a drag. Red on row 0 shows that a drop there will be refused.
    if (row == dropRow)
        colour = row == 0 ? juce::Colour (0xffff0000) : colour.brighter (1.3f);
    g.fillAll (colour);
}

void SampleTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (!juce::isPositiveAndBelow (row, numSlots))
        return;
    g.setColour (findColour (selected || row == dropRow ? selectedTextColourId : textColourId));
    g.setFont (cellFont());
    const auto& r = rows[(size_t) row];
    const auto text = column == 1 ? juce::String (r.slot) : column == 2 ? r.name : juce::String();
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    if (height > 0)
    {
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (width - 1, 0, 1, height);
    }
}

// The table hands over the cell's current component, which must be either returned or deleted
// here. A button of the right kind is reused with a new row number, so a refresh does not
// interrupt a preview that is being held. One of another kind is deleted first; deleting a null
// pointer does nothing.
juce::Component* SampleTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    if (juce::isPositiveAndBelow (row, numSlots) && row != 0)
    {
        const auto& r = rows[(size_t) row];
        const bool empty = r.name.equalsIgnoreCase ("---");
        // A preview also needs a known, non-zero size, while removal needs just a name other than
        // "---".
        if (column == 4 && !empty && r.size != 0)
        {
            auto* b = dynamic_cast<SampleSlotPreviewButton*> (existing);
            if (b == nullptr)
            {
                delete existing;
                b = new SampleSlotPreviewButton (*this);
            }
            b->row = row;
            return b;
        }
        if (column == 5 && !empty)
        {
            auto* b = dynamic_cast<SampleSlotRemoveButton*> (existing);
            if (b == nullptr)
            {
                delete existing;
                b = new SampleSlotRemoveButton (*this);
            }
            b->row = row;
            return b;
        }
    }
    delete existing;
    return nullptr;
}

void SampleTable::selectedRowsChanged (int) { sendChangeMessage ({}); }

void SampleTable::deleteKeyPressed (int lastRowSelected)
{
    // Only a row that is selected now, and never "OFF".
    if (getNumSelectedRows() == 0 || !isRowSelected (lastRowSelected))
        return;
    clearSlot (lastRowSelected);
    repaint();
}

int SampleTable::rowForDropPosition (juce::Point<int> position)
{
    if (position.x < 0 || position.x > getWidth() - 1 || getRowHeight() <= 0)
        return -1;
    auto* viewport = getViewport();
    // Converts to a distance from the top of the first row. With y = 30, a scroll of 100 and the
    // viewport starting at 24, the offset is 106, which is row 5 at a row height of 20.
    const int offset = position.y + viewport->getViewPositionY() - viewport->getY();
    if (offset < 0)
        return -1;
    const int row = offset / getRowHeight();
    return juce::isPositiveAndBelow (row, numSlots) ? row : -1;
}

void SampleTable::itemDragMove (const SourceDetails& details)
{
    dropRow = rowForDropPosition (details.localPosition);
    repaint();
}

void SampleTable::itemDragExit (const SourceDetails&)
{
    dropRow = -1;
    repaint();
}

void SampleTable::itemDropped (const SourceDetails& details)
{
    // Uses the row found by the last drag move, not the drop's own position. It is reset first so
    // that each way out removes the highlight.
    const int e = dropRow;
    dropRow = -1;
    const auto* items = details.description.getArray();
    if (items == nullptr || e < 1 || e >= numSlots)
    {
        resized();
        repaint();
        return;
    }
    // Files fill consecutive slots from the drop row on. An unreadable item uses up no slot: three
    // items dropped on row 5 with a bad middle one fill 5 and 6. Items beyond the last slot are
    // ignored.
    int slot = e;
    for (const auto& item : *items)
    {
        if (slot >= numSlots)
            break;
        juce::String name;
        uint32_t hash = 0, size = 0;
        if (!readSampleItem (item, name, hash, size))
            continue;
        auto& r = rows[(size_t) slot];
        r.name = name;
        r.hash = hash;
        r.size = size;
        files->loadSampleToSlot (slot, hash, size);
        ++slot;
    }
    updateContent();
    resized();
    repaint();
}
