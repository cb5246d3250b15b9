/*
 * Supplies the field help texts and drives the help balloon that the editor shows beside the field
 * under the pointer. A static table ties one or more field tags to their help lines, an index
 * built from it answers lookups by tag, and a flat list gives every tag the balloon knows.
 * PlaceBalloon computes where the balloon goes and which picture points back at the field.
 * QuickHelpState keeps the balloon's mode, position and last field across pointer, focus and check
 * events, and its refill flag tells the caller when the texts must be filled again.
 */
#include "product/editor/quick_help.h"

#include <algorithm>
#include <map>

namespace product {

namespace {

// One help entry: every tag in Fields shares the same Lines, so the four commission fields, for
// example, show one text.
struct HelpRow {
    std::vector<std::string> Fields;
    std::vector<std::string> Lines;
};

// Built once on first call and never changed afterwards, so the pointers into its rows that
// HelpIndex keeps stay valid for the program's life.
const std::vector<HelpRow>& HelpTable() {
    static const std::vector<HelpRow> rows = {
        {{"RegNowCommission", "RegSoftCommission", "ShareItCommission", "ESellerateCommission"},
         {"Commission rate which will be received by affiliate for each generated sale of your "
          "product. It is recommended to offer 30%(or higher) comission rate to get additional "
          "promotion possibilities."}},
        {{"Links_Page"},
         {"A URL where you plan to place back links to sites. It is recommended to place them "
          "to gain more submission effectiveness."}},
        {{"Program_Name"},
         {"A full program name must be entered in this field. It is recommended that its length "
          "would not exceed 25 characters so that not to have troubles when submitting."}},
        {{"Program_Version"}, {"A version number of your product without \"v.\" prefix."}},
        {{"Program_Type"},
         {"Your program type.",
          "Select Shareware, Demo or Commercial if your program requires payment, Freeware if it "
          "is free or Adware if a user is displayed advertisements during its work."}},
        {{"Filename_Generic"},
         {"A generic filename of a downloadable file must be entered here. For example, if your "
          "download URL is http://www.example.com/files/program.exe, enter program.exe in this "
          "field."}},
        {{"Filename_Long"},
         {"A long filename must be entered in this field. It should be generated from the name "
          "of your program. For example, for a program named Super Disk Cleaner its long name "
          "will be Super_Disk_Cleaner.exe"}},
        {{"Filename_Versioned"},
         {"Here you should enter a filename with a version number. Do not use dots or commas "
          "here, only numerals. For example, for version 2.46 a \"versioned\" filename will be "
          "program246.exe"}},
        {{"Filename_Previous"},
         {"This field is for a filename with a number of the previous version. Do not use dots "
          "or commas here, only numerals. For example, if the previous version of your program "
          "was 2.45, you should enter here a filename like program245.exe.",
          "", "If it is the first release of a program, the field should be left blank."}},
        {{"Program_Release_Status"},
         {"If it is an initial release of your program, select New Release. Select Minor Update "
          "if a minor version was changed (for example, from 2.1 to 2.2), or Major Update if a "
          "major version digit was changed (for example, from 2.3 to 3.0). "
          "Select Beta or Alpha if your program is in Beta or Alpha testing."}},
        {{"Program_Install_Support"}, {"Choose if your product can be installed or uninstalled."}},
        {{"Program_Release_Day"}, {"A day of the current version release."}},
        {{"Program_Release_Month"}, {"A month of the current version release."}},
        {{"Program_Release_Year"}, {"A year of the current version release."}},
        {{"Program_Cost_Dollars"},
         {"The program's price in US dollars. Enter a numerical value without a dollar sign or "
          "other special characters. For free programs enter 0."}},
        {{"Program_Cost_Other"},
         {"The program's price in any other but US dollar currency. Enter a numerical value "
          "without a currency code."}},
        {{"Program_Cost_Other_Code"},
         {"The currency code for Other Price, for example EUR for euros or AUD for Australian "
          "dollar."}},
        {{"Has_Expire_Info"},
         {"Check this field if your program functionality is limited by a number of uses or a "
          "number of days of using."}},
        {{"Expire_Count"}, {"A number of days or uses permitted in a trial version."}},
        {{"Expire_Based_On"}, {"Expire based on Day, Uses or Either?"}},
        {{"Expire_Day"}, {"If program expires on a certain date, select the expiration day."}},
        {{"Expire_Month"}, {"If program expires on a certain date, select the expiration month."}},
        {{"Expire_Year"}, {"If program expires on a certain date, select the expiration year."}},
        {{"Expire_Other_Info"},
         {"If the program has any additional expiration info, enter it here."}},
        {{"Includes_JAVA_VM"},
         {"Check this field if Java VM is included in the installation package."}},
        {{"Includes_VB_Runtime"},
         {"Check this field if VB Runtime is included in the installation package."}},
        {{"Includes_DirectX"},
         {"Check this field if DirectX is included in the installation package."}},
        {{"File_Size_Bytes"}, {"A size of a downloadable file in bytes."}},
        {{"File_Size_K"}, {"A size of a downloadable file in kilobytes."}},
        {{"File_Size_MB"}, {"A size of a downloadable file in megabytes."}},
        {{"Program_OS_Support"}, {"Check OSes under which your product works."}},
        {{"Program_Language"}, {"Check languages that are supported in your program."}},
        {{"Program_Change_Info"},
         {"A list of changes from the previous program version. A recommended format:\n"
          "1. Feature 1 added;\n2. Error 1 fixed;\n...\n\n"
          "This field is optional, but it is recommended to fill it out to gain more popularity "
          "for your listing. If your program is a new release, leave it blank."}},
        {{"Program_Awards"},
         {"A list of awards received by your program from shareware sites. A recommended "
          "format:\n1. FileTransit 5 Stars;\n2. ShareUp 5 stars; \n...\n\n"
          "This field is optional, but it is recommended to fill it out to gain more popularity "
          "for your listing."}},
        {{"Distribution_Permissions"},
         {"A Distribution Agreements for your program. It is an optional field but filling it "
          "out can help the program to be listed more quickly. It is not a bad idea to indicate "
          "if you allow to distribute your program on CD-ROM."}},
        {{"EULA"},
         {"End User License Agreement. It is an optional field. Here you can put a text of EULA "
          "of your program--that very agreement that is concluded with end users."}},
        {{"Program_System_Requirements"},
         {"If your program has any specific requirements you need to put it here. (A necessary "
          "processor, RAM, etc.)"}},
        {{"Program_Limitations"},
         {"If your program has any other limits besides date expiration, you can enter it "
          "here."}},
        {{"Company_Name"},
         {"Your company name. If you do not have a company (you are the only author), enter your "
          "first and last name."}},
        {{"Address_1", "Address_2"}, {"Your company address."}},
        {{"City_Town"}, {"A city where your company is located."}},
        {{"State_Province"},
         {"If your company is located in USA, select a state. If not, enter the name of your "
          "state or province or leave the field blank."}},
        {{"Zip_Postal_Code"}, {"Your Zip/Postal code."}},
        {{"Country"}, {"A country where your company is located."}},
        {{"Company_WebSite_URL"}, {"An URL of your company's site. It must begin with http://"}},
        {{"General_Email"},
         {"An e-mail that you would like to use for contacts with shareware sites. On some sites "
          "this e-mail will be published."}},
        {{"Sales_Email"},
         {"An e-mail that you would like to use for contacts with users about sales questions."}},
        {{"Support_Email"},
         {"An e-mail that you would like to use for contacts with users about technical support "
          "matters."}},
        {{"General_Phone"},
         {"A phone number you would like to use for contacts with users about any questions."}},
        {{"Support_Phone"},
         {"A phone number that you would like to use for contacts with users about technical "
          "support questions."}},
        {{"Sales_Phone"},
         {"A phone number that you would like to use for contacts with users about sales "
          "matters."}},
        {{"Fax_Phone"}, {"A phone number you plan to use for contacts with users via fax."}},
        {{"Contact_First_Name"},
         {"The first name of a person to be contacted with in case of submission problems or to "
          "inform about changes on sites."}},
        {{"Contact_Last_Name"},
         {"The last name of a person to be contacted with in case of submission problems or to "
          "inform about changes on sites."}},
        {{"Contact_Email"},
         {"An e-mail of a person to be contacted with in case of submission problems or to "
          "inform about changes on sites."}},
        {{"Author_First_Name"}, {"The first name of the product's author."}},
        {{"Author_Last_Name"}, {"The last name of the product's author."}},
        {{"Author_Email"}, {"An e-mail of the product's author."}},
        {{"ASP_Member"},
         {"Check this field if you are a member of Association of Shareware Professionals."}},
        {{"ASP_Member_Number"}, {"Your personal Association of Shareware Professionals ID."}},
        {{"TPA_Member"},
         {"Check this field if you are a member of Trialware Professional Association."}},
        {{"TPA_Member_ID"}, {"Your personal Trialware Professional Association ID."}},
        {{"Application_Info_URL"},
         {"A URL of a page where a user can find detailed information about the product."}},
        {{"Application_Order_URL"},
         {"A URL of a page where a user can order your product. If the program is free leave "
          "this field blank."}},
        {{"Application_Screenshot_URL"},
         {"A URL pointing to a screenshot of your program (GIF, PNG or JPG). Highly recommended "
          "for all submissions."}},
        {{"Application_Small_Screenshot_URL"},
         {"A URL pointing to a small screenshot of your program (GIF, PNG or JPG). Width and "
          "height of image must not exceed 100 pixels. Highly recommended for game "
          "submissions."}},
        {{"Application_Icon_URL"}, {"A URL pointing to a GIF icon of 32x32 pixels."}},
        {{"Application_XML_File_URL"},
         {"A URL pointing to a XML PAD file of your program. If you do not have a PAD file yet, "
          "enter a URL where you plan to place it. Tarvolen will generate a PAD file for you and "
          "upload it to your FTP server."}},
        {{"Primary_Download_URL"},
         {"A Primary Download URL. It must point to a ZIP, EXE, MSI, DMG or a SIT file, not to a "
          "download page. We greatly do not recommend using links to CGI scripts as many sites "
          "do not accept them."}},
        {{"Secondary_Download_URL"},
         {"A Secondary Download URL. It must point to a ZIP, EXE, MSI, DMG or a SIT file, "
          "not to a download page."}},
        {{"Additional_Download_URL_1"},
         {"Additional Download URL 1. It must point to a ZIP, EXE, MSI, DMG or a SIT file, "
          "not to a download page."}},
        {{"Additional_Download_URL_2"},
         {"Additional Download URL 2. It must point to a ZIP, EXE, MSI, DMG or a SIT file, "
          "not to a download page."}},
        {{"Upload_File_Location"},
         {"A path to the program file on your hard drive. This information is needed for FTP and "
          "HTTP uploadings."}},
        {{"Upload_PAD_Location"}, {"A path to the PAD XML file on your hard drive."}},
        {{"Upload_Icon_Location"}, {"A path to a GIF icon of your program on your hard drive."}},
        {{"Upload_Screenshot_Location"},
         {"A path to a GIF or a JPG screenshot of your program on your hard drive."}},
        {{"Common_Login"},
         {"A default login value. It will be used for creating new accounts and in case if you "
          "do not specify a login for some site."}},
        {{"Common_EMail_Login"},
         {"A default login value for sites that use an e-mail as login. It will be used for "
          "creating new accounts and in case if you do not specify a login for some site."}},
        {{"Common_Password"},
         {"A default password value. It will be used for creating new accounts and in case if "
          "you do not specify a password for some site."}},
        {{"RegNowAff"},
         {"Your product's ID in RegNow. Its format is xxxx-x. If you are not registered as Vendor "
          "in RegNow, leave this field blank."}},
        {{"RegSoftAff"},
         {"Your product's ID in RegSoft. Its format is xxxxxxx. If you are not registered as "
          "Vendor in RegSoft, leave this field blank."}},
        {{"ShareItAff"},
         {"Your product's ID in ShareIt! Its format is xxxxxxx. If you are not registered as "
          "Vendor in ShareIt!, leave this field blank."}},
        {{"ShareItCompanyAff"},
         {"Your company's (not a product!) ID in ShareIt! in a format xxxxxx. If you are not "
          "registered as Vendor in ShareIT!, leave this field blank."}},
        {{"ESellerateCompanyAff"},
         {"Your company's ID in eSellerate. Its format is STRxxxxxxxxx. If you are not registered "
          "as Vendor in eSellerate, leave this field blank."}},
        {{"ESellerateAff"},
         {"Your product's ID in eSellerate. Its format is SKUxxxxxxxxx. If you are not registered "
          "as Vendor in eSellerate, leave this field blank."}},
        {{"PAD_Specific_Category"},
         {"A Specific Category for PAD that best fits your product. This field is required."}},
        {{"Program_Category_Class"}, {"A category class that best fits your product."}},
        {{"PAD_Categories"},
         {"A Subcategory that defines a selected category in more detail. This field is "
          "required, too."}},
        {{"Keywords"},
         {"Enter up to 15 keywords which describe your product best. Separate keywords with "
          "comma \",\"."}},
        {{"Char_Desc_45"}, {"Short description of your product (45 Chars limit)."}},
        {{"Char_Desc_80"}, {"Short description of your product (80 Chars limit)."}},
        {{"Char_Desc_250"},
         {"Description of your product (250 Chars limit). Do not use HTML tags."}},
        {{"Char_Desc_450"},
         {"Description of your product (450 Chars limit). Do not use HTML tags."}},
        {{"Char_Desc_2000"},
         {"Description of your product (2000 Chars limit). Do not use HTML tags."}},
    };
    return rows;
}

// Fields that show only their error line.
const char* const kFieldsWithoutHelp[] = {
    "Single_Registration_Code",
    "Registration_Name",
    "Registration_Code",
    "Complex_Code",
    "WinPicks_Code",
    "FDepot_Code",
};

// Maps each tag to the Lines of its row; std::less<> lets QuickHelpLines look up a string_view
// without building a std::string.
const std::map<std::string, const std::vector<std::string>*, std::less<>>& HelpIndex() {
    static const auto index = [] {
        std::map<std::string, const std::vector<std::string>*, std::less<>> map;
        for (const HelpRow& row : HelpTable()) {
            for (const std::string& field : row.Fields)
                map.emplace(field, &row.Lines);
        }
        return map;
    }();
    return index;
}

}  // namespace

// Unknown tags, the no-help fields included, get a reference to one shared empty vector, so
// callers can always iterate the result without a null check.
const std::vector<std::string>& QuickHelpLines(std::string_view tag) {
    static const std::vector<std::string> none;
    const auto& index = HelpIndex();
    const auto it = index.find(tag);
    return it == index.end() ? none : *it->second;
}

const std::vector<std::string>& QuickHelpFields() {
    // Order is table order, with tags inside a row in listed order, then the no-help fields; a tag
    // appearing twice would be listed twice here, unlike in HelpIndex.
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> list;
        for (const HelpRow& row : HelpTable())
            list.insert(list.end(), row.Fields.begin(), row.Fields.end());
        list.insert(list.end(), std::begin(kFieldsWithoutHelp), std::end(kFieldsWithoutHelp));
        return list;
    }();
    return fields;
}

