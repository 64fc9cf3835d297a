/*
 * Builds ready-made GUI components for display, listed by name with a description, a width and a
 * height. entries() holds the list, find() looks a name up in it, and the factory stored in an
 * entry creates a fresh component for the processor it is given. Two local components place
 * selectors and tag buttons at fixed positions with picks already made, while browser() clicks its
 * way to the state it wants to show.
 */
#include "gui_korrim/SoundBrowserGallery.h"

#include "gui_korrim/SoundBrowser.h"
#include "gui_shared/PrePostSelector.h"
#include "gui_shared/SoundTags.h"
#include "gui_shared/ValueSelectors.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim::SoundBrowserGallery
{
namespace
{
/** The value selectors stacked, each with a pick made. */
class ValueSelectorColumn : public juce::Component
{
public:
    explicit ValueSelectorColumn (KorrimAudioProcessor& p) : prePost (&p, &p.getKorrimInterface().getKit().getFx(), "Delay")
    {
        prePost.setParameter (FX_DelayDistComp);
        ratio.createButtons();
        filter.setFilterType (3, false);
        lfo.setWaveform (2, false);
        // selectedIndex is assigned directly, so updateButtonStates() has to come after it for the
        // buttons to show the pick.
        sidechain.selectedIndex = 1;
        sidechain.updateButtonStates();
        bank.getButton (2).setToggleState (true, juce::dontSendNotification);
        sharp.getButton (1).setToggleState (true, juce::dontSendNotification);
        plain.getButton (0).setToggleState (true, juce::dontSendNotification);
        for (auto* c :
             std::initializer_list<juce::Component*> { &prePost, &trigger, &filter, &lfo, &sidechain, &ratio, &bank, &plain, &sharp })
            addAndMakeVisible (*c);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e1e1e)); }

    // The fixed bounds match the 400 by 334 listed in entries(): the bank row ends at 8 + 384 =
    // 392 and the plain one at 266 + 60 = 326, which leaves 8 pixels at the right and bottom. A
    // moved or added row needs that size changed too.
    void resized() override
    {
        prePost.setBounds (8, 8, 200, 30);
        trigger.setBounds (8, 46, 200, 24);
        filter.setBounds (8, 78, 240, 30);
        lfo.setBounds (8, 116, 240, 30);
        sidechain.setBounds (8, 154, 200, 40);
        ratio.setBounds (8, 202, 200, 24);
        bank.setBounds (8, 234, 384, 24);
        plain.setBounds (8, 266, 99, 60);
        sharp.setBounds (120, 266, 90, 40);
    }

    PrePostSelector prePost;
    TriggerModeSelector trigger;
    zandorix::SelectFilterType filter { { 0, 1, 2, 3, 4, 5, 6 } };
    SelectLFOWaveform lfo;
    SidechainEQSelector sidechain;
    CompressionRatioSelector ratio;
    BankButtons bank;
    BassDrumWaveformSelector plain;
    BassDrumSharpWaveformSelector sharp;
};

/** Both tag layouts with tags 0 and 22 picked. */
class TagLayouts : public juce::Component
{
public:
    TagLayouts()
    {
        wide.wideLayout = true;
        for (auto* t : { &narrow, &wide })
        {
            // Bit n of the mask stands for tag n, so this is 0x400001.
            t->setTagMask (1u | (1u << 22));
            t->setHue (9);
            addAndMakeVisible (*t);
        }
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e1e1e)); }
    void resized() override
    {
        // The narrow block ends at 328, 16 pixels before the wide one, which ends at 984; the 8
        // pixel margin makes up the entry's 992 by 192.
        narrow.setBounds (8, 8, 320, 176);
        wide.setBounds (344, 8, 640, 88);
    }
    TagButtons narrow, wide;
};

std::unique_ptr<juce::Component> browser (KorrimAudioProcessor& p, bool hideFilters)
{
    auto page = std::make_unique<SoundBrowser> (p);
    auto& panel = *page->explorerPanel;
    if (hideFilters)
    {
        // triggerClick() delivers its click later through the message loop, so the returned page
        // reaches the filtered, hidden state after messages have been dispatched. The clicks pass
        // through the same listeners as a user's, which keeps tag mask, table and label in step.
        for (int tag : { 0, 22 })
            panel.tagButtons.getButton (tag).triggerClick();
        panel.hideFiltersButton.triggerClick();
    }
    return page;
}
} // namespace

const std::vector<Entry>& entries()
{
    // Built once on the first call and not changed after, so the pointers find() hands out stay
    // valid until the program ends.
    static const std::vector<Entry> e {
        { "ValueSelectors", "value selector rows: PRE/POST, trigger mode, filter type, LFO, sidechain EQ, ratio, banks, bass drum", 400,
          334, [] (KorrimAudioProcessor& p) -> std::unique_ptr<juce::Component> { return std::make_unique<ValueSelectorColumn> (p); } },
        { "TagButtons", "sound tag buttons, 4 x 8 and 8 x 4, tags Kick and Hard picked", 992, 192,
          [] (KorrimAudioProcessor&) -> std::unique_ptr<juce::Component> { return std::make_unique<TagLayouts>(); } },
        { "SoundSlotsTable", "project sound pool slots", 462, 400,
          [] (KorrimAudioProcessor& p) -> std::unique_ptr<juce::Component>
          {
              auto& m = p.getKorrimInterface();
              return std::make_unique<SoundSlotsTable> (m.getSoundPool(), m.getSoundLibrary(), &m.getSettings());
          } },
        { "SoundExplorerTable", "storage library, bank A", 698, 400,
          [] (KorrimAudioProcessor& p) -> std::unique_ptr<juce::Component>
          {
              auto& m = p.getKorrimInterface();
              auto t = std::make_unique<SoundExplorerTable> (m.getSoundLibrary(), &m.getSoundPool(), &m.getSettings());
              t->bank = 0;
              t->updateContent();
              return t;
          } },
        { "KorrimSoundBrowser", "sound browser page, filters shown", 1200, 728,
          [] (KorrimAudioProcessor& p) { return browser (p, false); } },
        { "KorrimSoundBrowserHiddenFilters", "sound browser page, filters hidden with tags Kick and Hard", 1200, 728,
          [] (KorrimAudioProcessor& p) { return browser (p, true); } },
    };
    return e;
}

const Entry* find (const juce::String& name)
{
    // The comparison is exact and case matters: "tagbuttons" finds nothing and yields nullptr,
    // which the caller has to check.
    for (const auto& e : entries())
        if (name == e.name)
            return &e;
    return nullptr;
}
} // namespace Korrim::SoundBrowserGallery
