/*
 * Shows twelve scene buttons, each with a small edit button in its corner, beside a table of scene
 * entries. Scene buttons write the active scene to the kit, while edit buttons pick the scene the
 * table is filtered to and Add Empty adds to. Each set is kept exclusive by hand: all twelve are
 * switched off silently, then the clicked one gets its state back. Edits to the scene setup are
 * made in the kit first and then transmitted.
 */
#include "gui_korrim/ScenePanel.h"

#include "gui_korrim/ModulationPopupMenu.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
ScenePanel::ScenePanel (KorrimAudioProcessor& processor)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &processor.getKorrimInterface().getKit(), {}),
      kit (&processor.getKorrimInterface().getKit()),
      activeSceneId (Kit_ActiveScene)
{
    table = std::make_unique<SceneTable> (processor);
    addAndMakeVisible (*table);
    clearAllButton = std::make_unique<ActionButton> ("Clear All");
    addEmptyButton = std::make_unique<ActionButton> ("Add Empty", "Click here to add a parameter to the Scene.");
    for (auto* b : { clearAllButton.get(), addEmptyButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }
    for (int i = 0; i < 12; ++i)
    {
        auto& scene = sceneButtons[static_cast<size_t> (i)];
        scene = std::make_unique<SceneButton> (i + 1);
        scene->setClickingTogglesState (true);
        scene->setOpaque (true);
        scene->setTooltip ("Click to activate/deactivate Scene. A Scene enables instant activation of a number of pre-set "
                           "parameter values. No more than one Scene may be activated at a time.");
        addAndMakeVisible (*scene);
        scene->addListener (this);

        // Added after its scene button, the edit button lies in front of it and receives the
        // clicks in the shared corner.
        auto& edit = editButtons[static_cast<size_t> (i)];
        edit = std::make_unique<EditButton> (i + 1);
        edit->setOpaque (false);
        edit->setTooltip ("Click to edit the parameters this Scene macro is composed of.");
        addAndMakeVisible (*edit);
        edit->addListener (this);
    }
    // onDataChanged and updateAddEmpty use all the buttons without null checks, so both
    // registrations have to come after the loop that makes them.
    addIds ({ activeSceneId });
    // No scene is being edited at first, so there is nothing to add an entry to.
    addEmptyButton->setEnabled (false);
    kit->sceneSetup.addChangeListener (this);
}

// The kit is held by plain pointer and must still exist here.
ScenePanel::~ScenePanel() { kit->sceneSetup.removeChangeListener (this); }

void ScenePanel::resized()
{
    auto inner = getLocalBounds().reduced (8);
    // A panel of 16 pixels or less in either direction gives an empty or negative rectangle.
    // Zeroing it keeps negative sizes out of the jmin calls below.
    if (inner.isEmpty())
        inner = {};
    auto right = inner.removeFromRight (juce::jmin (302, inner.getWidth()));
    auto strip = right.removeFromBottom (juce::jmin (24, right.getHeight()));
    // The strip is consumed from the right, so Add Empty takes the outer end and Clear All sits to
    // its left.
    addEmptyButton->setBounds (strip.removeFromRight (juce::jmin (80, strip.getWidth())).reduced (2));
    clearAllButton->setBounds (strip.removeFromRight (juce::jmin (80, strip.getWidth())).reduced (2));
    table->setBounds (right);

    const int cellW = inner.getWidth() / 4, cellH = inner.getHeight() / 3;
    for (int i = 0; i < 12; ++i)
    {
        const int column = i % 4, row = i / 4;
        // Rows count up from the bottom: button 0 is bottom left, button 5 is second in the middle
        // row and button 11 is top right. Pixels lost in the division stay free at the right and
        // top.
        const juce::Rectangle<int> cell (inner.getX() + column * cellW, inner.getBottom() - (row + 1) * cellH, cellW, cellH);
        const auto bounds = cell.reduced (2);
        sceneButtons[static_cast<size_t> (i)]->setBounds (bounds);
        const int side = juce::jmin (28, bounds.getWidth(), bounds.getHeight());
        editButtons[static_cast<size_t> (i)]->setBounds (bounds.getRight() - side, bounds.getY(), side, side);
    }
}

void ScenePanel::updateAddEmpty()
{
    int edited = -1;
    // With several toggled the highest index wins, which agrees with the downward search in
    // buttonClicked, so both mean the same scene.
    for (int i = 0; i < 12; ++i)
        if (editButtons[static_cast<size_t> (i)]->getToggleState())
            edited = i;
    // The instrument keeps 48 entries: a further empty one is refused rather than lost.
    const bool room = edited >= 0 && (kit->sceneSetup.findEntry (edited, 0, 0).has_value() ||
                                      static_cast<int> (kit->sceneSetup.getEntries().size()) < ModulationPopupMenu::maxEntries);
    addEmptyButton->setEnabled (room);
}

void ScenePanel::sourceUpdated (SafeChangeBroadcaster&) { updateAddEmpty(); }

void ScenePanel::buttonClicked (juce::Button* button)
{
    if (button == clearAllButton.get())
    {
        kit->sceneSetup.clear();
        kit->transmitSceneSetup();
        return;
    }
    if (button == addEmptyButton.get())
    {
        // The limit is worked out again at the moment of the click, so addEntry is not reached on
        // the strength of an outdated button state.
        updateAddEmpty();
        if (!addEmptyButton->isEnabled())
            return;
        for (int i = 11; i >= 0; --i)
            if (editButtons[static_cast<size_t> (i)]->getToggleState())
            {
                // These zeros match the findEntry lookup in updateAddEmpty, which is how an
                // existing empty entry is recognised.
                kit->sceneSetup.addEntry ({ i, 0, 0, 0 });
                kit->transmitSceneSetup();
                return;
            }
        return;
    }
    for (int i = 0; i < 12; ++i)
    {
        if (button == sceneButtons[static_cast<size_t> (i)].get())
        {
            // JUCE flips the toggle before this callback, so this is the new state. It must be
            // read before the loop, which clears the clicked button too.
            const bool on = button->getToggleState();
            for (auto& b : sceneButtons)
                b->setToggleState (false, juce::dontSendNotification);
            button->setToggleState (on, juce::dontSendNotification);
            // Clicking the lit scene again switches it off and stores -1, meaning no active scene.
            setValue (activeSceneId, on ? i : -1);
            return;
        }
        if (button == editButtons[static_cast<size_t> (i)].get())
        {
            const bool on = button->getToggleState();
            for (auto& b : editButtons)
                b->setToggleState (false, juce::dontSendNotification);
            button->setToggleState (on, juce::dontSendNotification);
            // The filter has to be set before refreshEntries collects the rows, and updateContent
            // comes last so that the list box sees the new row count.
            table->filter = on ? i : -1;
            table->refreshEntries();
            table->updateContent();
            updateAddEmpty();
            return;
        }
    }
}

void ScenePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id != activeSceneId)
        return;
    for (auto& b : sceneButtons)
        b->setToggleState (false, juce::dontSendNotification);
    // Anything outside 0 to 11, such as the -1 written by buttonClicked, leaves all scene buttons
    // off.
    if (value >= 0 && value < 12)
        sceneButtons[static_cast<size_t> (value)]->setToggleState (true, juce::dontSendNotification);
}
} // namespace Korrim
