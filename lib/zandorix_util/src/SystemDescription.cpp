/*
 * Builds a one-line text naming the operating system, processor, clock rate and CPU counts. Each
 * fact comes from a function the caller put in the queries, or else from JUCE or the processor
 * itself. On x86 the built-in clock reading is a timed measurement that blocks its caller for up
 * to about half a second.
 */
#include "zandorix/SystemDescription.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define TL_HAVE_TSC 1
#endif

namespace
{
juce::String cpuBrand()
{
#if TL_HAVE_TSC
    // The brand text lies in leaves 0x80000002 to 0x80000004; a processor whose highest extended
    // leaf is lower gets an empty name.
    unsigned int maxLeaf = __get_cpuid_max (0x80000000u, nullptr);
    if (maxLeaf < 0x80000004u)
        return {};
    // Three leaves of 16 bytes fill 48; the 49th byte stays zero and ends the string.
    char brand[49] = {};
    for (unsigned int i = 0; i < 3; ++i)
    {
        unsigned int r[4] = {};
        __get_cpuid (0x80000002u + i, &r[0], &r[1], &r[2], &r[3]);
        std::memcpy (brand + 16 * i, r, 16);
    }
    return juce::String (brand).trim();
#else
    return {};
#endif
}

int clockMegahertz()
{
#if TL_HAVE_TSC
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    const uint64_t c0 = __rdtsc();
    int64_t previous = -1;
    int64_t mhz = 0;
    for (;;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds> (clock::now() - t0).count();
        const uint64_t c = __rdtsc();
        if (elapsedMs > 80)
        {
            // Ticks per microsecond equal megahertz: 240000000 ticks in 100 ms give 240000000 /
            // 100000 = 2400.
            mhz = (int64_t) ((c - c0) / (uint64_t) (elapsedMs * 1000));
            // Two readings in a row must agree within 1 MHz; previous starts at -1 so that the
            // first reading can't end the loop.
            if (previous >= 0 && mhz > 100 && std::llabs (mhz - previous) <= 1)
                break;
            previous = mhz;
        }
        // Without such agreement the last reading counts once 500 ms have passed.
        if (elapsedMs >= 500)
            break;
    }
    return (int) mhz;
#else
    return juce::SystemStats::getCpuSpeedInMegahertz();
#endif
}
} // namespace

juce::String getSystemDescriptionOsName (juce::SystemStats::OperatingSystemType type)
{
    switch (type)
    {
        case juce::SystemStats::Win2000: return "Windows 2000";
        case juce::SystemStats::WinXP: return "Windows XP";
        case juce::SystemStats::WinVista: return "Windows Vista";
        case juce::SystemStats::Windows7: return "Windows 7";
        case juce::SystemStats::Windows8_0: return "Windows 8.0";
        case juce::SystemStats::Windows8_1: return "Windows 8.1";
        case juce::SystemStats::Windows10: return "Windows 10";
        case juce::SystemStats::Linux: return "Linux";
        default: return "Unknown OS";
    }
}

juce::String getSystemDescription() { return getSystemDescription (SystemDescriptionQueries {}); }

juce::String getSystemDescription (const SystemDescriptionQueries& q)
{
    const auto os = q.operatingSystem ? q.operatingSystem() : juce::SystemStats::getOperatingSystemType();
    const auto model = q.cpuModel ? q.cpuModel() : cpuBrand();
    const int mhz = q.cpuMegahertz ? q.cpuMegahertz() : clockMegahertz();
    const int logical = q.logicalCpus ? q.logicalCpus() : juce::SystemStats::getNumCpus();
    const int physical = q.physicalCpus ? q.physicalCpus() : juce::SystemStats::getNumPhysicalCpus();
    juce::String s;
    s << getSystemDescriptionOsName (os) << ", " << model << " (" << mhz << " MHz),"
      << " cpus: " << logical << " (phys: " << physical << ")";
    return s;
}
