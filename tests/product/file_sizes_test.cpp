/*
 * Checks how a byte count becomes three text fields (bytes, whole K, short MB), how ShortNumber
 * rounds, and how CorrectSizes fills the empty size fields of a ProductRecord from the filled
 * ones. It also checks that the MB field check in ExamineField leaves the scientific form that
 * CorrectSizes writes. The expected strings are worked examples of those rules.
 */
#include "product/file_sizes.h"

#include <gtest/gtest.h>

#include "product/editor/field_rules.h"

namespace product {
namespace {

// An int64 constant, so a product such as 3 * 1024 * kMiB is computed in 64 bits and the 3 GiB
// case (3221225472 bytes) cannot overflow int.
constexpr std::int64_t kMiB = 1024 * 1024;

// K is bytes / 1024, truncated (100 -> 0, 1024 -> 1). MB is bytes / 1048576 in ShortNumber form,
// e.g. 150 MiB -> 150 -> "1.5E+02" and 5 bytes -> about 0.00000477 -> "4.8E-06".
TEST(FileSizes, FileOfEachSizeFillsTheThreeFields) {
    const struct {
        std::int64_t Bytes;
        const char* K;
        const char* MB;
    } cases[] = {
        {5, "0", "4.8E-06"},  // below 0.00001: scientific
        {100, "0", "0.000095"},
        {1024, "1", "0.00098"},
        {10 * kMiB, "10240", "10"},
        {150 * kMiB, "153600", "1.5E+02"},        // three digits before the point
        {3 * 1024 * kMiB, "3145728", "3.1E+03"},  // over 2 GiB: still read whole
        {0, "0", "0"},
    };
    for (const auto& c : cases) {
        const SizeFields fields = FileSizeFields(c.Bytes);
        EXPECT_EQ(fields.Bytes, std::to_string(c.Bytes));
        EXPECT_EQ(fields.K, c.K) << c.Bytes;
        EXPECT_EQ(fields.MB, c.MB) << c.Bytes;
    }
}

// Rounds to two significant digits and drops trailing zeros. The scientific form appears once
// rounding leaves three digits before the point (99.6 -> 100 -> "1E+02") or the value is below
// 0.00001; 0.00001 itself still prints plainly.
TEST(FileSizes, ShortNumberRoundsToTwoDigitsAndDropsTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {2, "2"},     {1.5, "1.5"},     {1.55, "1.6"},     {99.4, "99"},        {99.6, "1E+02"},
        {0.1, "0.1"}, {-0.25, "-0.25"}, {1e-5, "0.00001"}, {9.9e-6, "9.9E-06"}, {1e20, "1E+20"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ShortNumber(value), text) << value;
}

// A field holding no number counts as 0 and only zeros are filled. From K, bytes = K * 1024; from
// MB, bytes = MB * 1048576 (1.5 -> 1572864, K 1536). The other fields follow from the bytes, and
// the bytes clamp to the int64 maximum instead of wrapping.
TEST(CorrectSizes, CompletesEmptyFieldsFromTheOthers) {
    const struct {
        const char* Bytes;
        const char* K;
        const char* MB;
        const char* WantBytes;
        const char* WantK;
        const char* WantMB;
    } cases[] = {
        {"", "2048", "", "2097152", "2048", "2"},
        {"", "", "1.5", "1572864", "1536", "1.5"},
        {"", "", "1,5", "1572864", "1536", "1.5"},                   // a decimal comma reads too
        {"3221225472", "", "", "3221225472", "3145728", "3.1E+03"},  // over 2 GiB
        {"", "", "", "0", "0", "0"},
        {"abc", "x", "?", "0", "0", "0"},                       // no number counts as 0
        {"", "", "1.5E+02", "157286400", "153600", "1.5E+02"},  // its own short form
        {"5", "", "", "5", "0", "4.8E-06"},
        // What is set stays; only zeros are worked out.
        {"1000", "7", "", "1000", "7", "0.00095"},
        {"", "99999999999999999", "", "9223372036854775807", "99999999999999999",
         "8.8E+12"},  // cannot overflow
    };
    for (const auto& c : cases) {
        ProductRecord r;
        r.File_Size_Bytes = c.Bytes;
        r.File_Size_K = c.K;
        r.File_Size_MB = c.MB;
        CorrectSizes(r);
        // Names a failing case by its three inputs.
        const std::string where = std::string(c.Bytes) + "/" + c.K + "/" + c.MB;
        EXPECT_EQ(r.File_Size_Bytes, c.WantBytes) << where;
        EXPECT_EQ(r.File_Size_K, c.WantK) << where;
        EXPECT_EQ(r.File_Size_MB, c.WantMB) << where;
    }
}

// The MB check passes the "1.5E+02" that CorrectSizes writes and reports no change, but still
// strips other text such as a unit suffix.
TEST(CorrectSizes, TheCheckKeepsTheScientificShortForm) {
    ProductRecord r;
    r.File_Size_Bytes = std::to_string(150 * kMiB);
    CorrectSizes(r);
    ASSERT_EQ(r.File_Size_MB, "1.5E+02");
    const FieldCheck check = ExamineField(r, {"File_Size_MB", -1}, {});
    EXPECT_TRUE(check.Passed());
    EXPECT_FALSE(check.Changed);
    EXPECT_EQ(r.File_Size_MB, "1.5E+02");
    // Anything else is still reduced to digits and separators.
    r.File_Size_MB = "1.5 MB";
    ExamineField(r, {"File_Size_MB", -1}, {});
    EXPECT_EQ(r.File_Size_MB, "1.5");
}

}  // namespace
}  // namespace product
