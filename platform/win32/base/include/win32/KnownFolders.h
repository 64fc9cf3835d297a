#pragma once
// Shell folder query. The user's roaming application data folder maps to the XDG configuration
// folder ($XDG_CONFIG_HOME, else ~/.config); the folder common to all users maps to the first entry
// of $XDG_CONFIG_DIRS, else /etc/xdg. Tests point both at temporary folders through the environment.
#include <filesystem>
#include <optional>

namespace win32
{
enum class Csidl
{
    AppData = 0x1a,       // CSIDL_APPDATA: the user's roaming application data
    CommonAppData = 0x23, // CSIDL_COMMON_APPDATA: application data common to all users
};

/** The folder's path, or nothing when it cannot be determined (no home folder, relative paths). */
std::optional<std::filesystem::path> SHGetFolderPath (Csidl folder);
} // namespace win32
