#include "app/CommandLine.h"

#include "app/DeviceModels.h"

#include <climits>

int32_t parseDecimal (const juce::String& text)
{
    const auto utf8 = text.toStdString();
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

uint64_t parseHexDigits (const juce::String& text)
{
    uint64_t value = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = (int) (c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = (int) (c - 'a') + 10;
        else if (c >= 'A' && c <= 'F')
            digit = (int) (c - 'A') + 10;
        if (digit >= 0)
            value = (value << 4) | (uint64_t) digit;
    }
    return value;
}

CommandLineArguments parseCommandLine (const juce::StringArray& arguments)
{
    CommandLineArguments a;
    for (const auto& argument : arguments)
    {
        juce::StringArray parts;
        parts.addTokens (argument, "=", "'");
        if (parts.size() != 2)
            continue;
        const auto& key = parts[0];
        const auto& value = parts[1];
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
