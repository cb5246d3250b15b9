// A reply page and a command list, both fuzzed: the page as the commands read it, the
// commands run over it, and the helpers the commands are made of.
#include <cstdint>
#include <string>

#include "engine/steps/page_commands.h"
#include "fuzz_input.h"
#include "platform/files/tag_line_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput)
        return 0;
    const fuzz::Parts parts(data, size);
    const std::string page = engine::NormalisePageText(parts[0], parts[2]);
    const std::vector<std::string> commands = platform::SplitLines(parts[1]);

    engine::FieldList names{"login", "user+pass"};
    engine::FieldList values{"x", "on"};
    engine::ExtractedValues custom;
    engine::PageCommandOptions options;
    options.RejectOs2Version = parts.Byte(3) & 1;
    options.Expand = [](const std::string& s) { return s; };
    const std::string reload = "<html>RELOAD</html>";
    if (parts.Byte(3) & 2)
        options.LastCheckedPage = &reload;
    try {
        if (engine::HasRunnablePageCommands(commands)) {
            const engine::PageCommandsOutcome outcome =
                engine::RunPageCommands(page, commands, names, values, custom, options);
            fuzz::Require(!(outcome.CommandsResult != "0" && outcome.CommandsResult != "-1"),
                          "outcome.CommandsResult != \"0\" && outcome.CommandsResult != \"-1\"");
        }
    } catch (const engine::PageCommandError&) {
    }
    fuzz::Require(!(names.size() != values.size()), "names.size() != values.size()");

    const std::string_view marker = parts[2];
    (void)engine::Unsmart(page, marker);
    (void)engine::CleanExtractedValue(parts[0].substr(0, 512));
    (void)engine::SplitVariableArgument(marker);
    for (const bool retry : {false, true}) {
        const engine::VersionSearch found =
            engine::FindVersionAfter(page, marker, retry, options.RejectOs2Version);
        fuzz::Require(!(found.RestStart > page.size()), "found.RestStart > page.size()");
    }
    return 0;
}
