#include "platform/files/tag_line_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files/io_error.h"
#include "platform/files/path_case.h"
#include "platform/text/ascii_case.h"

namespace platform {

namespace {

// Reads the whole file; false, with the reason, when it cannot be opened or read.
bool ReadWhole(const std::filesystem::path& found, std::string& text, std::string& reason) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(found.c_str(), "rb"), &std::fclose);
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    // One allocation for the whole file; the index of the site database is megabytes.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        if (size > 0)
            text.reserve(static_cast<std::size_t>(size));
        std::rewind(file.get());
    }
    char block[4096];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, file.get());
        text.append(block, n);
        if (n < sizeof block) {
            if (std::ferror(file.get())) {
                reason = "read failed";
                text.clear();
                return false;
            }
            return true;
        }
    }
}

}  // namespace

std::string LoadFileToString(const std::filesystem::path& path) {
    std::string text;
    std::string reason;
    ReadWhole(FindPathIgnoringCase(path), text, reason);
    return text;
}

std::string ReadFileOrThrow(const std::filesystem::path& path) {
    const std::filesystem::path found = FindPathIgnoringCase(path);
    std::error_code ec;
    if (std::filesystem::is_directory(found, ec))
        throw IoError(found, "is a folder");
    if (std::filesystem::exists(found, ec) && !std::filesystem::is_regular_file(found, ec))
        throw IoError(found, "is not a regular file");
    std::string text;
    std::string reason;
    if (!ReadWhole(found, text, reason))
        throw IoError(found, reason);
    return text;
}

std::string LoadFileAsString(const std::filesystem::path& path) {
    return LoadFileToString(path);
}

void SaveStringToFile(const std::filesystem::path& path, std::string_view text, FileMode mode) {
    WriteFileAtomic(FindPathIgnoringCase(path), text, mode);
}

Lines SplitLines(std::string_view text) {
    // Byte by byte the rule reads: a CR is dropped and marks the next byte; an LF after a CR
    // ends the line (the mark stays, so further LFs end empty lines); any other byte is kept
    // and clears the mark. It is applied a stretch at a time, from one LF to the next: the
    // index of the site database is megabytes of such lines.
    Lines lines;
    std::string current;
    bool sawCr = false;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const char* lf =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        const char* const stop = lf ? lf : end;
        if (at < stop) {
            const char* cr = static_cast<const char*>(
                std::memchr(at, '\r', static_cast<std::size_t>(stop - at)));
            if (!cr && current.empty() && lf) {
                // No CR before the LF: the LF stays in the line, which goes on.
                current.assign(at, lf);
            } else if (current.empty() && cr == stop - 1 && lf) {
                // The usual line: text, CR, LF.
                lines.emplace_back(at, cr);
                at = lf + 1;
                sawCr = true;
                continue;
            } else {
                for (const char* p = at; p < stop; ++p) {
                    if (*p != '\r')
                        current.push_back(*p);
                }
            }
            sawCr = stop[-1] == '\r';
        }
        if (!lf)
            break;
        if (sawCr) {
            lines.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back('\n');
        }
        at = lf + 1;
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

Lines LoadFileToList(const std::filesystem::path& path) {
    return SplitLines(LoadFileToString(path));
}

std::string JoinLines(const Lines& lines) {
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

void SaveListToFile(const std::filesystem::path& path, const Lines& lines, FileMode mode) {
    SaveStringToFile(path, JoinLines(lines), mode);
}

std::string TagInnerText(std::string_view line) {
    const std::size_t open = line.find('>');
    if (open == std::string_view::npos)
        return {};
    std::string_view inner = line.substr(open + 1);
    inner = inner.substr(0, inner.find('<'));
    if (inner.find('>') == std::string_view::npos)
        return std::string(inner);
    std::string value;
    for (const char c : inner) {
        if (c != '>')
            value.push_back(c);
    }
    return value;
}

long PosNoCase(std::string_view text, std::string_view needle) {
    if (needle.empty() || needle.size() > text.size())
        return -1;
    // The places where the first character stands, in either case, come from memchr: the tag
    // readers try every line against many tags, and most lines hold none of them.
    const char upper = AsciiUpper(needle[0]);
    const char lower = AsciiLower(needle[0]);
    const char* const begin = text.data();
    const char* const end = begin + (text.size() - needle.size()) + 1;  // last start + 1
    const auto next = [end](const char* from, char c) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* nextUpper = next(begin, upper);
    const char* nextLower = lower == upper ? end : next(begin, lower);
    while (true) {
        const char* at = nextUpper < nextLower ? nextUpper : nextLower;
        if (at == end)
            return -1;
        std::size_t j = 1;
        while (j < needle.size() && AsciiUpper(at[j]) == AsciiUpper(needle[j]))
            ++j;
        if (j == needle.size())
            return static_cast<long>(at - begin) + 1;
        if (at == nextUpper)
            nextUpper = next(at + 1, upper);
        if (at == nextLower)
            nextLower = next(at + 1, lower);
    }
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
    return PosNoCase(text, needle) > 0;
}

std::string TagLine(std::string_view tag, std::string_view value) {
    std::string line;
    line.reserve(tag.size() * 2 + value.size() + 5);
    line += '<';
    line += tag;
    line += '>';
    for (const char c : value) {
        if (c != '\r' && c != '\n')
            line += c;
    }
    line += "</";
    line += tag;
    line += '>';
    return line;
}

}  // namespace platform
