#include "platform/states.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(LookupState, KeysIgnoreCaseAndMissingThingsGiveTheInput) {
    support::TempFolder temp;
    const auto file = temp.path() / "states.dat";
    EXPECT_EQ(LookupState("ca", file), "ca");  // no file

    support::WriteFile(file, "CA\r\nCalifornia\r\nNY\r\nNew York\r\nTX");
    EXPECT_EQ(LookupState("ca", file), "California");
    EXPECT_EQ(LookupState("Ny", file), "New York");
    EXPECT_EQ(LookupState("California", file), "California");  // values are not keys
    EXPECT_EQ(LookupState("TX", file), "TX");                  // last key without a value
    EXPECT_EQ(LookupState("ZZ", file), "ZZ");
}

}  // namespace
}  // namespace platform
