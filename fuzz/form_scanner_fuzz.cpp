// The form scanner over a reply page, for every form number a step may ask for.
#include <cstdint>
#include <string>

#include "engine/steps/form_scanner.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const std::string_view page = parts[0];
    engine::FieldList names, values;
    std::string action, method;
    // The first byte of part 1, minus 2, gives form numbers from -2 to 253; the fixed numbers 1
    // and 3 are then tried as well. The same lists and strings are passed again to each call, so
    // every extraction starts from the previous one's output.
    for (const int form : {static_cast<int>(parts.Byte(1)) - 2, 1, 3}) {
        engine::ExtractForm(page, names, values, action, method, form);
        // Each extraction must leave the names and values lists the same length.
        fuzz::Require(!(names.size() != values.size()), "names.size() != values.size()");
    }
    // The lists from the last extraction are turned into sent fields, which must also pair each
    // name with one value.
    const engine::SentFields sent = engine::BuildFieldLists(names, values);
    fuzz::Require(!(sent.Names.size() != sent.Values.size()),
                  "sent.Names.size() != sent.Values.size()");
    // Values are read again for the names already found, over the whole page.
    engine::ExtractValues(page, names, values);
    for (const char* key : {"ACTION=", "NAME=", "VALUE=", "TYPE=", "METHOD="})
        (void)engine::ExtractValueFromTag(page.substr(0, 4096), key);
    (void)engine::ExtractValueFromTag(page.substr(0, 4096), parts[1]);
    return 0;
}
