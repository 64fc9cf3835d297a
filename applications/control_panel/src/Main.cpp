// Entry point of TandemlinkControlPanel.
#include "control_panel/TandemlinkControlPanelApplication.h"

namespace
{
juce::JUCEApplicationBase* createApplication() { return new TandemlinkControlPanelApplication(); }
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
