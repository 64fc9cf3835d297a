#pragma once
// The handful of Win32 scalar types and error codes the user-mode services use.
#include <cstdint>

namespace win32
{
using DWORD = std::uint32_t;
using BOOL = int;
using HANDLE = void*;

constexpr BOOL TRUE_ = 1;
constexpr BOOL FALSE_ = 0;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_PIPE_NOT_CONNECTED = 233;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr DWORD ERROR_INVALID_TASK_NAME = 1550;
constexpr DWORD ERROR_INVALID_TASK_INDEX = 1551;
constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;
} // namespace win32
