#pragma once

#include <functional>
#include <vector>

/** What ends the benchmarks' rigs; main runs them before the framework shuts down. */
std::vector<std::function<void()>>& editorOpenRigEnders();
