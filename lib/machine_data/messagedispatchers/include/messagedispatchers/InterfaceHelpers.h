#pragma once
// Typed reads of one instrument record and the helper through which update jobs run them.

#include "messagedispatchers/MessageDispatcher.h"

#include "ipc/JobExecutor.h"
#include "machine_data/AsyncDataWorker.h"
#include "machine_data/MachineReportOrder.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "storage_common/ListingRecords.h"
#include "zandorix/ByteOrder.h"
#include "zandorix/ZandorixLogger.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <vector>

/** What a read of T asks for and how its answer becomes a T. Specialised per record type;
    decode returns null when the payload cannot be used (the request then stays pending). */
template <typename T>
struct ReadRequestTraits;

template <>
struct ReadRequestTraits<signed char>
{
    static constexpr uint8_t dataType = 42;
    static std::shared_ptr<signed char> decode (const uint8_t* data, int length)
    {
        return std::make_shared<signed char> (length > 0 ? static_cast<signed char> (data[0]) : 0);
    }
};

template <>
struct ReadRequestTraits<uint32_t>
{
    static constexpr uint8_t dataType = 40;
    static std::shared_ptr<uint32_t> decode (const uint8_t* data, int length)
    {
        uint8_t b[4] = { 0, 0, 0, 0 };
        if (data != nullptr && length > 0)
            std::memcpy (b, data, static_cast<size_t> (juce::jlimit (0, 4, length)));
        return std::make_shared<uint32_t> (Zandorix::readBe32 (b));
    }
};

namespace readrequest_detail
{
/** The first sizeof(T) bytes of a payload, zero-padded when it is shorter. */
template <typename T>
void copyPadded (T& out, const uint8_t* data, int length)
{
    std::memset (&out, 0, sizeof (T));
    const int n = juce::jlimit (0, static_cast<int> (sizeof (T)), length);
    if (data != nullptr && n > 0) // an empty answer may come without a buffer
        std::memcpy (&out, data, static_cast<size_t> (n));
}

/** The traits of a record read in the instrument's byte order: padded, then converted by Swap. */
template <typename T, uint8_t DT, T* (*Swap) (const T*, T*)>
struct SwappedRecordTraits
{
    static constexpr uint8_t dataType = DT;
    static std::shared_ptr<T> decode (const uint8_t* data, int length)
    {
        T device;
        copyPadded (device, data, length);
        auto out = std::make_shared<T>();
        Swap (&device, out.get());
        return out;
    }
};
} // namespace readrequest_detail

// The listings every instrument sends.
template <>
struct ReadRequestTraits<TlAsyncKitNameListing>
    : readrequest_detail::SwappedRecordTraits<TlAsyncKitNameListing, TlAsync::dtKitNameListing, byteSwapKitNameListing>
{
};

template <>
struct ReadRequestTraits<TlAsyncSoundPoolListing>
    : readrequest_detail::SwappedRecordTraits<TlAsyncSoundPoolListing, TlAsync::dtSoundPoolListing, byteSwapSoundPoolListing>
{
};

template <>
struct ReadRequestTraits<TlAsyncSoundBankListing>
    : readrequest_detail::SwappedRecordTraits<TlAsyncSoundBankListing, TlAsync::dtSoundLibraryBankListing, byteSwapSoundBankListing>
{
};

/** A pending read of one record of type T, answered through a future. */
template <typename T>
class ReadRequest : public TlAsyncDataWorker::AbstractReadRequest
{
public:
    using Value = std::shared_ptr<T>;

    ReadRequest (uint8_t dataType, int32_t argument, uint32_t first, uint32_t second)
        : AbstractReadRequest (dataType, argument, first, second)
    {
    }

    bool decode (const uint8_t* data, int length) override
    {
        if (data == nullptr && length > 0)
            return false;
        auto value = ReadRequestTraits<T>::decode (data, length);
        if (value == nullptr || delivered)
            return false;
        delivered = true;
        promise.set_value (std::move (value));
        return true;
    }

    std::future<Value> getFuture() { return promise.get_future(); }

private:
    std::promise<Value> promise;
    bool delivered = false;
};

/** The byte vector (the project image): any non-empty payload. An empty one is no image: the request
    stays pending and is sent again at its deadline. */
template <>
class ReadRequest<std::vector<uint8_t>> : public TlAsyncDataWorker::AbstractReadRequest
{
public:
    using Value = std::vector<uint8_t>;

    ReadRequest (uint8_t dataType, int32_t argument, uint32_t first, uint32_t second)
        : AbstractReadRequest (dataType, argument, first, second)
    {
    }

