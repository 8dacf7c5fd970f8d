/*
 * Pins three link rules. ClassifyLink decides whether a link is an outside address, a file to
 * open, or a page to follow. LinkToPath turns a link into a file path, and IsSoundSource
 * recognises sound files by their extension. Each table pairs an input with the one result
 * expected of it.
 */
#include "link_rules.h"

#include <gtest/gtest.h>

namespace paginor {
namespace {

TEST(LinkRules, ClassifiesLinks) {
    // Only the extension of the last path part counts, so "/books/a.b/chapter" opens as a file. A
    // "://" anywhere, even inside a query, makes the link an address. A "#" fragment sends even a
    // picture or a pdf to Follow.
    const std::vector<std::pair<std::string, LinkAction>> cases = {
        {"mailto:someone@example.org", LinkAction::OpenAddress},
        {"MAILTO:Someone", LinkAction::OpenAddress},
        {"http://www.example.org/", LinkAction::OpenAddress},
        {"https://www.example.org/page.htm", LinkAction::OpenAddress},
        {"page.htm?u=http://x", LinkAction::OpenAddress},
        {"ftp://files.example.org/a.zip", LinkAction::OpenAddress},
        {"photo.JPG", LinkAction::OpenFile},
        {"photo.jpg#x", LinkAction::Follow},
        {"images/big.gif", LinkAction::OpenFile},
        {"chapter2", LinkAction::OpenFile},
        {"docs/readme", LinkAction::OpenFile},
        {"../notes", LinkAction::OpenFile},
        {"chapter2.htm", LinkAction::Follow},
        {"Chapter2.HTML", LinkAction::Follow},
        {"notes.txt", LinkAction::Follow},
        {"page.ht", LinkAction::Follow},
        {"page.", LinkAction::Follow},
        {"#top", LinkAction::Follow},
        {"page.pdf#page=2", LinkAction::Follow},
        {"/books/a.b/chapter", LinkAction::OpenFile},
        {"c.htm:x", LinkAction::OpenFile},
        {"/home/reader/book/ch1/pic.jpg", LinkAction::OpenFile},
        {"/home/reader/book/ch1/next.html", LinkAction::Follow},
    };
    // The link is printed with a failing case so the table row can be found.
    for (const auto& [url, action] : cases)
        EXPECT_EQ(ClassifyLink(url), action) << url;
}

TEST(LinkRules, LinkToPath) {
    // Backslashes become slashes, and a doubled backslash becomes one slash. Only the first
    // doubled separator collapses, as "a//b//c.pdf" shows. Links with a scheme, in either letter
    // case, are left exactly as given.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"images\\big.gif", "images/big.gif"}, {"a//b.pdf", "a/b.pdf"},
        {"a//b//c.pdf", "a/b//c.pdf"},         {"a\\\\b.pdf", "a/b.pdf"},
        {"HTTP://x//y", "HTTP://x//y"},        {"https://x//y", "https://x//y"},
        {"/home/a/b.doc", "/home/a/b.doc"}};
    for (const auto& [link, path] : cases)
        EXPECT_EQ(LinkToPath(link), path) << link;
}

TEST(LinkRules, SoundSources) {
    // The extension is compared without regard to letter case. Of these, .mid, .wav and .rmi count
    // as sound and .au does not. An empty name is no sound source.
    EXPECT_TRUE(IsSoundSource("../sounds/Theme.MID"));
    EXPECT_TRUE(IsSoundSource("click.wav"));
    EXPECT_TRUE(IsSoundSource("tune.rmi"));
    EXPECT_FALSE(IsSoundSource("voice.au"));
    EXPECT_FALSE(IsSoundSource(""));
}

} // namespace
} // namespace paginor
