// A clipboard block from any program pasted as the document. What pastes must copy out again
// and paste back to the very same block.
#include "Require.h"
#include "core/fimage.h"

#include <FreeImage.h>

using qv::fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FreeImage_Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::TSilentSink sink;
    qv::TFImage image(sink);
    if (image.LoadFromDIB(data, size) != 0) return 0;
    const std::vector<std::uint8_t> copied = image.SaveToDIB();
    Require(!copied.empty(), "a pasted image copies");
    qv::TFImage again(sink);
    Require(again.LoadFromDIB(copied.data(), copied.size()) == 0, "a copied image pastes");
    Require(again.SaveToDIB() == copied, "a copy pasted and copied again is unchanged");
    return 0;
}
