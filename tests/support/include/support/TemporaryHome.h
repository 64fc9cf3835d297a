#pragma once
// A home folder of its own for a test process: preferences, logs and documents land there.
#include <filesystem>
#include <optional>
#include <string>

namespace tltest
{
/** A fresh folder as HOME, its ".config" as XDG_CONFIG_HOME (the user's application data) and its
    "common" as XDG_CONFIG_DIRS (all users). The three variables are restored and the folder is
    removed when the object goes. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::filesystem::path userFolder() const { return root / ".config"; }
    std::filesystem::path commonFolder() const { return root / "common"; }
    std::filesystem::path tandemlinkFolder() const { return userFolder() / "Zandorix Tandemlink"; }

private:
    std::filesystem::path root;
    std::optional<std::string> savedHome, savedConfigHome, savedConfigDirs;
};
} // namespace tltest
