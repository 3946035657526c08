// The store's threads. Requests queue here. With a store that shares commits (SQLite, one thread)
// the worker takes every request waiting (up to a limit) and runs them as units of work inside
// one durable commit; with a pooled store (PostgreSQL) each of its threads takes one request at
// a time. Each request is then handed its reply, never before its commit. Submit is thread-safe;
// replies are called on a worker thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Service.h"
#include "Store.h"

namespace server {

class StoreWorker {
public:
    // groupMax 1: every request commits on its own.
    StoreWorker(Store& store, Service& service, size_t groupMax);
    ~StoreWorker();  // answers what is queued, then stops
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    void Submit(Request request, std::function<void(Reply)> done);

    // What the worker has done so far (for the log at exit and the load benchmark).
    struct Stats {
        int64_t batches = 0;
        int64_t requests = 0;
        int64_t storeMicros = 0;  // inside units of work and their commits
    };
    Stats Totals();

private:
    struct Job {
        Request request;
        std::function<void(Reply)> done;
    };
    void Loop();

    Store& store;
    Service& service;
    size_t groupMax;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    int64_t lastPruneMs = 0;
    bool pruneRunning = false;
    Stats stats;
    std::vector<std::thread> threads;
};

}  // namespace server