// Worked example with the default 245x220 balloon and a field at left 100, top 50, width 200,
// height 20. In a 600x400 window, Left is 305 and 305+245 fits, and Top is 50 and 50+220 fits, so
// the result is (305, 50), FieldLeftAbove, text area at 43.
BalloonPlacement PlaceBalloon(const WindowRect& field, int windowWidth, int windowHeight,
                              int balloonWidth, int balloonHeight) {
    BalloonPlacement p;
    // First choice: 5 pixels right of the field's right edge, with the top aligned to the field's
    // top.
    p.Left = field.Left + field.Width + 5;
    // Flips only when the balloon's right edge would pass the window's width; ending exactly on
    // the edge still fits.
    if (windowWidth < balloonWidth + p.Left) {
        // Undoes the right-side offset and moves a full balloon width further left, so the
        // balloon's right edge meets the field's left edge. In a 500-wide window 500 < 550, so
        // Left becomes 305 - 205 - 245 = -145.
        p.Left = p.Left - (field.Width + 5) - balloonWidth;
        p.LeftOfField = true;
    }
    p.Top = field.Top;
    if (windowHeight < balloonHeight + p.Top) {
        // The balloon's bottom ends 5 pixels below the field's top, so it sits above the field
        // with a small overlap; a top of 50 gives 50 + 5 - 220 = -165 before clamping.
        p.Top = p.Top + 5 - balloonHeight;
        p.AboveField = true;
    }
    // Neither side fits, so the balloon is pinned to the left edge, where it would cover the
    // field. It moves to start 6 pixels above the field's bottom when not flipped upward (64 in
    // the example), or 6 more pixels up when flipped.
    if (p.Left < 0) {
        p.Left = 0;
        p.Top = p.AboveField ? p.Top - 6 : p.Top + field.Height - 6;
    }
    // The balloon lives inside the main window, which would cut off whatever passes its edge.
    p.Left = std::max(0, std::min(p.Left, windowWidth - balloonWidth));
    // When the window is smaller than the balloon the upper bound turns negative and max pins the
    // edge at 0, so the top-left corner stays in the window.
    p.Top = std::max(0, std::min(p.Top, windowHeight - balloonHeight));
    // The picture names where the field lies from the balloon: flipped left means the field is to
    // its right, flipped above means the field is below it. AreaLeft depends only on the side, not
    // on the vertical flip.
    if (p.LeftOfField) {
        p.Picture =
            p.AboveField ? BalloonPicture::FieldRightBelow : BalloonPicture::FieldRightAbove;
        p.AreaLeft = kAreaLeftPointingRight;
    } else {
        p.Picture = p.AboveField ? BalloonPicture::FieldLeftBelow : BalloonPicture::FieldLeftAbove;
        p.AreaLeft = kAreaLeftPointingLeft;
    }
    return p;
}

