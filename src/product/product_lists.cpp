/*
 * Supplies the fixed entries that the drop-downs and check lists offer and that the file readers
 * check values against. It also maps operating-system captions to the names used in product files.
 * Every list function except YearEntries builds its entries once, on its first call, into a
 * function-local static, and returns a reference that stays valid for the rest of the program.
 * YearEntries builds a new list from the year it is given each time. OsPadName and OsShortName
 * both look the caption up through the same ordered rule table, and EntryIndex is the exact-match
 * lookup that decides whether a read value is accepted.
 */
#include "product/product_lists.h"

#include <array>
#include <cstdio>

#include "platform/files/tag_line_file.h"

namespace product {

namespace {

// One table row: the text a caption must contain, the name used for the system in product files,
// and a short name.
struct OsRule {
    const char* test;  // contained in the caption, ignoring case
    const char* padName;
    const char* shortName;
};

// Tested in this order; the first caption match decides.
constexpr std::array<OsRule, 10> kOsRules{{
    {"3.1x", "Win 3.1x", "3.x"},
    {"95", "Win95", "95"},
    {"98", "Win98", "98"},
    {"s ME", "WinME", "ME"},
    {"NT 3", "WinNT 3.x", "NT3"},
    {"NT 4", "WinNT 4.x", "NT4"},
    {"2000", "Windows2000", "2000"},
    {"s XP", "WinXP", "XP"},
    {"2003", "Windows2003", "2003"},
    {"s CE", "Windows CE", "CE"},
}};

// Returns the first row whose test text the caption contains, ignoring case. A caption holding "NT
// 4" fails the first five tests and stops at the sixth row. If no row matches, the result is null
// and both name functions return the caption itself.
const OsRule* FindOsRule(const std::string& caption) {
    for (const OsRule& rule : kOsRules) {
        if (platform::ContainsNoCase(caption, rule.test))
            return &rule;
    }
    return nullptr;
}

// A heading entry, then two-digit numbers from 01 up to count. Numbered("Day", 31) gives "Day",
// "01" to "31": 32 entries, with day n at index n. A count of 0 gives only the heading.
Entries Numbered(const char* first, int count) {
    Entries entries{first};
    for (int i = 1; i <= count; ++i) {
        char text[16];
        // The 16-byte buffer holds any int printed with "%02d", and snprintf bounds the write in
        // any case.
        std::snprintf(text, sizeof text, "%02d", i);
        entries.emplace_back(text);
    }
    return entries;
}

// Flattens the groups into "Group::Item" entries, in group order and then item order within each
// group. An item name that appears in several groups, such as "Other", becomes a distinct entry
// because of its group prefix.
Entries Classes() {
    struct Group {
        const char* name;
        std::vector<const char*> items;
    };
    const std::vector<Group> groups{
        {"Audio & Multimedia",
         {"Audio Encoders/Decoders", "Audio File Players", "Audio File Recorders", "CD Burners",
          "CD Players", "Multimedia Creation Tools", "Music Composers", "Other",
          "Presentation Tools", "Rippers & Converters", "Speech", "Video Tools"}},
        {"Business",
         {"Accounting & Finance", "Calculators & Converters", "Databases & Tools",
          "Helpdesk & Remote PC", "Inventory & Barcoding", "Investment Tools",
          "Math & Scientific Tools", "Office Suites & Tools", "Other", "PIMS & Calendars",
          "Project Management", "Vertical Market Apps"}},
        {"Communications",
         {"Chat & Instant Messaging", "Dial Up & Connection Tools", "E-Mail Clients",
          "E-Mail List Management", "Fax Tools", "Newsgroup Clients", "Other Comms Tools",
          "Other E-Mail Tools", "Pager Tools", "Telephony", "Web/Video Cams"}},
        {"Desktop",
         {"Clocks & Alarms", "Cursors & Fonts", "Icons", "Other", "Screen Savers: Art",
          "Screen Savers: Cartoons", "Screen Savers: Nature", "Screen Savers: Other",
          "Screen Savers: People", "Screen Savers: Science", "Screen Savers: Seasonal",
          "Screen Savers: Vehicles", "Themes & Wallpaper"}},
        {"Development",
         {"Active X", "Basic, VB, VB DotNet", "C / C++ / C#", "Compilers & Interpreters",
          "Components & Libraries", "Debugging", "Delphi", "Help Tools", "Install & Setup",
          "Management & Distribution", "Other", "Source Editors"}},
        {"Education",
         {"Computer", "Dictionaries", "Geography", "Kids", "Languages", "Mathematics", "Other",
          "Reference Tools", "Science", "Teaching & Training Tools"}},
        {"Games & Entertainment",
         {"Action", "Adventure & Roleplay", "Arcade", "Board", "Card", "Casino & Gambling", "Kids",
          "Online Gaming", "Other", "Puzzle & Word Games", "Simulation", "Sports",
          "Strategy & War Games", "Tools & Editors"}},
        {"Graphic Apps",
         {"Animation Tools", "CAD", "Converters & Optimizers", "Editors", "Font Tools",
          "Gallery & Cataloging Tools", "Icon Tools", "Other", "Screen Capture", "Viewers"}},
        {"Home & Hobby",
         {"Astrology/Biorhythms/Mystic", "Astronomy", "Cataloging", "Food & Drink", "Genealogy",
          "Health & Nutrition", "Other", "Personal Finance", "Personal Interest", "Recreation",
          "Religion"}},
        {"Network & Internet",
         {"Ad Blockers", "Browser Tools", "Browsers", "Download Managers",
          "File Sharing/Peer to Peer", "FTP Clients", "Network Monitoring", "Other",
          "Remote Computing", "Search/Lookup Tools", "Terminal & Telnet Clients",
          "Timers & Time Synch", "Trace & Ping Tools"}},
        {"Security & Privacy",
         {"Access Control", "Anti-Spam & Anti-Spy Tools", "Anti-Virus Tools", "Covert Surveillance",
          "Encryption Tools", "Other", "Password Managers"}},
        {"Servers",
         {"Firewall & Proxy Servers", "FTP Servers", "Mail Servers", "News Servers",
          "Other Server Applications", "Telnet Servers", "Web Servers"}},
        {"System Utilities",
         {"Automation Tools", "Backup & Restore", "Benchmarking", "Clipboard Tools",
          "File & Disk Management", "File Compression", "Launchers & Task Managers", "Other",
          "Printer", "Registry Tools", "Shell Tools", "System Maintenance",
          "Text/Document Editors"}},
        {"Web Development",
         {"ASP & PHP", "E-Commerce", "Flash Tools", "HTML Tools", "Java & JavaScript",
          "Log Analysers", "Other", "Site Administration", "Wizards & Components",
          "XML/CSS Tools"}},
    };
    Entries entries;
    for (const Group& group : groups) {
        // The "::" joining the group and item is part of the entry text, so a read value must
        // carry it to match through EntryIndex.
        for (const char* item : group.items)
            entries.push_back(std::string(group.name) + "::" + item);
    }
    return entries;
}

}  // namespace

const Entries& ProgramTypes() {
    static const Entries e{"Shareware", "Freeware", "Adware", "Demo", "Commercial", "Data Only"};
    return e;
}

const Entries& ReleaseStatuses() {
    static const Entries e{"New Release", "Major Update", "Minor Update",
                           "Beta",        "Alpha",        "Media Only"};
    return e;
}

const Entries& InstallSupports() {
    static const Entries e{"Install and Uninstall", "Install Only", "Uninstall Only",
                           "No Install Support"};
    return e;
}

const Entries& ExpireBasedOnEntries() {
    static const Entries e{"Days", "Uses", "Either/Or"};
    return e;
}

const Entries& DayEntries() {
    static const Entries e = Numbered("Day", 31);
    return e;
}

// "Month" comes first as a heading, so each month's index equals its number: January is 1 and
// December is 12.
const Entries& MonthEntries() {
    static const Entries e{"Month",   "January",  "February", "March",  "April",
                           "May",     "June",     "July",     "August", "September",
                           "October", "November", "December"};
    return e;
}

// "Year" comes first, then every year from currentYear down to 1997. A currentYear three above
// 1997 gives five entries. A currentYear below 1997 gives only the heading, and no year value is
// then accepted.
Entries YearEntries(int currentYear) {
    Entries entries{"Year"};
    for (int year = currentYear; year >= 1997; --year)
        entries.push_back(std::to_string(year));
    return entries;
}

// EntryIndex scans the list linearly, so the order of the codes has no effect on lookup.
const Entries& CurrencyCodes() {
    static const Entries e{
        "AED", "AFA", "ALL", "AMD", "ANG", "AOR", "ARS", "AUD", "AWG", "AZM", "BAK", "BBD", "BDT",
        "BGN", "BHD", "BIF", "BMD", "BND", "BOB", "BRL", "BSD", "BTN", "BWP", "BYR", "BZD", "CAD",
        "CDF", "CHF", "CLP", "CNY", "COP", "CRC", "CSD", "CZK", "CUP", "CVE", "CYP", "DJF", "DKK",
        "DOP", "DZD", "EEK", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP", "GEL", "GHC", "GIP",
        "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HRK", "HTG", "HUF", "IDR", "ILS", "INR", "IQD",
        "IRR", "ISK", "JMD", "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD",
        "KZT", "LAK", "LBP", "LKR", "LRD", "LSL", "LTL", "LVL", "LYD", "MAD", "MDL", "MGA", "MGF",
        "MKD", "MMK", "MNT", "MOP", "MRO", "MTL", "MUR", "MVR", "MWK", "MXN", "MYR", "MZM", "NAD",
        "NGN", "NIO", "NOK", "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG",
        "QAR", "ROL", "RUB", "RWF", "SAR", "SBD", "SCR", "SDD", "SEK", "SGD", "SHP", "SIT", "SKK",
        "SLL", "SOS", "SRD", "STD", "SVC", "SYP", "SZL", "THB", "TJS", "TMM", "TND", "TOP", "TRL",
        "TTD", "TWD", "TZS", "UAH", "UGX", "USD", "UYU", "UZS", "VEB", "VND", "VUV", "WST", "XAF",
        "XCD", "XOF", "XPF", "YER", "ZAR", "ZMK", "ZWD"};
    return e;
}

// This order is the order in which OsSupportText writes ticked systems. Captions that FindOsRule
// matches are written by their PAD name, and the rest as the caption itself.
const Entries& OperatingSystems() {
    static const Entries e{
        "Windows 3.1x",   "Windows 95",   "Windows 98",  "Windows ME",   "Windows NT 3.x",
        "Windows NT 4.x", "Windows 2000", "Windows XP",  "Windows 2003", "Windows CE",
        "Palm OS 1.0",    "Palm OS 2.0",  "Palm OS 2.1", "Palm OS 3.0",  "Palm OS 3.1",
        "Palm OS 3.2",    "Palm OS 3.5",  "Palm OS 4.0", "Palm OS 4.1",  "Palm OS 5",
        "Pocket PC",      "Symbian",      "OS/2",        "OS/2 Warp",    "OS/2 Warp 4",
        "MAC 68k",        "Mac PPC",      "Mac OS X",    "Mac Other",    "Unix",
        "Linux",          "MS-DOS",       "BEOS"};
    return e;
}

const Entries& BuiltInLanguages() {
    static const Entries e{"English",
                           "German",
                           "French",
                           "Spanish",
                           "Italian",
                           "Japanese",
                           "Russian",
                           "Chinese Simplified",
                           "Chinise Traditional"};
    return e;
}

const Entries& SpecificCategories() {
    static const Entries e{"Audio",         "Business",      "Development Tools", "Education",
                           "Games",         "Graphics",      "Home/Hobby",        "Internet",
                           "Miscellaneous", "Screen Savers", "Utilities"};
    return e;
}

// Built once from Classes and then shared, like the other static lists.
const Entries& CategoryClasses() {
    static const Entries e = Classes();
    return e;
}

const Entries& UsStateNames() {
    static const Entries e{
        "Alaska",      "Arizona",        "Arkansas",      "California",     "Colorado",
        "Connecticut", "Delaware",       "Florida",       "Georgia",        "Hawaii",
        "Idaho",       "Illinois",       "Indiana",       "Iowa",           "Kansas",
        "Kentucky",    "Louisiana",      "Maine",         "Maryland",       "Massachusetts",
        "Michigan",    "Minnesota",      "Mississippi",   "Missouri",       "Montana",
        "Nebraska",    "Nevada",         "New Hampshire", "New Jersey",     "New Mexico",
        "New York",    "North Carolina", "North Dakota",  "Ohio",           "Oklahoma",
        "Oregon",      "Pennsylvania",   "Rhode Island",  "South Carolina", "South Dakota",
        "Tennessee",   "Texas",          "Utah",          "Vermont",        "Virginia",
        "Washington",  "West Virginia",  "Wisconsin",     "Wyoming"};
    return e;
}

// These are the values EffectiveCodeType returns when a code field is filled.
const Entries& CodeTypes() {
    static const Entries e{"Single", "Personal", "Complex"};
    return e;
}

// A caption with no matching row comes back unchanged, so the product-file text for such a system
// is its caption.
std::string OsPadName(const std::string& caption) {
    const OsRule* rule = FindOsRule(caption);
    return rule ? rule->padName : caption;
}

// Uses the same rule lookup as OsPadName and falls back to the caption in the same way.
std::string OsShortName(const std::string& caption) {
    const OsRule* rule = FindOsRule(caption);
    return rule ? rule->shortName : caption;
}

// Matching is exact and case-sensitive, and the first equal entry's index is returned; the result
// is -1 when none matches. Readers accept a value when the index is 0 or more, so a list's heading
// entry, such as "Year" at index 0, is also accepted.
int EntryIndex(const Entries& entries, const std::string& text) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace product
