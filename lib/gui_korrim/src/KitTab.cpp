/*
 * Shows the kit page: the kit's name, five kit commands and four titled panels that each hold a
 * page. The name travels both ways: a change in the kit data arrives at onDataChanged() and is
 * shown silently, while an edit arrives at labelTextChanged(), is filtered and is written back
 * with setValue(). The last accepted name is kept so that an empty edit can be undone. The
 * commands go to the KorrimInterface model, and both ways of saving ask it to refresh the kit name
 * list, which feeds the load menu and the search for an empty slot.
 */
#include "gui_korrim/KitTab.h"

#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/MixerPanel.h"
#include "gui_korrim/PerformancePanel.h"
#include "gui_korrim/ScenePanel.h"
#include "gui_korrim/SoundNamePanel.h"
#include "gui_korrim/VoiceRoutingPanel.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"
#include "zandorix/NotificationManager.h"

namespace Korrim
{
namespace
{
// buildKitMenu() divides numKitSlots by this in whole numbers, so the slot count must be a
// multiple of 16; slots after the last full block would not appear in the menu.
constexpr int kitsPerBlock = 16;
} // namespace

const char* const KitTab::kitsFullText = "There is no empty kit slot to save your kit! Make some room.";
const char* const KitTab::kitListUnreadText = "The kit list has not been read from the instrument yet. Try again in a moment.";

KitTab::KitTab (KorrimAudioProcessor& p)
    : MachineDataObject::Listener<juce::String, MachineDataObject> (&p, &p.getKorrimInterface().getKit(), {}),
      kitNameId (Kit_Name),
      processor (p),
      model (p.getKorrimInterface())
{
    // Puts a page into its panel and returns a plain pointer for the tab to keep. The pointer is
    // read before release(), because the unique_ptr is null afterwards. The tab must not delete
    // it.
    auto setUp = [this] (Zandorix::StaticPanel& panel, const char* title, auto page, int hue)
    {
        addAndMakeVisible (panel);
        panel.setTitle (title);
        page->setHue (hue);
        auto* raw = page.get();
        panel.setContentComponent (page.release());
        return raw;
    };
    {
        // This page needs its two mask ids as well, which the helper does not set, so it is built
        // here first.
        auto page = std::make_unique<VoiceRoutingPanel> (processor, model.getKit());
        page->setParameterIds (Kit_TrackMuteFromMainMask, Kit_TrackMuteFromFxMask);
        routing = setUp (routingPanel, "VOICE ROUTING", std::move (page), 4);
    }
    scenes = setUp (scenesPanel, "SCENES MACROS", std::make_unique<ScenePanel> (processor), 6);
    performance = setUp (performancePanel, "PERFORMANCE MACROS", std::make_unique<PerformancePanel> (processor), 8);
    mixer = setUp (mixerPanel, "LEVEL MIXER", std::make_unique<MixerPanel> (processor), 4);

    addIds ({ kitNameId });

    nameField = std::make_unique<LabelNameEditor>();
    addAndMakeVisible (*nameField);
    nameField->addListener (this);
    nameField->setTooltip ("Change the name of your kit. ENTER to confirm, ESC to cancel.");
    nameField->setBorderSize ({ 4, 4, 4, 4 });

    reloadButton = std::make_unique<ActionButton> ("Reload");
    saveButton = std::make_unique<ActionButton> ("Save");
    clearButton = std::make_unique<ActionButton> ("Clear");
    loadButton = std::make_unique<ActionButton> ("Load...");
    saveToEmptyButton = std::make_unique<ActionButton> ("Save to empty");
    saveToEmptyButton->setTooltip ("Save kit to an empty slot");
    for (auto* b : { reloadButton.get(), saveButton.get(), clearButton.get(), loadButton.get(), saveToEmptyButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
        b->setWantsKeyboardFocus (false);
    }

    addAndMakeVisible (caption);
    caption.setJustificationType (juce::Justification::centredLeft);
    caption.setColour (SmallLabel::textColourId, juce::Colour (0xff7c7c7c));
    caption.setFont (juce::Font ("Grotesk Text 65", 11.0f, juce::Font::plain).withPointHeight (11.0f));
}

KitTab::~KitTab()
{
    // The controls are unhooked before the members are destroyed, so none of them can call into a
    // tab that is half gone. A button added to the constructor's list belongs in this one too.
    nameField->removeListener (this);
    for (auto* b : { reloadButton.get(), saveButton.get(), clearButton.get(), loadButton.get(), saveToEmptyButton.get() })
        b->removeListener (this);
}

void KitTab::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void KitTab::resized()
{
    const int w = getWidth(), h = getHeight();
    caption.setBounds (8, 8, 22, 50);
    nameField->setBounds (34, 18, 192, 30);
    ActionButton* const row[] = { loadButton.get(), reloadButton.get(), saveButton.get(), clearButton.get(), saveToEmptyButton.get() };
    // Buttons are 72 wide on a pitch of 80, which leaves gaps of 8: they start at 234, 314, 394,
    // 474 and 554.
    for (int k = 0; k < 5; ++k)
        row[k]->setBounds (234 + 80 * k, 18, 72, 30);

    // Height goes to the mixer row first and the macro row gets what is left. With h = 700, 593
    // remain, so the rows take 280 and 260. With h = 400, 293 remain: the mixer row still takes
    // 280 and the macro row shrinks to 13, or 9 after its gap of 4.
    const int innerW = juce::jmax (0, w - 8);
    int remaining = juce::jmax (0, h - 107);
    const int second = juce::jmin (280, remaining);
    remaining -= second;
    const int third = juce::jmin (260, remaining);
    const int secondH = juce::jmax (0, second - 4), thirdH = juce::jmax (0, third - 4);

    // The mixer side is capped at 800 and the routing panel takes the rest. For w = 1200, innerW
    // is 1192, the mixer is 796 wide and routing starts at 806 with a width of 388.
    const int split = juce::jmin (800, innerW);
    mixerPanel.setBounds (6, 60, juce::jmax (0, split - 4), secondH);
    routingPanel.setBounds (6 + split, 60, juce::jmax (0, innerW - split - 4), secondH);

    const int half = innerW / 2;
    scenesPanel.setBounds (6, 60 + second, juce::jmax (0, half - 4), thirdH);
    performancePanel.setBounds (6 + half, 60 + second, juce::jmax (0, innerW - half - 4), thirdH);
}

void KitTab::onDataChanged (MachineDataObject*, const juce::Identifier& id, juce::String text)
{
    if (id != kitNameId)
        return;
    // Remembered as the text to fall back on when an edit is rejected. The field is set without
    // notification, so a name that came from the kit is not sent back to it through
    // labelTextChanged().
    shownName = text;
    nameField->setText (text, juce::dontSendNotification);
}

void KitTab::labelTextChanged (juce::Label* label)
{
    if (label != nameField.get())
        return;
    // Typed text is filtered by the field; anything else is cut to the instrument's set here.
    const auto name = SoundNameInputFilter().filter (0, label->getText());
    if (name.isEmpty())
    {
        // A kit without a name would be listed as a free slot and overwritten by "Save to empty".
        nameField->setText (shownName, juce::dontSendNotification);
        return;
    }
    // The field is corrected silently, since a notification would run this method again for the
    // same edit.
    if (name != label->getText())
        nameField->setText (name, juce::dontSendNotification);
    // Updated before the write, so the next rejected edit returns to this name even if the kit has
    // not reported it back.
    shownName = name;
    setValue (kitNameId, name);
}

void KitTab::buttonClicked (juce::Button* button)
{
    if (button == reloadButton.get())
        model.reloadKit();
    else if (button == saveButton.get())
    {
        // The list is refreshed only after a successful save, as a failed one leaves no new name
        // to show.
        if (model.saveKit())
            model.updateKitNameListingAsync();
    }
    else if (button == clearButton.get())
        model.clearKit();
    else if (button == loadButton.get())
        showKitMenu();
    else if (button == saveToEmptyButton.get())
        saveToEmptySlot();
}

juce::PopupMenu KitTab::buildKitMenu() const
{
    const auto names = model.getKitNames();
    const int active = model.getActiveKitIndex();
    juce::PopupMenu menu;
    for (int block = 0; block < KorrimInterface::numKitSlots / kitsPerBlock; ++block)
    {
        juce::PopupMenu sub;
        // Item ids are slot + 1, because a popup menu returns 0 when it is dismissed;
        // showKitMenu() subtracts the 1 again.
        for (int i = block * kitsPerBlock; i < (block + 1) * kitsPerBlock; ++i)
            sub.addItem (i + 1, names[i], true, i == active);
        // Labels count from 1: block 2 covers slots 32 to 47 and reads "33 - 48". The block with
        // the active kit is ticked. The test for active >= 0 is needed because -1 / 16 is 0 in
        // C++, which would tick the first block when no kit is active.
        const int first = block * kitsPerBlock + 1, last = first + kitsPerBlock - 1;
        menu.addSubMenu (juce::String (first) + " - " + juce::String (last), sub, true, nullptr,
                         active / kitsPerBlock == block && active >= 0);
    }
    return menu;
}

void KitTab::showKitMenu()
{
    auto menu = buildKitMenu();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (loadButton->getScreenBounds())
                             .withMinimumWidth (loadButton->getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (28)
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
    // The button stays lit while the menu is open; runMenu() returns the choice, so the light is
    // put out right after it.
    loadButton->setToggleState (true, juce::dontSendNotification);
    const int result = runMenu (menu, options);
    loadButton->setToggleState (false, juce::dontSendNotification);
    if (result > 0 && result <= KorrimInterface::numKitSlots)
        model.loadKit (result - 1);
}

int KitTab::firstEmptySlot (const juce::StringArray& names)
{
    // A short list means the names are not complete, so no slot may be called empty. The caller
    // tells this case from a full instrument by the list's size.
    if (names.size() < KorrimInterface::numKitSlots)
        return -1;
    for (int i = 0; i < KorrimInterface::numKitSlots; ++i)
    {
        // Drops a four-character prefix, so "012 --" becomes "--" and counts as empty, while "012
        // BASS" becomes "BASS". Entries of four characters or fewer are compared whole, so a bare
        // "--" matches too.
        auto entry = names[i];
        if (entry.length() > 4)
            entry = entry.substring (4);
        if (entry == "--")
            return i;
    }
    return -1;
}

void KitTab::saveToEmptySlot()
{
    // One copy of the list serves both the search and the choice of message, so the two cannot
    // disagree.
    const auto names = model.getKitNames();
    const int slot = firstEmptySlot (names);
    if (slot < 0)
    {
        // Without the instrument's list no slot is known to be empty; with it, none may be.
        const bool listed = names.size() >= KorrimInterface::numKitSlots;
        processor.getNotificationManager().addNotification (
            SoundSaving::makeNotice (listed ? kitsFullText : kitListUnreadText, Notification::Type::Info), true);
        return;
    }
    // The refreshed list should show the slot as taken, so that the next "Save to empty" looks for
    // another one.
    if (model.saveKitToSlot (slot))
        model.updateKitNameListingAsync();
}
} // namespace Korrim
