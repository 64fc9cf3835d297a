#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_shared/tables/ConfirmedJob.h"
#include "gui_shared/tables/SoundBrowserModel.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "machine_data/MachineDataObject.h"
#include "zandorix/SafeChangeBroadcaster.h"

struct SoundSlotRow
{
    int64_t slotIndex = 0;
    uint32_t tagMask = 0;
    juce::String name;
    bool used = false;
    int machineType = -1;
};

/** The 128 slots of the project sound pool. Every action is a pool or library command; the rows
    follow when the instrument's new pool listing arrives. */
class SoundSlotsTable : public juce::TableListBox,
                        public juce::TableListBoxModel,
                        public SafeChangeListener,
                        public SafeChangeBroadcaster,
                        public juce::DragAndDropTarget,
                        public juce::AsyncUpdater,
                        public juce::Button::Listener
{
public:
    enum ColourIds
    {
        evenRowColourId = 0x2001030,
        oddRowColourId = 0x2001031,
        selectedRowColourId = 0x2001033,
        textColourId = 0x2001034,
        selectedTextColourId = 0x2001035
    };

    /** settings (may be null) gives the active edit track that loads go to; model the tracks and
        the tag names. */
    SoundSlotsTable (SoundPool& pool, SoundLibrary& library, MachineDataObject* settings, SoundBrowserModel model);
    ~SoundSlotsTable() override;

    /** Copies the pool listing into the rows. */
    void refresh();
    const std::vector<SoundSlotRow>& getRows() const noexcept { return rows; }

    /** Loads the slot of a used row into the active edit track (the model's tracks only). */
    void loadRow (int row);

    /** Shows "Load sound into track 1" up to the track count for the first selected row, when it
        holds a sound, through menuRunner, and loads the chosen track. */
    void showMenuForSelection();
    /** Shows a menu and returns the chosen id, 0 when dismissed; the framework's modal show when empty. */
    std::function<int (juce::PopupMenu&)> menuRunner;

    /** Where deletions of selected slots ask and run. */
    void setDeletionServices (ConfirmationServices services) { deletion = std::move (services); }
    /** The slots a deletion of these rows removes: the selected rows that hold a sound, ascending. */
    std::vector<int> slotsToDelete (const juce::SparseSet<int>& selection) const;
    /** Asks about deleting the selected used slots and, on Yes, removes them and reads the pool. */
    void deleteKeyPressed (int lastRowSelected) override;

    int getNumRows() override { return (int) rows.size(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    juce::String getCellTooltip (int row, int column) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    void sourceUpdated (SafeChangeBroadcaster&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void handleAsyncUpdate() override;

    int dropRow = -1;

private:
    SoundPool& pool;
    SoundLibrary& library;
    MachineDataObject* settings;
    const SoundBrowserModel model;
    std::vector<SoundSlotRow> rows;
    juce::var pendingDropDescription;
    int pendingDropRow = -1;
    ConfirmationServices deletion;
};
