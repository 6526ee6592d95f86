// Fuzz target for the cassette-file reader: any bytes, and the two-step read (cassette part,
// then sides part) must agree with the whole read.
#include "FuzzSupport.h"
#include "cassette/CassetteFiles.h"

using namespace reelhouse;
using namespace reelhouse::fuzzing;

namespace {

bool ReadInTwoSteps(QIODevice& file, CassetteRecord& cassette) {
    return ReadCassettePart(file, cassette) && ReadSidesPart(file, cassette);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = InputBytes(data, size);
    CassetteRecord whole;
    CassetteRecord stepwise;
    const bool wholeRead = ReadFromMemory(input, whole, ReadCassetteFile);
    Require(ReadFromMemory(input, stepwise, ReadInTwoSteps) == wholeRead, "two steps read as one");
    Require(whole == stepwise, "two steps give the same cassette");
    for (const QString* path :
         {&whole.image, &whole.document, &whole.sides[0].image, &whole.sides[0].document,
          &whole.sides[1].image, &whole.sides[1].document})
        Require(path->size() <= kPathFieldChars, "pictures and documents keep 260 characters");
    CheckRoundTrip<CassetteRecord>(input, ReadCassetteFile, WriteCassetteFile);
    return 0;
}