// Only the first call leaves NotCreated; later calls keep the current mode, so it can run before
// every event.
void QuickHelpState::Create() {
    if (mode_ == QuickHelpMode::NotCreated)
        mode_ = QuickHelpMode::Idle;
}

// Leaves the position, lastField_ and refill_ untouched; callers set refill_ themselves so that
// the next pointer move over a field fills its texts again.
void QuickHelpState::ShowIdle() {
    picture_ = BalloonPicture::Idle;
    mode_ = QuickHelpMode::Idle;
}

// Returns true only when refill_ was set on entry or the field differs from lastField_; the caller
// then fills the balloon's texts for pointed.Field.
bool QuickHelpState::Edit1MouseMove(const PointedField& pointed,
                                    const QuickHelpEnvironment& environment) {
    // With Quick Tips off, a field without an error line has nothing to show, so the pointer is
    // handled as if it were over the surrounding panels.
    if (!environment.QuickTips && !pointed.HasErrorText) {
        Panel18MouseMove(environment.QuickTips);
        return false;
    }
    // While the application is inactive nothing changes, not even creation, and the caller fills
    // nothing.
    if (!environment.ApplicationActive)
        return false;
    Create();
    const BalloonPlacement placement =
        PlaceBalloon(pointed.Rect, environment.WindowWidth, environment.WindowHeight);
    // A new field forces a refill even while the balloon already points somewhere; the same field
    // after Idle or Blank gets one through the refill_ those set.
    if (pointed.Field != lastField_)
        refill_ = true;
    placed_ = true;
    visible_ = true;
    // Captured before refill_ is cleared below, so the return value reports this call's decision.
    const bool refilled = refill_;
    if (refill_) {
        lastField_ = pointed.Field;
        // Pointing must be set before Place below, so the new picture and text area are taken on
        // this same call.
        mode_ = QuickHelpMode::Pointing;
    }
    // Also for the same field: the window may have changed, and the balloon its side.
    Place(placement);
    // Cleared after every accepted move, so further moves over the same field return false and
    // only reposition the balloon.
    refill_ = false;
    return refilled;
}

