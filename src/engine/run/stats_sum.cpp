#include "engine/run/stats_sum.h"

#include <array>

#include "platform/numbers.h"

namespace engine {

namespace {

int WholeNumberOrZero(std::string_view text) {
    const auto value = platform::ParseWholeNumber(text);
    if (!value || *value < -1000000 || *value > 1000000)
        return 0;
    return static_cast<int>(*value);
}

}  // namespace

void CalculateStatsSum(std::span<std::string, 10> values, int index, int count) {
    if (count < 1 || index < 1 || index > 10 || 5 + count > 10)
        return;
    // Read first, written back together: the index may name one of the fragments.
    std::array<std::string, 10> read;
    for (std::size_t i = 0; i < 10; ++i)
        read[i] = values[i];
    std::string joined = read[static_cast<std::size_t>(index - 1)];
    for (int n = 6; n <= 5 + count; ++n)
        joined += read[static_cast<std::size_t>(n - 1)];
    values[static_cast<std::size_t>(index - 1)] = std::move(joined);
}

void ApplyStatsSum(std::span<std::string, 10> values, std::string_view statsSum) {
    const std::size_t comma = statsSum.find(',');
    if (comma == std::string_view::npos)
        return;
    CalculateStatsSum(values, WholeNumberOrZero(statsSum.substr(0, comma)),
                      WholeNumberOrZero(statsSum.substr(comma + 1)));
}

}  // namespace engine
