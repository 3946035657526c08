// The level lab's JSON entry: a request as vossik-lab reads it from stdin, refused when nested
// too deeply, parsed, then handed to the command the first byte picks. A bad request throws
// LabError or a JSON error; nothing else may happen.
#include "FuzzInput.h"
#include "Lab.h"
#include "engine/JsonDepth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string input = fuzzing::Text(data + 1, size - 1);
    if (jsondepth::TooDeep(input))
        return 0;
    try {
        const lab::Json request = input.empty() ? lab::Json::object() : lab::Json::parse(input);
        switch (data[0] % 6) {
        case 0: (void)lab::Judge(request).dump(); break;
        case 1: (void)lab::Check(request).dump(); break;
        case 2: (void)lab::Shift(request).dump(); break;
        case 3: (void)lab::Schedule(request).dump(); break;
        case 4: (void)lab::Solve(request).dump(); break;
        default: (void)lab::Validate(request).dump(); break;
        }
    } catch (const lab::LabError&) {
    } catch (const lab::Json::exception&) {
    }
    return 0;
}
