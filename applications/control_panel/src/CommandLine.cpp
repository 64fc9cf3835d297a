#include "control_panel/CommandLine.h"

#include <cstdio>

namespace control_panel
{
uint64_t parseHexSkipping (const std::string& text)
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
            value = (value << 4) | uint64_t (digit);
    }
    return value;
}

bool isElevatedCommandLine (const std::string& commandLine) { return commandLine.find ("/systemAudioDevice") != std::string::npos; }

SystemAudioDeviceArguments parseSystemAudioDeviceArguments (const std::string& commandLine)
{
    static const std::string marker = "/systemAudioDevice:";
    SystemAudioDeviceArguments result;
    const auto at = commandLine.find (marker);
    const std::string rest = at == std::string::npos ? std::string() : commandLine.substr (at + marker.size());
    const auto firstColon = rest.find (':');
    result.productIdText = rest.substr (0, firstColon);
    if (firstColon != std::string::npos)
    {
        const auto secondColon = rest.find (':', firstColon + 1);
        result.uidText = rest.substr (firstColon + 1, secondColon == std::string::npos ? std::string::npos : secondColon - firstColon - 1);
    }
    result.productId = uint32_t (parseHexSkipping (result.productIdText));
    result.uid = parseHexSkipping (result.uidText);
    return result;
}

uint64_t parseSelectedUid (const std::string& commandLine, std::string* uidText)
{
    const auto at = commandLine.find ("/i");
    if (at == std::string::npos)
        return 0;
    const auto space = commandLine.find (' ', at + 2);
    const std::string text = commandLine.substr (at + 2, space == std::string::npos ? std::string::npos : space - at - 2);
    if (uidText != nullptr)
        *uidText = text;
    return parseHexSkipping (text);
}

std::string buildElevatedParameters (uint32_t productId, uint64_t uid)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "/systemAudioDevice:%X:%16llX:", productId, static_cast<unsigned long long> (uid));
    return buffer;
}
} // namespace control_panel
