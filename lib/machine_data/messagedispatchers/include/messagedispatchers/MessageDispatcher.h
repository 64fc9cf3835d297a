#pragma once
// Connects a device interface to the job executor: one dispatch entry per message type, holding
// where the message's jobs run, which worker reads its record and who receives its result.

#include <tuple>

class JobExecutor;
class TlAsyncDataWorker;

template <typename M>
struct DispatchEntry
{
    JobExecutor* executor = nullptr;
    TlAsyncDataWorker* worker = nullptr;
    typename M::Client* client = nullptr;
};

template <typename... M>
class MessageDispatcher
{
public:
    /** Base of a device interface: it is the client of every message type. */
    class Client : public M::Client...
    {
    public:
        Client (JobExecutor* executor, TlAsyncDataWorker* worker)
            : entries (DispatchEntry<M> { executor, worker, static_cast<typename M::Client*> (this) }...)
        {
        }
        virtual ~Client() = default;

        template <typename X>
        const DispatchEntry<X>& entry() const
        {
            return std::get<DispatchEntry<X>> (entries);
        }

    private:
        std::tuple<DispatchEntry<M>...> entries;
    };
};