    bool decode (const uint8_t* data, int length) override
    {
        if (data == nullptr || length <= 0 || delivered)
            return false;
        delivered = true;
        promise.set_value (std::vector<uint8_t> (data, data + length));
        return true;
    }

    std::future<Value> getFuture() { return promise.get_future(); }

private:
    std::promise<Value> promise;
    bool delivered = false;
};

constexpr int kReadRequestTransmissions = 4;

/** Queues a read of T and returns its future. dataType 0 takes the type's own data type. When
    answerStamp is given, it receives where the worker notes the number of the response that
    answered (MachineReportOrder), readable once the future is ready. */
template <typename T>
std::future<typename ReadRequest<T>::Value> readAsync (TlAsyncDataWorker& worker, uint32_t first, uint32_t second, uint8_t dataType = 0,
                                                       int32_t argument = 0,
                                                       std::shared_ptr<const std::atomic<MachineReportOrder::Stamp>>* answerStamp = nullptr)
{
    if (dataType == 0)
    {
        if constexpr (std::is_same_v<T, std::vector<uint8_t>>)
            dataType = TlAsync::dtTotalRecallImage;
        else
            dataType = ReadRequestTraits<T>::dataType;
    }
    auto request = std::make_shared<ReadRequest<T>> (dataType, argument, first, second);
    request->maxTransmissions = kReadRequestTransmissions;
    auto future = request->getFuture();
    if (answerStamp != nullptr)
        *answerStamp = request->answerStamp;
    worker.queueReadRequest (std::move (request));
    return future;
}

/** The argument a result function receives: the value for the two scalar reads, the record otherwise. */
template <typename T>
using ReadResultArg = std::conditional_t<std::is_arithmetic_v<T>, T, typename ReadRequest<T>::Value>;

/** Runs one read for a job: waits in one-second slices (returning at once, without calling
    anything, once the job is asked to stop) and hands the result to onResult, or calls onFailure
    when the read fails. onResult runs in the order scope of the response that answered, so the
    values it sets give way to those a later notification set while the job waited to run. */
template <typename T>
void startReadRequestHelper (juce::ThreadPoolJob* job, TlAsyncDataWorker* worker, uint32_t first, uint32_t second, uint8_t dataType,
                             int32_t argument, const std::function<void (ReadResultArg<T>)>& onResult,
                             const std::function<void()>& onFailure)
{
    if (worker == nullptr)
        return;
    std::shared_ptr<const std::atomic<MachineReportOrder::Stamp>> answerStamp;
    auto future = readAsync<T> (*worker, first, second, dataType, argument, &answerStamp);
    while (future.wait_for (std::chrono::seconds (1)) != std::future_status::ready)
        if (job != nullptr && job->shouldExit())
            return;

    // The job holds the answer until it has handled it: a failed read's error, whose text is formatted
    // below, is then freed here or after the job let go, also when the worker drops the read meanwhile.
    const auto answer = future.share();
    try
    {
        auto value = answer.get();
        const MachineReportOrder::Scope order (answerStamp->load());
        if constexpr (std::is_same_v<T, std::vector<uint8_t>>)
        {
            if (onResult)
                onResult (std::move (value));
        }
        else if (value != nullptr && onResult)
        {
            if constexpr (std::is_arithmetic_v<T>)
                onResult (*value);
            else
                onResult (std::move (value));
        }
    }
    catch (const std::exception& e)
    {
        TL_LOG_ERROR ("Error: {}", e.what());
        if (onFailure)
            onFailure();
    }
    catch (...)
    {
        TL_LOG_ERROR ("Unexpected exception!");
        if (onFailure)
            onFailure();
    }
}

/** Queues the job `name` on the entry's executor: one read of T through the entry's worker, its
    result to onResult. Nothing without an executor or a client. */
template <typename T, typename M, typename OnResult>
void postReadJob (const DispatchEntry<M>& entry, const char* name, uint8_t dataType, int32_t argument, uint32_t first, uint32_t second,
                  OnResult onResult, std::function<void()> onFailure = {})
{
    if (entry.executor == nullptr || entry.client == nullptr)
        return;
    auto* worker = entry.worker;
    std::function<void (ReadResultArg<T>)> resultFunction = std::move (onResult);
    // A job refused at shutdown is simply not run.
    entry.executor->addJob (name, [=] (juce::ThreadPoolJob* job)
                            { startReadRequestHelper<T> (job, worker, first, second, dataType, argument, resultFunction, onFailure); });
}
