#pragma once
// Where tests put their temporary files and sockets: under TMPDIR, as every process they start does.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sys/un.h>

namespace tltest
{
/** The folder for temporary files: TMPDIR, or /tmp where it is unset or not an absolute path. */
inline std::string temporaryFolder()
{
    const char* dir = std::getenv ("TMPDIR");
    std::string folder = dir != nullptr && *dir == '/' ? dir : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

/** A path named `name` in temporaryFolder(). */
inline std::string temporaryPath (const std::string& name) { return temporaryFolder() + "/" + name; }

/** A path for a Unix socket named `name` in temporaryFolder(). A socket's path holds at most 107
    bytes: one under a longer TMPDIR throws std::length_error naming it. */
inline std::string socketPath (const std::string& name)
{
    std::string path = temporaryPath (name);
    if (path.size() >= sizeof (sockaddr_un::sun_path))
        throw std::length_error ("the socket path " + path + " is " + std::to_string (path.size()) + " bytes, more than a socket takes (" +
                                 std::to_string (sizeof (sockaddr_un::sun_path) - 1) + "): set TMPDIR to a shorter folder");
    return path;
}
} // namespace tltest
