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

bool answeredByResponder (const DialogRequest& request)
{
    DialogResponder copy;
    {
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

void showWarningBox (const juce::String& title, const juce::String& message)
{
    if (answeredByResponder ({ DialogKind::warningBox, title, message }))
        return;
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
#endif
}
} // namespace control_panel
