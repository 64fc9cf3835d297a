#pragma once
// Host parameters made in passes over binders, each binder making the parameters of one group of one
// data object.

#include <functional>
#include <vector>

/** Makes the host parameters of one group of its data object; true when the group has any. */
using ParameterBinder = std::function<bool (int group)>;

/** Group 0 of every binder, then group 1 of every binder, and so on, until a pass in which no binder
    had a group. */
void runParameterBinderPasses (const std::vector<ParameterBinder>& binders);
