#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
int folderCounter = 0;

void restoreEnv (const char* name, const std::string& saved, bool had)
{
    if (had)
        ::setenv (name, saved.c_str(), 1);
    else
        ::unsetenv (name);
}

struct SavedEnv
{
    std::string configHome, configDirs;
    bool hadHome = false, hadDirs = false;
} savedEnv;
} // namespace

TempConfigHome::TempConfigHome()
{
    root =
        std::filesystem::temp_directory_path() / ("tl_foundation_" + std::to_string (::getpid()) + "_" + std::to_string (++folderCounter));
    std::filesystem::remove_all (root);
    std::filesystem::create_directories (userFolder());
    std::filesystem::create_directories (commonFolder());
    if (const char* v = std::getenv ("XDG_CONFIG_HOME"))
    {
        savedEnv.configHome = v;
        savedEnv.hadHome = true;
    }
    if (const char* v = std::getenv ("XDG_CONFIG_DIRS"))
    {
        savedEnv.configDirs = v;
        savedEnv.hadDirs = true;
    }
    ::setenv ("XDG_CONFIG_HOME", userFolder().c_str(), 1);
    ::setenv ("XDG_CONFIG_DIRS", commonFolder().c_str(), 1);
}

TempConfigHome::~TempConfigHome()
{
    restoreEnv ("XDG_CONFIG_HOME", savedEnv.configHome, savedEnv.hadHome);
    restoreEnv ("XDG_CONFIG_DIRS", savedEnv.configDirs, savedEnv.hadDirs);
    std::error_code ec;
    std::filesystem::remove_all (root, ec);
}

bool pumpUntil (const std::function<bool()>& predicate, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return predicate();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void pumpFor (std::chrono::milliseconds duration)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (static_cast<int> (duration.count()));
}

std::string readFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile (const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string testChildProgram() { return TL_TEST_CHILD_PROGRAM; }
