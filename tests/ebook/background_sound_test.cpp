/*
 * Checks that BackgroundSoundSource returns the src of a page's bgsound tag exactly as written, or
 * nothing. Names match in any case, and the value may be quoted either way or bare, with spaces or
 * CRLF around it. An unterminated quote runs to the end of the text. Commented-out tags, near
 * names such as bgsounds or datasrc, and a tag without src give nothing.
 */
#include "background_sound.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(BackgroundSound, FindsTheSourceAsWritten) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"<body><bgsound src=\"../sounds/theme.mid\"><p>x</p>", "../sounds/theme.mid"},
        {"<BGSOUND SRC='Click.WAV' LOOP=-1>", "Click.WAV"},
        {"<bgsound\r\n  loop=1 src = tune.rmi>", "tune.rmi"},
        {"<bgsound src=a.wav/>", "a.wav/"},
        {"<bgsound src=\"sounds\\my tune.mid\">", "sounds\\my tune.mid"},
        // The last one counts, as each one replaces the sound before it.
        {"<bgsound src=a.wav><bgsound src=b.mid>", "b.mid"},
        {"<!-- <bgsound src=old.wav> --><p>text</p>", std::nullopt},
        {"<!-- old --><bgsound src=new.wav>", "new.wav"},
        {"<bgsounds src=a.wav><bgsound datasrc=b.wav>", std::nullopt},
        {"<bgsound>", std::nullopt},
        {"<p>no sound</p>", std::nullopt},
        {"<bgsound src=\"unterminated.wav", "unterminated.wav"},
    };
    for (const auto& [html, source] : cases)
        EXPECT_EQ(BackgroundSoundSource(html), source) << html;
}

} // namespace
} // namespace paginor
