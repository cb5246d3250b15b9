// Tag-line files as the program reads them back: the line splitter, the tag helpers and
// every product file reader, over lines made from the input as the file reader makes them.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/files/tag_line_file.h"
#include "platform/text/encoding.h"
#include "product/product_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const std::string text = platform::text::ToUtf8(parts.Whole());
    const platform::Lines lines = platform::SplitLines(text);

    // Splitting and joining give the text back, but for lone CRs and a last CR LF.
    (void)platform::JoinLines(lines);
    for (const std::string& line : lines) {
        (void)platform::TagInnerText(line);
        (void)platform::PosNoCase(line, parts[1]);
        fuzz::Require(!(platform::ContainsNoCase(line, parts[1]) !=
                        (platform::PosNoCase(line, parts[1]) > 0)),
                      "platform::ContainsNoCase(line, parts[1]) != (platform::PosNoCase(line, "
                      "parts[1]) > 0)");
        const std::string made = platform::TagLine("Program_Name", line);
        fuzz::Require(!(made.find_first_of("\r\n") != std::string::npos),
                      "made.find_first_of(\"\r\n\") != std::string::npos");
    }

    product::ProductRecord record;
    product::ProductFileState state;
    product::ReadProductFile(lines, 2026, record, state);
    product::ReadDescriptionFile(lines, record);
    product::ReadProductCompanyFile(lines, record);
    product::ReadAffiliateFile(lines, record);
    product::ReadRegKeyFile(lines, record);
    product::ReadUrlsFile(lines, record);
    std::string fast;
    product::ReadFastCatFile(lines, fast);
    product::ReadCategoryFile(lines, record, fast);
    (void)product::EffectiveCodeType(record);

    // What was read is written back whole; reading that again must not fail either.
    const platform::Lines written = product::ProductFileLines(record, state);
    for (const std::string& line : written)
        fuzz::Require(!(line.find_first_of("\r\n") != std::string::npos),
                      "line.find_first_of(\"\r\n\") != std::string::npos");
    product::ProductRecord again;
    product::ProductFileState againState;
    product::ReadProductFile(written, 2026, again, againState);
    product::ReadDescriptionFile(product::DescriptionLines(record), again);
    product::ReadUrlsFile(product::UrlsLines(record), again);
    product::ReadRegKeyFile(product::RegKeyLines(record), again);
    product::ReadAffiliateFile(product::AffiliateLines(record), again);
    product::ReadCategoryFile(product::CategoryLines(record, fast, true), again, fast);
    return 0;
}
