// The one-walk reading of a start tag's attributes against the two walks it stands for.
#include "html_tags.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace paginor {
namespace {

struct Read {
    std::vector<std::string> attributes; // name=value, or the name alone when it has none
    size_t end = 0;
};

template <typename Walk> Read Attributes(Walk walk) {
    Read read;
    read.end = walk([&](std::string_view name, std::string_view value) {
        read.attributes.push_back(std::string(name) +
                                  (value.data() ? "=" + std::string(value) : std::string()));
    });
    return read;
}

// Every kind of tag the one walk reads itself or leaves to the two: quotes where names begin,
// '>' in values, unclosed quotes, capitals, '=' without a name, many attributes, the page's end.
TEST(ForEachAttributeToTagEnd, ReadsAsTagEndAndForEachAttributeDo) {
    std::string many = "<p";
    for (int i = 0; i < 30; ++i)
        many += " a" + std::to_string(i) + "=" + std::to_string(i);
    many += ">";
    const std::vector<std::string> tags = {
        "<a href=\"x.html\" class='y z'>text",
        "<a href=x.html>",
        "<img src=a.png alt=\"a > b\" width=3/>",
        "<br/>",
        "<input disabled value = 'v' >",
        "<a href=>",
        "<a href = \"x\"title=y>",
        "<a \"quoted\" href=x>",
        "<a b=c d\"e>f\">",
        "<a 'x>y' href=z>",
        "<a/\"x>\">",
        "<A HREF=\"X.html\" Name=top>",
        "<a =\"x>\" href=y>",
        "<a href=\"never closed>",
        "<a href=x",
        "<a href=x'y>z'>",
        "<div\n\tid=\"n\"\r\n>",
        many,
    };
    for (const std::string& tag : tags) {
        const std::string_view html = tag;
        const size_t nameEnd = 1 + TagNameAt(html, 0).size();
        const Read apart = Attributes([&](auto take) {
            const size_t end = TagEnd(html, 0);
            ForEachAttribute(html, nameEnd, end, take);
            return end;
        });
        const Read together =
            Attributes([&](auto take) { return ForEachAttributeToTagEnd(html, 0, nameEnd, take); });
        EXPECT_EQ(together.attributes, apart.attributes) << tag;
        EXPECT_EQ(together.end, apart.end) << tag;
    }
}

} // namespace
} // namespace paginor
