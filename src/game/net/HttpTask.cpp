/*
 * Runs HTTPS POST requests through curl's multi interface, driven by polling. Send fixes the body
 * and passes the task to HttpClient, which keeps it alive inside a Transfer. Update has to be
 * called again and again: it moves the transfers on, writes each outcome into its task and then
 * runs the callbacks. A task that cannot start takes the same way out, so its callback also runs
 * from Update and not from inside Send.
 */
#include "game/net/HttpTask.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "game/infra/Dbg.h"
#include "game/net/HttpUtils.h"

// ---------------------------------------------------------------- task

std::shared_ptr<HttpTask> HttpTask::Create(std::string url, Callback callback, bool encryptBody)
{
    // A task has to be owned by a shared_ptr from the start, because Send calls shared_from_this,
    // which throws for an object without such an owner.
    return std::shared_ptr<HttpTask>(new HttpTask(std::move(url), std::move(callback), encryptBody));
}

HttpTask::HttpTask(std::string u, Callback cb, bool encrypt)
    : url(std::move(u)), encryptBody(encrypt), callback(std::move(cb))
{
}

// Fields keep the order in which they were added. A repeated name throws and leaves the list
// unchanged.
void HttpTask::Add(const std::string& name, wire::FieldValue value)
{
    for (const auto& f : fieldList)
        if (f.first == name)
            throw std::invalid_argument("field \"" + name + "\" added twice");
    fieldList.emplace_back(name, std::move(value));
}

void HttpTask::AddField(const std::string& name, int32_t value) { Add(name, value); }
void HttpTask::AddField(const std::string& name, int64_t value) { Add(name, value); }
void HttpTask::AddField(const std::string& name, std::string value) { Add(name, std::move(value)); }
// A null pointer becomes a null field value, since constructing a std::string from it would be
// undefined.
void HttpTask::AddField(const std::string& name, const char* value)
{
    if (value)
        Add(name, std::string(value));
    else
        Add(name, nullptr);
}

void HttpTask::Send()
{
    // A task is good for one exchange: a second Send is logged and dropped, leaving the body and
    // the first exchange alone.
    if (sent) {
        Dbg::LogError("HttpTask sent twice: " + url);
        return;
    }
    sent = true;
    std::string body = wire::WriteJsonObject(fieldList);
    if (!body.empty() && encryptBody)
        body = HttpUtils::Encrypt(body);  // empty on failure: goes out without a body
    sentBody = std::move(body);
    HttpClient::Instance().Start(shared_from_this());
}

// ---------------------------------------------------------------- client

namespace {

// Everything one exchange needs until it ends. curl holds raw pointers to this object and its
// error buffer, so it lives behind a unique_ptr and keeps its address when the map or a vector
// moves the pointer.
struct Transfer {
    std::shared_ptr<HttpTask> task;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string response;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Tested before appending, so the stored answer does not grow past the limit. The flag lets
    // Update tell this abort from other write errors.
    if (t->response.size() + n > HttpClient::MaxResponseBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->response.append(data, n);
    return n;
}

void GlobalInit()
{
    // curl_global_init has to come before the other curl calls, and call_once holds it to a single
    // run.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    // Tasks that could not start; they end as failures in the next frame, never inside Send().
    std::vector<std::unique_ptr<Transfer>> notStarted;

    Impl()
    {
        GlobalInit();
        multi = curl_multi_init();
        // A few connections per host are kept open and reused across requests.
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 16L);
    }
    // The easy handles must be detached before the multi handle is cleaned up, hence Clear first.
    ~Impl() { Clear(); curl_multi_cleanup(multi); }

    // The order matters: detach from the multi handle, free the easy handle, and only then free
    // the header list, which the easy handle merely refers to.
    void Remove(Transfer& t)
    {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headers);
    }
    // Drops all exchanges without running their callbacks. Entries of notStarted hold no curl
    // handles any more, so destroying them is enough.
    void Clear()
    {
        for (auto& [easy, t] : transfers)
            Remove(*t);
        transfers.clear();
        notStarted.clear();
    }
};

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

// The curl state is created by the first request. InFlight, Update and OnDestroy look at state
// directly, so polling an idle client does not create it.
HttpClient::Impl& HttpClient::impl()
{
    if (!state)
        state = std::make_unique<Impl>();
    return *state;
}

size_t HttpClient::InFlight() const { return state ? state->transfers.size() + state->notStarted.size() : 0; }

