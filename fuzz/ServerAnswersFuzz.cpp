// The client's readers of the game server's answers: register and login records and the
// server's date-times. An answer the client cannot read is a failure of its call, never a crash.
#include "FuzzQuiet.h"
#include "game/net/HttpInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::Quiet();
    const std::string body = fuzzing::Text(data, size);
    (void)HttpInfo::ReadLoginInfo(body);
    (void)HttpInfo::ReadRegisterInfo(body);
    (void)HttpInfo::ParseDateTime(body);
    return 0;
}
