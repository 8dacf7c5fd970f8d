// The whole book searched at once: every page's words, from every folder, in one index held in
// memory, and the text around a page's first hit.
#pragma once

#include "page_filter.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace paginor {

struct IndexedPage {
    std::string path;
    // Empty when the page has none.
    std::string title;
};

struct SearchHit {
    size_t page; // in BookIndex::Pages()
    // Far more of its text is links than not: an index or a table of contents, which comes
    // after the pages about the words.
    bool indexLike;
    // How many of the searched words its title holds.
    uint32_t titleWords;
    // How often the searched word that occurs least in its title and text occurs there.
    uint32_t fewestOccurrences;
    // How often the searched words occur in its title and text together.
    uint32_t occurrences;
};

struct Snippet {
    // The text around the page's first hit, "…" where it is cut; the start of the page's text
    // when the words stand in its title only.
    std::string text;
    // Where the hits lie in `text`: first byte and length.
    std::vector<std::pair<size_t, size_t>> marks;
    // The first hit as the page writes it, for the page's own find; empty when the text holds
    // none.
    std::string firstHit;
};

// The folded terms of a search text, each once, in their order. Words joined by '-', '.' or
// '_' ("f-string", "json.loads") are one term, which finds them so joined; words in quotes
// are each a term and make a phrase as well.
std::vector<std::string> SearchWords(std::string_view query);

class BookIndex {
public:
    // Indexes the pages among `files` (names whose extension holds ".HTM"), in that order, by the
    // text the reader sees of them: enciphered pages are deciphered in memory only, and at each
    // page password comment `unlocked` decides whether the rest of the page counts. A page that
    // cannot be read, or of more than 64 MiB, is left out. Returns early, with what it has, once
    // `stop` is set.
    static BookIndex Build(const std::vector<std::string>& files, const PagePasswordCheck& unlocked,
                           const std::atomic<bool>& stop);

    const std::vector<IndexedPage>& Pages() const { return pages_; }

    // The pages that hold every term of the query at the start of a word of their text or
    // title (so that a word being typed already finds), and each quoted phrase word after word:
    // pages about the words before indexes, then those whose title holds more of the terms,
    // then those in which they occur more often (the least frequent of them first, then all
    // together), then in the order of the book.
    std::vector<SearchHit> Search(std::string_view query) const;

    // For a query that finds nothing: the query again with each word the book lacks replaced by
    // the closest words of the book (a letter or two changed, left out, added or swapped),
    // the most common first; at most `count`, none when every word is found.
    std::vector<std::string> Suggestions(std::string_view query, size_t count = 3) const;

    Snippet SnippetOf(size_t page, std::string_view query) const;

    // The bytes the index takes in memory, and those of the pages' text it was built from.
    size_t MemoryBytes() const;
    size_t TextBytes() const { return textBytes_; }

private:
    struct PageWords {
        // The folded words of the title, each with a blank before it.
        std::string titleWords;
        // The text, compressed: kept for snippets at a fraction of its size.
        std::string packedText;
        uint32_t textSize = 0;
        bool indexLike = false;
    };

    std::string Text(size_t page) const;
    // The terms (indices into termStarts_) that start with `prefix`.
    std::pair<size_t, size_t> TermsStartingWith(std::string_view prefix) const;
    std::string_view Term(size_t term) const;
    // How often each page holds the terms that start with `prefix`, added into `counts`.
    void CountPages(std::string_view prefix, std::vector<uint32_t>& counts) const;
    // The page's text holds the words one after another.
    bool HoldsPhrase(size_t page, const std::vector<std::string>& words) const;

    std::vector<IndexedPage> pages_;
    std::vector<PageWords> words_;
    // The folded words of all pages, sorted, one after another; term i runs from termStarts_[i]
    // to termStarts_[i + 1].
    std::string termChars_;
    std::vector<uint32_t> termStarts_;
    // For each term, the pages that hold it: varints of the page's distance from the one before
    // and of the count, from postingStarts_[i] to postingStarts_[i + 1].
    std::string postings_;
    std::vector<uint32_t> postingStarts_;
    size_t textBytes_ = 0;
};

} // namespace paginor
