#include "zip_fixture.h"

#include "zip_format.h"

#include <zlib.h>

namespace paginor::test {

std::string Deflated(const std::string& bytes) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string HandMadeArchive(const std::vector<FixtureEntry>& entries) {
    std::string archive;
    std::string directory;
    for (const FixtureEntry& entry : entries) {
        const std::string data = entry.data          ? *entry.data
                                 : entry.method == 8 ? Deflated(entry.content)
                                                     : entry.content;
        const uint32_t crc =
            entry.crc ? *entry.crc
                      : static_cast<uint32_t>(
                            crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                  static_cast<uInt>(entry.content.size())));
        // From the version needed to the length of the extra field, as both headers hold them.
        std::string shared;
        zip::Put16(shared, 20);
        zip::Put16(shared, entry.flags);
        zip::Put16(shared, entry.method);
        zip::Put32(shared, 0); // time and date
        zip::Put32(shared, crc);
        zip::Put32(shared, static_cast<uint32_t>(data.size()));
        zip::Put32(shared, entry.size.value_or(static_cast<uint32_t>(entry.content.size())));
        zip::Put16(shared, static_cast<uint16_t>(entry.name.size()));
        zip::Put16(shared, static_cast<uint16_t>(entry.extra.size()));

        zip::Put32(directory, zip::kCentralHeaderSignature);
        zip::Put16(directory, zip::kVersionMadeBy);
        directory += shared;
        zip::Put16(directory, 0); // comment
        zip::Put16(directory, 0); // disk
        zip::Put16(directory, 0); // internal attributes
        zip::Put32(directory, 0); // external attributes
        zip::Put32(directory, static_cast<uint32_t>(archive.size()));
        directory += entry.name + entry.extra;

        zip::Put32(archive, zip::kLocalHeaderSignature);
        archive += shared + entry.name + entry.extra + data;
    }
    const uint32_t directoryStart = static_cast<uint32_t>(archive.size());
    archive += directory;
    zip::Put32(archive, zip::kEndRecordSignature);
    zip::Put32(archive, 0); // disks
    zip::Put16(archive, static_cast<uint16_t>(entries.size()));
    zip::Put16(archive, static_cast<uint16_t>(entries.size()));
    zip::Put32(archive, static_cast<uint32_t>(directory.size()));
    zip::Put32(archive, directoryStart);
    zip::Put16(archive, 0); // comment
    return archive;
}

} // namespace paginor::test
