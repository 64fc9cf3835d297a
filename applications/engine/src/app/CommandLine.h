#pragma once
// The engine's key=value command line: the role and, for a slave, the instrument it serves.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

struct CommandLineArguments
{
    uint64_t uid = 0;
    int32_t productId = 0;
    int32_t bufferSize = 256;
    int32_t baseServerPort = 0;
    bool testMode = false;
    std::optional<int64_t> testDuration;
    bool isAutoStarted = false;
    std::optional<int64_t> heartbeatTransmitInterval;
    /** What the master handed this slave to prove it is its own (from the environment, never the
        command line). */
    uint64_t reportToken = 0;

    /** A non-zero uid selects the slave role. */
    bool isSlave() const { return uid != 0; }
    /** Everything a slave needs is there. */
    bool isValidSlave() const { return productId != 0 && bufferSize != 0 && baseServerPort != 0 && heartbeatTransmitInterval.has_value(); }
};

/** The arguments after the executable's name. Never fails: unusable arguments are ignored. */
CommandLineArguments parseCommandLine (const juce::StringArray& arguments);

/** atoi on the UTF-8 text: leading white space, an optional sign, digits up to the first other
    character; 0 without digits. Values beyond 32 bits saturate. */
int32_t parseDecimal (const juce::String& text);

/** Every hexadecimal digit of the text in turn, every other character skipped; the last 16 digits
    make the result. */
uint64_t parseHexDigits (const juce::String& text);
