#include "app/CommandLine.h"

#include "app/DeviceModels.h"

#include <climits>
#include <string>
#include <vector>

int32_t parseDecimal (const std::string& utf8)
{
    size_t i = 0;
    while (i < utf8.size() && (utf8[i] == ' ' || (utf8[i] >= '\t' && utf8[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < utf8.size() && (utf8[i] == '+' || utf8[i] == '-'))
        negative = utf8[i++] == '-';
    int64_t value = 0;
    for (; i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9'; ++i)
    {
        value = value * 10 + (utf8[i] - '0');
        if (value > (int64_t) INT_MAX + 1)
            value = (int64_t) INT_MAX + 1; // saturate, keep scanning
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int32_t) value;
}

uint64_t parseHexDigits (const std::string& text)
{
    uint64_t value = 0;
    for (const char c : text)
    {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit >= 0)
            value = (value << 4) | (uint64_t) digit;
    }
    return value;
}

namespace
{
// Splits "key=value" at every '=' outside single quotes, the quotes kept. Works on the bytes: an
// argument need not be UTF-8, and JUCE's own tokenizer steps past the end of a broken sequence.
std::vector<std::string> splitAtEquals (const std::string& argument)
{
    std::vector<std::string> parts (1);
    bool quoted = false;
    for (const char c : argument)
    {
        if (c == '\'')
            quoted = !quoted;
        if (c == '=' && !quoted)
            parts.emplace_back();
        else
            parts.back().push_back (c);
    }
    return parts;
}
} // namespace

namespace juce
{
extern const char* const* juce_argv;
extern int juce_argc;
} // namespace juce

std::vector<std::string> processArguments()
{
    std::vector<std::string> arguments;
    for (int i = 1; i < juce::juce_argc && juce::juce_argv != nullptr; ++i)
        arguments.emplace_back (juce::juce_argv[i]);
    return arguments;
}

CommandLineArguments parseCommandLine (const juce::StringArray& arguments)
{
    std::vector<std::string> bytes;
    for (const auto& argument : arguments)
        bytes.push_back (argument.toStdString());
    return parseCommandLine (bytes);
}

CommandLineArguments parseCommandLine (const std::vector<std::string>& arguments)
{
    CommandLineArguments a;
    for (const auto& argument : arguments)
    {
        const auto parts = splitAtEquals (argument);
        if (parts.size() != 2)
            continue;
        const std::string& key = parts[0];
        const std::string& value = parts[1];
        if (key == "uid")
            a.uid = parseHexDigits (value);
        else if (key == "productId")
            a.productId = validateProductId (parseDecimal (value));
        else if (key == "bufferSize")
            a.bufferSize = parseDecimal (value);
        else if (key == "baseServerPort")
            a.baseServerPort = parseDecimal (value);
        else if (key == "testMode")
            a.testMode = parseDecimal (value) != 0;
        else if (key == "testDuration")
            a.testDuration = (int64_t) parseDecimal (value);
        else if (key == "isAutoStarted")
            a.isAutoStarted = parseDecimal (value) == 1;
        else if (key == "heartbeatTransmitInterval")
            a.heartbeatTransmitInterval = (int64_t) parseDecimal (value);
    }
    return a;
}
