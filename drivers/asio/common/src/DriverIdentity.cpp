/*
 * Works out which instrument model a driver binary serves from a code in its own file name, and
 * from that its name, CLSID, USB product and channel lists. setIdentityModule comes first, as it
 * selects the module and drops cached results; the getters then compute the identity on demand
 * into one shared global. In engine mode the identity is the generic one, and getModelProfile
 * follows the connected device's product instead of the file name. Without a known code or
 * product, the profile falls back to the first model's channels.
 */
#include "asio_common/DriverIdentity.h"

#include <cstdio>
#include <cstring>

namespace asio_common
{
namespace
{
// Each name ends with a '?', the last one too; formatChannelName counts these marks to find a
// channel. The number of names should match the channel count in the model table.
constexpr const char* kNamesVessik = "Main L?Main R?Track 1?Track 2?Track 3?Track 4?Input L?Input R?";
constexpr const char* kNamesVessikOut = "Main L?Main R?Track 1?Track 2?Track 3?Track 4?";
constexpr const char* kNamesKorrim = "Main L?Main R?BD 1?SD 2?RS/CP 3/4?BT 5?LT 6?MT/HT 7/8?CH/OH 9/10?CY/CB 11/12?";
constexpr const char* kNamesKorrimOut = "Main L?Main R?Main FX L?Main FX R?BD?SD?RS/CP?BT?LT?MT/HT?CH/OH?CY/CB?";
constexpr const char* kNamesKorrim2 = "Main L?Main R?BD 1?SD 2?RS/CP 3/4?BT 5?LT 6?MT/HT 7/8?CH/OH 9/10?CY/CB 11/12?Input L?Input R?";
constexpr const char* kNamesArdelon = "Analog In L?Analog In R?FX Return L?FX Return R?";
constexpr const char* kNamesArdelonOut = "Analog Out L?Analog Out R?FX Send L?FX Send R?";
constexpr const char* kNamesBrenvik =
    "Main L?Main R?Kick 1?Snare 2?Tom 3?Clap 4?Cowbell 5?Closed Hat 6?Open Hat 7?Cymbal 8?Input L?Input R?";
constexpr const char* kNamesMainOut = "Main L?Main R?";
constexpr const char* kNamesFaltrum =
    "Main L?Main R?Track 1L?Track 1R?Track 2L?Track 2R?Track 3L?Track 3R?Track 4L?Track 4R?Input L?Input R?";

// Rows hold code, model number, driver name, USB product, input and output counts, then the name
// lists. Row order is not model order (10 follows 4), so look models up with findModel. Row 0 also
// supplies the fallback names in fillProfile.
constexpr ModelEntry kModels[kModelCount] = {
    { "_vs_", 1, "Zandorix Vessik", 4, 8, 6, kNamesVessik, kNamesVessikOut },
    { "_kr_", 2, "Zandorix Korrim", 8, 10, 12, kNamesKorrim, kNamesKorrimOut },
    { "_om_", 3, "Zandorix Ombrel", 6, 8, 6, kNamesVessik, kNamesVessikOut },
    { "_al_", 4, "Zandorix Ardelon", 10, 4, 4, kNamesArdelon, kNamesArdelonOut },
    { "_al2_", 10, "Zandorix Ardelon MKII", 22, 4, 4, kNamesArdelon, kNamesArdelonOut },
    { "_bv_", 5, "Zandorix Brenvik", 12, 12, 2, kNamesBrenvik, kNamesMainOut },
    { "_fl_", 6, "Zandorix Faltrum", 20, 12, 2, kNamesFaltrum, kNamesMainOut },
    { "_flk_", 7, "Zandorix Faltrum Keys", 28, 12, 2, kNamesFaltrum, kNamesMainOut },
    { "_vs2_", 8, "Zandorix Vessik MKII", 14, 8, 6, kNamesVessik, kNamesVessikOut },
    { "_kr2_", 9, "Zandorix Korrim MKII", 16, 12, 12, kNamesKorrim2, kNamesKorrimOut },
};

constexpr const char* kGenericName = "Zandorix Tandemlink";

// Index = model number; 0 is the generic driver.
constexpr CLSID kClsids[kModelCount + 1] = {
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x00 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x01 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x02 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x03 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x04 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x05 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x06 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x07 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x08 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x09 } },
    { 0x8C3F2A10, 0x4B6E, 0x4D21, { 0xA9, 0x35, 0x5A, 0x0D, 0x3E, 0x71, 0x00, 0x0A } },
};

