/*
 * Gives the engine one version and one name for logs, dialogs and preferences.
 */
#pragma once

constexpr const char* kEngineVersion = "2.0.47.1";
constexpr const char* kEngineApplicationName = "Engine";
