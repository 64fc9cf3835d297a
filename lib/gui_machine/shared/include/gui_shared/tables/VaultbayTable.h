#pragma once
// The instrument's sample storage, one folder at a time: open folders, preview, load and drag files.

#include "gui_machine/HouseButtons.h"
#include "gui_shared/tables/SampleStorage.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VaultbayTable : public juce::Component,
                      public juce::TableListBoxModel,
                      public SafeChangeBroadcaster,
                      public SafeChangeListener,
                      public juce::Timer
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

    struct Row
    {
        juce::String name;
        int key = 0;
        bool isFolder = false;
        int hash = 0;
        int size = 0;
    };

    /** Holds the preview of its row while pressed. */
    class VaultbayPreviewButton : public PreviewButton
    {
    public:
        explicit VaultbayPreviewButton (VaultbayTable& owner);
        ~VaultbayPreviewButton() override;
        void buttonStateChanged() override;
        int row = -1;

    private:
        VaultbayTable& table;
        bool previewing = false;
    };

    VaultbayTable (std::unique_ptr<SampleFiles> files, int track);
    /** On a model's file system (SampleFilesOf). */
    template <typename FileSystem>
    VaultbayTable (FileSystem& fileSystem, int track) : VaultbayTable (std::make_unique<SampleFilesOf<FileSystem>> (fileSystem), track)
    {
    }
    ~VaultbayTable() override;

    void reloadListing();
    /** Opens a folder row (emptying the listing until the answer arrives) or loads a file row. */
    void openRow (int row);
    std::vector<Row> getRows() const;
    juce::TableListBox& getList() noexcept { return list; }

    void resized() override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selection) override;
    void timerCallback() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    /** The track the previews play on; a change repaints. */
    void setTrack (int newTrack);
    int getTrack() const noexcept { return track; }

private:
    int track;
    const std::unique_ptr<SampleFiles> files;
    std::vector<SafeChangeBroadcaster*> sources;
    bool dirty = true;
    juce::CriticalSection lock;
    std::vector<Row> rows;
    juce::TableListBox list;
};
