#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "product/product_record.h"

namespace product {

// A number in the short form of the "Size in MB:" field: two significant digits, fixed
// notation while the value has at most two digits before the point and is at least 0.00001
// (trailing zeros dropped), else scientific with a sign and at least two exponent digits
// (150 gives "1.5E+02"). The point is always ".".
std::string ShortNumber(double value);

// Whether a text is a number in the short form's scientific notation ("4.8E-06").
bool IsShortScientific(std::string_view text);

// The three size fields of a file of the given size in bytes.
struct SizeFields {
    std::string Bytes;
    std::string K;
    std::string MB;
};
SizeFields FileSizeFields(std::int64_t bytes);

// Completes the three size fields from each other: a field that is 0 (or does not read as a
// number) is worked out from the others, then all three are written back, the megabytes in
// the short form. Sizes are 64-bit; the megabytes read with "." or ",".
void CorrectSizes(ProductRecord& record);

}  // namespace product
