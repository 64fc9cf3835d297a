/*
 * Puts the engine's messages and questions either on standard error or in JUCE message boxes,
 * behind one interface. createEngineDialogs() picks the kind from the environment, and the caller
 * owns the result. The two kinds differ in waiting: a box holds the caller until the user answers,
 * a written line does not.
 */
#include "app/EngineDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void writeLine (const char* kind, const juce::String& title, const juce::String& text)
{
    // Line breaks in the text become spaces so that one message stays one line; "a\r\nb" comes out
    // with two spaces between a and b.
    const auto line = (juce::String (kind) + " " + title + ": " + text.replace ("\r", " ").replace ("\n", " ")).toStdString() + "\n";
    std::fwrite (line.data(), 1, line.size(), stderr);
    std::fflush (stderr);
}
} // namespace

void StderrEngineDialogs::showMessage (Icon icon, const juce::String& title, const juce::String& text)
{
    writeLine (icon == Icon::warning ? "[warning]" : "[information]", title, text);
}

bool StderrEngineDialogs::askYesNo (const juce::String& title, const juce::String& text)
{
    writeLine ("[question]", title, text + " -> No");
    return false;
}

void JuceEngineDialogs::showMessage (Icon icon, const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBox (icon == Icon::warning ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon,
                                       title, text);
}

bool JuceEngineDialogs::askYesNo (const juce::String& title, const juce::String& text)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, "Yes", "No");
}

std::unique_ptr<EngineDialogs> createEngineDialogs()
{
    const char* mode = std::getenv ("TANDEMLINK_ENGINE_DIALOGS");
    // Only the exact lower-case word counts; an unset variable or another value gives boxes.
    if (mode != nullptr && std::strcmp (mode, "stderr") == 0)
        return std::make_unique<StderrEngineDialogs>();
    return std::make_unique<JuceEngineDialogs>();
}
