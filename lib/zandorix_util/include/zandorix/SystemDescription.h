#pragma once
#include <juce_core/juce_core.h>

#include <functional>

/** The queries the description is built from; each empty one falls back to the real query. */
struct SystemDescriptionQueries
{
    std::function<juce::SystemStats::OperatingSystemType()> operatingSystem;
    std::function<juce::String()> cpuModel;
    std::function<int()> cpuMegahertz;
    std::function<int()> logicalCpus;
    std::function<int()> physicalCpus;
};

/** One line: OS name, ", ", CPU brand, " (", clock in MHz, " MHz),", " cpus: ", logical
    processors, " (phys: ", physical processors, ")". Measuring the clock takes up to half a
    second. */
juce::String getSystemDescription();
juce::String getSystemDescription (const SystemDescriptionQueries& queries);

/** The OS name of the description for a framework OS type: the Windows versions and Linux by
    name, otherwise "Unknown OS". */
juce::String getSystemDescriptionOsName (juce::SystemStats::OperatingSystemType type);
