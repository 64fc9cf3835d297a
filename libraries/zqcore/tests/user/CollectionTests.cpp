/*
 * Tests the reference-counted collections: capacity, removal and lookup in the plain one, ordering
 * and search in the sorted one, and a named list's hold on its items. Reference counts are the
 * evidence: an object starts at 0, add takes a reference and removal gives it back, so a test that
 * needs an item afterwards retains it first. The last test pins the virtual functions to fixed
 * table positions.
 */
#include "zqcore/qvstring.h"

#include "support/VirtualSlot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The cast is unchecked, so the collection may hold nothing but QVString items when this is
// called.
std::vector<std::string> texts (const QVCollection& c)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < c.count(); ++i)
        out.emplace_back (static_cast<QVString*> (c.get (i))->getBuffer());
    return out;
}

struct Listener : QVObject
{
};

} // namespace

TEST (UserCollections, HoldsAtMost40960Items)
{
    QVCollection c;
    QVObject item;
    item.retain(); // owned here; the collection's references come on top
    // The same object goes in every time: duplicates are accepted, and each entry holds its own
    // reference.
    for (int i = 0; i < 40960; ++i)
        ASSERT_TRUE (c.add (&item)) << i;
    EXPECT_EQ (c.capacity(), 40960);
    // A refused add must take no reference: 40960 entries plus the one owned here make 40961.
    EXPECT_FALSE (c.add (&item));
    EXPECT_EQ (c.count(), 40960);
    EXPECT_EQ (item.refCount(), 40961);
    c.removeAll();
    EXPECT_EQ (item.refCount(), 1);
    EXPECT_FALSE (c.add (nullptr));
}

TEST (UserCollections, RemoveFindAndIndex)
{
    QVCollection c;
    auto* a = new QVString ("a");
    auto* b = new QVString ("b");
    auto* d = new QVString ("d");
    // Keeps b alive after its removal, so that it can serve below as a key that is not stored.
    b->retain();
    c.add (a);
    c.add (b);
    c.add (d);
    EXPECT_EQ (b->refCount(), 2);
    c.remove (b);
    EXPECT_EQ (texts (c), (std::vector<std::string> { "a", "d" }));
    EXPECT_EQ (b->refCount(), 1);
    c.remove (b); // not stored: nothing
    c.remove (nullptr);
    EXPECT_EQ (c.count(), 2);
    // Strings match every key through the base matches: find gives 0 whenever not empty.
    QVString key ("zzz");
    EXPECT_EQ (c.find (&key), 0);
    EXPECT_EQ (c.findItem (&key), a);
    EXPECT_EQ (c.find (nullptr), -1);
    // indexOf goes by identity, not by matches: d has moved from 2 to 1, and b gives -1 although
    // find would accept it at 0.
    EXPECT_EQ (c.indexOf (d), 1);
    EXPECT_EQ (c.indexOf (b), -1);
    EXPECT_FALSE (c.contains (nullptr));
    EXPECT_EQ (c.get (2), nullptr);
    EXPECT_EQ (c.get (-1), nullptr);
    Listener l;
    l.retain();
    c.add (&l);
    // The two strings left, a and d, count as well as the listener, hence 3.
    EXPECT_EQ (c.broadcast (1, 2), 3);
    c.remove (&l); // the listener lives on this stack
    EXPECT_EQ (l.refCount(), 1);
    b->release();
}

