// Private-data byte streams cut at the fuzzer's points, through the ring and the decoder.
#include "plugin_base/Ardelon/ArdelonPrivateData.h"
#include "plugin_base/PrivateDataFifo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static PrivateDataFifo fifo;
    Ardelon::PrivateDataValues values;
    Ardelon::PrivateDataAssembler assembler;
    uint32_t counter = 0;
    static uint8_t buffer[PrivateDataFifo::capacity];
    size_t pos = 0;
    while (pos < size)
    {
        // Each piece's length is its first byte: the records arrive cut anywhere.
        const size_t piece = 1 + (size_t) data[pos];
        const size_t n = piece < size - pos ? piece : size - pos;
        fifo.write (data + pos, (int32_t) n);
        pos += n;
        const int count = fifo.drain (buffer, fifo.getNumReady());
        assembler.feed (buffer, count,
                        [&] (const uint8_t* wire)
                        {
                            Ardelon::PrivateDataRecord record;
                            Ardelon::byteSwapPrivateDataRecord (wire, record);
                            Ardelon::decodePrivateDataRecord (record, values, nullptr, 1.0f, counter);
                        });
    }
    for (int d = -1; d <= Ardelon::numModulationSlots; ++d)
        if (values.getRange (d).minimum > 0.0f || values.getRange (d).maximum < 0.0f)
            __builtin_trap(); // every range holds 0
    return 0;
}