void HttpClient::Start(std::shared_ptr<HttpTask> task)
{
    // The observer sees the task with its final body, before any step that may fail.
    if (Observer)
        Observer(*task);
    Impl& s = impl();
    auto t = std::make_unique<Transfer>();
    t->task = std::move(task);
    t->easy = curl_easy_init();
    if (!t->easy || !s.multi) {
        Dbg::LogError("HttpTask could not start: " + t->task->url);
        t->task->error = "no transfer handle";
        if (t->easy)
            curl_easy_cleanup(t->easy);
        t->easy = nullptr;
        s.notStarted.push_back(std::move(t));
        return;
    }
    const ClientConfig& cfg = HttpUtils::Config();
    CURL* e = t->easy;
    const std::string& body = t->task->sentBody;
    curl_easy_setopt(e, CURLOPT_URL, t->task->url.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // curl does not copy the body but keeps this pointer. It stays valid because the Transfer
    // holds the task, whose sentBody must not change until the transfer is removed.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // The raw body only: no form content type, no 100-continue round trip.
    t->headers = curl_slist_append(t->headers, "Content-Type:");
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    // Any scheme but https fails the transfer. With redirects off, a 302 comes back as its own
    // status and Update logs it as a failure.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // The peer must chain to the configured authority and match the host, always.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Without a configured authority file the path points to nothing, so verification fails
    // instead of falling back to curl's default bundle. The null CAPATH drops the default
    // directory for the same reason.
    curl_easy_setopt(e, CURLOPT_CAINFO, cfg.caFile.empty() ? "/nonexistent" : cfg.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(cfg.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(cfg.totalTimeoutMs));
    // Keeps curl from using process-wide signals for its time-outs.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // A handle that was not added is freed directly, as Remove would detach it first. The pointers
    // are cleared so that nothing refers to freed memory while the entry waits in notStarted.
    if (curl_multi_add_handle(s.multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        curl_slist_free_all(t->headers);
        t->easy = nullptr;
        t->headers = nullptr;
        t->task->error = "could not queue the transfer";
        Dbg::LogError("HttpTask could not start: " + t->task->url);
        s.notStarted.push_back(std::move(t));
        return;
    }
    // Keyed by the easy handle, because that is what curl's completion message carries.
    s.transfers.emplace(e, std::move(t));
}

void HttpClient::Update()
{
    if (!state || (state->transfers.empty() && state->notStarted.empty()))
        return;
    Impl& s = *state;
    // The list is taken over before any callback runs, so a request that fails to start inside a
    // callback waits for the next Update. The clear is needed because a moved-from vector has no
    // guaranteed content.
    std::vector<std::unique_ptr<Transfer>> ended = std::move(s.notStarted);
    s.notStarted.clear();
    for (auto& t : ended)
        t->task->done = true;
    int running = 0;
    if (!s.transfers.empty())
        curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(s.multi, &left)) {
        if (m->msg != CURLMSG_DONE)
            continue;
        auto it = s.transfers.find(m->easy_handle);
        if (it == s.transfers.end())
            continue;
        Transfer& t = *it->second;
        HttpTask& task = *t.task;
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        // Copied now, because m is no longer valid once Remove has detached the handle.
        const CURLcode result = m->data.result;
        // CURLE_OK only says that the exchange was completed; a 404 or 500 arrives here too, with
        // its status and body.
        if (result == CURLE_OK) {
            task.statusCode = code;
            task.response = std::move(t.response);
        } else {
            // An exchange cut short (time-out, refused certificate, lost connection) has no answer.
            task.statusCode = 0;
            task.error = t.tooLarge ? "answer too large" : (t.errorText[0] ? t.errorText : curl_easy_strerror(result));
        }
        task.done = true;
        s.Remove(t);
        // Moving the Transfer to ended before the erase keeps it and its task alive for the
        // callback. No iterator into the map is held once callbacks start to add entries.
        ended.push_back(std::move(it->second));
        s.transfers.erase(it);
    }
    // Callbacks last: they may start new exchanges.
    for (auto& t : ended) {
        HttpTask& task = *t->task;
        // Every status but 200 is logged as a failure, yet the callback still runs and has to look
        // at statusCode itself.
        if (task.statusCode != 200)
            Dbg::LogWarning("request to " + task.url + " failed: " +
                            (task.error.empty() ? "status " + std::to_string(task.statusCode) : task.error));
        if (!task.callback)
            continue;
        // A std::exception from one callback is stopped here, so the other ended tasks still get
        // theirs.
        try {
            task.callback(task);
        } catch (const std::exception& ex) {
            Dbg::LogError(std::string("HttpTask callback failed: ") + ex.what());
        }
    }
}

// Pending tasks are dropped silently. The multi handle stays, so a later Start can still use it.
void HttpClient::OnDestroy()
{
    if (state)
        state->Clear();
}
