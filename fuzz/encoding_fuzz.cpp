// The encoding layer: 1252 and UTF-8 both ways, decoding, counting and cutting.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/text/encoding.h"

using namespace platform::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first two input bytes, each 0 to 255, serve as the lengths and offsets for the cutting
    // calls below. An empty input uses 0 for both.
    const std::size_t a = size ? data[0] : 0;
    const std::size_t b = size > 1 ? data[1] : 0;

    const std::string utf8 = Cp1252ToUtf8(bytes);
    // Any byte string read as 1252 must come out as valid UTF-8.
    fuzz::Require(!(!IsValidUtf8(utf8)), "!IsValidUtf8(utf8)");
    // 1252 text survives the round trip byte for byte.
    fuzz::Require(!(Utf8ToCp1252(utf8) != bytes), "Utf8ToCp1252(utf8) != bytes");

    const std::string any = ToUtf8(bytes);
    fuzz::Require(!(!IsValidUtf8(any)), "!IsValidUtf8(any)");
    (void)Utf8ToCp1252(bytes);  // not UTF-8 at all: must still end

    // Each NextCodePoint call must move forward and stay inside the input. Otherwise this loop
    // would never end or would read past the end.
    std::size_t pos = 0;
    std::size_t points = 0;
    while (pos < bytes.size()) {
        const std::size_t before = pos;
        const char32_t cp = NextCodePoint(bytes, pos);
        fuzz::Require(!(pos <= before || pos > bytes.size()),
                      "pos <= before || pos > bytes.size()");
        std::string again;
        // Whatever value the decoder returns is encoded again, so AppendUtf8 is exercised on each
        // code point.
        AppendUtf8(again, cp);
        ++points;
    }
    // For valid UTF-8, the number of decoding steps must equal Utf8Length.
    fuzz::Require(!(IsValidUtf8(bytes) && points != Utf8Length(bytes)),
                  "IsValidUtf8(bytes) && points != Utf8Length(bytes)");

    const std::string left = Utf8Left(any, a);
    const std::string mid = Utf8Mid(any, b, a);
    const std::string cut = Utf8CutBytes(any, a);
    // Utf8CutBytes limits bytes, so cut may not exceed a bytes. Left and mid are limited in code
    // points and are checked next.
    fuzz::Require(!(!IsValidUtf8(left) || !IsValidUtf8(mid) || !IsValidUtf8(cut) || cut.size() > a),
                  "!IsValidUtf8(left) || !IsValidUtf8(mid) || !IsValidUtf8(cut) || cut.size() > a");
    fuzz::Require(!(Utf8Length(left) > a || Utf8Length(mid) > a),
                  "Utf8Length(left) > a || Utf8Length(mid) > a");
    (void)Utf8CutBytes(bytes, b);
    (void)Utf8Left(bytes, a);
    (void)Utf8Mid(bytes, a, b);
    return 0;
}
