#pragma once
// The order in which the instrument's reports arrived. The data worker numbers every transaction it
// handles; a value taken from a report carries the number of the report that brought it. A record
// answered before a notification but applied after it (its job ran late) therefore loses against
// the notification's value, and a data object keeps the newer one.

#include <cstdint>

namespace MachineReportOrder
{
using Stamp = uint64_t;

/** A number larger than every one given before, on any thread. */
Stamp next();

/** The number of the report this thread is handling (the innermost Scope's); outside every Scope a
    new number: a value set then counts as reported now. */
Stamp current();

/** While it lives, what this thread sets counts as coming from the report numbered `stamp`
    (0: no report, as outside every Scope). */
class Scope
{
public:
    explicit Scope (Stamp stamp);
    ~Scope();
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

private:
    Stamp previous;
};
} // namespace MachineReportOrder
