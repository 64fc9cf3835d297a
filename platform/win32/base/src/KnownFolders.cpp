#include "win32/KnownFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace win32
{
namespace
{
std::optional<std::filesystem::path> absoluteFromEnv (const char* name)
{
    const char* value = std::getenv (name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::filesystem::path p (value);
    if (!p.is_absolute())
        return std::nullopt; // XDG: relative entries are to be ignored
    return p;
}

std::optional<std::filesystem::path> homeFolder()
{
    if (auto home = absoluteFromEnv ("HOME"))
        return home;
    if (const passwd* pw = ::getpwuid (::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
        return std::filesystem::path (pw->pw_dir);
    return std::nullopt;
}
} // namespace

std::optional<std::filesystem::path> SHGetFolderPath (Csidl folder)
{
    switch (folder)
    {
        case Csidl::AppData:
            if (auto config = absoluteFromEnv ("XDG_CONFIG_HOME"))
                return config;
            if (auto home = homeFolder())
                return *home / ".config";
            return std::nullopt;

        case Csidl::CommonAppData:
        {
            const char* dirs = std::getenv ("XDG_CONFIG_DIRS");
            if (dirs != nullptr && *dirs != '\0')
            {
                std::string first (dirs);
                first = first.substr (0, first.find (':'));
                if (!first.empty() && first.front() == '/')
                    return std::filesystem::path (first);
            }
            return std::filesystem::path ("/etc/xdg");
        }
    }
    return std::nullopt;
}
} // namespace win32
