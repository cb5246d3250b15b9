#include "platform/files/app_folder.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(AppFolder, EnvironmentDecides) {
    const char* saved = std::getenv("TARVOLEN_HOME");
    const std::string keep = saved ? saved : "";
    setenv("TARVOLEN_HOME", "/tmp/tv-home", 1);
    EXPECT_EQ(AppFolder(), "/tmp/tv-home");
    unsetenv("TARVOLEN_HOME");
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(AppFolder(), "/tmp/xdg/Tarvolen");
    unsetenv("XDG_DATA_HOME");
    if (!keep.empty())
        setenv("TARVOLEN_HOME", keep.c_str(), 1);
}

TEST(InstallSettings, DefaultsAndTags) {
    support::TempFolder temp;
    InstallSettings defaults = LoadInstallSettings(temp.path());
    EXPECT_EQ(defaults.UpdateHost, "");
    EXPECT_EQ(defaults.UpdatePort, 21);
    EXPECT_EQ(defaults.SiteDataKey, InstallSettings::kDefaultSiteDataKey);
    EXPECT_EQ(defaults.DefaultSiteKey, InstallSettings::kDefaultDefaultSiteKey);
    EXPECT_EQ(std::string(InstallSettings::kDefaultSiteDataKey).size(), 16u);
    EXPECT_EQ(std::string(InstallSettings::kDefaultDefaultSiteKey).size(), 7u);

    support::WriteFile(temp.path() / "install.INI",
                       "<update_host>ftp.example.test</update_host>\r\n"
                       "<Update_Port>2121</Update_Port>\r\n"
                       "<Update_User>u</Update_User>\r\n<Update_Password>p</Update_Password>\r\n"
                       "<Site_Data_Key>ABCDEFGH12345678</Site_Data_Key>\r\n"
                       "<Default_Site_Key></Default_Site_Key>\r\n"
                       "<Mail_Gateway_Host>mail.example.test</Mail_Gateway_Host>\r\n"
                       "<Website>https://tarvolen.example.test</Website>\r\n"
                       "<Slug_Site_Name>Soft Place</Slug_Site_Name>");
    const InstallSettings s = LoadInstallSettings(temp.path());
    EXPECT_EQ(s.UpdateHost, "ftp.example.test");
    EXPECT_EQ(s.UpdatePort, 2121);
    EXPECT_EQ(s.UpdateUser, "u");
    EXPECT_EQ(s.UpdatePassword, "p");
    EXPECT_EQ(s.SiteDataKey, "ABCDEFGH12345678");
    EXPECT_EQ(s.DefaultSiteKey, InstallSettings::kDefaultDefaultSiteKey);
    EXPECT_EQ(s.MailGatewayHost, "mail.example.test");
    EXPECT_EQ(s.Website, "https://tarvolen.example.test");
    EXPECT_EQ(s.SlugSiteName, "Soft Place");
}

TEST(ShippedFiles, OwnCopyWinsOverTheShippedOne) {
    support::TempFolder temp;
    EXPECT_EQ(FindShippedFile(temp.path(), "states.dat").parent_path(), ShippedDataFolder());
    support::WriteFile(temp.path() / "States.dat", "x");
    EXPECT_EQ(FindShippedFile(temp.path(), "states.dat"), temp.path() / "States.dat");
}

}  // namespace
}  // namespace platform
