// A step block's lines, the category tables and the referer table.
#include <cstdint>
#include <string>

#include "engine/steps/step_script.h"
#include "fuzz_input.h"
#include "platform/files/tag_line_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const platform::Lines lines = platform::SplitLines(parts[0]);
    const platform::Lines table = platform::SplitLines(parts[1]);

    engine::StepScript step;
    // The loader appends page commands to what a step holds already.
    step.PageCommands = {"FINDTEXT", "kept"};
    try {
        // A name line without its value line is read as it stands.
        if (engine::ParseStepLines(lines, step))
            fuzz::Require(step.StepFieldNames.size() <= step.StepFieldValues.size() + 1,
                          "a step's names have their values");
    } catch (const engine::StepScriptError&) {
    }
    std::string text(parts[2]);
    try {
        engine::TranslateThroughTable(table, text);
    } catch (const engine::StepScriptError&) {
    }
    (void)engine::RefererFromTable(table, static_cast<std::int32_t>(parts.Byte(3)) - 100);
    (void)engine::StepScriptName(static_cast<std::int32_t>(parts.Byte(3)), parts.Byte(4) & 1,
                                 "/tmp/Temp00001", parts[2]);
    return 0;
}
