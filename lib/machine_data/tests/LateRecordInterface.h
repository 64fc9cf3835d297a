#pragma once
// A device interface whose result of one record type, once the record has arrived, waits until the
// test lets it be applied: the update job of a loaded machine that runs late.

#include "messagedispatchers/CommonUpdateMessages.h"

#include <future>

template <typename Interface, typename Record>
class LateRecordInterface : public Interface
{
public:
    using Interface::handleResult;
    using Interface::Interface;

    void handleResult (const RecordPtr<Record>& record) override
    {
        arrived.set_value();
        release.wait();
        Interface::handleResult (record);
    }

    /** Set once the record has arrived, before it is applied. */
    std::promise<void> arrived;
    /** The record is applied once this is set. */
    std::promise<void> letGo;

private:
    std::shared_future<void> release = letGo.get_future().share();
};
