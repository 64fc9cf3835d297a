#pragma once
// Temporary files and folders a test makes for itself, removed when the case is done with them, also
// when it fails.
#include "support/TempPath.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace tltest
{
/** A path in temporaryFolder() that this object owns: whatever is made there, a file or a folder with
    everything in it, is removed when the object goes. Nothing is made at the path by the object.

    Given keepIf (such as &::testing::Test::HasFailure), what is there is kept when keepIf() holds as
    the object goes, with a line on stderr naming it, for a person to look at. */
class ScopedTempPath
{
public:
    using KeepIf = bool (*)();

    explicit ScopedTempPath (const std::string& name, KeepIf keepIf = nullptr) : full (temporaryPath (name)), keepIf (keepIf) {}
    ~ScopedTempPath() { release(); }

    ScopedTempPath (ScopedTempPath&& other) noexcept
        : full (std::exchange (other.full, std::string())), keepIf (std::exchange (other.keepIf, nullptr))
    {
    }
    ScopedTempPath& operator= (ScopedTempPath&& other) noexcept
    {
        if (this != &other)
        {
            release();
            full = std::exchange (other.full, std::string());
            keepIf = std::exchange (other.keepIf, nullptr);
        }
        return *this;
    }
    ScopedTempPath (const ScopedTempPath&) = delete;
    ScopedTempPath& operator= (const ScopedTempPath&) = delete;

    const std::string& path() const& { return full; }
    const char* c_str() const& { return full.c_str(); }
    operator const std::string&() const& { return full; }
    std::filesystem::path operator/ (const std::filesystem::path& child) const { return std::filesystem::path (full) / child; }
    // The path of an object about to go names what it removes: keep the object, not its path.
    const std::string& path() const&& = delete;
    const char* c_str() const&& = delete;
    operator const std::string&() const&& = delete;

protected:
    struct Adopt
    {
    };
    /** Owns `path` as it is, a path already made. */
    ScopedTempPath (Adopt, std::string path) : full (std::move (path)) {}

private:
    void release()
    {
        if (full.empty())
            return;
        std::error_code ec;
        if (keepIf != nullptr && keepIf() && std::filesystem::symlink_status (full, ec).type() != std::filesystem::file_type::not_found)
            std::fprintf (stderr, "kept for a look, as the case failed: %s\n", full.c_str());
        else
            std::filesystem::remove_all (full, ec);
        full.clear();
    }

    std::string full;
    KeepIf keepIf = nullptr;
};

/** A fresh, empty folder in temporaryFolder() named `prefix` and six more characters, removed with
    everything in it when the object goes. Throws std::runtime_error when it cannot be made. */
class ScopedTempFolder : public ScopedTempPath
{
public:
    explicit ScopedTempFolder (const std::string& prefix) : ScopedTempPath (Adopt {}, make (prefix)) {}

private:
    static std::string make (const std::string& prefix)
    {
        std::string pattern = temporaryPath (prefix + "XXXXXX");
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary folder " + pattern);
        return pattern;
    }
};
} // namespace tltest
