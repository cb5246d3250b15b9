#pragma once

#include <filesystem>
#include <string>

#include "product/product_record.h"
#include "product/product_values.h"

namespace product {

// Hosts of the resellers' order pages.
struct OrderHosts {
    std::string RegNow = "www.regnow.com";
    std::string RegSoft = "www.regsoft.net";
    std::string ESellerate = "store.esellerate.net";
    std::string ShareIt = "www.shareit.com";
};

// Changes that building the values makes to the editor, for the editor to show.
struct EditorCorrections {
    bool ExpireBasedOnSelected = false;  // "Days" was selected because nothing was
    bool CountryStateChanged = false;
    std::string Country;
    std::string State_Province;
};

// The editor's fields as product values, with every derived value. Markers given to
// upload paths whose file is missing.
inline constexpr const char* kEmptyText = "-empty text-";
inline constexpr const char* kEmptyBinary = "-empty binary-";

ProductValues BuildValues(const ProductRecord& editor, const std::filesystem::path& statesFile,
                          const OrderHosts& hosts, EditorCorrections& corrections);

// Applies the corrections to the editor.
void ApplyCorrections(ProductRecord& editor, const EditorCorrections& corrections);

// Lines joined by blanks (a blank only where the text does not end in one), one trailing
// blank removed.
std::string JoinWithBlanks(const platform::Lines& lines);
// Lines as sentences: each, without its trailing blanks, followed by " " after "." or ",",
// else by ". "; so a text joined once comes back unchanged when joined again.
std::string JoinAsSentences(const platform::Lines& lines);
// Blanks become "-", ASCII letters stay, everything else goes.
std::string NameSlug(const std::string& name);

}  // namespace product
