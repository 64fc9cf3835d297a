/*
 * Shows the name and tags of one track's sound, with buttons to load, clear and save it. A new
 * name from the data object reaches the editor through onDataChanged, and a confirmed edit goes
 * back through labelTextChanged and NameListener::setValue. Tag changes arrive from tagModel
 * through sourceUpdated. Loading offers a menu built from a copy of the library's entries taken
 * under its lock; saving opens a TagPanel in a call-out box. Until setParameterIds has supplied
 * the id, incoming names are ignored.
 */
#include "gui_brenvik/SoundNamePanel.h"

#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/MenuRunner.h"
#include "gui_shared/MainContentBase.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include "brenvik_model/Kit.h"
#include "brenvik_model/Sound.h"

#include <algorithm>

namespace Brenvik
{
namespace
{
// Stops a length at 0, so that subtracting margins from a small panel gives no negative sizes.
int nn (int v) { return std::max (0, v); }
// Holds a track number to the valid range: -1 becomes 0, and numTracks becomes numTracks - 1.
int boundTrack (int t) { return juce::jlimit (0, BrenvikAudioProcessor::numTracks - 1, t); }

constexpr int banksShown = 8;
constexpr int groupSize = 32;
constexpr int groupsPerBank = SoundLibrary::bankSize / groupSize;
} // namespace

TagPanel::Device tagPanelDevice (BrenvikAudioProcessor& p, int track)
{
    // The sound, settings and timers are handed over as plain pointers, so the device must not be
    // used after the processor has gone. The three getters hold a weak reference instead and
    // return nullptr from then on.
    auto& model = p.getBrenvikInterface();
    auto& sound = model.getKit().getSound (boundTrack (track));
    juce::WeakReference<BrenvikAudioProcessor> weak (&p);
    TagPanel::Device d;
    d.timers = &p;
    d.sound = &sound;
    d.track = sound.getTrack();
    d.settings = &model.getSettings();
    d.pool = [weak]() -> SoundPool* { return weak != nullptr ? &weak->getBrenvikInterface().getSoundPool() : nullptr; };
    d.library = [weak]() -> SoundLibrary* { return weak != nullptr ? &weak->getBrenvikInterface().getSoundLibrary() : nullptr; };
    d.notifications = [weak]() -> NotificationManager* { return weak != nullptr ? &weak->getNotificationManager() : nullptr; };
    return d;
}

// Builds bank, group and sound levels. An item's id is its index in entries plus 1, because a
// popup menu returns 0 when it is dismissed.
juce::PopupMenu buildLibraryLoadMenu (const std::vector<SoundLibrary::Entry>& entries, const std::function<bool (int bank)>& bankRead)
{
    juce::PopupMenu menu;
    for (int bank = 0; bank < banksShown; ++bank)
    {
        juce::PopupMenu bankMenu;
        const int first = bank * SoundLibrary::bankSize;
        // A bank gets its groups when entries reaches to the bank's end and bankRead confirms it.
        // Otherwise its submenu stays empty, which JUCE shows as a disabled entry, and the letters
        // of the other banks keep their places.
        const bool covered = (int) entries.size() >= first + SoundLibrary::bankSize && bankRead && bankRead (bank);
        for (int group = 0; covered && group < groupsPerBank; ++group)
        {
            juce::PopupMenu groupMenu;
            for (int i = group * groupSize; i < (group + 1) * groupSize; ++i)
            {
                const auto& name = entries[(size_t) (first + i)].name;
                // The label counts from 1 within the bank, while the id counts across all banks:
                // the first sound of bank B is labelled 1 but has the id bankSize + 1.
                groupMenu.addItem (first + i + 1, juce::String (i + 1) + " - " + (name.isEmpty() ? juce::String ("Empty") : name));
            }
            if (groupMenu.getNumItems() > 0)
                bankMenu.addSubMenu (juce::String (group * groupSize + 1) + " - " + juce::String ((group + 1) * groupSize), groupMenu);
        }
        menu.addSubMenu (juce::String::charToString ((juce::juce_wchar) ('A' + bank)), bankMenu);
    }
    return menu;
}

SoundNamePanel::SoundNamePanel (BrenvikAudioProcessor& p, int track)
    : NameListener (&p, &p.getBrenvikInterface().getKit().getSound (boundTrack (track)), {}),
      processor (p),
      trackIndex (boundTrack (track)),
      sound (p.getBrenvikInterface().getKit().getSound (boundTrack (track))),
      tagModel (tagPanelDevice (p, track), boundTrack (track))
{
    addAndMakeVisible (tagText);
    addAndMakeVisible (nameEditor);
    nameEditor.setTooltip ("Change the name of your sound. ENTER to confirm, ESC to cancel.");
    nameEditor.setBorderSize (juce::BorderSize<int> (4));
    for (auto* b : { &loadButton, &clearButton, &saveButton })
    {
        addAndMakeVisible (*b);
        b->setWantsKeyboardFocus (false);
        b->addListener (this);
    }
    nameEditor.addListener (this);
    tagModel.addChangeListener (this);
}

SoundNamePanel::~SoundNamePanel()
{
    tagModel.removeChangeListener (this);
    nameEditor.removeListener (this);
    for (auto* b : { &loadButton, &clearButton, &saveButton })
        b->removeListener (this);
}

void SoundNamePanel::setParameterIds (const juce::Identifier& name)
{
    nameId = name;
    NameListener::addIds ({ name });
}

void SoundNamePanel::onDataChanged (Sound*, const juce::Identifier& id, juce::String text)
{
    if (id.isNull() || id != nameId)
        return;
    // Set without notification, or labelTextChanged would write the name just received back to the
    // data object.
    nameEditor.setText (text, juce::dontSendNotification);
    nameEditor.repaint();
}

void SoundNamePanel::labelTextChanged (juce::Label* label)
{
    if (label == &nameEditor)
        NameListener::setValue (nameId, nameEditor.getText());
}

void SoundNamePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &tagModel)
        return;
    const auto names = tagModel.getTagNames();
    tagText.setText (names.isEmpty() ? juce::String ("No tags.") : names.joinIntoString (", "), juce::dontSendNotification);
    tagText.repaint();
}

