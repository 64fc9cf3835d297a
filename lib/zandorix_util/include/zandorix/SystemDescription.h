#pragma once
#include <juce_core/juce_core.h>

/** One line: OS name, ", ", CPU brand, " (", clock in MHz, " MHz),", " cpus: ", logical
    processors, " (phys: ", physical processors, ")". Measuring the clock takes up to half a
    second. */
juce::String getSystemDescription();

/** The OS name of the description for a framework OS type: the Windows versions by name,
    otherwise "Unknown OS". */
juce::String getSystemDescriptionOsName (juce::SystemStats::OperatingSystemType type);