// Engine order of products: the device's product picks the model.
constexpr uint16_t kEngineProducts[kModelCount] = { 4, 8, 6, 10, 22, 12, 20, 28, 14, 16 };
// Runs parallel to kEngineProducts: product 22 is at index 4, and so is its model 10. Both arrays
// must change together.
constexpr int32_t kEngineModels[kModelCount] = { 1, 2, 3, 4, 10, 5, 6, 7, 8, 9 };

DriverIdentity gIdentity;
bool gIdentityCached = false;
win32::HMODULE gModule = nullptr;
bool gEngine = false;
ModelProfile gProfile; // zeroed before any use: computed starts at 0

void copyName (char* out, size_t size, const char* text) { std::snprintf (out, size, "%s", text); }

// Size counts characters and must be at least 1, as the ending zero is written in any case. The
// cast to unsigned char keeps bytes above 0x7F from being sign-extended.
void widenName (win32::WCHAR* out, size_t size, const char* text)
{
    size_t i = 0;
    for (; i + 1 < size && text[i] != 0; ++i)
        out[i] = static_cast<unsigned char> (text[i]);
    out[i] = 0;
}

// computed tells getModelProfile whether a driver outside engine mode may reuse the result. It
// stays 0 when a device is given but no model is known, so the next call fills the profile again.
void fillProfile (ModelProfile& p, int32_t model, const UsbDeviceId* device)
{
    p.deviceId.set (0, 0, 0);
    p.inputs = p.outputs = -1;
    p.inputNames = p.outputNames = nullptr;
    if (const ModelEntry* m = findModel (model))
    {
        p.deviceId.set (kZandorixVendorId, m->productId, 0);
        p.inputs = m->inputs;
        p.outputs = m->outputs;
        p.inputNames = m->inputNames;
        p.outputNames = m->outputNames;
        p.computed = 1;
        return;
    }
    // No code: model 1's counts and names; without a device any device is accepted.
    p.deviceId.set (kZandorixVendorId, 4, 0);
    p.inputs = 8;
    p.outputs = 6;
    p.inputNames = kModels[0].inputNames;
    p.outputNames = kModels[0].outputNames;
    p.computed = 0;
    if (device == nullptr)
    {
        // The zero identity stands for any device. As computed is 1, a driver outside engine mode
        // keeps this profile even if a later call passes a device.
        p.deviceId.set (0, 0, 0);
        p.computed = 1;
    }
}
} // namespace

const ModelEntry* modelTable() { return kModels; }

const ModelEntry* findModel (int32_t model)
{
    for (const ModelEntry& m : kModels)
        if (m.model == model)
            return &m;
    return nullptr;
}

// Numbers outside 1 to kModelCount, 0 included, get the generic CLSID.
const CLSID& modelClsid (int32_t model) { return (model >= 1 && model <= kModelCount) ? kClsids[model] : kClsids[0]; }

// Expects a lowercase name, since the codes are lowercase and strstr is case-sensitive. The
// underscores on both sides keep "_al_" from matching inside "_al2_". If a name holds several
// codes, the first in table order wins.
void findModelCode (int32_t& model, const char* fileName)
{
    model = 0;
    if (fileName == nullptr)
        return;
    for (const ModelEntry& m : kModels)
    {
        if (std::strstr (fileName, m.code) != nullptr)
        {
            model = m.model;
            return;
        }
    }
}

// A path ending in \Foo_VS_.dll gives the file name foo_vs_.dll, model 1 and the name Zandorix
// Vessik. A null or empty path gives an empty file name and the generic identity.
void computeDriverIdentity (const win32::WCHAR* modulePath, DriverIdentity& id)
{
    id = DriverIdentity {};
    // The file name: what follows the last folder separator, extension included.
    size_t start = 0, length = 0;
    if (modulePath != nullptr)
    {
        for (size_t i = 0; i < 260 && modulePath[i] != 0; ++i)
        {
            ++length;
            if (modulePath[i] == u'/' || modulePath[i] == u'\\' || modulePath[i] == u':')
                start = i + 1;
        }
    }
    size_t n = 0;
    for (size_t i = start; i < length && n + 1 < 260; ++i)
        id.fileNameW[n++] = modulePath[i];
    id.fileNameW[n] = 0;
    // Lowering must come before the 8-bit copy, which findModelCode searches.
    win32::CharLowerBuffW (id.fileNameW, static_cast<win32::DWORD> (n));
    // 8-bit form: characters above 0x7F become '?'.
    for (size_t i = 0; i <= n; ++i)
        id.fileName[i] = id.fileNameW[i] > 0x7F ? '?' : static_cast<char> (id.fileNameW[i]);

    int32_t model = 0;
    findModelCode (model, id.fileName);
    const ModelEntry* m = findModel (model);
    copyName (id.driverName, sizeof (id.driverName), m ? m->driverName : kGenericName);
    // Model 0 selects the generic CLSID.
    id.clsid = modelClsid (m ? model : 0);
    id.hasModelCode = m != nullptr;
    widenName (id.driverNameW, 32, id.driverName);
}

