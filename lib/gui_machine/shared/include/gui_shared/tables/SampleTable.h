/*
 * Declares a table that is its own list model: a row stands for a project slot, its data are read
 * through the SampleSlots seam, and loading, removing and previewing go out through SampleFiles.
 * The templated constructor wraps a model's file system and settings in adapters that keep plain
 * references, so both have to outlive the table. The listener, timer and drag callbacks share the
 * row copies, the drop row and the dirty flag.
 */
#pragma once
// The project's 128 sample slots: preview, empty and fill them by dropping storage files.

#include "gui_machine/FontButton.h"
#include "gui_machine/HouseButtons.h"
#include "gui_shared/tables/SampleStorage.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class SampleTable : public juce::TableListBox,
                    public juce::TableListBoxModel,
                    public SafeChangeBroadcaster,
                    public juce::DragAndDropTarget,
                    public SafeChangeListener,
                    public juce::Timer
{
public:
    static constexpr int numSlots = 128;

    // The numbers match those of the neighbouring sound tables, so one colour scheme serves them
    // together; 0x2001032 is left out here because SoundExplorerTable uses it for refused drops.
    enum ColourIds
    {
        evenRowColourId = 0x2001030,
        oddRowColourId = 0x2001031,
        selectedRowColourId = 0x2001033,
        textColourId = 0x2001034,
        selectedTextColourId = 0x2001035
    };

    struct Row
    {
        int slot = 0;
        juce::String name;
        uint32_t size = 0;
        uint32_t hash = 0;
    };

    class SampleSlotPreviewButton : public PreviewButton
    {
    public:
        explicit SampleSlotPreviewButton (SampleTable& owner);
        ~SampleSlotPreviewButton() override;
        void buttonStateChanged() override;
        // Stays -1 until a row is assigned, so it has to be checked before it indexes the rows.
        int row = -1;

    private:
        SampleTable& table;
        bool previewing = false;
    };

    class SampleSlotRemoveButton : public FontButton
    {
    public:
        explicit SampleSlotRemoveButton (SampleTable& owner);
        void clicked() override;
        int row = -1;

    private:
        SampleTable& table;
    };

    // Takes ownership of both seams; the templated constructor below delegates here.
    SampleTable (std::unique_ptr<SampleFiles> files, std::unique_ptr<SampleSlots> slots, int track);
    /** On a model's file system and settings (SampleFilesOf, SampleSlotsOf). */
    template <typename FileSystem, typename Settings>
    SampleTable (FileSystem& fileSystem, Settings& settings, int track)
        : SampleTable (std::make_unique<SampleFilesOf<FileSystem>> (fileSystem), std::make_unique<SampleSlotsOf<Settings>> (settings),
                       track)
    {
    }
    ~SampleTable() override;

    void reloadSampleSlots();
    /** Empties a slot at the instrument (never slot 0) and reloads. */
    void clearSlot (int slot);
    const std::vector<Row>& getRows() const noexcept { return rows; }
    int getDropRow() const noexcept { return dropRow; }

    // The count is fixed and does not come from the rows vector, which starts empty, so a row
    // number from the list box may lie beyond rows.size().
    int getNumRows() override { return numSlots; }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void timerCallback() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    // Each drag is accepted here whatever it carries, so nothing has been filtered before the move
    // and drop callbacks see it.
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** The drop row for a position relative to the table (-1 outside the rows). */
    int rowForDropPosition (juce::Point<int> position);

    /** The track the previews play on; a change repaints. */
    void setTrack (int newTrack);
    int getTrack() const noexcept { return track; }

private:
    int track;
    std::vector<Row> rows;
    int dropRow = -1;
    const std::unique_ptr<SampleFiles> files;
    const std::unique_ptr<SampleSlots> slots;
    // Plain pointers that own nothing, as getChangeSources() hands them out; they are only valid
    // while the broadcasters live.
    std::vector<SafeChangeBroadcaster*> sources;
    bool dirty = false;
};
