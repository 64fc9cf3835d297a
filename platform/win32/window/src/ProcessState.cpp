#include "ProcessState.h"

#include <map>
#include <mutex>
#include <string>

namespace win32::detail
{
void* processObject (const char* key, std::size_t size, void* (*make)())
{
    // Never freed: the objects outlive the static destructors of every module that uses them.
    static std::mutex* lock = new std::mutex;
    static auto* objects = new std::map<std::string, void*>;
    std::lock_guard<std::mutex> g (*lock);
    void*& object = (*objects)[std::string (key) + "/" + std::to_string (size)];
    if (!object)
        object = make();
    return object;
}
} // namespace win32::detail
