#pragma once
// The control panel's command line: " /w<window> /i<uid>" from the ASIO driver selects an instrument;
// "/systemAudioDevice:<product id>:<uid>:" runs the window-less elevated mode.
#include <cstdint>
#include <string>

namespace control_panel
{
/** Hexadecimal digits 0-9, a-f, A-F read left to right; every other character is skipped; an empty
    text gives 0. Digits beyond 64 bits shift the first ones out. */
uint64_t parseHexSkipping (const std::string& text);

bool isElevatedCommandLine (const std::string& commandLine);

struct SystemAudioDeviceArguments
{
    std::string productIdText;
    std::string uidText;
    uint32_t productId = 0;
    uint64_t uid = 0;
};

/** The product id and uid after the first "/systemAudioDevice:" (both 0 when absent). */
SystemAudioDeviceArguments parseSystemAudioDeviceArguments (const std::string& commandLine);

/** The text after the first "/i" up to the next space, and its value; 0 when there is no "/i". */
uint64_t parseSelectedUid (const std::string& commandLine, std::string* uidText = nullptr);

/** "/systemAudioDevice:%X:%16llX:" - the uid right-aligned in 16 characters, padded with spaces. */
std::string buildElevatedParameters (uint32_t productId, uint64_t uid);
} // namespace control_panel
