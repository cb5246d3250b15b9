#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "product/product_fields.h"
#include "product/product_record.h"

namespace product {

// File names inside a company folder and a product folder.
inline constexpr const char* kCompanyFile = "Company.dat";
inline constexpr const char* kProductListFile = "products.dat";
inline constexpr const char* kPasswordFile = "password.dat";
inline constexpr const char* kProductFile = "product.dat";
inline constexpr const char* kFastCatFile = "fastcat.dat";
inline constexpr const char* kDescriptionFile = "description.dat";
inline constexpr const char* kProductCompanyFile = "company.dat";
inline constexpr const char* kAffiliateFile = "affiliate.dat";
inline constexpr const char* kRegKeyFile = "regkey.dat";
inline constexpr const char* kCategoryFile = "category.dat";
inline constexpr const char* kUrlsFile = "urls.dat";
inline constexpr const char* kSiteStatusFile = "sites.dat";

// A tag line whose value loses CR and LF, which the line format cannot hold.
std::string ValueLine(const std::string& tag, const std::string& value);
// The opening-tag line, the text's lines, the closing-tag line.
void AppendBlock(platform::Lines& lines, const std::string& tag, const platform::Lines& text);
inline const char* YesNo(bool on) {
    return on ? "Y" : "N";
}

// A product file's lines as UTF-8 (lines from the Windows program are converted).
platform::Lines ReadTagFile(const std::filesystem::path& path);

// Reading by tag: a line holding a tag's opening text (ignoring case) gives the text between
// its first ">" and the next "<"; a block runs from the line after its opening tag to the line
// holding its closing tag, or to the end. A later line wins.
struct TagHandler {
    std::string Tag;
    std::function<void(const std::string&)> Set;
};
struct BlockHandler {
    std::string Tag;
    std::function<void(platform::Lines)> Set;
};
void ScanTags(const platform::Lines& lines, const std::vector<TagHandler>& tags,
              const std::vector<BlockHandler>& blocks = {});

// What "product.dat" carries beside the editor's fields.
struct ProductFileState {
    std::string EditDate;  // "dd-mm-yyyy"
    std::string VersionSubmitted;
    bool PadImported = false;
};

// Writers: the lines of each file, in the order the file holds them.
platform::Lines ProductFileLines(const ProductRecord& record, const ProductFileState& state);
platform::Lines ShortProductFileLines(const ProductRecord& record, const std::string& editDate);
platform::Lines FastCatLines(const std::string& fastCategory);
platform::Lines DescriptionLines(const ProductRecord& record);
platform::Lines ProductCompanyLines(const ProductRecord& record);
platform::Lines CompanyFolderLines(const ProductRecord& record);
platform::Lines AffiliateLines(const ProductRecord& record);
platform::Lines RegKeyLines(const ProductRecord& record);
platform::Lines CategoryLines(const ProductRecord& record, const std::string& fastCategory,
                              bool withFastCategory);
platform::Lines UrlsLines(const ProductRecord& record);

// The product-file form of the ticked operating systems and languages.
std::string OsSupportText(const ProductRecord& record);
std::string LanguageText(const ProductRecord& record);

// Readers: each fills what its lines hold and leaves every other field as it is.
void ReadProductFile(const platform::Lines& lines, int currentYear, ProductRecord& record,
                     ProductFileState& state);
void ReadDescriptionFile(platform::Lines lines, ProductRecord& record);
void ReadProductCompanyFile(const platform::Lines& lines, ProductRecord& record);
void ReadAffiliateFile(const platform::Lines& lines, ProductRecord& record);
void ReadRegKeyFile(const platform::Lines& lines, ProductRecord& record);
void ReadUrlsFile(const platform::Lines& lines, ProductRecord& record);
// "fastcat.dat" sets the fast category also to an empty value; "category.dat" only to one
// that is neither empty nor "none".
void ReadFastCatFile(const platform::Lines& lines, std::string& selectedFastCategory);
void ReadCategoryFile(const platform::Lines& lines, ProductRecord& record,
                      std::string& selectedFastCategory);

// The registration method that filling the code fields selects.
std::string EffectiveCodeType(const ProductRecord& record);

}  // namespace product

namespace product {

// "england" anywhere or "gb" makes the country "United Kingdom"; "united" with "state", or
// "usa" or "us", makes it "USA" and replaces the state by its entry in the states file.
// Returns whether either field changed; a changed state no longer shows a list entry.
bool NormaliseCountryAndState(ProductRecord& record, const std::filesystem::path& statesFile);

}  // namespace product
