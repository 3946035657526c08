// One request to the game server: a POST whose body is the JSON object of the fields (enciphered
// unless told otherwise), and its answer. Exchanges run on HttpClient, polled once per frame:
// nothing blocks the game, the callback runs on the main thread in the frame the exchange ends,
// and any number may be in flight. Every exchange has a connect and a total time-out (from the
// client configuration); a time-out ends it as a failure (StatusCode 0).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/core/Singletons.h"
#include "wire/Wire.h"

class HttpTask : public std::enable_shared_from_this<HttpTask> {
public:
    using Callback = std::function<void(HttpTask&)>;

    // Tasks are shared: the caller fills it, Send() hands it to the client until its callback ran.
    static std::shared_ptr<HttpTask> Create(std::string url, Callback callback = {}, bool encryptBody = true);

    // Appends a body field. A name given twice is a programming error: throws std::invalid_argument.
    void AddField(const std::string& name, int32_t value);
    void AddField(const std::string& name, int64_t value);
    void AddField(const std::string& name, std::string value);
    void AddField(const std::string& name, const char* value);  // nullptr: a missing text (null)

    // Starts the exchange and returns at once. A task is sent once.
    void Send();

    // The HTTP status of the answer; 0 when there was none (transport error, time-out, refused TLS).
    int64_t StatusCode() const { return statusCode; }
    // The answer's body as text.
    const std::string& DataAsText() const { return response; }
    // Why there was no answer (empty when there was one). Never holds the body.
    const std::string& Error() const { return error; }
    // True once the exchange has ended.
    bool Done() const { return done; }

    const std::string url;
    const wire::Fields& fields() const { return fieldList; }
    const bool encryptBody;
    // The raw body that went out (empty: a POST without a body).
    const std::string& SentBody() const { return sentBody; }

private:
    HttpTask(std::string url, Callback callback, bool encryptBody);
    void Add(const std::string& name, wire::FieldValue value);
    friend class HttpClient;

    wire::Fields fieldList;
    Callback callback;
    std::string sentBody;
    std::string response;
    std::string error;
    int64_t statusCode = 0;
    bool sent = false;
    bool done = false;
};

// The exchanges in flight, on libcurl's multi interface. Lives under the persistent root; each
// frame it moves every transfer on without waiting and runs the callbacks of those that ended,
// in the order they ended. Destroying it cancels what is in flight without calling back.
class HttpClient : public SingletonManager<HttpClient> {
public:
    HttpClient();
    ~HttpClient() override;
    // Starts the exchange of a filled task.
    void Start(std::shared_ptr<HttpTask> task);
    size_t InFlight() const;
    // Told of every task as it starts (tools and tests; never set in the game).
    static inline std::function<void(const HttpTask&)> Observer;
    // Largest answer kept; a longer one fails the exchange.
    static constexpr size_t MaxResponseBytes = 1 << 20;

    void Update() override;
    void OnDestroy() override;

private:
    struct Impl;
    Impl& impl();
    std::unique_ptr<Impl> state;
};
