#pragma once

#include <filesystem>
#include <string>

#include "platform/files/tag_line_file.h"
#include "platform/zip/zip_archive.h"

// A small site database in a program folder: Alpha (loaded on demand), Beta (back link
// required), Gamma (operating-system categories) and Empty (no archive).
inline void WriteSiteFixture(const std::filesystem::path& appFolder) {
    const std::filesystem::path sites = appFolder / "Sites";
    std::filesystem::create_directories(sites);
    auto block = [](const std::string& name, const std::string& extra) {
        return "<SITE>\r\n<SITENAME>" + name + "</SITENAME>\r\n" + extra + "</SITE>\r\n";
    };
    platform::SaveStringToFile(sites / "sites.dat",
                               block("Alpha", "<LinkRequired>yes</LinkRequired>\r\n") +
                                   block("Beta", "<LinkRequired>YES</LinkRequired>\r\n") +
                                   block("Gamma", "<OS_Cat>YES</OS_Cat>\r\n") + block("Empty", ""));
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        platform::zip::WriteArchive(sites / (std::string(name) + ".dat"),
                                    {{std::string(name) + ".sub", "step"}});
    }
}
