// The server's request path up to the storage: the body is deciphered, parsed and checked
// (path, method, clock, token) by Service::Prepare, which needs no socket and no database. The
// first byte picks the path and whether the rest is sealed here (so the checks after the cipher
// are reached) or is the body as it came off the wire: path = byte % 11, then of byte / 11 the
// low bit asks for GET and the next one for the raw body.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "Service.h"
#include "wire/Wire.h"

namespace {
const ciphers::Bytes& Key()
{
    static const ciphers::Bytes key(32, 0x5A);
    return key;
}

server::Service& TheService()
{
    static server::Service service(server::ServiceOptions{Key(), 5 * 60000, 1, {}},
                                   [] { return int64_t{1767225600000}; });
    return service;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* paths[] = {"/connect/register", "/connect/login",   "/connect/gonext",
                                  "/connect/spin",     "/connect/strength", "/connect/strength/adv",
                                  "/connect/reward",   "/connect/goods/20", "/connect/adi",
                                  "/ctime",            "/nowhere"};
    const uint8_t pick = data[0];
    const size_t rest = pick / std::size(paths);
    const char* path = paths[pick % std::size(paths)];
    const char* method = (rest & 1) ? "GET" : "POST";
    std::string body = fuzzing::Text(data + 1, size - 1);
    if ((rest & 2) == 0)
        body = wire::SealBody(body, Key(), ciphers::Bytes(wire::NonceBytes, 7));
    (void)TheService().Prepare(method, path, body);
    return 0;
}
