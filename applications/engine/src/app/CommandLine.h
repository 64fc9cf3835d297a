#pragma once
// The engine's key=value command line: the role and, for a slave, the instrument it serves.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

/** The arguments after the executable's name, as the bytes the program was given (they need not be
    UTF-8). Never fails: unusable arguments are ignored. */
CommandLineArguments parseCommandLine (const std::vector<std::string>& arguments);
CommandLineArguments parseCommandLine (const juce::StringArray& arguments);

/** This process's own arguments after the executable's name, as bytes: JUCE's own list reads past
    the end of an argument that is not UTF-8. */
std::vector<std::string> processArguments();

/** atoi on the bytes: leading white space, an optional sign, digits up to the first other
    character; 0 without digits. Values beyond 32 bits saturate. */
int32_t parseDecimal (const std::string& text);

/** Every hexadecimal digit of the bytes in turn, every other character skipped; the last 16 digits
    make the result. */
uint64_t parseHexDigits (const std::string& text);
