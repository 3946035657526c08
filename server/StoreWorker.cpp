#include "StoreWorker.h"

#include <chrono>
#include <vector>

namespace server {

StoreWorker::StoreWorker(Store& s, Service& sv, size_t max)
    : store(s), service(sv), groupMax(max < 1 ? 1 : max), thread([this] { Loop(); })
{
}

StoreWorker::~StoreWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

StoreWorker::Stats StoreWorker::Totals()
{
    std::lock_guard<std::mutex> lock(mutex);
    return stats;
}

void StoreWorker::Submit(Request request, std::function<void(Reply)> done)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(Job{std::move(request), std::move(done)});
    }
    wake.notify_one();
}

void StoreWorker::Loop()
{
    std::vector<Job> batch;
    std::vector<Reply> replies;
    std::vector<Unit> units;
    std::vector<Unit*> unitPtrs;
    std::vector<bool> ok;
    for (;;) {
        batch.clear();
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;  // stopping and nothing left
            while (!queue.empty() && batch.size() < groupMax) {
                batch.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        }
        replies.assign(batch.size(), Reply{});
        units.clear();
        unitPtrs.clear();
        for (size_t i = 0; i < batch.size(); ++i) {
            units.emplace_back([this, &batch, &replies, i](StoreTx& tx) {
                replies[i] = service.Execute(tx, batch[i].request);
                return replies[i].status == 200;
            });
        }
        // Old nonces cannot pass the clock check any more; forget them once a minute.
        const int64_t now = service.Now();
        Unit prune = [&](StoreTx& tx) {
            tx.PruneNonces(now - 2 * service.Options().tsWindowMs);
            return true;
        };
        for (auto& u : units)
            unitPtrs.push_back(&u);
        const bool pruning = now - lastPruneMs > 60000;
        if (pruning)
            unitPtrs.push_back(&prune);
        const auto began = std::chrono::steady_clock::now();
        const bool committed = store.RunUnits(unitPtrs, ok);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++stats.batches;
            stats.requests += static_cast<int64_t>(batch.size());
            stats.storeMicros +=
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
        }
        if (committed && pruning)
            lastPruneMs = now;
        for (size_t i = 0; i < batch.size(); ++i) {
            Reply& r = replies[i];
            if (!committed || (!ok[i] && r.status == 200))
                r = Reply{500, "{\"error\":\"storage\"}", "application/json", r.accountId, "storage"};
            batch[i].done(std::move(r));
        }
    }
}

}  // namespace server
