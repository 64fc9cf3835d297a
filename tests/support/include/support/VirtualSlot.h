#pragma once
// Where a virtual member function sits in its class's table of functions, for tests that hold the
// order of interfaces called through that table.

#include <cstddef>
#include <cstring>

namespace tltest
{
/** One row of a slot table: the function, where it sits, where it must sit. */
struct SlotRow
{
    const char* name;
    std::ptrdiff_t slot; // -1: not a virtual function
    std::ptrdiff_t expected;
};

/** The table position of a virtual member function, -1 for a function that is not virtual. Under the
    Itanium C++ ABI a member function pointer is two words: for a virtual function the first holds one
    plus the function's byte offset in the table of the class that declares it, the second the
    adjustment of the object pointer. */
template <typename Member>
std::ptrdiff_t slotOf (Member member)
{
    static_assert (sizeof (Member) == 2 * sizeof (std::ptrdiff_t), "member pointers of the Itanium ABI");
    std::ptrdiff_t words[2];
    std::memcpy (words, &member, sizeof words);
    if ((words[0] & 1) == 0)
        return -1;
    return (words[0] - 1) / std::ptrdiff_t (sizeof (void*));
}

/** The position of a virtual member function in a count that gives the class's virtual destructor one
    slot, at destructorSlot. This ABI gives a virtual destructor two (complete object and deleting), so
    every function after it sits one slot later than in that count. */
template <typename Member>
std::ptrdiff_t slotCountingDestructorOnce (Member member, std::ptrdiff_t destructorSlot)
{
    const std::ptrdiff_t slot = slotOf (member);
    return slot > destructorSlot ? slot - 1 : slot;
}
} // namespace tltest