TEST (UserCollections, SortedCollectionOrderAndSearch)
{
    QVSortedCollection c;
    for (const char* t : { "c", "a", "b", "b" })
        c.add (new QVString (t));
    EXPECT_EQ (texts (c), (std::vector<std::string> { "a", "b", "b", "c" }));
    QVString b ("b"), bb ("bb"), z ("z");
    // With equal items the index is that of the first: "b" sits at 1 and 2.
    EXPECT_EQ (c.find (&b), 1);
    EXPECT_EQ (c.find (&z), -1);
    c.add (new QVString ("bb"));
    EXPECT_EQ (texts (c), (std::vector<std::string> { "a", "b", "b", "bb", "c" }));

    c.addUnsorted (new QVString ("0"));
    EXPECT_FALSE (c.isSorted());
    EXPECT_EQ (c.find (&bb), 0); // linear: the base matches takes every item
    c.sort();
    EXPECT_TRUE (c.isSorted());
    EXPECT_EQ (texts (c), (std::vector<std::string> { "0", "a", "b", "b", "bb", "c" }));
    // Sorted again, the search goes by order and tells "bb" from its neighbours: after "0", "a",
    // "b", "b" it is at 4.
    EXPECT_EQ (c.find (&bb), 4);
    // The return value is the new state, not the previous one, which was true.
    EXPECT_FALSE (c.setSorted (false));
    c.add (new QVString ("!"));
    EXPECT_EQ (texts (c).back(), "!"); // unsorted adds append
    // Turning sorting on reorders what is already stored: "!" moves from the back to the front, as
    // its character code is below that of "0".
    EXPECT_TRUE (c.setSorted (true));
    EXPECT_EQ (texts (c).front(), "!");
    EXPECT_FALSE (c.addUnsorted (nullptr));
    EXPECT_EQ (c.find (nullptr), -1);
}

TEST (UserCollections, NamedListOwnsItsParts)
{
    QVString name ("devices");
    auto* list = new QVNamedList (name);
    list->retain();
    EXPECT_STREQ (list->name()->getBuffer(), "devices");
    EXPECT_TRUE (list->text()->isEmpty());
    auto* item = new QVString ("x");
    item->retain();
    list->items()->add (item);
    EXPECT_EQ (item->refCount(), 2);
    // Drops the only reference to the list, whose destruction gives back its reference on the
    // item: 2 becomes 1.
    list->release();
    EXPECT_EQ (item->refCount(), 1);
    item->release();
}

// The collections are called through their tables of functions, with the virtual destructor at slot 2
// in a count that gives it one slot.
TEST (UserCollections, EveryOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    constexpr std::ptrdiff_t destructor = 2;
    // An override keeps the slot of the function it replaces, so the sorted add and find expect 6
    // and 8 like the plain ones, while new functions follow from 12. A virtual function inserted
    // earlier in a class would shift the later rows.
    const tltest::SlotRow slots[] = {
        { "QVObject::compare", slotCountingDestructorOnce (&QVObject::compare, destructor), 0 },
        { "QVObject::notify", slotCountingDestructorOnce (&QVObject::notify, destructor), 1 },
        { "QVObject::matches", slotCountingDestructorOnce (&QVObject::matches, destructor), 3 },
        { "count", slotCountingDestructorOnce (&QVCollection::count, destructor), 4 },
        { "reserved", slotCountingDestructorOnce (&QVCollection::reserved, destructor), 5 },
        { "add", slotCountingDestructorOnce (&QVCollection::add, destructor), 6 },
        { "remove", slotCountingDestructorOnce (&QVCollection::remove, destructor), 7 },
        { "find", slotCountingDestructorOnce (&QVCollection::find, destructor), 8 },
        { "findItem", slotCountingDestructorOnce (&QVCollection::findItem, destructor), 9 },
        { "contains", slotCountingDestructorOnce (&QVCollection::contains, destructor), 10 },
        { "indexOf", slotCountingDestructorOnce (&QVCollection::indexOf, destructor), 11 },
        // The sorted collection replaces add and find and adds two.
        { "sorted add", slotCountingDestructorOnce (&QVSortedCollection::add, destructor), 6 },
        { "sorted find", slotCountingDestructorOnce (&QVSortedCollection::find, destructor), 8 },
        { "addUnsorted", slotCountingDestructorOnce (&QVSortedCollection::addUnsorted, destructor), 12 },
        { "sort", slotCountingDestructorOnce (&QVSortedCollection::sort, destructor), 13 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}
