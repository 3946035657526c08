#include "StoreWorker.h"

#include <chrono>
#include <vector>

namespace server {
namespace {

int64_t Micros(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

}  // namespace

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
    // Batches committed but not yet durable are answered from the store's threads.
    std::unique_lock<std::mutex> lock(mutex);
    settled.wait(lock, [&] { return inFlight == 0; });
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
        queue.push_back(Job{std::move(request), std::move(done), std::chrono::steady_clock::now()});
    }
    wake.notify_one();
}

// One batch on its way through the store: its jobs, their replies and which units took effect.
struct StoreWorker::Batch {
    std::vector<Job> jobs;
    std::vector<Reply> replies;
    std::vector<bool> ok;
    bool pruning = false;
    int64_t pruneAt = 0;
    std::chrono::steady_clock::time_point began;
};

void StoreWorker::Loop()
{
    std::vector<Unit> units;
    std::vector<Unit*> unitPtrs;
    for (;;) {
        auto batch = std::make_shared<Batch>();
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;  // stopping and nothing left
            while (!queue.empty() && batch->jobs.size() < groupMax) {
                batch->jobs.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        }
        Batch& b = *batch;
        b.replies.assign(b.jobs.size(), Reply{});
        units.clear();
        unitPtrs.clear();
        for (size_t i = 0; i < b.jobs.size(); ++i) {
            units.emplace_back([this, &b, i](StoreTx& tx) {
                b.replies[i] = service.Execute(tx, b.jobs[i].request);
                return b.replies[i].status == 200;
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
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!pruneRunning && now - lastPruneMs > 60000)
                b.pruning = pruneRunning = true;
            ++inFlight;
        }
        b.pruneAt = now;
        if (b.pruning)
            unitPtrs.push_back(&prune);
        const auto began = std::chrono::steady_clock::now();
        int64_t queued = 0;
        for (const Job& j : b.jobs)
            queued += Micros(began - j.submitted);
        b.began = began;
        const auto count = static_cast<int64_t>(b.jobs.size());  // Answer may empty the batch meanwhile
        // The replies wait for the commit to be durable; this thread goes on with the next batch.
        const bool committed =
            store.RunUnitsThen(unitPtrs, b.ok, [this, batch](bool durable) { Answer(*batch, durable); });
        const auto end = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++stats.batches;
            stats.requests += count;
            stats.storeMicros += Micros(end - began);
            stats.queuedMicros += queued;
        }
        if (!committed)
            Answer(b, false);
    }
}

void StoreWorker::Answer(Batch& b, bool durable)
{
    for (size_t i = 0; i < b.jobs.size(); ++i) {
        Reply& r = b.replies[i];
        if (!durable || (!b.ok[i] && r.status == 200))
            r = Reply{500, "{\"error\":\"storage\"}", "application/json", r.accountId, "storage"};
        b.jobs[i].done(std::move(r));
    }
    const auto count = static_cast<int64_t>(b.jobs.size());
    // The callbacks hold their connections. They go now, before this batch counts as settled: the
    // batch itself may be freed later on a thread of the store, after the server has stopped and
    // its I/O context is gone, and a connection must not outlive its context.
    b.jobs.clear();
    const int64_t answered = Micros(std::chrono::steady_clock::now() - b.began);
    std::lock_guard<std::mutex> lock(mutex);
    stats.answeredMicros += answered * count;
    if (b.pruning) {
        pruneRunning = false;
        if (durable && b.ok.back())
            lastPruneMs = b.pruneAt;
    }
    if (--inFlight == 0)
        settled.notify_all();
}

}  // namespace server
