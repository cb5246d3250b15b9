// The site text cipher and the block splitter, with fuzzed keys.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/text/encoding.h"
#include "sitedb/site_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const std::string_view block = parts[0];
    const std::string_view key = parts[1];
    const std::string_view defaultKey = parts[2];

    (void)sitedb::DecipherSiteText(block, key, defaultKey);
    const std::string plain = sitedb::DecipherSiteBytes(block, key, defaultKey);
    fuzz::Require(!(!block.empty() && plain.size() + 1 != block.size()),
                  "!block.empty() && plain.size() + 1 != block.size()");
    // The hex form of the stored bytes reads back as the bytes themselves.
    fuzz::Require(!(sitedb::DecipherSiteText(sitedb::HexEncode(block), key, defaultKey) != plain),
                  "sitedb::DecipherSiteText(sitedb::HexEncode(block), key, defaultKey) != plain");
    for (const bool decipher : {true, false}) {
        for (const std::string& line : sitedb::SplitSiteLines(block, decipher, key, defaultKey))
            fuzz::Require(!(!platform::text::IsValidUtf8(line)),
                          "!platform::text::IsValidUtf8(line)");
    }
    (void)sitedb::CharCodeSum(block);
    long long value = 0;
    for (const char c : key.substr(0, 7))
        value = value * 256 + static_cast<unsigned char>(c);
    (void)sitedb::IntToHexText(size & 1 ? -value : value);
    return 0;
}
