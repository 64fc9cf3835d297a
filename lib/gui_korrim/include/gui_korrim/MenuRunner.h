#pragma once
// The drum machine's editor reaches the toolkit's menu seam by its earlier names.

#include "gui_machine/MenuRunner.h"

namespace Korrim
{
using ::MenuRunner;
using ::runMenu;
using ::ScopedMenuRunner;
} // namespace Korrim
