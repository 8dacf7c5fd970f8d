// An e-book's archive unpacked as the viewer unpacks it at start-up, and removed again.
#include "archive_listing.h"
#include "extraction.h"
#include "fuzz_input.h"

#include <filesystem>

namespace {

// Drops every message, answers every question no and refuses every input, so extraction runs
// unattended and follows whatever path a refusal leads to.
class NoAnswers : public paginor::Dialogs {
public:
    void Message(paginor::MessageKind, const std::string&, const std::string&) override {}
    bool Question(paginor::MessageKind, const std::string&, const std::string&) override {
        return false;
    }
    std::optional<std::string> Input(const std::string&, const std::string&, const std::string&,
                                     Echo) override {
        return std::nullopt;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    namespace fs = std::filesystem;
    const std::string book = fuzz::InputFile("book.exe", data, size);
    // The folder ends in '/', so the prefix test below also rejects a sibling such as
    // "extracted-x/".
    const std::string folder = fuzz::ScratchPath("extracted/");
    fs::create_directory(folder);
    NoAnswers dialogs;
    const Extraction extraction = ExtractArchive(book, folder, dialogs);
    // Only one direction is required: a book ListArchive calls intact must extract intact with its
    // config undamaged; a book that does not list as intact may extract in any way.
    fuzz::Expect(!ListArchive(book).Intact() || (extraction.intact && !extraction.configDamaged),
                 "a book that lists as intact extracts intact");
    for (const std::string& file : extraction.files)
        fuzz::Expect(file.compare(0, folder.size(), folder) == 0 &&
                         file.find("/../") == std::string::npos,
                     "every file extracted lies inside the extraction folder");
    RemoveExtractedFiles(extraction.files, folder);
    // Every file extraction reported must be removed again, and the folder must be left with
    // nothing unreported.
    fuzz::Expect(fs::is_empty(folder), "clean-up leaves the extraction folder empty");
    fs::remove_all(folder);
    size_t beside = 0;
    // Once the extraction folder is gone, only the input book may remain in the scratch folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzz::ScratchPath("")))
        beside += entry.path().filename() == "book.exe" ? 0 : 1;
    fuzz::Expect(beside == 0, "nothing is written beside the extraction folder");
    return 0;
}
