#pragma once
// Window and message state is one per process: the programs and every driver module loaded into them
// each carry their own copy of this code, and all copies reach the same objects through here.
#include <cstddef>
#include <new>

namespace win32::detail
{
// The object under the key, made by the first caller. The key names the layout's size too, so copies
// built from different sources never share an object.
void* processObject (const char* key, std::size_t size, void* (*make)());

template <typename T>
T& processShared (const char* key)
{
    return *static_cast<T*> (processObject (key, sizeof (T), []() -> void* { return new T; }));
}
} // namespace win32::detail
