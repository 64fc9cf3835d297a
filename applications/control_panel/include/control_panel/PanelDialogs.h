#pragma once
// Every message box and modal dialog of the control panel goes through here, so that tests can answer
// them: with a responder installed nothing is shown and the responder hears each one.
#include <functional>
#include <juce_core/juce_core.h>

namespace control_panel
{
enum class DialogKind
{
    messageDialog, // YesNoCancelDialogWindow with one OK button, run modally
    warningBox,    // blocking native message box with a warning icon
};

struct DialogRequest
{
    DialogKind kind = DialogKind::messageDialog;
    juce::String title;
    juce::String message;
};

using DialogResponder = std::function<void (const DialogRequest&)>;

/** Installs a responder (tests); an empty one shows the real dialogs again. */
void setDialogResponderForTesting (DialogResponder responder);

/** Shows the message dialog (title, message, one OK button) centred on the screen and runs it
    modally; returns when it is closed. */
void showMessageDialog (const juce::String& title, const juce::String& message);

/** Shows a blocking warning message box. */
void showWarningBox (const juce::String& title, const juce::String& message);

/** The save dialog for a ZIP file ("*.zip", starting in the home folder, asking before overwriting);
    an empty file when cancelled. */
juce::File chooseSaveFile (const juce::String& title);

/** Answers chooseSaveFile (tests); an empty function shows the real dialog again. */
void setSaveFileChooserForTesting (std::function<juce::File (const juce::String&)> chooser);
} // namespace control_panel
