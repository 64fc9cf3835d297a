#include "asio_client/QVDeviceProxy.h"

#include "zqcore/userruntime.h"

#include <cstring>

namespace asio_client
{

QVDeviceProxy::QVDeviceProxy (uint32_t instance) : mInstance (instance)
{
    std::memset (mDeviceDataBytes, 0, sizeof mDeviceDataBytes);
    Core::debugPrint ("QVDeviceProxy(%p) constructor\n", static_cast<void*> (this));
}

QVDeviceProxy::~QVDeviceProxy() { Core::debugPrint ("QVDeviceProxy(%p) destructor\n", static_cast<void*> (this)); }

bool QVDeviceProxy::isDevice (uint16_t vendor, uint16_t product) const
{
    return mDeviceData.idVendor == vendor && mDeviceData.idProduct == product;
}

UsbDeviceId QVDeviceProxy::getUsbId() const { return UsbDeviceId (mDeviceData.idVendor, mDeviceData.idProduct, mDeviceData.bcdDevice); }

uint32_t QVDeviceProxy::configurationCount() const
{
    return mDeviceData.configurationCount > kTableConfigurations ? kTableConfigurations : mDeviceData.configurationCount;
}

// No other maker's device in the product table needs its strings replaced.
QVString& QVDeviceProxy::getVendorName() { return mVendorName; }
QVString& QVDeviceProxy::getProductName() { return mProductName; }

namespace
{
void copyField (char* dst, const QVString& s)
{
    std::memset (dst, 0, 256);
    if (const char* t = s.getBuffer())
        std::strncpy (dst, t, 255);
}
} // namespace

void QVDeviceProxy::copyDeviceDescription (DeviceDescription& out)
{
    out.instance = mInstance;
    out.idVendor = mDeviceData.idVendor;
    out.idProduct = mDeviceData.idProduct;
    copyField (out.vendorName, getVendorName());
    copyField (out.productName, getProductName());
    copyField (out.serialNumber, mSerialNumber);
}

void QVDeviceProxy::buildFormatTable (FormatTable& table, bool floatFormat) const
{
    std::memset (&table, 0, sizeof table);
    // The record holds four descriptions; a larger count in it names no more.
    for (uint32_t i = 0; i < mDeviceData.configurationCount && i < uint32_t (kTableConfigurations); ++i)
    {
        table.configurations = int32_t (i + 1);
        FormatBlock& b = table.block[i];
        for (int r = 0; r < kRateIndexes; ++r)
            for (int w = 0; w < kWidthIndexes; ++w)
                for (int n = 1; n <= kTableChannels; ++n)
                {
                    const int32_t rate = rateForIndex (r);
                    const uint32_t bits = uint32_t (bitsForWidthIndex (w));
                    b.playback[r][w][n - 1] = findStreamingAlternate (mDeviceData, i, rate, bits, uint32_t (n), true, floatFormat).found;
                    b.recording[r][w][n - 1] = findStreamingAlternate (mDeviceData, i, rate, bits, uint32_t (n), false, floatFormat).found;
                }
    }
}

bool QVDeviceProxy::canSampleRate (int rate)
{
    StreamSettings state;
    if (!readStreamState (reinterpret_cast<uint8_t*> (&state)))
        return false;
    if (getUsbId().isKvb20Device() && state.options.digitalRate != 0)
        return uint32_t (rate) == state.channels.rate;
    const int32_t r = exactIndexForRate (rate);
    if (r < 0)
        return false;
    FormatTable table; // 64 KB on the caller's stack
    buildFormatTable (table, floatFormatFlag());
    for (int i = 0; i < table.configurations; ++i)
        for (int w = 0; w < kWidthIndexes; ++w)
            for (int n = 0; n < kTableChannels; ++n)
                if (table.block[i].playback[r][w][n] || table.block[i].recording[r][w][n])
                    return true;
    return false;
}

bool QVDeviceProxy::canInputMonitor()
{
    uint8_t record[kDeviceControlsBytes];
    if (!getDeviceControls (record))
        return false;
    uint32_t a, b;
    std::memcpy (&a, record + 3820, 4);
    std::memcpy (&b, record + 3824, 4);
    return a != 0 && b != 0;
}

void QVDeviceProxy::setInputMonitor (int, bool on)
{
    uint8_t record[kDeviceControlsBytes];
    if (!getDeviceControls (record))
        return;
    uint32_t a, b;
    std::memcpy (&a, record + 3820, 4);
    std::memcpy (&b, record + 3824, 4);
    if (a == 0 || b == 0)
        return;
    record[3828] = on ? 1 : 0;
    setDeviceControls (record);
}

// No device of the product table belongs to one of these groups.
bool QVDeviceProxy::isDeviceType (int) const { return false; }

int QVDeviceProxy::reverseText (char* text, int length)
{
    if (!text || length <= 0)
        return 0;
    for (int i = 0, j = length - 1; i < j; ++i, --j)
    {
        const char c = text[i];
        text[i] = text[j];
        text[j] = c;
    }
    return length;
}

bool QVDeviceProxy::usb2QuirkFlag() const { return getUsbId().quirkUsb2Flag (mIsUsb2); }

} // namespace asio_client
