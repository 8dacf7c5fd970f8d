// Archives made by hand, byte by byte, for what the archive writer never writes: stored
// entries, extra fields, encrypted or unknown entries, wrong checksums and odd names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace paginor::test {

struct FixtureEntry {
    // Method 8: deflated, 0: stored; any other method is written as stored bytes.
    FixtureEntry(std::string entryName, std::string entryContent, uint16_t entryMethod = 8,
                 uint16_t entryFlags = 2)
        : name(std::move(entryName)), content(std::move(entryContent)), method(entryMethod),
          flags(entryFlags) {}

    FixtureEntry WithExtra(std::string bytes) const { return With(&FixtureEntry::extra, bytes); }
    FixtureEntry WithCrc(uint32_t value) const { return With(&FixtureEntry::crc, value); }
    // The entry's data bytes instead of the encoded content.
    FixtureEntry WithData(std::string bytes) const { return With(&FixtureEntry::data, bytes); }
    // The size its headers declare instead of the content's.
    FixtureEntry WithSize(uint32_t value) const { return With(&FixtureEntry::size, value); }

    std::string name;
    std::string content;
    uint16_t method;
    uint16_t flags;
    std::string extra;
    std::optional<uint32_t> crc; // the right CRC-32 unless given
    std::optional<std::string> data;
    std::optional<uint32_t> size;

private:
    template <typename Field, typename Value> FixtureEntry With(Field field, Value value) const {
        FixtureEntry changed = *this;
        changed.*field = std::move(value);
        return changed;
    }
};

// Raw Deflate data of the bytes.
std::string Deflated(const std::string& bytes);

// The local headers and data of the entries, then their central directory and end record.
std::string HandMadeArchive(const std::vector<FixtureEntry>& entries);

} // namespace paginor::test
