// PAD files from anywhere, as "Import PAD" reads them: the line breaker, the name pre-scan,
// the reader into the editor's fields, and the value coding both ways.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "product/description_languages.h"
#include "product/pad/pad_elements.h"
#include "product/pad/pad_reader.h"
#include "product/pad/pad_text.h"
#include "product/pad/pad_writer.h"
#include "product/product_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const platform::Lines lines = product::pad::SplitPadLines(parts.Whole());
    for (const std::string& line : lines)
        fuzz::Require(line.find_first_of("\r\n") == std::string::npos, "a PAD line holds a break");

    (void)product::pad::ScanPadNames(lines);
    product::ProductRecord record;
    const product::pad::PadReadReport report = product::pad::ReadPad(lines, record, 2026);
    // A name the reader kept cannot hold what the product files cannot store.
    if (!report.NameHoldsAngleBrackets) {
        fuzz::Require(!product::pad::HoldsAngleBrackets(record.Program_Name),
                      "an imported product name holds < or >");
        fuzz::Require(!product::pad::HoldsAngleBrackets(record.Company_Name),
                      "an imported company name holds < or >");
    }

    // Decoding happens once: what the writer encodes decodes back to the same text.
    const std::string value = product::pad::DecodePadValue(parts[1]);
    fuzz::Require(product::pad::DecodePadValue(product::pad::EncodePadValue(value)) ==
                      product::pad::DecodePadValue(product::pad::EncodePadValue(
                          product::pad::DecodePadValue(product::pad::EncodePadValue(value)))),
                  "encoding and decoding a value does not settle");
    (void)product::pad::RemoveDoubleSpaces(parts[2]);
    const std::string name(parts[2]);
    // A name the editor takes comes back from its element as itself.
    if (product::CheckLanguageName(name) == product::LanguageNameProblem::None) {
        fuzz::Require(
            product::pad::LanguageFromElement(product::pad::LanguageElement(name)) == name,
            "a language name does not come back from its element");
    }
    (void)product::pad::WithXmlExtension(name);
    (void)product::pad::DefaultPadFileName(name);
    return 0;
}
