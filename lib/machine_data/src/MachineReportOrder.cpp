/*
 * Hands out rising stamps that order reports; while a Scope lives, current() on its thread repeats
 * that Scope's stamp.
 */
#include "machine_data/MachineReportOrder.h"

#include <atomic>

namespace MachineReportOrder
{
namespace
{
std::atomic<Stamp> counter { 0 };
// Zero means no scope is active, which works because next() starts at 1.
thread_local Stamp active = 0;
} // namespace

Stamp next() { return counter.fetch_add (1) + 1; }

Stamp current() { return active != 0 ? active : next(); }

Scope::Scope (Stamp stamp) : previous (active) { active = stamp; }

Scope::~Scope() { active = previous; }
} // namespace MachineReportOrder
