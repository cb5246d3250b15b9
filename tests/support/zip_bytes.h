#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

// One stored (uncompressed) member, written byte by byte so a test can make the archive lie.
struct RawMember {
    RawMember(std::string name, std::string data,
              std::optional<std::uint64_t> statedSize = std::nullopt,
              std::optional<std::uint32_t> statedCompressedSize = std::nullopt,
              bool wrongCrc = false)
        : Name(std::move(name)),
          Data(std::move(data)),
          StatedSize(statedSize),
          StatedCompressedSize(statedCompressedSize),
          WrongCrc(wrongCrc) {}

    std::string Name;
    std::string Data;
    // The uncompressed size the central directory states (through a ZIP64 field when it does
    // not fit 32 bits); the real one when not set.
    std::optional<std::uint64_t> StatedSize;
    // The compressed size the central directory states; the real one when not set.
    std::optional<std::uint32_t> StatedCompressedSize;
    bool WrongCrc = false;
};

inline std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= static_cast<unsigned char>(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A ZIP archive of stored members, as bytes.
inline std::string RawZip(const std::vector<RawMember>& members) {
    auto le = [](std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::string body;
    std::string directory;
    for (const RawMember& m : members) {
        const std::uint32_t crc = Crc32(m.Data) ^ (m.WrongCrc ? 0x1u : 0u);
        const std::uint64_t size = m.StatedSize.value_or(m.Data.size());
        const std::uint32_t compressed =
            m.StatedCompressedSize.value_or(static_cast<std::uint32_t>(m.Data.size()));
        const bool zip64 = size >= 0xFFFFFFFFu;
        const std::uint64_t offset = body.size();

        le(body, 0x04034b50, 4);
        le(body, 20, 2);  // version needed
        le(body, 0, 2);   // flags
        le(body, 0, 2);   // stored
        le(body, 0, 2);   // time
        le(body, 0x21, 2);
        le(body, crc, 4);
        le(body, m.Data.size(), 4);
        le(body, m.Data.size(), 4);
        le(body, m.Name.size(), 2);
        le(body, 0, 2);
        body += m.Name;
        body += m.Data;

        std::string extra;
        if (zip64) {
            le(extra, 0x0001, 2);
            le(extra, 8, 2);
            le(extra, size, 8);
        }
        le(directory, 0x02014b50, 4);
        le(directory, zip64 ? 45 : 20, 2);  // made by
        le(directory, zip64 ? 45 : 20, 2);  // needed
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0x21, 2);
        le(directory, crc, 4);
        le(directory, compressed, 4);
        le(directory, zip64 ? 0xFFFFFFFFu : size, 4);
        le(directory, m.Name.size(), 2);
        le(directory, extra.size(), 2);
        le(directory, 0, 2);  // comment
        le(directory, 0, 2);  // disk
        le(directory, 0, 2);  // internal attributes
        le(directory, 0, 4);  // external attributes
        le(directory, offset, 4);
        directory += m.Name;
        directory += extra;
    }
    std::string zip = body + directory;
    le(zip, 0x06054b50, 4);
    le(zip, 0, 2);
    le(zip, 0, 2);
    le(zip, members.size(), 2);
    le(zip, members.size(), 2);
    le(zip, directory.size(), 4);
    le(zip, body.size(), 4);
    le(zip, 0, 2);
    return zip;
}

}  // namespace support
