#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_shared/tables/ConfirmedJob.h"
#include "gui_shared/tables/SoundBrowserModel.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "machine_data/MachineDataObject.h"
#include "zandorix/NotificationManager.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** The instrument's sound library, one bank at a time, narrowed by a tag filter and a track filter.
    Drops of pool items and track descriptions on free positions become library commands; the rows
    follow when the instrument's new bank listing arrives. */
class SoundExplorerTable : public juce::TableListBox,
                           public juce::TableListBoxModel,
                           public SafeChangeBroadcaster,
                           public SafeChangeListener,
                           public juce::DragAndDropTarget,
                           private juce::AsyncUpdater
{
public:
    struct Row
    {
        int index = 0;
        int bank = 0;
        int patch = 0;
        int position = 0;
        juce::String name;
        uint32_t tags = 0;
        bool used = false;
        bool writeProtected = false;
        int machineType = 255;
    };

    enum ColourIds
    {
        evenRowColourId = 0x2001030,
        oddRowColourId = 0x2001031,
        refusedDropColourId = 0x2001032,
        selectedRowColourId = 0x2001033,
        textColourId = 0x2001034,
        selectedTextColourId = 0x2001035
    };

    /** settings (may be null) gives the active edit track that loads go to; pool the free slot that
        "Load to Sound Pool" copies into; model the tracks, the rule of which sounds fit them and
        the tag names. */
    SoundExplorerTable (SoundLibrary& library, SoundPool* pool, MachineDataObject* settings, SoundBrowserModel model);
    ~SoundExplorerTable() override;

    /** The kept entries of one bank for the given filters, in position order. */
    static std::vector<Row> filterEntries (const std::vector<SoundLibrary::Entry>& entries, int bank, uint32_t tagMask, int trackFilter,
                                           const SoundBrowserModel& model);
    /** "A001" .. "P256". */
    static juce::String positionText (int bank, int patch);

    /** The right-click menu of a sound: (item id, text) for every track its machine type fits, then
        "Load to Sound Pool" (id 100). */
    static std::vector<std::pair<int, juce::String>> menuEntries (int machineType, const SoundBrowserModel& model);
    /** The first pool slot that is not used, has no name and no flag; -1 when the pool is full. */
    static int firstFreePoolSlot (const std::vector<SoundPool::Entry>& entries);
    /** Carries out a menu result for a library position: 1 to the track count loads into that
        track, 100 copies into the first free pool slot, anything else does nothing. */
    void applyMenuResult (int result, int position);
    /** Shows the menu of the first selected row through menuRunner and carries out the choice. */
    void showMenuForSelection();
    /** Shows a menu and returns the chosen id, 0 when dismissed; the framework's modal show when empty. */
    std::function<int (juce::PopupMenu&)> menuRunner;

    /** Where deletions ask and run: the question goes to the notifications, the job waits on the
        pool and deletes only while `alive` (the processor's token) has not expired. */
    using DeletionServices = ConfirmationServices;
    void setDeletionServices (DeletionServices services) { deletion = std::move (services); }

    /** The library positions a deletion of these rows removes: the selected rows that exist and are
        not write-protected, ascending. Copied when asking, so later filter changes do not matter. */
    std::vector<int> positionsToDelete (const juce::SparseSet<int>& selection) const;
    /** Asks about deleting the positions and, on Yes, clears them from a job. */
    void removePositions (std::vector<int> positions, const juce::String& question, const juce::String& jobName);
    void removePatch (int position);
    void removePatches (const juce::SparseSet<int>& selection);
    void deleteKeyPressed (int lastRowSelected) override;

    /** Loads a used row's sound into the active edit track (the model's tracks only). */
    void loadPatch (int row);

    void updateContent();
    const std::vector<Row>& getRows() const noexcept { return rows; }
    const SoundBrowserModel& getModel() const noexcept { return model; }

    /** Handles a waiting drop now (the drop is otherwise handled after the drag callback returns). */
    void flushDrop() { handleUpdateNowIfNeeded(); }

    int getNumRows() override { return (int) rows.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    juce::String getCellTooltip (int row, int column) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;
    void cellDoubleClicked (int row, int, const juce::MouseEvent&) override { loadPatch (row); }
    void returnKeyPressed (int lastRowSelected) override { loadPatch (lastRowSelected); }

    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    int bank = -1;
    uint32_t tagMask = 0;
    int trackFilter = -1;
    int dropRow = -1;

private:
    void handleAsyncUpdate() override;
    bool isFreeRow (int r) const;

    SoundLibrary& library;
    SoundPool* pool;
    MachineDataObject* settings;
    const SoundBrowserModel model;
    std::vector<Row> rows;
    DeletionServices deletion;
    juce::var pendingDrop;
    int pendingDropRow = -1;
};
