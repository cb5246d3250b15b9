#pragma once

#include <string>
#include <vector>

#include "sitedb/site_record.h"

// Sites whose records give every Sites column a text of its own, with each account kind, a
// site with and one without categories, and "Submitted" as a number, a text date and never.
namespace support {

inline sitedb::SiteTable EveryColumnSites() {
    sitedb::SiteTable t(6);
    sitedb::SitesR& f = t[0];
    f.SiteName = "Full";
    f.AcceptsCategories = true;
    f.Category = "Games - Arcade";
    f.Accepts = "Games only";
    f.Language = "German";
    f.Submitted = "38000.5";
    f.Listed = "YES";
    f.SubmittedVersion = "1.2";
    f.ListedVersion = "1.10";
    f.Affiliate = "Required";
    f.RegNowAff = "Supported";
    f.ShareItAff = "ShareIt sup";
    f.RegSoftAff = "RegSoft sup";
    f.ESellerateAff = "eSell sup";
    f.LinkRequired = "YES";
    f.PADSupport = "PAD yes";
    f.OSSupport = "Win XP";
    f.URL = "http://full.example/";
    f.Votes = "12";
    f.Comments = "fine site";
    f.Downloads = "345";
    f.SiteRating = "4";
    f.UserRating = "5";
    f.PasswordType = "LOGINPASSWORD";
    t[1].SiteName = "Bare";
    t[2].SiteName = "pw";
    t[2].PasswordType = "PASSWORD";
    t[2].Submitted = "";
    t[2].Accepts = "Freeware only";
    t[2].Listed = "NO";
    t[2].Downloads = "9";
    t[2].ListedVersion = "1.9";
    t[3].SiteName = "Other";
    t[3].PasswordType = "other";
    t[3].Submitted = "12-Aug-2005";
    t[3].AcceptsCategories = true;
    t[3].Category = "x";
    t[3].Downloads = "10";
    t[3].RegNowAff = "n/a";
    t[4].SiteName = "mail";
    t[4].PasswordType = "MAILPASSWORD";
    t[4].Submitted = "39000";
    t[4].Affiliate = "Supported";
    t[5].SiteName = "empty";
    t[5].PasswordType = "";
    t[5].Submitted = "-";
    t[5].Votes = "3";
    return t;
}

// The default layout's captions, then the four recognised captions it leaves out.
inline const std::vector<std::string>& EveryColumnCaptions() {
    static const std::vector<std::string> captions{
        "Site Name",         "Category",        "Site Language",  "Accepts",       "Submitted",
        "Version Submitted", "Program Listed",  "Version Listed", "No. Downloads", "Login",
        "Password",          "Affiliate",       "RegNow Aff.",    "RegSoft Aff.",  "ShareIt! Aff.",
        "PAD Submission",    "eSellerate Aff.", "Comments",       "Home URL",      "OS Supported",
        "Link required",     "Votes",           "Site's Rating",  "User's Rating"};
    return captions;
}

// What the list shows for EveryColumnSites() under EveryColumnCaptions(), a row per site in
// table order (the caption first; dates in the list's own form).
inline const std::vector<std::vector<std::string>>& EveryColumnCells() {
    static const std::vector<std::vector<std::string>> rows{
        {"Full",
         "Games - Arcade",
         "German",
         "Games only",
         "2004-01-14 12:00:00",
         "1.2",
         "YES",
         "1.10",
         "345",
         "-",
         "-",
         "Required",
         "Supported",
         "RegSoft sup",
         "ShareIt sup",
         "PAD yes",
         "eSell sup",
         "fine site",
         "http://full.example/",
         "Win XP",
         "YES",
         "12",
         "4",
         "5"},
        {"Bare",    "--== Not Available ==--",
         "English", "All",
         "",        "",
         "",        "",
         "",        "n/a",
         "n/a",     "-",
         "-",       "-",
         "-",       "",
         "-",       "",
         "",        "",
         "",        "",
         "",        ""},
        {"pw",      "--== Not Available ==--",
         "English", "Freeware only",
         "",        "",
         "NO",      "1.9",
         "9",       "n/a",
         "-",       "-",
         "-",       "-",
         "-",       "",
         "-",       "",
         "",        "",
         "",        "",
         "",        ""},
        {"Other", "x", "English", "All", "2005-08-12", "", "", "", "10", "", "", "-",
         "n/a",   "-", "-",       "",    "-",          "", "", "", "",   "", "", ""},
        {"mail",       "--== Not Available ==--",
         "English",    "All",
         "2006-10-10", "",
         "",           "",
         "",           "-",
         "-",          "Supported",
         "-",          "-",
         "-",          "",
         "-",          "",
         "",           "",
         "",           "",
         "",           ""},
        {"empty",   "--== Not Available ==--",
         "English", "All",
         "",        "",
         "",        "",
         "",        "n/a",
         "n/a",     "-",
         "-",       "-",
         "-",       "",
         "-",       "",
         "",        "",
         "",        "3",
         "",        ""},
    };
    return rows;
}

}  // namespace support
