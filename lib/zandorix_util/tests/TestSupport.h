#pragma once
// Shared helpers of the foundation tests: a temporary configuration home and the message loop.
#include "support/TemporaryHome.h"
#include "support/TestUtil.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

/** The user and all-users application data folders of a test, under a temporary home. */
using TempConfigHome = tltest::TemporaryHome;

/** Runs the message loop until the predicate holds or the time-out passes; returns the predicate. */
using tltest::waitUntil;

using tltest::deliverPostedMessages;

std::string readFile (const std::filesystem::path& path);
void writeFile (const std::filesystem::path& path, const std::string& content);

/** The helper program the tests start as a second process. */
std::string testChildProgram();
