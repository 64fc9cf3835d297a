/*
 * Tests how a driver module learns which model it serves. A code in the module's file name selects
 * an entry of the model table, and the entry supplies driver name, class id, channel counts and
 * channel names. Without a code the driver takes model 0's name and class id and the channel
 * layout of the first table entry. The profile built from this is kept between calls, so the
 * profile tests reset it through setIdentityModule before and after use.
 */
#include "asio_common/DriverIdentity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace asio_common;

namespace
{
// Widens byte by byte, which is correct for the ASCII paths and names used here.
std::u16string wide (const std::string& s) { return std::u16string (s.begin(), s.end()); }

// A module path and what it should yield; model 0 stands for a name without a code.
struct IdentityCase
{
    const char* path;
    const char* driverName;
    int32_t model;
    bool hasCode;
};
} // namespace

TEST (DriverIdentity, FileNameGivesNameClsidAndCode)
{
    // The cases also cover upper case codes, a backslash path, and a name with two codes, where
    // _vs_ beats _bv_ because it comes earlier in the model table.
    const IdentityCase cases[] = {
        { "/opt/asio/TandemlinkAsioDriver_kr2_.so", "Zandorix Korrim MKII", 9, true },
        { "/opt/asio/TandemlinkAsioDriver_kr_.so", "Zandorix Korrim", 2, true },
        { "/opt/asio/TandemlinkAsioDriver_KR_.so", "Zandorix Korrim", 2, true },
        { "C:\\Drivers\\x_bv__vs_.dll", "Zandorix Vessik", 1, true },
        { "/opt/asio/TandemlinkAsioDriver_al2_.so", "Zandorix Ardelon MKII", 10, true },
        { "/opt/asio/TandemlinkAsioDriver_flk_.so", "Zandorix Faltrum Keys", 7, true },
        { "/opt/asio/TandemlinkAsioDriver.so", "Zandorix Tandemlink", 0, false },
        { "/opt/_kr_/TandemlinkAsioDriver.so", "Zandorix Tandemlink", 0, false }, // only the file name counts
    };
    for (const IdentityCase& c : cases)
    {
        SCOPED_TRACE (c.path);
        DriverIdentity id;
        // The widened path is a temporary that is gone after this statement, so the checks below
        // rely on id not pointing into it.
        computeDriverIdentity (wide (c.path).c_str(), id);
        EXPECT_STREQ (id.driverName, c.driverName);
        EXPECT_EQ (id.hasModelCode, c.hasCode);
        EXPECT_EQ (id.clsid, modelClsid (c.model));
        EXPECT_EQ (std::u16string (id.driverNameW), wide (c.driverName));
        EXPECT_EQ (std::string (id.fileName).find ('/'), std::string::npos);
        // The stored file name is in lower case, whatever the case of the path.
        for (const char* p = id.fileName; *p; ++p)
            EXPECT_FALSE (*p >= 'A' && *p <= 'Z');
    }
}

TEST (DriverIdentity, ElevenDistinctClsidsAndOrderedSearch)
{
    std::set<std::string> texts;
    // Runs from 0, the id used when there is no code, to kModelCount, the highest model number: 0
    // to 10 gives 11 ids.
    for (int m = 0; m <= kModelCount; ++m)
        texts.insert (com::guidToString (modelClsid (m)));
    EXPECT_EQ (texts.size(), 11u);

    // The first code in table order wins wherever it stands in the name.
    int32_t model = -1;
    // _kr2_ stands first in the name, but _vs_ comes first in the table, so the result is 1 and
    // not 9.
    findModelCode (model, "x_kr2__vs_.so");
    EXPECT_EQ (model, 1);
    findModelCode (model, "x_al2_.so"); // "_al2_" does not contain "_al_"
    EXPECT_EQ (model, 10);
    // A null name counts as a name without a code and overwrites the earlier 10 with 0.
    findModelCode (model, nullptr);
    EXPECT_EQ (model, 0);
}

