#pragma once
// Shared helpers of the foundation tests: a temporary configuration home and the message loop.
#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

/** A fresh folder used as XDG_CONFIG_HOME (user app data) with a sibling as XDG_CONFIG_DIRS (all
    users); both are removed and the environment restored at the end. */
class TempConfigHome
{
public:
    TempConfigHome();
    ~TempConfigHome();

    std::filesystem::path userFolder() const { return root / "user"; }
    std::filesystem::path commonFolder() const { return root / "common"; }
    std::filesystem::path tandemlinkFolder() const { return userFolder() / "Zandorix Tandemlink"; }

private:
    std::filesystem::path root;
};

/** Runs the message loop until the predicate holds or the time-out passes; returns the predicate. */
bool pumpUntil (const std::function<bool()>& predicate, std::chrono::milliseconds timeout = std::chrono::seconds (5));

/** Runs the message loop for a short while (lets posted messages through). */
void pumpFor (std::chrono::milliseconds duration);

std::string readFile (const std::filesystem::path& path);
void writeFile (const std::filesystem::path& path, const std::string& content);

/** The helper program the tests start as a second process. */
std::string testChildProgram();
