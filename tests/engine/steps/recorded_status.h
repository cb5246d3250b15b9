#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/steps/placeholders.h"

namespace engine::testing {

// Keeps what the placeholders last reported about the step and the site.
struct RecordedStatus : IStepStatus {
    void SetStepState(std::int32_t state) override { StepState = state; }
    void SetSiteStatus(std::string_view word) override { SiteStatus = word; }
    std::int32_t StepState = 0;
    std::string SiteStatus = "None";
};

}  // namespace engine::testing