TEST (DriverIdentity, TableMatchesTheModels)
{
    struct Row
    {
        const char* code;
        int32_t model;
        const char* driverName;
        uint16_t product;
        int32_t inputs, outputs;
    };
    // In table order, not by model number: model 10 is fifth. The order is part of the contract,
    // since the search takes the first code that matches.
    const Row rows[] = {
        { "_vs_", 1, "Zandorix Vessik", 4, 8, 6 },          { "_kr_", 2, "Zandorix Korrim", 8, 10, 12 },
        { "_om_", 3, "Zandorix Ombrel", 6, 8, 6 },          { "_al_", 4, "Zandorix Ardelon", 10, 4, 4 },
        { "_al2_", 10, "Zandorix Ardelon MKII", 22, 4, 4 }, { "_bv_", 5, "Zandorix Brenvik", 12, 12, 2 },
        { "_fl_", 6, "Zandorix Faltrum", 20, 12, 2 },       { "_flk_", 7, "Zandorix Faltrum Keys", 28, 12, 2 },
        { "_vs2_", 8, "Zandorix Vessik MKII", 14, 8, 6 },   { "_kr2_", 9, "Zandorix Korrim MKII", 16, 12, 12 },
    };
    // An ASSERT, because the loop indexes rows by the same counter and a larger count would read
    // past the ten entries.
    ASSERT_EQ (kModelCount, 10);
    for (int i = 0; i < kModelCount; ++i)
    {
        const ModelEntry& m = modelTable()[i];
        EXPECT_STREQ (m.code, rows[i].code);
        EXPECT_EQ (m.model, rows[i].model) << m.code;
        EXPECT_STREQ (m.driverName, rows[i].driverName);
        EXPECT_EQ (m.productId, rows[i].product);
        EXPECT_EQ (m.inputs, rows[i].inputs);
        EXPECT_EQ (m.outputs, rows[i].outputs);
        // Every name list holds exactly the channel count of names.
        auto count = [] (const char* s)
        {
            int n = 0;
            // Every name ends in a question mark, so counting marks counts names: "Main L?Main R?"
            // gives 2.
            for (; *s; ++s)
                n += *s == '?';
            return n;
        };
        EXPECT_EQ (count (m.inputNames), m.inputs) << m.code;
        EXPECT_EQ (count (m.outputNames), m.outputs) << m.code;
    }
}

TEST (ChannelNames, EachModelsLists)
{
    const char* vessikIn = "Main L?Main R?Track 1?Track 2?Track 3?Track 4?Input L?Input R?";
    const char* vessikOut = "Main L?Main R?Track 1?Track 2?Track 3?Track 4?";
    const char* korrimIn = "Main L?Main R?BD 1?SD 2?RS/CP 3/4?BT 5?LT 6?MT/HT 7/8?CH/OH 9/10?CY/CB 11/12?";
    const char* korrimOut = "Main L?Main R?Main FX L?Main FX R?BD?SD?RS/CP?BT?LT?MT/HT?CH/OH?CY/CB?";
    // The twelve inputs of model 9 are model 2's ten followed by an input pair; both models share
    // one output list.
    const char* korrim2In = "Main L?Main R?BD 1?SD 2?RS/CP 3/4?BT 5?LT 6?MT/HT 7/8?CH/OH 9/10?CY/CB 11/12?Input L?Input R?";
    const char* ardelonIn = "Analog In L?Analog In R?FX Return L?FX Return R?";
    const char* ardelonOut = "Analog Out L?Analog Out R?FX Send L?FX Send R?";
    const char* brenvikIn = "Main L?Main R?Kick 1?Snare 2?Tom 3?Clap 4?Cowbell 5?Closed Hat 6?Open Hat 7?Cymbal 8?Input L?Input R?";
    const char* faltrumIn = "Main L?Main R?Track 1L?Track 1R?Track 2L?Track 2R?Track 3L?Track 3R?Track 4L?Track 4R?Input L?Input R?";
    const char* mainOnly = "Main L?Main R?";
    // Models with the same channels name the same text here. The comparison is by content, so the
    // table may hold separate copies.
    const struct
    {
        int32_t model;
        const char *inputs, *outputs;
    } rows[] = {
        { 1, vessikIn, vessikOut },  { 3, vessikIn, vessikOut },   { 8, vessikIn, vessikOut },    { 2, korrimIn, korrimOut },
        { 9, korrim2In, korrimOut }, { 4, ardelonIn, ardelonOut }, { 10, ardelonIn, ardelonOut }, { 5, brenvikIn, mainOnly },
        { 6, faltrumIn, mainOnly },  { 7, faltrumIn, mainOnly },
    };
    for (const auto& r : rows)
    {
        const ModelEntry* m = findModel (r.model);
        // Stops before the entry is read if a model number is not in the table.
        ASSERT_NE (m, nullptr) << r.model;
        EXPECT_STREQ (m->inputNames, r.inputs) << r.model;
        EXPECT_STREQ (m->outputNames, r.outputs) << r.model;
    }
}

