/*
 * Gives the same bytes to the text and the binary frame decoder and traps when a decoded value
 * doesn't survive encoding and decoding; the encoded bytes may differ from the input.
 */
#include "platform/hosted/phoenix_frame.h"

#include <cstddef>
#include <cstdint>

using namespace Hosted::Phoenix;

// Whatever decodes must encode again and decode to the same value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView frame(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto message = decodeText(frame)) {
        if (decodeText(encodeText(*message)) != message)
            __builtin_trap();
    }
    char kind = 0;
    if (const auto broadcast = decodeBinary(frame, &kind)) {
        if (decodeBinary(encodeBinary(kind, *broadcast)) != broadcast)
            __builtin_trap();
    }
    return 0;
}