void SoundNamePanel::buttonClicked (juce::Button* b)
{
    if (b == &clearButton)
    {
        // A sound without an instrument behind it has nothing to clear.
        if (auto* link = dynamic_cast<BrenvikInterface*> (sound.getOwner()))
            link->clearTrackSound (trackIndex);
    }
    else if (b == &saveButton)
        showSavePanel();
    else if (b == &loadButton)
        showLoadMenu();
}

void SoundNamePanel::showLoadMenu()
{
    auto& library = processor.getBrenvikInterface().getSoundLibrary();
    std::vector<SoundLibrary::Entry> entries;
    std::vector<bool> read;
    {
        // The lock covers just the copying. The menu runs later on these copies, so the library is
        // not held while the user chooses.
        const juce::ScopedLock sl (library.lock);
        entries = library.getEntries();
        for (int b = 0; b < banksShown; ++b)
            read.push_back (library.isBankRead (b));
    }
    auto menu = buildLibraryLoadMenu (entries, [&read] (int bank) { return bank >= 0 && bank < (int) read.size() && read[(size_t) bank]; });
    loadButton.setToggleState (true, juce::dontSendNotification);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&loadButton)
                             .withTargetScreenArea (loadButton.getScreenBounds())
                             .withStandardItemHeight (28)
                             .withMaximumNumColumns (1)
                             .withMinimumWidth (loadButton.getWidth())
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
    // The panel can be deleted while the menu is open, so no member may be touched afterwards
    // until this pointer has been checked.
    juce::Component::SafePointer<SoundNamePanel> safe (this);
    const int r = runMenu (menu, options);
    if (safe == nullptr)
        return;
    loadButton.setToggleState (false, juce::dontSendNotification);
    // Takes off the 1 that buildLibraryLoadMenu added: id 1 loads entry 0. A dismissed menu gives
    // 0 and loads nothing.
    if (r > 0)
        processor.getBrenvikInterface().loadLibrarySoundToTrack (trackIndex, juce::jlimit (0, 4095, r - 1));
}

juce::ModalComponentManager::Callback* SoundNamePanel::showSavePanel()
{
    auto panel = std::make_unique<TagPanel> (tagPanelDevice (processor, trackIndex), trackIndex);
    auto* mainContent = findParentComponentOfClass<MainContentBase>();
    // The call-out needs the button's area in the coordinates of its parent: those of the main
    // content if there is one, otherwise the screen's.
    const auto area = mainContent != nullptr ? getBoundsInMainContentComponent (&saveButton) : saveButton.getScreenBounds();
    auto* callback = new CustomCallOutBoxCallback (std::move (panel), area, mainContent);
    callback->callout.setVisible (true);
    // The modal manager takes over the callback and deletes it when the modal state ends, so the
    // returned pointer is valid no longer than that. The last argument is false because the box is
    // reached through the callback and must not be deleted separately.
    callback->callout.enterModalState (true, callback, false);
    callback->startTimer (200);
    return callback;
}

void SoundNamePanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int A = nn (W - 16), D = nn (A - 44), E = nn (H - 16);
    const int Y = (E - 30) / 2 + 3;
    // Below D = 360 the editor keeps its width and moves left by half of what is missing: D = 340
    // puts it at 58 - 10 = 48.
    nameEditor.setBounds (58 + std::min (D - 360, 0) / 2, Y, 332, 28);

    // The buttons share what is left to the right of the name, in slots of up to 74 pixels. For W
    // = 500, D is 440, x starts at 394 and left is 106: save gets 74 and load the remaining 32.
    int x = std::min (D, 360) + 30 + std::min (D - std::min (D, 360), 4);
    int left = nn (W - x);
    for (auto* b : { &saveButton, &loadButton, &clearButton })
    {
        const int slot = std::min (left, 74);
        // A button keeps its width of 70 even in a narrower slot and is shifted left by half the
        // shortage. With the slot of 32 at x = 468 it lands at 468 + 2 - 21 = 449.
        b->setBounds (x + 2 - (74 - slot) / 2, Y, 70, 28);
        x += slot;
        left = nn (left - slot);
    }
    const int tagH = std::min (E, 32);
    tagText.setBounds (68, E - tagH + 8, nn (W - 136), tagH);
}
} // namespace Brenvik
