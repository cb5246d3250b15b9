/*
 * Builds the ProductValues that output is written from out of an editor's ProductRecord, and
 * collects what building changes so the editor can take it over. BuildValues fills a fresh
 * ProductValues in eight steps; FillWebInfo reads the reseller IDs and order URLs that
 * FillAffiliates has set, so that order must stay. FillProgram and FillCompany put their changes
 * into an EditorCorrections instead of the record, which is only read here; ApplyCorrections is
 * the separate step that copies them into the editor.
 */
#include "product/get_values.h"

#include <array>
#include <cstdio>
#include <system_error>

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/text_helpers.h"
#include "product/product_files.h"
#include "product/product_lists.h"

namespace product {

namespace fs = std::filesystem;

namespace {

using platform::StartsWithNoCase;

// Returns the path only when it names an existing regular file, else the marker; an empty path
// gives the marker at once. With the error_code overload a failing status query counts as a
// missing file instead of throwing.
std::string LocalFile(const std::string& path, const char* marker) {
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(fs::path(path), error))
        return marker;
    return path;
}

// Pads to at least two digits: 3 gives "03", 12 gives "12".
std::string TwoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// A month's index in MonthEntries becomes its two-digit number, so index 3 gives "03"; a month not
// in the list (index below 0) gives "00".
std::string MonthNumber(const std::string& month) {
    const int index = EntryIndex(MonthEntries(), month);
    return TwoDigits(index < 0 ? 0 : index);
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

// Splits at commas into at most five keywords, trimming one blank from each end of a piece and
// skipping empty pieces; unused slots stay empty. "a, b,,c " gives "a", "b", "c", "", "". Since
// only one blank goes per end, "  x" keeps " x". The start <= size test lets the piece after the
// last comma be read; start then passes the size and the loop stops.
std::array<std::string, 5> FiveKeywords(const std::string& keywords) {
    std::array<std::string, 5> out;
    std::size_t filled = 0;
    std::size_t start = 0;
    while (filled < out.size() && start <= keywords.size()) {
        std::size_t comma = keywords.find(',', start);
        if (comma == std::string::npos)
            comma = keywords.size();
        std::string piece = keywords.substr(start, comma - start);
        if (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        if (!piece.empty() && piece.front() == ' ')
            piece.erase(0, 1);
        if (!piece.empty())
            out[filled++] = piece;
        start = comma + 1;
    }
    return out;
}

// The braces fill Desc's members in declaration order, so the order here must match Desc's. The
// English tab's language is overwritten later by FillDescriptions.
Desc MakeDesc(const DescriptionTab& tab) {
    return Desc{tab.Language, tab.Desc45, tab.Desc80, JoinWithBlanks(tab.Desc250),
                JoinWithBlanks(tab.Desc450), JoinWithBlanks(tab.Desc2000),
                // The helper keeps limit - 1 items; a description carries KeywordLimit.
                platform::FirstCommaItems(tab.Keywords, KeywordLimit + 1)};
}

// Collects the short names of the ticked captions in OperatingSystems order, then prefixes "Win "
// if any listed word appears anywhere, ignoring case: short names "98" and "XP" give "Win 98 XP".
// The match is by substring, so a name that merely contains "200" or "CE" also gets the prefix;
// nothing ticked gives an empty text.
std::string OsShortText(const ProductRecord& editor) {
    std::string text;
    for (const std::string& caption : OperatingSystems()) {
        if (IsTicked(editor.Program_OS_Support, caption))
            text += OsShortName(caption) + " ";
    }
    for (int i = 0; i < 3 && !text.empty() && text.back() == ' '; ++i)
        text.pop_back();
    for (const char* word : {"3.x", "95", "98", "ME", "NT3", "NT4", "200", "XP", "CE"}) {
        if (platform::ContainsNoCase(text, word))
            return "Win " + text;
    }
    return text;
}

}  // namespace

// A blank follows a line only when the text so far does not already end in one, so empty lines and
// lines ending in blanks add no second blank: ["a", "", "b "] builds "a ", "a ", "a b " and
// returns "a b".
std::string JoinWithBlanks(const platform::Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// ["Fixed bug", "Added X."] gives "Fixed bug. Added X. ", so the result keeps a trailing blank. An
// empty line strips the previous separator and then adds the same one again, so it changes
// nothing.
std::string JoinAsSentences(const platform::Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        // Blanks at the end are not the end of the sentence: a text that comes back as it was
        // written ("X. ") gets no second separator.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (text.empty())
            continue;
        text += (text.back() == '.' || text.back() == ',') ? " " : ". ";
    }
    return text;
}

// "My App 2!" gives "My-App-": digits, punctuation and non-ASCII bytes are dropped, and runs of
// blanks give runs of dashes.
std::string NameSlug(const std::string& name) {
    std::string slug;
    for (const char c : name) {
        if (c == ' ') {
            slug.push_back('-');
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            slug.push_back(c);
        }
    }
    return slug;
}

namespace {

void FillLocalFiles(ProductValues& v, const ProductRecord& e) {
    v.Upload_PAD_Path = LocalFile(e.Upload_PAD_Location, kEmptyText);
    v.Upload_Icon_Path = LocalFile(e.Upload_Icon_Location, kEmptyBinary);
    v.Upload_Screenshot_Path = LocalFile(e.Upload_Screenshot_Location, kEmptyBinary);
    v.Upload_File_Path = LocalFile(e.Upload_File_Location, kEmptyBinary);
}

// The reseller IDs, their order pages and commissions.
void FillAffiliates(ProductValues& v, const ProductRecord& e, const OrderHosts& hosts) {
    // Each order URL is built only for a non-empty product ID and otherwise stays empty, which
    // FillWebInfo relies on when it picks the effective order page.
    v.RegNow_ID = e.RegNowAff;
    if (!v.RegNow_ID.empty()) {
        v.RegNow_Order_URL =
            "https://" + hosts.RegNow + "/softsell/nph-softsell.cgi?item=" + v.RegNow_ID;
    }
    v.RegSoft_ID = e.RegSoftAff;
    if (!v.RegSoft_ID.empty()) {
        v.RegSoft_Order_URL =
            "http://" + hosts.RegSoft + "/purchase.php3?productid=" + v.RegSoft_ID;
    }
    v.eSellerate_ID = e.ESellerateAff;
    v.eSellerate_Company_ID = e.ESellerateCompanyAff;
    // Only the product ID decides whether this URL is built; the company ID goes in as it stands,
    // even when empty.
    if (!v.eSellerate_ID.empty()) {
        v.eSellerate_Order_URL = "http://" + hosts.ESellerate +
                                 "/store/cart.aspx?s=" + v.eSellerate_Company_ID +
                                 "&Cmd=BUY&SkuIDC=" + v.eSellerate_ID + "&pc=";
    }
    v.ShareIt_ID = e.ShareItAff;
    if (!v.ShareIt_ID.empty()) {
        v.ShareIt_Order_URL = "http://" + hosts.ShareIt + "/product.html?productid=" + v.ShareIt_ID;
    }
    v.ShareIt_Company_ID = e.ShareItCompanyAff;
    // The vendor number is the part before "-"; an ID without one names no vendor.
    const std::size_t dash = v.RegNow_ID.find('-');
    // An ID "12345-2" gives the vendor "12345"; without a dash the vendor ID keeps its empty
    // default.
    if (dash != std::string::npos)
        v.RegNow_Company_ID = v.RegNow_ID.substr(0, dash);
    v.RegNow_Commission = e.RegNowCommission;
    v.RegSoft_Commission = e.RegSoftCommission;
    v.ShareIt_Commission = e.ShareItCommission;
    v.eSellerate_Commission = e.ESellerateCommission;
}

void FillProgram(ProductValues& v, const ProductRecord& e, EditorCorrections& corrections) {
    v.Program_Specific_Category = e.PAD_Specific_Category;
    v.Program_Category_Class = e.Program_Category_Class;
    v.Program_Categories = e.PAD_Categories;

    v.Program_Name = e.Program_Name;
    v.Program_Version = e.Program_Version;
    v.Program_Name_Slug = NameSlug(e.Program_Name);
    v.Program_Type = e.Program_Type;
    v.Program_Release_Status = e.Program_Release_Status;
    v.Program_Install_Support = e.Program_Install_Support;
    v.Program_Release_Day = e.Program_Release_Day;
    v.Program_Release_Month = MonthNumber(e.Program_Release_Month);
    v.Program_Release_Year = e.Program_Release_Year;
    // An empty dollar cost becomes "0"; any other text is copied as it is.
    v.Program_Cost_Dollars = e.Program_Cost_Dollars.empty() ? "0" : e.Program_Cost_Dollars;
    v.Program_Cost_Other = e.Program_Cost_Other;
    v.Program_Cost_Other_Code = e.Program_Cost_Other_Code;
    v.Has_Expire_Info = YesNo(e.Has_Expire_Info);
    v.Expire_Count = e.Expire_Count;
    v.Expire_Based_On = e.Expire_Based_On;
    // The first entry is also flagged in the corrections, so ApplyCorrections can put the same
    // choice into the editor.
    if (v.Expire_Based_On.empty()) {
        v.Expire_Based_On = ExpireBasedOnEntries().front();
        corrections.ExpireBasedOnSelected = true;
    }
    // Only an index above 0 counts as chosen, so a value not in the list and the list's first
    // entry both leave the date unset.
    const auto chosen = [](const std::string& entry, const Entries& entries) {
        return EntryIndex(entries, entry) > 0;
    };
    // The date is taken only when day, month and year are all given; otherwise all three stay
    // empty. The year is tested as text only: empty or the literal "Year" counts as unset.
    if (chosen(e.Expire_Day, DayEntries()) && chosen(e.Expire_Month, MonthEntries()) &&
        !e.Expire_Year.empty() && e.Expire_Year != "Year") {
        v.Expire_Day = e.Expire_Day;
        v.Expire_Month = MonthNumber(e.Expire_Month);
        v.Expire_Year = e.Expire_Year;
    }
    v.Expire_Other_Info = e.Expire_Other_Info;
    v.Includes_JAVA_VM = YesNo(e.Includes_JAVA_VM);
    v.Includes_VB_Runtime = YesNo(e.Includes_VB_Runtime);
    v.Includes_DirectX = YesNo(e.Includes_DirectX);
    v.Filename_Generic = e.Filename_Generic;
    v.Filename_Long = e.Filename_Long;
    v.Filename_Versioned = e.Filename_Versioned;
    v.Filename_Previous = e.Filename_Previous;
    v.File_Size_Bytes = e.File_Size_Bytes;
    v.File_Size_K = e.File_Size_K;
    v.File_Size_MB = e.File_Size_MB;
    v.Program_OS_Support = OsSupportText(e);
    v.Program_OS_Support_Short = OsShortText(e);
    v.Program_Language = LanguageText(e);
    v.Program_System_Requirements = e.Program_System_Requirements;
    v.Program_Limitations = e.Program_Limitations;

    v.Program_Change_Info = JoinAsSentences(e.Program_Change_Info);
    v.Distribution_Permissions = JoinWithBlanks(e.Distribution_Permissions);
    v.EULA = JoinWithBlanks(e.EULA);
}

// English first, then the other languages; the keywords from the English ones.
void FillDescriptions(ProductValues& v, const ProductRecord& e) {
    // The English tab comes first, labelled "English" whatever its own language field holds; the
    // other tabs follow in DescriptionTabs order.
    v.Descriptions.push_back(MakeDesc(e.English));
    v.Descriptions.back().Language = "English";
    for (const DescriptionTab& tab : e.DescriptionTabs)
        v.Descriptions.push_back(MakeDesc(tab));
    const std::array<std::string, 5> keywords = FiveKeywords(e.English.Keywords);
    v.Keyword_1 = keywords[0];
    v.Keyword_2 = keywords[1];
    v.Keyword_3 = keywords[2];
    v.Keyword_4 = keywords[3];
    v.Keyword_5 = keywords[4];
}

// Country and state in their usual form.
void FillCompany(ProductValues& v, const ProductRecord& e, const fs::path& statesFile,
                 EditorCorrections& corrections) {
    // Only a copy holding country and state is normalised, leaving the editor's record untouched.
    // Country and state are copied into the corrections whether or not anything changed; the flag
    // tells ApplyCorrections whether to use them.
    ProductRecord normalised;
    normalised.Country = e.Country;
    normalised.State_Province = e.State_Province;
    corrections.CountryStateChanged = NormaliseCountryAndState(normalised, statesFile);
    corrections.Country = normalised.Country;
    corrections.State_Province = normalised.State_Province;

    v.Company_Name = e.Company_Name;
    v.Address_1 = OrDash(e.Address_1);
    v.Address_2 = e.Address_2;
    v.City_Town = OrDash(e.City_Town);
    v.Country = normalised.Country;
    v.State_Province = normalised.State_Province;
    v.Zip_Postal_Code = OrDash(e.Zip_Postal_Code);
    v.Company_WebSite_URL = e.Company_WebSite_URL;
    v.General_Email = e.General_Email;
    v.Support_Email = e.Support_Email;
    v.Sales_Email = e.Sales_Email;
    v.General_Phone = e.General_Phone;
    v.Support_Phone = e.Support_Phone;
    v.Sales_Phone = e.Sales_Phone;
    v.Fax_Phone = e.Fax_Phone;
    v.Contact_First_Name = e.Contact_First_Name;
    v.Contact_Last_Name = e.Contact_Last_Name;
    v.Contact_Email = e.Contact_Email;
    v.Author_First_Name = e.Author_First_Name;
    v.Author_Last_Name = e.Author_Last_Name;
    v.Author_Email = e.Author_Email;
    v.ASP_Member = YesNo(e.ASP_Member);
    v.TPA_Member = YesNo(e.TPA_Member);
    v.ASP_Member_Number = e.ASP_Member_Number;
    v.TPA_Member_ID = e.TPA_Member_ID;
    v.ASP_Member_Flag = e.ASP_Member ? "1" : "0";
    v.TPA_Member_Flag = e.TPA_Member ? "1" : "0";
}

// The order page a reseller ID names comes before the product's own.
void FillWebInfo(ProductValues& v, const ProductRecord& e) {
    v.Application_Info_URL = e.Application_Info_URL;
    v.Application_Order_URL = e.Application_Order_URL;
    // The first reseller with a non-empty product ID wins, in the order below; the product's own
    // order URL is used only when there is none.
    if (!v.RegNow_ID.empty()) {
        v.Effective_Order_URL = v.RegNow_Order_URL;
    } else if (!v.RegSoft_ID.empty()) {
        v.Effective_Order_URL = v.RegSoft_Order_URL;
    } else if (!v.ShareIt_ID.empty()) {
        v.Effective_Order_URL = v.ShareIt_Order_URL;
    } else if (!v.eSellerate_ID.empty()) {
        v.Effective_Order_URL = v.eSellerate_Order_URL;
    } else {
        v.Effective_Order_URL = v.Application_Order_URL;
    }
    v.Links_Page = e.Links_Page;
    v.Application_Screenshot_URL = e.Application_Screenshot_URL;
    v.Application_Small_Screenshot_URL = e.Application_Small_Screenshot_URL;
    v.Application_Icon_URL = e.Application_Icon_URL;
    v.Application_XML_File_URL = e.Application_XML_File_URL;
    v.Primary_Download_URL = e.Primary_Download_URL;
    v.Secondary_Download_URL = e.Secondary_Download_URL;
    v.Additional_Download_URL_1 = e.Additional_Download_URL_1;
    v.Additional_Download_URL_2 = e.Additional_Download_URL_2;
    // Takes the first HTTP or HTTPS URL and, separately, the first FTP URL, in primary, secondary,
    // additional 1, additional 2 order, matching the scheme ignoring case; either stays empty when
    // nothing matches.
    for (const std::string* url : {&v.Primary_Download_URL, &v.Secondary_Download_URL,
                                   &v.Additional_Download_URL_1, &v.Additional_Download_URL_2}) {
        if (v.Download_HTTP_URL.empty() &&
            (StartsWithNoCase(*url, "HTTP://") || StartsWithNoCase(*url, "HTTPS://"))) {
            v.Download_HTTP_URL = *url;
        }
        if (v.Download_FTP_URL.empty() && StartsWithNoCase(*url, "FTP://"))
            v.Download_FTP_URL = *url;
    }
}

// The first ticked language is the main one; ticked ones after the first entry are extra.
void FillLanguages(ProductValues& v, const ProductRecord& e) {
    // With list English, German, French and German and French ticked, Main_Language is "German"
    // and Extra_Languages is "German,French": the main language appears in the extra list as well
    // whenever it is not at index 0.
    std::string extra;
    for (std::size_t i = 0; i < e.LanguageList.size(); ++i) {
        const std::string& caption = e.LanguageList[i];
        if (!IsTicked(e.Program_Language, caption))
            continue;
        if (v.Main_Language.empty())
            v.Main_Language = caption;
        if (i >= 1)
            extra += (extra.empty() ? "" : ",") + caption;
    }
    v.Extra_Languages = extra;
}

void FillRegistration(ProductValues& v, const ProductRecord& e) {
    v.Registration_Name = e.Registration_Name;
    v.Registration_Code = e.Registration_Code;
    // The comparisons are case-sensitive; any type other than "Single" or "Personal", empty
    // included, falls to the complex code. "Personal" gives the form Name: "X"; Code: "Y".
    if (e.Code_Type == "Single") {
        v.Review_Registration_Key = e.Single_Registration_Code;
    } else if (e.Code_Type == "Personal") {
        v.Review_Registration_Key =
            "Name: \"" + e.Registration_Name + "\"; Code: \"" + e.Registration_Code + "\"";
    } else {
        v.Review_Registration_Key = e.Complex_Code;
    }
    v.WinPicks_Code = e.WinPicks_Code;
    v.FDepot_Code = e.FDepot_Code;
}

}  // namespace

ProductValues BuildValues(const ProductRecord& e, const fs::path& statesFile,
                          const OrderHosts& hosts, EditorCorrections& corrections) {
    // ExpireBasedOnSelected is only ever set to true here, so corrections should start cleared;
    // CountryStateChanged is assigned on each call.
    ProductValues v;
    FillLocalFiles(v, e);
    FillAffiliates(v, e, hosts);
    FillProgram(v, e, corrections);
    FillDescriptions(v, e);
    FillCompany(v, e, statesFile, corrections);
    FillWebInfo(v, e);
    FillLanguages(v, e);
    FillRegistration(v, e);
    return v;
}

void ApplyCorrections(ProductRecord& editor, const EditorCorrections& corrections) {
    if (corrections.ExpireBasedOnSelected)
        editor.Expire_Based_On = ExpireBasedOnEntries().front();
    if (corrections.CountryStateChanged) {
        // The state selection is cleared only when the state text actually changes, checked before
        // it is overwritten; a change of country alone keeps it.
        if (editor.State_Province != corrections.State_Province)
            editor.State_Province_Selected.clear();
        editor.Country = corrections.Country;
        editor.State_Province = corrections.State_Province;
    }
}

}  // namespace product
