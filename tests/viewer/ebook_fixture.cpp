/*
 * Builds the e-books the viewer tests open. Each entry is written to a scratch source folder and
 * zipped into an archive, and the archive's bytes are appended to a copy of the built viewer
 * program, which is then marked executable. It also supplies enciphered page texts and a small
 * picture for books that need them.
 */
#include "ebook_fixture.h"

#include "ebook_layout.h"
#include "files.h"
#include "line_cipher.h"
#include "page_files.h"
#include "zip_writer.h"

#include <sys/stat.h>

namespace paginor::test {

std::string ViewerProgram() {
    return PAGINOR_BROWSER;
}

std::string MakeEbook(const ScratchDir& dir, const std::string& name, const BookFiles& files) {
    const std::string archive = dir / (name + ".archive");
    {
        ZipWriter writer(archive, 0);
        for (const auto& [entry, content] : files)
            writer.AddFile(dir.Write("src-" + name + "/" + entry, content), entry);
        writer.Finish();
    }
    // The book is the viewer program's bytes followed by the archive's, written under `name` in
    // the scratch folder.
    const std::string book =
        dir.Write(name, ReadFileBytes(ViewerProgram()) + ReadFileBytes(archive));
    ::chmod(book.c_str(), 0755);
    return book;
}

std::string EncipheredPage(const std::vector<std::string>& lines) {
    // The header line comes first, and every line ends in CRLF.
    std::string page = std::string(EncipheredHeaderLine) + "\r\n";
    for (const std::string& line : lines)
        page += EncipherLine(line) + "\r\n";
    return page;
}

std::string TinyGif() {
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02,
                                          0x00, 0x80, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
                                          0xff, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02,
                                          0x00, 0x00, 0x02, 0x02, 0x84, 0x51, 0x00, 0x3b};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace paginor::test
