#pragma once
#include "win32/Window.h"

namespace win32::detail
{
// Registers the models of the standard control classes; the window core calls it once.
void registerStandardClasses();
// Records an erase request of InvalidateRect.
void noteInvalidated (HWND window);
} // namespace win32::detail
