/*
 * Points HOME and two XDG variables at a fresh folder for the object's lifetime, then restores
 * them and deletes the folder. The environment is process-wide, so overlapping objects must be
 * destroyed in reverse order of creation.
 */
#include "support/TemporaryHome.h"

#include "support/TempPath.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace tltest
{
namespace
{
std::optional<std::string> readEnv (const char* name)
{
    const char* v = std::getenv (name);
    // Unset and empty stay distinct, so restoreEnv knows whether to unset the variable or set it
    // to an empty string.
    return v != nullptr ? std::optional<std::string> (v) : std::nullopt;
}

void restoreEnv (const char* name, const std::optional<std::string>& saved)
{
    if (saved)
        ::setenv (name, saved->c_str(), 1);
    else
        ::unsetenv (name);
}
} // namespace

TemporaryHome::TemporaryHome()
    : savedHome (readEnv ("HOME")), savedConfigHome (readEnv ("XDG_CONFIG_HOME")), savedConfigDirs (readEnv ("XDG_CONFIG_DIRS"))
{
    std::string pattern = tltest::temporaryPath ("tl_home_XXXXXX");
    // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary home under " + pattern);
    root = pattern;
    std::filesystem::create_directories (userFolder());
    std::filesystem::create_directories (commonFolder());
    ::setenv ("HOME", root.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", userFolder().c_str(), 1);
    ::setenv ("XDG_CONFIG_DIRS", commonFolder().c_str(), 1);
}

TemporaryHome::~TemporaryHome()
{
    restoreEnv ("HOME", savedHome);
    restoreEnv ("XDG_CONFIG_HOME", savedConfigHome);
    restoreEnv ("XDG_CONFIG_DIRS", savedConfigDirs);
    // With an error code, a failed deletion leaves the folder behind instead of throwing from the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all (root, ec);
}
} // namespace tltest