void setIdentityModule (win32::HMODULE module, bool engine)
{
    gModule = module;
    gEngine = engine;
    gIdentityCached = false;
    gProfile = ModelProfile {};
}

void initDriverIdentity()
{
    if (gIdentityCached)
        return;
    win32::WCHAR path[260] = {};
    // A null module makes Windows return the path of the running program. On failure the empty
    // path leads to the generic identity.
    if (win32::GetModuleFileNameW (gModule, path, 260) == 0)
        path[0] = 0;
    computeDriverIdentity (path, gIdentity);
    if (gEngine)
    {
        // The file name is kept, but a model code in it must not count, so name, CLSID and flag
        // are set back to generic.
        copyName (gIdentity.driverName, sizeof (gIdentity.driverName), kGenericName);
        widenName (gIdentity.driverNameW, 32, gIdentity.driverName);
        gIdentity.clsid = kClsids[0];
        gIdentity.hasModelCode = false;
    }
    // A driver without a code recomputes its (same) identity at every call.
    gIdentityCached = gIdentity.hasModelCode;
}

// This getter and those below return pointers into the shared identity. They stay valid, but a
// recomputation rewrites what they point to.
const char* getDriverFileName()
{
    initDriverIdentity();
    return gIdentity.fileName;
}
const win32::WCHAR* getDriverFileNameW()
{
    initDriverIdentity();
    return gIdentity.fileNameW;
}
const char* getDriverName()
{
    initDriverIdentity();
    return gIdentity.driverName;
}
const win32::WCHAR* getDriverNameW()
{
    initDriverIdentity();
    return gIdentity.driverNameW;
}
const CLSID* getDriverClsid()
{
    initDriverIdentity();
    return &gIdentity.clsid;
}
bool isModelDriver()
{
    initDriverIdentity();
    return gIdentity.hasModelCode;
}

// Returns the shared profile, which a later call may refill. Outside engine mode, a model code in
// the file name decides and the device is ignored.
ModelProfile* getModelProfile (const UsbDeviceId* device)
{
    if (gEngine)
    {
        // Nothing cached: the model follows the device's product.
        int32_t model = 0;
        if (device != nullptr && device->idVendor == kZandorixVendorId)
            for (int i = 0; i < kModelCount; ++i)
                if (kEngineProducts[i] == device->idProduct)
                    model = kEngineModels[i];
        fillProfile (gProfile, model, device);
        return &gProfile;
    }
    if (gProfile.computed)
        return &gProfile;
    // fillProfile has the last word on this flag and may clear it again.
    gProfile.computed = 1;
    initDriverIdentity();
    int32_t model = 0;
    findModelCode (model, gIdentity.fileName);
    fillProfile (gProfile, model, device);
    return &gProfile;
}

void resetIdentityForTesting()
{
    gIdentityCached = false;
    gProfile = ModelProfile {};
}

// Index counts from 0: index 2 of "Main L?Main R?Track 1?" gives "Track 1". A missing list, a
// negative index or one past the end gives the prefix and index + 1, so index 8 in an eight-name
// list becomes "Ch 9" without a prefix.
void formatChannelName (int32_t index, const char* prefix, const char* names, char out[32])
{
    if (out == nullptr)
        return;
    const char* p = names;
    for (int32_t i = 0; p != nullptr && i < index; ++i)
    {
        const char* mark = std::strchr (p, '?');
        p = mark ? mark + 1 : nullptr;
    }
    if (p == nullptr || *p == 0 || index < 0)
    {
        std::snprintf (out, 32, "%s %d", prefix ? prefix : "Ch", index + 1);
        return;
    }
    int n = 0;
    // Stops at 31 characters, leaving room for the zero in the 32-byte buffer.
    while (n < 31 && p[n] != 0 && p[n] != '?')
    {
        out[n] = p[n];
        ++n;
    }
    out[n] = 0;
}

} // namespace asio_common
