/*
 * Checks that the plug-in settings survive the way into a byte chunk and back, and that damaged
 * input is refused without touching the current state. Expected chunks are built byte by byte, so
 * writer and reader are each held against a separate encoding and not just against each other. The
 * later tests cover the text form of binary data, the upgrade of older properties, recall data,
 * input routing and the conversion of legacy images. Log messages are caught by a capture that
 * must exist before the call that writes them, and announcements have to be delivered before they
 * are counted.
 */
#include "plugin_base/State/PluginState.h"
#include "plugin_base/State/SynthPluginState.h"
#include "plugin_base/State/ValueTreeChunk.h"
#include "plugin_base/State/ZazozUzaverText.h"

#include "support/TestUtil.h"
#include "zandorix/LogCapture.h"
#include "zandorix/Lz4Frame.h"
#include "zandorix/ZandorixLogger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vector>

namespace
{
// Hand-built bytes of the value-tree stream format, to write fixtures from the property lists.
struct Bytes
{
    // Each method appends here and returns the builder, so the order of the chained calls is the
    // order of the bytes.
    std::vector<uint8_t> b;

    Bytes& text (const char* s)
    {
        while (*s != 0)
            b.push_back ((uint8_t) *s++);
        b.push_back (0);
        return *this;
    }
    // Writes a compressed integer: one byte with the number of value bytes, then the value with
    // its lowest byte first and no leading zeros. 300 (0x012C) becomes 02 2C 01, and 0 is the
    // single byte 00.
    Bytes& count (uint32_t n)
    {
        if (n == 0)
        {
            b.push_back (0);
            return *this;
        }
        std::vector<uint8_t> v;
        for (; n > 0; n >>= 8)
            v.push_back ((uint8_t) n);
        b.push_back ((uint8_t) v.size());
        b.insert (b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& raw (std::initializer_list<uint8_t> l)
    {
        b.insert (b.end(), l);
        return *this;
    }
    Bytes& doubleValue (double v)
    {
        uint64_t bits = 0;
        std::memcpy (&bits, &v, sizeof bits);
        b.push_back (9);
        b.push_back (4);
        for (int i = 0; i < 8; ++i)
            b.push_back ((uint8_t) (bits >> (8 * i)));
        return *this;
    }
    // The value is a size (one size byte, then 1) and a type marker. A bool has no data of its
    // own: marker 2 is true and marker 3 is false.
    Bytes& boolProp (const char* name, bool v) { return text (name).raw ({ 1, 1, (uint8_t) (v ? 2 : 3) }); }
    // The size of 5 covers the type marker 1 and the four bytes of the value, lowest first. The
    // cast to unsigned makes the shifts well defined for negative values such as -1, which gives
    // four bytes FF.
    Bytes& intProp (const char* name, int32_t v)
    {
        const auto u = (uint32_t) v;
        return text (name).raw ({ 1, 5, 1, (uint8_t) u, (uint8_t) (u >> 8), (uint8_t) (u >> 16), (uint8_t) (u >> 24) });
    }
    // The same form with marker 6 and a size of 9, one marker and eight value bytes. The marker is
    // what lets a reader tell a 64-bit integer from a 32-bit one.
    Bytes& int64Prop (const char* name, int64_t v)
    {
        text (name).raw ({ 1, 9, 6 });
        for (int i = 0; i < 8; ++i)
            b.push_back ((uint8_t) ((uint64_t) v >> (8 * i)));
        return *this;
    }
    Bytes& stringProp (const char* name, const char* v)
    {
        // The size is the text length plus 2, for the type marker 5 and the closing zero. An empty
        // string therefore has size 2.
        text (name).count ((uint32_t) std::strlen (v) + 2).raw ({ 5 });
        return text (v);
    }
};

// Leaves the settings child open after its first five properties. The caller must append
// numSettings - 5 more and then the number of the child's own children, or the counts no longer
// match the bytes.
Bytes pluginStateHeader (int numSettings)
{
    Bytes f;
    f.text ("PluginSettings").count (0).count (1);
    f.text ("PluginSettings").count ((uint32_t) numSettings);
    f.boolProp ("AutoSelectDeviceEnabled", true)
        .int64Prop ("SelectedDeviceUID", 0)
        .stringProp ("SelectedDeviceName", "No Device Selected")
        .intProp ("UIScale", 100)
        .boolProp ("ShowKeyboard", false);
    return f;
}

std::vector<uint8_t> chunkOf (PluginState& s)
{
    juce::MemoryBlock mb;
    s.writeChunk (mb);
    const auto* p = static_cast<const uint8_t*> (mb.getData());
    return { p, p + mb.getSize() };
}

// The settings are properties of the child, not of the root, although both trees have the same
// type name. With an empty list the child still exists, which is what a restore requires.
juce::ValueTree treeWithSettings (std::initializer_list<std::pair<const char*, juce::var>> props)
{
    juce::ValueTree root ("PluginSettings");
    juce::ValueTree child ("PluginSettings");

    for (const auto& p : props)
        child.setProperty (p.first, p.second, nullptr);

    root.appendChild (child, nullptr);
    return root;
}

// Keeps repeated ids, so that count can tell one announcement from two.
struct Announcements : SafeChangeListener
{
    std::vector<juce::Identifier> ids;
    void sourceUpdated (SafeChangeBroadcaster& source) override { ids.push_back (source.changedId); }
    int count (const juce::Identifier& id) const { return (int) std::count (ids.begin(), ids.end(), id); }
};

void deliverAnnouncements() { EXPECT_TRUE (tltest::deliverPostedMessages()); }

class PluginStateTest : public ::testing::Test
{
protected:
    // Sets up JUCE's message handling for the length of one test; the posted announcements depend
    // on it.
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F (PluginStateTest, FreshStateChunkEqualsFixtureBothWays)
{
    PluginState state;
    const auto fixture = pluginStateHeader (5).count (0).b;
    EXPECT_EQ (chunkOf (state), fixture);

    PluginState restored;
    // Moves the scale away from its default first, so the 100 read below can only come from the
    // chunk.
    restored.setInt (StateIds::UIScale, 150);
    ASSERT_TRUE (restored.restoreFromChunk (fixture.data(), fixture.size()));
    EXPECT_TRUE (restored.getBool (StateIds::AutoSelectDeviceEnabled, false));
    EXPECT_EQ (restored.getInt (StateIds::UIScale, 0), 100);
    EXPECT_EQ (restored.getSelectedDeviceName(), "No Device Selected");
    EXPECT_EQ (chunkOf (restored), fixture);
}

TEST_F (PluginStateTest, FreshSynthStateChunkEqualsFixtureBothWays)
{
    SynthPluginState state;
    // 20 properties in all: the five of the header, six for sync and recall, eight routings and
    // OpenedKeyboard. A new default setting changes this count as well as the bytes.
    auto f = pluginStateHeader (20);
    f.intProp ("SyncMode", 2)
        .boolProp ("TotalRecallAutoSyncEnabled", false)
        .intProp ("TotalRecallProductId", 0)
        .int64Prop ("TotalRecallTimestamp", 0)
        .stringProp ("TotalRecallDataCompressed", "")
        .intProp ("TotalRecallSessionId", 0);

    // The property names count from 1 while the accessors count from 0, so getAudioInputRouting
    // (7) below reads AudioInputRouting8.
    for (int i = 1; i <= 8; ++i)
        f.intProp (("AudioInputRouting" + std::to_string (i)).c_str(), -1);

    f.boolProp ("OpenedKeyboard", false).count (0);
    EXPECT_EQ (chunkOf (state), f.b);

    SynthPluginState restored;
    ASSERT_TRUE (restored.restoreFromChunk (f.b.data(), f.b.size()));
    EXPECT_EQ (chunkOf (restored), f.b);
    EXPECT_EQ (restored.getInt (StateIds::SyncMode, 0), 2);
    EXPECT_EQ (restored.getAudioInputRouting (7), -1);
    // SyncOnSave is not among the stored properties, so it reads as false even though the caller
    // offers true.
    EXPECT_FALSE (restored.getBool (StateIds::SyncOnSave, true));
    EXPECT_FALSE (restored.hasTotalRecallSession());
}

TEST_F (PluginStateTest, GettersSettersAndTypes)
{
    PluginState state;
    // A property missing from the settings reads as the type's zero, not as the default.
    juce::ValueTree root ("PluginSettings");
    root.appendChild (juce::ValueTree ("PluginSettings"), nullptr);
    juce::ValueTree bare = root.createCopy();
    bare.getChild (0).setProperty ("Marker", 1, nullptr);
    ASSERT_TRUE (state.setStateTree (bare));
    // A ValueTree is a handle to shared data and the state keeps the tree it was given, so this
    // removal reaches into the state. It has to come after setStateTree, which fills in missing
    // settings.
    bare.getChild (0).removeProperty (StateIds::UIScale, nullptr);
    EXPECT_EQ (state.getInt (StateIds::UIScale, 55), 0);

    // No settings child at all (it was removed from the shared tree after restoring): the default.
    PluginState noChild;
    auto withChild = treeWithSettings ({});
    ASSERT_TRUE (noChild.setStateTree (withChild));
    withChild.removeAllChildren (nullptr);
    EXPECT_EQ (noChild.getInt (StateIds::UIScale, 55), 55);
    EXPECT_EQ (noChild.getSelectedDeviceName(), "No Device Selected");

    // The uid is a 64-bit integer by default, once set, and when an older tree stored a 32-bit one.
    PluginState s;
    EXPECT_TRUE (s.copyState().getChild (0)[StateIds::SelectedDeviceUID].isInt64());
    PluginState older;
    // The literal 5 is stored as a 32-bit int; the restore widens it and keeps its value.
    ASSERT_TRUE (older.setStateTree (treeWithSettings ({ { "SelectedDeviceUID", 5 } })));
    EXPECT_TRUE (older.copyState().getChild (0)[StateIds::SelectedDeviceUID].isInt64());
    EXPECT_EQ (older.getInt64 (StateIds::SelectedDeviceUID, 0), 5);
    EXPECT_EQ (s.getInt64 (StateIds::SelectedDeviceUID, -1), 0);
    // The number needs more than 32 bits, so any step that narrowed it would show.
    s.setInt64 (StateIds::SelectedDeviceUID, 0x123456789aLL);
    EXPECT_EQ (s.getInt64 (StateIds::SelectedDeviceUID, -1), 0x123456789aLL);
    EXPECT_TRUE (s.copyState().getChild (0)[StateIds::SelectedDeviceUID].isInt64());
    const auto chunk = chunkOf (s);
    // Looks for the exact encoded property inside the chunk, which proves that the 64-bit marker
    // and all eight bytes are written, not merely that the getter widens the value.
    Bytes uid;
    uid.int64Prop ("SelectedDeviceUID", 0x123456789aLL);
    EXPECT_NE (std::search (chunk.begin(), chunk.end(), uid.b.begin(), uid.b.end()), chunk.end());
}

TEST_F (PluginStateTest, RestoreUpgradesOrRefusesTrees)
{
    PluginState state;
    // No auto-select flag is given here, and with a device uid of 77 present it comes out off. The
    // next tree names no device, and there it comes out on.
    ASSERT_TRUE (state.setStateTree (treeWithSettings ({ { "SelectedDeviceUID", (juce::int64) 77 } })));
    EXPECT_FALSE (state.getBool (StateIds::AutoSelectDeviceEnabled, true));
    EXPECT_EQ (state.getInt (StateIds::UIScale, 0), 100);
    EXPECT_EQ (state.getInt64 (StateIds::SelectedDeviceUID, 0), 77);

    // Unknown properties travel along.
    ASSERT_TRUE (state.setStateTree (treeWithSettings ({ { "FutureSetting", "x" } })));
    EXPECT_TRUE (state.getBool (StateIds::AutoSelectDeviceEnabled, false));
    EXPECT_EQ (state.getString ("FutureSetting", {}), "x");

    // No settings child: refused, nothing changes.
    state.setInt (StateIds::UIScale, 120);
    juce::ValueTree other ("PluginSettings");
    other.appendChild (juce::ValueTree ("Other"), nullptr);
    EXPECT_FALSE (state.setStateTree (other));
    EXPECT_EQ (state.getInt (StateIds::UIScale, 0), 120);

    // A root of another type with a settings child is taken, as a tree and as a chunk, and keeps its
    // type and properties: only a missing settings child is refused.
    juce::ValueTree foreign ("OtherPluginState");
    foreign.setProperty ("RootNote", "kept", nullptr);
    foreign.appendChild (juce::ValueTree ("PluginSettings").setProperty (StateIds::UIScale, 175, nullptr), nullptr);
    // Written before the tree is handed to the state, so the chunk holds just the properties set
    // above and the second restore starts from the same content.
    juce::MemoryOutputStream chunk;
    foreign.writeToStream (chunk);
    EXPECT_TRUE (state.setStateTree (foreign));
    EXPECT_EQ (state.getInt (StateIds::UIScale, 0), 175);
    EXPECT_EQ (state.copyState().getType().toString(), "OtherPluginState");
    EXPECT_EQ (state.copyState()["RootNote"].toString(), "kept");
    EXPECT_TRUE (state.getBool (StateIds::AutoSelectDeviceEnabled, false)) << "upgraded";

    PluginState restored;
    restored.setInt (StateIds::UIScale, 120);
    Zandorix::LogCapture log;
    EXPECT_TRUE (restored.restoreFromChunk (chunk.getData(), chunk.getDataSize()));
    EXPECT_EQ (restored.getInt (StateIds::UIScale, 0), 175);
    EXPECT_EQ (restored.copyState().getType().toString(), "OtherPluginState");
    EXPECT_FALSE (log.contains ("Refused plug-in state chunk"));
}

TEST_F (PluginStateTest, EverySetterAnnouncesEvenWithoutChange)
{
    PluginState state;
    Announcements listener;
    // Delivers whatever is still pending from the construction before the listener is added, so
    // that it is not counted later.
    deliverAnnouncements();
    state.addChangeListener (&listener);

    // 100 is already the scale of a fresh state, so this sets the same value again and must still
    // be announced.
    state.setInt (StateIds::UIScale, 100);
    deliverAnnouncements();
    EXPECT_EQ (listener.count (StateIds::UIScale), 1);

    listener.ids.clear();
    // The empty settings child gets all its values from the upgrade. Each of the five settings
    // must be announced exactly once, not once for the upgrade and again for the restore.
    ASSERT_TRUE (state.setStateTree (treeWithSettings ({})));
    deliverAnnouncements();

    for (const auto* id : { "AutoSelectDeviceEnabled", "SelectedDeviceUID", "SelectedDeviceName", "UIScale", "ShowKeyboard" })
        EXPECT_EQ (listener.count (id), 1) << id;

    state.removeChangeListener (&listener);
}

TEST_F (PluginStateTest, CorruptChunksAreRefusedAndLogged)
{
    const auto good = pluginStateHeader (5).count (0).b;

    // Every truncation of a good chunk.
    for (size_t n = 0; n < good.size(); ++n)
    {
        juce::String error;
        ASSERT_FALSE (ValueTreeChunk::validate (good.data(), n, error)) << n;
    }

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };

    // Claims 0x7FFFFFFF entries in a chunk of a few bytes, as the property count for 'p' and
    // otherwise as the child count behind a property count of 0. A reader that trusted the number
    // would loop or allocate far beyond the data.
    auto huge = [] (uint8_t marker)
    {
        Bytes b;
        b.text ("PluginSettings");

        if (marker == 'p')
            b.raw ({ 4, 0xff, 0xff, 0xff, 0x7f });
        else
            b.count (0).raw ({ 4, 0xff, 0xff, 0xff, 0x7f });

        return b.b;
    };

    Bytes negative;
    // The top bit of the size byte is the sign, so 0x81 followed by 1 reads as -1.
    negative.text ("PluginSettings").raw ({ 0x81, 1 });
    Bytes badIntSize;
    // A compressed integer has at most four value bytes; the size byte 5 goes beyond that.
    badIntSize.text ("PluginSettings").raw ({ 5, 1, 0, 0, 0, 0 });
    Bytes shortInt;
    // The size of 3 leaves two bytes behind the int marker where four are needed.
    shortInt.text ("PluginSettings").count (1).text ("UIScale").raw ({ 1, 3, 1, 100, 0 }).count (0);
    Bytes valueOverrun;
    valueOverrun.text ("PluginSettings").count (1).text ("Name").raw ({ 4, 0xff, 0xff, 0xff, 0x7f, 5, 'a', 0 });
    Bytes unnamed;
    unnamed.text ("PluginSettings").count (1).text ("").raw ({ 1, 1, 2 }).count (0);
    Bytes untyped;
    untyped.text ("").count (0).count (0);
    Bytes deep;

    for (int i = 0; i < 200; ++i)
        deep.text ("T").count (0).count (1);

    Bytes hugeArray;
    // The value itself is sound in size: marker 7, a size byte and four count bytes make 6. Only
    // the element count of 0x7FFFFFFF does not fit into it.
    hugeArray.text ("PluginSettings").count (1).text ("A").raw ({ 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f }).count (0);

    // The reader takes an array's elements, not its size: two spare bytes would be read as counts.
    Bytes paddedArray;
    paddedArray.text ("PluginSettings").count (1).text ("A").raw ({ 7, 7, 1, 1, 1, 2, 0, 0 }).count (0);
    Bytes twice;
    twice.text ("PluginSettings").count (2).text ("A").raw ({ 1, 2 }).text ("A").raw ({ 1, 2 }).count (0);
    // Two malformed UTF-8 names that the framework decodes to the same text.
    Bytes twiceMalformed;
    twiceMalformed.text ("PluginSettings").count (2).raw ({ 0xff, 0 }).raw ({ 1, 2 }).raw ({ 0xef, 0 }).raw ({ 1, 2 }).count (0);

    // Settings are read as int too: a double no int can hold has no defined value.
    Bytes hugeDouble;
    hugeDouble.text ("PluginSettings").count (1).text ("SelectedDeviceUID").doubleValue (2.5e183).count (0);
    Bytes nanInArray;
    nanInArray.text ("PluginSettings").count (1).text ("A").raw ({ 13, 7, 1, 1 }).doubleValue (std::nan ("")).count (0);

    const Case cases[] = {
        { "children count beyond the data", huge ('c') },
        { "property count beyond the data", huge ('p') },
        { "negative count", negative.b },
        { "integer of five bytes", badIntSize.b },
        { "integer value of two bytes", shortInt.b },
        { "value size beyond the data", valueOverrun.b },
        { "property without name", unnamed.b },
        { "tree without type", untyped.b },
        { "nesting of 200 trees", deep.b },
        { "array count beyond its value", hugeArray.b },
        { "array shorter than its size", paddedArray.b },
        { "property named twice", twice.b },
        { "property named twice in malformed UTF-8", twiceMalformed.b },
        { "double beyond an int", hugeDouble.b },
        { "not a number in an array", nanInArray.b },
        { "garbage", { 0xde, 0xad, 0xbe, 0xef } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        EXPECT_FALSE (ValueTreeChunk::validate (c.bytes.data(), c.bytes.size(), error));
        PluginState state;
        // Set before the restore and unlike the default of 100, so the check for 130 shows that
        // the refused chunk left the settings alone.
        state.setInt (StateIds::UIScale, 130);
        Zandorix::LogCapture log;
        EXPECT_FALSE (state.restoreFromChunk (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (state.getInt (StateIds::UIScale, 0), 130);
        EXPECT_TRUE (log.contains ("Refused plug-in state chunk"));
    }

    // Oversized: refused before anything is read.
    std::vector<uint8_t> big (ValueTreeChunk::maxChunkBytes + 1, 0);
    juce::String error;
    EXPECT_FALSE (ValueTreeChunk::validate (big.data(), big.size(), error));

    // A well-formed tree without settings is refused by the state too.
    Bytes noSettings;
    // A type name, no properties and no children. The message differs from that of the damaged
    // chunks, so the log tells the two refusals apart.
    noSettings.text ("PluginSettings").count (0).count (0);
    PluginState state;
    Zandorix::LogCapture log;
    EXPECT_FALSE (state.restoreFromChunk (noSettings.b.data(), noSettings.b.size()));
    EXPECT_TRUE (log.contains ("no settings"));
}

TEST_F (PluginStateTest, ChunkWithEveryValueTypeRoundTrips)
{
    SynthPluginState state;
    juce::ValueTree extra = treeWithSettings ({ { "D", 1.5 }, { "Bin", juce::var (juce::MemoryBlock ("ab", 2)) } });
    // Mixes an int, a string and an inner array, so the chunk has to handle element types and
    // nesting within one value.
    juce::Array<juce::var> arr { 1, "two", juce::var (juce::Array<juce::var> { 3 }) };
    extra.getChild (0).setProperty ("Arr", arr, nullptr);
    extra.getChild (0).appendChild (juce::ValueTree ("Nested"), nullptr);
    ASSERT_TRUE (state.setStateTree (extra));
    // The second letter takes two bytes in UTF-8, so a writer that counted characters instead of
    // bytes would give a wrong size.
    state.setString ("Text", juce::String::fromUTF8 ("K\xc3\xb6rrim"));
    // A negative 64-bit value sets the upper bytes, which a narrower or unsigned path would lose.
    state.setInt64 (StateIds::TotalRecallTimestamp, -5);

    const auto chunk = chunkOf (state);
    juce::String error;
    ASSERT_TRUE (ValueTreeChunk::validate (chunk.data(), chunk.size(), error)) << error;
    SynthPluginState restored;
    ASSERT_TRUE (restored.restoreFromChunk (chunk.data(), chunk.size()));
    EXPECT_TRUE (restored.copyState().isEquivalentTo (state.copyState()));
    EXPECT_EQ (restored.getString ("Text", {}), juce::String::fromUTF8 ("K\xc3\xb6rrim"));
    EXPECT_EQ (restored.getInt64 (StateIds::TotalRecallTimestamp, 0), -5);
}

TEST (ZazozUzaverText, EncodingAndCheckedDecoding)
{
    // The number before the dot is the count of bytes, needed because the characters carry six
    // bits each: 3 bytes are 24 bits and fill four characters exactly, while the 2 bytes of "ab"
    // need three characters with bits to spare.
    EXPECT_EQ (ZazozUzaverText::encode (juce::MemoryBlock ("abc", 3)), "3.gI1X");
    EXPECT_EQ (ZazozUzaverText::encode ({}), "0.");

    struct Case
    {
        const char* text;
        bool ok;
        const char* bytes;
        size_t size;
    };

    // The count is checked against the text: "gI1X" holds 24 bits, so a count of 4, which needs
    // 32, fails, as does one far beyond any size. A count of 0 is valid and gives an empty block.
    const Case cases[] = {
        { "3.gI1X", true, "abc", 3 },
        { "3.g I\n1X", true, "abc", 3 }, // characters outside the alphabet are skipped
        { "0.", true, "", 0 },
        { "2.gI1", true, "ab", 2 },
        { "abc", false, "", 0 },    // no "."
        { "4.gI1X", false, "", 0 }, // the text cannot hold four bytes
        { "999999999999.gI1X", false, "", 0 },
        { "-3.gI1X", false, "", 0 },
        { ".gI1X", false, "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::MemoryBlock out;
        EXPECT_EQ (ZazozUzaverText::decode (c.text, out), c.ok);
        EXPECT_EQ (out.getSize(), c.size);

        // Skips the comparison for empty results, where there are no bytes to compare and the
        // pointers need not be usable.
        if (c.ok && c.size > 0)
        {
            EXPECT_EQ (0, std::memcmp (out.getData(), c.bytes, c.size));
        }
    }

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random rng (42);

    // None of these sizes is a multiple of 3, so the last character is always partly filled.
    for (int n : { 1, 2, 5, 64, 1000 })
    {
        juce::MemoryBlock data ((size_t) n);

        for (int i = 0; i < n; ++i)
            static_cast<uint8_t*> (data.getData())[i] = (uint8_t) rng.nextInt (256);

        juce::MemoryBlock back;
        ASSERT_TRUE (ZazozUzaverText::decode (ZazozUzaverText::encode (data), back));
        EXPECT_EQ (back, data);
    }
}

TEST_F (PluginStateTest, SynthStateSyncModeUpgrade)
{
    struct Case
    {
        std::vector<std::pair<const char*, juce::var>> props;
        int syncMode;
        bool oldRemoved;
    };

    // The two old flags become one mode: 1 when sync was off, whatever the second flag says, 2
    // when only the first was on, and 3 when both were. The first flag alone is not converted: it
    // stays in the tree and the mode is the default 2. An existing mode, even 0, is kept.
    const Case cases[] = {
        { { { "SeqSyncEnabled", false }, { "SeqSyncSppEnabled", false } }, 1, true },
        { { { "SeqSyncEnabled", false }, { "SeqSyncSppEnabled", true } }, 1, true },
        { { { "SeqSyncEnabled", true }, { "SeqSyncSppEnabled", false } }, 2, true },
        { { { "SeqSyncEnabled", true }, { "SeqSyncSppEnabled", true } }, 3, true },
        { { { "SeqSyncEnabled", true } }, 2, false },
        { { { "SyncMode", 0 } }, 0, true },
    };

    for (const auto& c : cases)
    {
        SynthPluginState state;
        auto tree = treeWithSettings ({});

        for (const auto& p : c.props)
            tree.getChild (0).setProperty (p.first, p.second, nullptr);

        ASSERT_TRUE (state.setStateTree (tree));
        EXPECT_EQ (state.getInt (StateIds::SyncMode, -1), c.syncMode);
        const auto settings = state.copyState().getChild (0);
        EXPECT_FALSE (settings.hasProperty (StateIds::SeqSyncSppEnabled));
        // Expected to be true only for the row with the first flag alone; in the others the flag
        // was converted away or never there.
        EXPECT_EQ (settings.hasProperty (StateIds::SeqSyncEnabled), !c.oldRemoved && c.props.size() == 1);
    }
}

TEST_F (PluginStateTest, SynthStateTotalRecallDataAndSession)
{
    SynthPluginState state;
    juce::MemoryBlock out;
    EXPECT_FALSE (state.getTotalRecallData (out));

    // Setting the data also stamps the current time in milliseconds. Reading the clock before and
    // after bounds the stamp without a tolerance.
    const auto before = juce::Time::currentTimeMillis();
    state.setTotalRecallData (juce::MemoryBlock ("abc", 3));
    const auto after = juce::Time::currentTimeMillis();
    EXPECT_EQ (state.getString (StateIds::TotalRecallDataCompressed, {}), "3.gI1X");
    const auto stamp = state.getInt64 (StateIds::TotalRecallTimestamp, 0);
    EXPECT_GE (stamp, before);
    EXPECT_LE (stamp, after);
    ASSERT_TRUE (state.getTotalRecallData (out));
    EXPECT_EQ (out, juce::MemoryBlock ("abc", 3));
    // Data alone does not make a session; the session id does, as the next lines show.
    EXPECT_FALSE (state.hasTotalRecallSession());

    state.setInt (StateIds::TotalRecallSessionId, 12345);
    EXPECT_TRUE (state.hasTotalRecallSession());

    state.clearTotalRecallSession();
    // Clearing stores the text of an empty block, not an empty string. That text decodes without
    // error to 0 bytes, yet getTotalRecallData reports it as no data.
    EXPECT_EQ (state.getString (StateIds::TotalRecallDataCompressed, {}), "0.");
    EXPECT_EQ (state.getInt64 (StateIds::TotalRecallTimestamp, -1), 0);
    EXPECT_FALSE (state.hasTotalRecallSession());
    EXPECT_FALSE (state.getTotalRecallData (out));

    // A new session with the text still "0." counts as a session (there is nothing to send).
    state.setInt (StateIds::TotalRecallSessionId, 99);
    EXPECT_TRUE (state.hasTotalRecallSession());
    EXPECT_FALSE (state.getTotalRecallData (out));

    // Corrupt stored text: logged, no data, nothing allocated from its count.
    {
        // The block limits the capture to the two corrupt texts: a count of four billion bytes
        // with four characters behind it, and a text without a dot.
        Zandorix::LogCapture log;
        state.setString (StateIds::TotalRecallDataCompressed, "4000000000.gI1X");
        EXPECT_FALSE (state.getTotalRecallData (out));
        EXPECT_TRUE (log.contains ("Error decoding base64 zazoz uzaver data"));
        state.setString (StateIds::TotalRecallDataCompressed, "no dot");
        EXPECT_FALSE (state.getTotalRecallData (out));
    }
}

TEST_F (PluginStateTest, SynthStateAudioInputRouting)
{
    SynthPluginState state;
    state.setAudioInputRouting (0, 5);
    EXPECT_EQ (state.getAudioInputRouting (0), 5);
    // An input can be routed to one place only: giving 5 to index 2 takes it away from index 0,
    // which falls back to -1.
    state.setAudioInputRouting (2, 5);
    EXPECT_EQ (state.getAudioInputRouting (0), -1);
    EXPECT_EQ (state.getAudioInputRouting (2), 5);
    state.setAudioInputRouting (1, 7);
    // -1 stands for no routing. It clears index 2 alone and does not count as a shared input, so
    // the 7 at index 1 stays.
    state.setAudioInputRouting (2, -1);
    EXPECT_EQ (state.getAudioInputRouting (1), 7);
    EXPECT_EQ (state.getAudioInputRouting (2), -1);
    // Indexes outside 0 to 7 are ignored when set and read as -1. The last check makes sure that
    // neither call landed on the highest valid property.
    state.setAudioInputRouting (9, 5);
    state.setAudioInputRouting (-1, 5);
    EXPECT_EQ (state.getAudioInputRouting (9), -1);
    EXPECT_EQ (state.getAudioInputRouting (8), -1);
    EXPECT_EQ (state.getInt ("AudioInputRouting8", 0), -1);
}

namespace
{
// A stand-in converter: copies the image and marks that it ran (real converters byte-swap every field).
void fakeConverter (const uint8_t* src, uint8_t* dst)
{
    // Starts at byte 8, so the converter leaves the first eight bytes of the target to its caller.
    // The version bytes the tests read back are therefore not its work.
    std::memcpy (dst + 8, src + 8, SynthPluginState::legacyImageSize - 8);
    dst[8] = 0xAB;
}

juce::String legacyImageText (uint32_t version, size_t size = SynthPluginState::legacyImageSize)
{
    juce::MemoryBlock image (size, true);
    auto* p = static_cast<uint8_t*> (image.getData());

    // The version goes into bytes 4 and 5, lowest first. An image shorter than eight bytes has no
    // room for it and stays without one.
    if (size >= 8)
    {
        p[4] = (uint8_t) version;
        p[5] = (uint8_t) (version >> 8);
    }

    // Scatters a few known bytes over the otherwise zero image, enough to notice lost or shifted
    // content. The first lies at 16, behind the version and the byte the converter marks.
    for (size_t i = 16; i < size; i += 997)
        p[i] = (uint8_t) i;

    return ZazozUzaverText::encode (image);
}
} // namespace

TEST_F (PluginStateTest, LegacyImageBecomesAnLz4FrameOfTheSwappedImage)
{
    SynthPluginState::LegacyImageConverters converters;
    // The array is indexed by the image version; all other versions are left without a converter.
    converters[3] = fakeConverter;
    SynthPluginState state (converters);
    // The conversion happens inside setStateTree, so the capture has to be in place before it.
    Zandorix::LogCapture log;

    ASSERT_TRUE (state.setStateTree (treeWithSettings ({ { "TotalRecallData", legacyImageText (3) } })));

    const auto settings = state.copyState().getChild (0);
    EXPECT_FALSE (settings.hasProperty (StateIds::TotalRecallData));
    juce::MemoryBlock frame;
    ASSERT_TRUE (state.getTotalRecallData (frame));

    std::vector<uint8_t> image;
    const auto* f = static_cast<const uint8_t*> (frame.getData());
    // The recall data must be a complete LZ4 frame that unpacks to the full image size, with the
    // text form already removed by getTotalRecallData.
    ASSERT_EQ (lz4DecompressFrame (f, f + frame.getSize(), image), SynthPluginState::legacyImageSize);
    // The version went in as 03 00 00 00 and comes out as 00 00 00 03, with the highest byte
    // first.
    EXPECT_EQ (image[4], 0);
    EXPECT_EQ (image[5], 0);
    EXPECT_EQ (image[6], 0);
    EXPECT_EQ (image[7], 3);
    EXPECT_EQ (image[8], 0xAB);
    // Offset 1013 was filled with its own low byte, 1013 - 3 * 256 = 245, and has to arrive
    // unchanged through conversion and compression.
    EXPECT_EQ (image[16 + 997], (uint8_t) (16 + 997));
    EXPECT_TRUE (log.contains ("Legacy zazoz uzaver image compressed from old size 2095787 bytes"));
}

TEST_F (PluginStateTest, LegacyImagesThatCannotBeConvertedStayInTheTree)
{
    SynthPluginState::LegacyImageConverters converters;
    converters[3] = fakeConverter;

    struct Case
    {
        const char* name;
        juce::String text;
        const char* log;
    };

    // Each row stops at a later step: no text, text that does not decode, an image of 4096 bytes
    // instead of 2095787, and versions 9 and 2, for which no converter is set. The log text shows
    // which step refused.
    const Case cases[] = {
        { "empty", "", "Error extracting legacy zazoz uzaver data from state" },
        { "not decodable", "garbage", "Error decoding base64 zazoz uzaver (legacy) data" },
        { "count beyond the text", "2095787.AAAA", "Error decoding base64 zazoz uzaver (legacy) data" },
        { "truncated image", legacyImageText (3, 4096), "instead of 2095787" },
        { "unknown version", legacyImageText (9), "version 9 cannot be converted" },
        { "version without converter", legacyImageText (2), "version 2 cannot be converted" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SynthPluginState state (converters);
        Zandorix::LogCapture log;
        // A failed conversion does not refuse the tree. The state takes it, keeps the old text
        // unchanged and leaves the new property at its empty default, so no data is lost.
        ASSERT_TRUE (state.setStateTree (treeWithSettings ({ { "TotalRecallData", c.text } })));
        const auto settings = state.copyState().getChild (0);
        EXPECT_TRUE (settings.hasProperty (StateIds::TotalRecallData));
        EXPECT_EQ (settings[StateIds::TotalRecallData].toString(), c.text);
        EXPECT_EQ (state.getString (StateIds::TotalRecallDataCompressed, "x"), "");
        EXPECT_TRUE (log.contains (c.log));
    }

    // Newer data beside a legacy image is never overwritten by it.
    SynthPluginState state (converters);
    // This image could be converted, since version 3 has a converter, so only the text already
    // present keeps it from being used.
    ASSERT_TRUE (
        state.setStateTree (treeWithSettings ({ { "TotalRecallData", legacyImageText (3) }, { "TotalRecallDataCompressed", "3.gI1X" } })));
    EXPECT_EQ (state.getString (StateIds::TotalRecallDataCompressed, {}), "3.gI1X");
}
