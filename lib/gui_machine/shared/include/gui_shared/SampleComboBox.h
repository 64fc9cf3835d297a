/*
 * Turns a device's sample slots into menu items. The constructor prepares only the number
 * prefixes; the items come with handleAsyncUpdate, which reads the record of each slot above 0
 * from the settings object, looks its hash up in the name cache and replaces the whole list. The
 * selection is carried across by item id.
 */
#pragma once
// The drop-down of a device's sample slots, "000: OFF" to "127: <name>", rebuilt at most every 100 ms.

#include "gui_shared/AsyncUpdaterWithCappedFrequency.h"
#include "gui_shared/tables/SampleStorage.h"

#include <juce_gui_basics/juce_gui_basics.h>

template <typename SettingsType>
class SampleComboBox : public juce::Component, public AsyncUpdaterWithCappedFrequency, public juce::SettableTooltipClient
{
public:
    static constexpr int count = 128;

    class InternalComboBox : public juce::ComboBox
    {
    public:
        InternalComboBox() { setOpaque (true); }
        void paint (juce::Graphics& g) override
        {
            g.fillAll (background);
            juce::ComboBox::paint (g);
        }
        juce::Colour background { 0x00000000 };
    };

    explicit SampleComboBox (SettingsType* settingsToUse) : settings (settingsToUse)
    {
        interval = 100;
        for (int s = 0; s < count; ++s)
            prefixes.add (juce::String (s).paddedLeft ('0', 3) + ": ");
        items.ensureStorageAllocated (200);
        addAndMakeVisible (box);
    }

    ~SampleComboBox() override { cancelPendingUpdate(); }

    void resized() override { box.setBounds (getLocalBounds()); }

    void handleAsyncUpdate() override
    {
        ++rebuilds;
        // Read before clear(), which drops the selection; it is set again below without a
        // notification, so listeners don't take a rebuild for a user's choice.
        const int selected = box.getSelectedId();
        box.clear (juce::dontSendNotification);
        names.clearQuick();
        names.add ("OFF");
        for (int s = 1; s < count; ++s)
        {
            // Stays as the text when settings is null or the slot's record can't be had, so the
            // slot still keeps its row.
            juce::String name = "<wait>";
            typename SampleSlotTraits<SettingsType>::Record record {};
            if (settings != nullptr && settings->getSampleSlotInfo (s, record))
                settings->sampleNameCache.getName (SampleSlotTraits<SettingsType>::hash (record), name);
            names.add (name);
        }
        items.clearQuick();
        for (int s = 0; s < count; ++s)
            items.add (prefixes[s] + names[s]);
        // JUCE reserves id 0 for "nothing selected", so id = slot + 1: slot 5, "005: ...", has id
        // 6.
        box.addItemList (items, 1);
        box.setSelectedId (selected, juce::dontSendNotification);
    }

    InternalComboBox box;
    int rebuilds = 0; ///< rebuilds made so far (read by tests)

private:
    // Not owned, and may be null.
    SettingsType* settings;
    juce::StringArray prefixes, names, items;
};