// Position and lastBalloon_ follow every placement, but the picture and text area change only
// while Pointing, so an Idle or Blank balloon keeps its picture while it moves.
void QuickHelpState::Place(const BalloonPlacement& placement) {
    left_ = placement.Left;
    top_ = placement.Top;
    lastBalloon_ = placement.Picture;
    if (mode_ == QuickHelpMode::Pointing) {
        areaLeft_ = placement.AreaLeft;
        picture_ = placement.Picture;
    }
}

void QuickHelpState::Follow(const WindowRect& field, int windowWidth, int windowHeight) {
    // Nothing to follow before the first accepted pointer move, since no field has been recorded
    // or placed yet.
    if (!placed_ || lastField_ == nullptr)
        return;
    Place(PlaceBalloon(field, windowWidth, windowHeight));
}

// Ignored unless the balloon is pointing at this very field; otherwise the caller has nothing to
// refill.
bool QuickHelpState::FieldChecked(QuickHelpField field, bool hasErrorText, bool quickTips) {
    if (mode_ != QuickHelpMode::Pointing || field != lastField_)
        return false;
    // Quick Tips is off and the error has just cleared, so nothing remains to show. The balloon
    // goes idle, and refill_ makes a later accepted pointer move fill the texts afresh.
    if (!quickTips && !hasErrorText) {
        ShowIdle();
        refill_ = true;
        return false;
    }
    return true;
}

// Switches to Idle only on the first call after pointing, while refill_ is still false; later
// calls just keep refill_ set. With Quick Tips off and refill_ already set, it returns after
// Create without changing anything else.
void QuickHelpState::Panel18MouseMove(bool quickTips) {
    Create();
    if (!quickTips && refill_)
        return;
    if (!refill_)
        ShowIdle();
    refill_ = true;
}

// Acts like Panel18MouseMove with Quick Tips on; with them off the call does nothing, not even
// creating the balloon.
void QuickHelpState::GoIdle(bool quickTips) {
    if (!quickTips)
        return;
    Create();
    if (!refill_)
        ShowIdle();
    refill_ = true;
}

void QuickHelpState::Blank() {
    // A balloon never created stays NotCreated, so a later Create still starts it fresh as Idle.
    if (mode_ == QuickHelpMode::NotCreated)
        return;
    picture_ = BalloonPicture::Empty;
    mode_ = QuickHelpMode::Blank;
    // Back in the program, the field under the pointer must bring its balloon back.
    refill_ = true;
}

}  // namespace product
