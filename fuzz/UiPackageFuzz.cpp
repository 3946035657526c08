// The UI package reader: a package file must parse and check, or be refused with ParseError
// naming the file and line.
#include "FuzzInput.h"
#include "uikit/package/PackageModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        (void)uikit::pkg::ParseText(fuzzing::Text(data, size), "fuzz.xml");
    } catch (const uikit::pkg::ParseError&) {
    }
    return 0;
}
