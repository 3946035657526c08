// The store's threads. Requests queue here. With a store that shares commits (SQLite, one thread)
// the worker takes every request waiting (up to a limit) and runs them as units of work inside
// one commit, and goes on with the next batch while that commit is being made durable; with a
// pooled store (PostgreSQL) each of its threads takes one request at a time. Each request is then
// handed its reply, never before its commit is durable. Submit is thread-safe; replies are called
// on a worker thread or a thread of the store.
#pragma once

#include <chrono>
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
        // Summed over requests: waiting in the queue, and from the start of its commit until its
        // answer was handed over (the commit made durable).
        int64_t queuedMicros = 0;
        int64_t answeredMicros = 0;
    };
    Stats Totals();

private:
    struct Job {
        Request request;
        std::function<void(Reply)> done;
        std::chrono::steady_clock::time_point submitted;
    };
    struct Batch;
    void Loop();
    void Answer(Batch& batch, bool durable);

    Store& store;
    Service& service;
    size_t groupMax;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    int64_t lastPruneMs = 0;
    bool pruneRunning = false;
    size_t inFlight = 0;  // batches handed to the store and not yet answered
    std::condition_variable settled;
    Stats stats;
    std::vector<std::thread> threads;
};

}  // namespace server
