/*
 * Shows the panel's message, warning and save-file prompts, any of which an installed hook can
 * answer in place of a window. Each prompt copies its hook under one shared mutex and runs the
 * copy after releasing it. With no hook set, the real dialog comes up if the build permits modal
 * loops.
 */
#include "control_panel/PanelDialogs.h"

#include "control_panel/YesNoCancelDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <mutex>

namespace control_panel
{
namespace
{
std::mutex responderMutex;
DialogResponder responder;
std::function<juce::File (const juce::String&)> saveChooser;

bool answeredByResponder (const DialogRequest& request)
{
    DialogResponder copy;
    {
        // The lock covers just the copy. A responder may then open another dialog or replace the
        // hook itself, which would deadlock on this non-recursive mutex if it were still held
        // during the call.
        std::lock_guard<std::mutex> lock (responderMutex);
        copy = responder;
    }
    if (!copy)
        return false;
    copy (request);
    return true;
}
} // namespace

void setDialogResponderForTesting (DialogResponder r)
{
    std::lock_guard<std::mutex> lock (responderMutex);
    responder = std::move (r);
}

void showMessageDialog (const juce::String& title, const juce::String& message)
{
    if (answeredByResponder ({ DialogKind::messageDialog, title, message }))
        return;
    auto window = std::make_unique<YesNoCancelDialogWindow> (title, message, [] (YesNoCancelDialogComponent::Response) {});
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
#if JUCE_MODAL_LOOPS_PERMITTED
    window->runModalLoop();
#endif
}

void setSaveFileChooserForTesting (std::function<juce::File (const juce::String&)> chooser)
{
    std::lock_guard<std::mutex> lock (responderMutex);
    saveChooser = std::move (chooser);
}

juce::File chooseSaveFile (const juce::String& title)
{
    std::function<juce::File (const juce::String&)> copy;
    {
        std::lock_guard<std::mutex> lock (responderMutex);
        copy = saveChooser;
    }
    if (copy)
        return copy (title);
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.zip");
    if (chooser.browseForFileToSave (true))
        return chooser.getResult();
#endif
    // An empty File means nothing was chosen, either because the user cancelled or because the
    // build has no modal loops.
    return {};
}

void showWarningBox (const juce::String& title, const juce::String& message)
{
    if (answeredByResponder ({ DialogKind::warningBox, title, message }))
        return;
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
#endif
}
} // namespace control_panel
