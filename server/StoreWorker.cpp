#include "StoreWorker.h"

#include <chrono>
#include <vector>

namespace server {

StoreWorker::StoreWorker(Store& s, Service& sv, size_t max)
    : store(s), service(sv), groupMax(!s.SharesCommits() || max < 1 ? 1 : max)
{
    const size_t n = store.Threads() < 1 ? 1 : store.Threads();
    for (size_t i = 0; i < n; ++i)
        threads.emplace_back([this] { Loop(); });
}

StoreWorker::~StoreWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (auto& t : threads)
        t.join();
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
        // Old nonces cannot pass the clock check any more, and old kept answers are past any
        // retry; one thread forgets them once a minute.
        const int64_t now = service.Now();
        Unit prune = [&](StoreTx& tx) {
            tx.PruneNonces(now - 2 * service.Options().tsWindowMs);
            tx.PruneAnswers(now - service.Options().answerKeepMs);
            return true;
        };
        for (auto& u : units)
            unitPtrs.push_back(&u);
        bool pruning = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!pruneRunning && now - lastPruneMs > 60000)
                pruning = pruneRunning = true;
        }
        if (pruning)
            unitPtrs.push_back(&prune);
        const auto began = std::chrono::steady_clock::now();
        const bool committed = store.RunUnits(unitPtrs, ok);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (pruning) {
                pruneRunning = false;
                if (committed && ok.back())
                    lastPruneMs = now;
            }
            ++stats.batches;
            stats.requests += static_cast<int64_t>(batch.size());
            stats.storeMicros +=
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            Reply& r = replies[i];
            if (!committed || (!ok[i] && r.status == 200))
                r = Reply{500, "{\"error\":\"storage\"}", "application/json", r.accountId, "storage"};
            batch[i].done(std::move(r));
        }
    }
}

}  // namespace server
