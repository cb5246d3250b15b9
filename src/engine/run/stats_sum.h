#pragma once

#include <span>
#include <string>
#include <string_view>

namespace engine {

// Value `index` (1 to 10) := itself followed by values 6, 7, ..., 5 + count, joined without a
// separator. A count below 1, an index outside 1 to 10 or a run past value 10 changes nothing.
void CalculateStatsSum(std::span<std::string, 10> values, int index, int count);

// The sum rule of a site's StatsSum text "a,b": CalculateStatsSum(a, b), each part 0 when it
// is no whole number. A text without "," changes nothing.
void ApplyStatsSum(std::span<std::string, 10> values, std::string_view statsSum);

}  // namespace engine
