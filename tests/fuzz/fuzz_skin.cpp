// libFuzzer target: the skin file's Deflate decoder and container parser on arbitrary bytes,
// and what a load builds from a container's pictures (the caches' pieces and turns, the track
// bar's recolouring), charged to the container's budget. Any input must end in a result or the
// reader's exception, never a crash, a hang or memory past the fuzz limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "skin/sk2_container.h"
#include "skin/skin_cache_parts.h"
#include "skin/skin_inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string out;
    InflateBytes(data, size, out, 1 << 20);
    try {
        TSk2SkinData skin = ParseSk2Container(data, size);
        BuildSkinLoadParts(skin);
    } catch (const Exception&) {
    }
    return 0;
}
