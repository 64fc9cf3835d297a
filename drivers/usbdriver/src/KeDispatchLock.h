// The holder of a kernel device's dispatch lock, placed on the stack of every routine that takes it.
// The lock serialises all request handling of a kernel device and its children; it is never taken
// at DISPATCH_LEVEL (misuse is logged and the caller goes on without it).
#pragma once

class QVKernelDevice;

class KeDispatchLock
{
public:
    KeDispatchLock() = default;
    ~KeDispatchLock() { unlock (this); }
    KeDispatchLock (const KeDispatchLock&) = delete;
    KeDispatchLock& operator= (const KeDispatchLock&) = delete;

    static void lock (KeDispatchLock* holder, QVKernelDevice* kernelDevice, const char* caller);
    static void unlock (KeDispatchLock* holder);

    bool holds() const { return mpKernelDevice != nullptr; }
    // True when this holder's release left the kernel device with no outstanding request: the
    // caller that sees it is the one that may run the device's final tear-down.
    bool releasedLast() const { return mbReleasedLast; }

private:
    QVKernelDevice* mpKernelDevice = nullptr;
    const char* mpszCaller = nullptr;
    bool mbReleasedLast = false;
};
