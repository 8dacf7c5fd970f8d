// An e-book's PAGSET.CFG as the viewer reads it at start-up.
#include "fuzz_input.h"
#include "viewer_config.h"

namespace {

bool BareName(const std::string& name) {
    return name.find_first_of("/\\:") == std::string::npos && name.size() <= 255;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace paginor;
    const ViewerConfig config = ReadViewerConfig(fuzz::InputFile("PAGSET.CFG", data, size));
    config.PasswordRequired();
    // The viewer opens the pictures, the logo and the sound by these names in its extraction
    // folder, and shows the captions in fixed places.
    fuzz::Expect(!config.logoName.empty() && BareName(config.logoName), "the logo has a bare name");
    fuzz::Expect(BareName(config.clickSoundName), "the click sound has a bare name");
    for (const ViewerButtonConfig& button : config.buttons) {
        fuzz::Expect(BareName(button.focusPicture) && BareName(button.noFocusPicture),
                     "button pictures have bare names");
        fuzz::Expect(button.caption.size() <= 255, "a button caption has at most 255 characters");
    }
    for (const std::string& text : config.menuTexts)
        fuzz::Expect(text.size() <= 255, "a menu text has at most 255 characters");
    return 0;
}