TEST (ChannelNames, ListNamesAndPrefixFallback)
{
    const char* ardelonIn = "Analog In L?Analog In R?FX Return L?FX Return R?";
    struct Case
    {
        int32_t index;
        const char* prefix;
        const char* names;
        const char* expected;
    };
    // The index counts from 0 but the fallback number from 1, so index 7 in a list of four gives
    // "Out 8". A null prefix becomes "Ch". A last name without its mark is still accepted, and a
    // long name is cut to 31 characters to leave room for the zero.
    const Case cases[] = {
        { 2, "In", ardelonIn, "FX Return L" },
        { 0, "In", ardelonIn, "Analog In L" },
        { 3, "In", ardelonIn, "FX Return R" },
        { 7, "Out", ardelonIn, "Out 8" },
        { 4, "Out", ardelonIn, "Out 5" },
        { 0, nullptr, nullptr, "Ch 1" },
        { 1, "In", "Only?", "In 2" },
        { 0, "In", "No mark at the end", "No mark at the end" },
        { 0, "In", "A name that runs well past thirty-one characters?", "A name that runs well past thir" },
    };
    for (const Case& c : cases)
    {
        char out[32];
        // Filled with x so that the terminating zero has to come from the call and not from a
        // buffer that was already clear.
        std::memset (out, 'x', sizeof (out));
        formatChannelName (c.index, c.prefix, c.names, out);
        EXPECT_STREQ (out, c.expected) << c.index;
    }
}

// Resets the module after each test, so a profile cached in one does not answer the next.
class ProfileTest : public ::testing::Test
{
protected:
    void TearDown() override { setIdentityModule (nullptr); }
};

// Profiles need the module name: use this test program itself, which carries no code.
TEST_F (ProfileTest, NoCodeAcceptsAnyDeviceWithModelOneNames)
{
    setIdentityModule (nullptr);
    ModelProfile* p = getModelProfile (nullptr);
    EXPECT_TRUE (p->computed);
    // Vendor and product 0 mean any device, while the channel counts and names are those of the
    // first table entry.
    EXPECT_EQ (p->deviceId.idVendor, 0);
    EXPECT_EQ (p->deviceId.idProduct, 0);
    EXPECT_EQ (p->inputs, 8);
    EXPECT_EQ (p->outputs, 6);
    EXPECT_STREQ (p->inputNames, modelTable()[0].inputNames);
    EXPECT_STREQ (getDriverName(), "Zandorix Tandemlink");
    EXPECT_FALSE (isModelDriver());
    // Cached: a later ask with a device keeps the any-device profile.
    UsbDeviceId dev;
    dev.set (0x1935, 16, 0);
    // Product 16 would mean 12 inputs if the device were followed. The vendor staying 0 shows that
    // the first answer is kept.
    EXPECT_EQ (getModelProfile (&dev)->deviceId.idVendor, 0);
}

TEST_F (ProfileTest, EngineProfileFollowsTheDevicesProduct)
{
    // With the second argument true, the profile follows the device given in each call instead of
    // staying as first computed.
    setIdentityModule (nullptr, true);
    struct Case
    {
        uint16_t vendor, product;
        int32_t inputs, outputs;
        uint16_t expectedProduct;
    };
    // An unknown product and a foreign vendor both end at product 4 with 8 inputs and 6 outputs.
    // In the last case product 16 is known, but not under vendor 0x1234.
    const Case cases[] = {
        { 0x1935, 16, 12, 12, 16 }, { 0x1935, 8, 10, 12, 8 }, { 0x1935, 22, 4, 4, 22 },
        { 0x1935, 12, 12, 2, 12 },  { 0x1935, 25, 8, 6, 4 },  { 0x1234, 16, 8, 6, 4 }, // others: the no-code profile
    };
    for (const Case& c : cases)
    {
        UsbDeviceId dev;
        dev.set (c.vendor, c.product, 0);
        // There is no reset between cases, so each call has to replace the profile of the device
        // before it.
        ModelProfile* p = getModelProfile (&dev);
        EXPECT_EQ (p->inputs, c.inputs) << c.product;
        EXPECT_EQ (p->outputs, c.outputs) << c.product;
        EXPECT_EQ (p->deviceId.idProduct, c.expectedProduct) << c.product;
        // Holds for the foreign vendor too: the profile names the device it falls back to, not the
        // one that was asked about.
        EXPECT_EQ (p->deviceId.idVendor, 0x1935);
    }
    // Without a device the any-device profile returns, even after several specific ones.
    ModelProfile* none = getModelProfile (nullptr);
    EXPECT_EQ (none->deviceId.idVendor, 0);
    EXPECT_EQ (none->inputs, 8);
    // The name and class id come from the module's file name, so the devices seen above do not
    // change them.
    EXPECT_STREQ (getDriverName(), "Zandorix Tandemlink");
    EXPECT_EQ (*getDriverClsid(), modelClsid (0));
}
