/*
 * Indexes a book's pages for word search and answers queries from that index. Build reads each
 * page's text, counts its terms through TermReader into IndexBuilder, and keeps the text
 * zlib-packed. At the end it lays every term out in sorted order, each with delta-coded postings
 * of page and count. Search and Suggestions look query terms up by prefix with a binary search
 * over the sorted terms, while HoldsPhrase and SnippetOf unpack a page's text and read its terms
 * again. pages_ and words_ share page ids because each indexed page is appended to both together.
 */
#include "book_index.h"

#include "file_kinds.h"
#include "page_text.h"
#include "text.h"
#include "text_folding.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>
#include <zlib.h>

namespace paginor {

namespace {

// The snippet: about this many bytes before the first hit, and this many in all.
constexpr size_t kSnippetLead = 60;
constexpr size_t kSnippetLength = 220;
constexpr char kEllipsis[] = "\u2026";

// No page a reader reads is this large, while a book's entry may be anything up to 4 GiB that
// only calls itself a page: the index would hold it in memory whole.
constexpr uint64_t kLargestIndexedPage = 64 << 20;

// A page needs an upper-cased extension containing ".HTM" and must be a regular file of at most
// kLargestIndexedPage bytes; a failing stat also rules it out.
bool IsPage(const std::string& path) {
    if (!Contains(UpperExtension(path), ".HTM"))
        return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<uint64_t>(info.st_size) <= kLargestIndexedPage;
}

// Seven bits go in each byte, lowest first, with the top bit set while more follow: 300 is written
// 0xAC 0x02.
void AppendVarint(std::string& out, uint32_t value) {
    while (value >= 0x80) {
        out += static_cast<char>(0x80 | (value & 0x7F));
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Reverses AppendVarint and moves pos past the bytes read; the bytes at pos must hold a whole
// value.
uint32_t ReadVarint(std::string_view bytes, size_t& pos) {
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[pos++]);
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

// compressBound sizes the buffer for the worst case and compress2 sets size to what it wrote; the
// spare capacity is then given back, since each page keeps its packed text.
std::string Pack(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_BEST_SPEED);
    packed.resize(size);
    packed.shrink_to_fit();
    return packed;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.compare(0, start.size(), start) == 0;
}

// The longest of the terms that `folded` starts with, or 0.
size_t LongestMatch(const std::string& folded, const std::vector<std::string>& words) {
    size_t longest = 0;
    for (const std::string& word : words)
        if (StartsWith(folded, word))
            longest = std::max(longest, word.size());
    return longest;
}

// A cut at or before `at` that splits no character: back to the start of a UTF-8 sequence.
size_t CharacterStart(std::string_view text, size_t at) {
    // UTF-8 continuation bytes have the form 10xxxxxx; an index at or past the end is returned
    // unchanged.
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

// A longer run of joined words ("a.b.c.d...") is indexed from each word on up to this many.
constexpr size_t kLongestJoin = 6;

bool IsJoiner(char c) {
    return c == '-' || c == '.' || c == '_';
}

// The terms of a text, in their order: runs of words joined by a single '-', '.' or '_' are one
// term ("f-string", "json.loads"), folded with their joiners. For the index and the snippets
// (`eachWord`), every word is a term of its own as well, and a run is one from each of its words
// on, so that a query for its end ("loads") or a part ("create_task" in
// "asyncio.create_task") finds it by the start of a term.
class TermReader {
public:
    struct Term {
        std::string folded;
        size_t begin = 0;
        size_t end = 0;
    };

    // more_ is declared after words_, so its initializer can already read the first word. It stays
    // true while words_ sits on a word that no run has taken yet.
    TermReader(std::string_view text, bool eachWord)
        : text_(text), words_(text), eachWord_(eachWord), more_(words_.Next()) {}

    bool Next() {
        if (next_ == terms_.size() && !ReadRun())
            return false;
        current_ = next_++;
        return true;
    }
    const Term& term() const { return terms_[current_]; }

private:
    struct Word {
        size_t begin;
        size_t end;
        std::string folded;
    };

    bool ReadRun() {
        terms_.clear();
        next_ = 0;
        if (!more_)
            return false;
        run_.clear();
        run_.push_back({words_.begin(), words_.end(), words_.folded()});
        // A word joins the run only if it starts one byte after the previous word ends and that
        // byte is a joiner. So "json.loads" is one run, while "json. loads" and "a--b" are not.
        // The word that breaks the run stays current for the next call.
        while ((more_ = words_.Next())) {
            const size_t gap = run_.back().end;
            if (words_.begin() != gap + 1 || !IsJoiner(text_[gap]))
                break;
            run_.push_back({words_.begin(), words_.end(), words_.folded()});
        }
        if (!eachWord_) {
            AddJoined(0, run_.size());
            return true;
        }
        // With eachWord, "asyncio.create_task" gives "asyncio", "asyncio.create_task", "create",
        // "create_task" and "task", and each join stops after kLongestJoin words. The joiners are
        // copied between the folded words as they are written.
        for (size_t i = 0; i < run_.size(); ++i) {
            terms_.push_back({run_[i].folded, run_[i].begin, run_[i].end});
            if (i + 1 < run_.size())
                AddJoined(i, std::min(run_.size(), i + kLongestJoin));
        }
        return true;
    }

    void AddJoined(size_t first, size_t end) {
        Term term{run_[first].folded, run_[first].begin, run_[end - 1].end};
        for (size_t i = first + 1; i < end; ++i) {
            term.folded += text_[run_[i - 1].end];
            term.folded += run_[i].folded;
        }
        terms_.push_back(std::move(term));
    }

    std::string_view text_;
    WordReader words_;
    bool eachWord_;
    bool more_;
    std::vector<Word> run_;
    std::vector<Term> terms_;
    size_t next_ = 0;
    size_t current_ = 0;
};

struct Query {
    std::vector<std::string> terms;
    // The terms of each quoted part of two or more.
    std::vector<std::vector<std::string>> phrases;
};

Query ParseQuery(std::string_view text) {
    Query query;
    bool quoted = false;
    // Each '"' switches between unquoted and quoted parts, and an unclosed quote makes the rest
    // quoted: foo "bar baz" qux gives the terms foo, bar, baz, qux and the phrase bar baz. Terms
    // are kept once each, but a phrase keeps its repeats, and a single quoted term is only a term.
    for (size_t pos = 0; pos <= text.size();) {
        const size_t quote = std::min(text.find('"', pos), text.size());
        std::vector<std::string> part;
        for (TermReader reader(text.substr(pos, quote - pos), false); reader.Next();) {
            part.push_back(reader.term().folded);
            if (std::find(query.terms.begin(), query.terms.end(), part.back()) == query.terms.end())
                query.terms.push_back(part.back());
        }
        if (quoted && part.size() > 1)
            query.phrases.push_back(std::move(part));
        quoted = !quoted;
        pos = quote + 1;
    }
    return query;
}

// The optimal string alignment distance (changes, omissions, additions and swaps of two
// neighbours), or more than `limit` once it cannot be within it.
size_t EditDistance(std::string_view a, std::string_view b, size_t limit) {
    // Lengths that differ by more than limit need more than limit additions, so such pairs are
    // ruled out before any row is filled.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit)
        return limit + 1;
    // before holds row i-2 for the swap of two neighbours, previous holds row i-1 and current
    // holds row i; a swap costs one, so "teh" and "the" are 1 apart.
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        size_t rowLeast = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
            rowLeast = std::min(rowLeast, current[j]);
        }
        // Once every value in a row is above limit, the search stops early and gives limit + 1.
        if (rowLeast > limit)
            return limit + 1;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// A page whose link text outweighs the rest twice over lists other pages rather than
// telling of the words.
bool IsIndexLike(const PageText& text) {
    // Link bytes must be over two thirds of the body: 601 of 900 gives 1803 > 1800 and counts,
    // while 600 does not.
    return text.linkedBytes * 3 > text.body.size() * 2;
}

// Collects every page's words and their counts, then lays them out sorted.
class IndexBuilder {
public:
    // Pages must be added in increasing order of id, because postings store the gap from the
    // term's last page. Title terms are counted with the body's and also appended to titleWords
    // with a blank before each, so " word" finds a title term that starts with the word.
    void AddPage(const PageText& text, uint32_t page, std::string& titleWords) {
        touched_.clear();
        for (TermReader terms(text.title, true); terms.Next();) {
            Count(terms.term().folded);
            titleWords += ' ';
            titleWords += terms.term().folded;
        }
        for (TermReader terms(text.body, true); terms.Next();)
            Count(terms.term().folded);
        // Each term seen on the page gets one posting, its page gap and its count there, and then
        // its count is reset: a term on pages 3 and 7 with counts 2 and 5 reads 3, 2, 4, 5.
        for (const uint32_t term : touched_) {
            Term& entry = terms_[term];
            AppendVarint(entry.postings, page - entry.lastPage);
            AppendVarint(entry.postings, entry.count);
            entry.lastPage = page;
            entry.count = 0;
        }
    }

    void LayOut(std::string& termChars, std::vector<uint32_t>& termStarts, std::string& postings,
                std::vector<uint32_t>& postingStarts) {
        // The views point at the map's keys, which stay in place while the map is unchanged; the
        // bytewise order is what TermsStartingWith's binary search needs. One extra offset after
        // the last term closes the ranges, so term i spans starts[i] to starts[i + 1].
        std::vector<std::pair<std::string_view, uint32_t>> sorted(ids_.begin(), ids_.end());
        std::sort(sorted.begin(), sorted.end());
        size_t chars = 0;
        size_t bytes = 0;
        for (const auto& [name, id] : sorted) {
            chars += name.size();
            bytes += terms_[id].postings.size();
        }
        termChars.reserve(chars);
        postings.reserve(bytes);
        termStarts.reserve(sorted.size() + 1);
        postingStarts.reserve(sorted.size() + 1);
        for (const auto& [name, id] : sorted) {
            termStarts.push_back(static_cast<uint32_t>(termChars.size()));
            postingStarts.push_back(static_cast<uint32_t>(postings.size()));
            termChars += name;
            postings += terms_[id].postings;
        }
        termStarts.push_back(static_cast<uint32_t>(termChars.size()));
        postingStarts.push_back(static_cast<uint32_t>(postings.size()));
    }

private:
    struct Term {
        std::string postings;
        uint32_t lastPage = 0;
        uint32_t count = 0; // in the page being added
    };

    void Count(const std::string& folded) {
        // A new term takes the next id, and touched_ lists each term of the current page once.
        auto [found, added] = ids_.try_emplace(folded, static_cast<uint32_t>(terms_.size()));
        if (added)
            terms_.emplace_back();
        Term& term = terms_[found->second];
        if (term.count++ == 0)
            touched_.push_back(found->second);
    }

    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<Term> terms_;
    std::vector<uint32_t> touched_;
};

} // namespace

std::vector<std::string> SearchWords(std::string_view query) {
    return ParseQuery(query).terms;
}

BookIndex BookIndex::Build(const std::vector<std::string>& files, const PagePasswordCheck& unlocked,
                           const std::atomic<bool>& stop) {
    BookIndex index;
    IndexBuilder builder;
    for (const std::string& path : files) {
        // A stop returns at once, before LayOut, so the pages read so far come back with no terms
        // laid out.
        if (stop)
            return index;
        if (!IsPage(path))
            continue;
        PageText text;
        try {
            text = ExtractPageText(ShownPage(path, unlocked));
        } catch (const std::exception&) {
            continue;
        }
        // A page whose text cannot be read is skipped and takes no id. The id is the page's place
        // in pages_, and words_ gets its entry at the same time.
        const auto page = static_cast<uint32_t>(index.pages_.size());
        PageWords& words = index.words_.emplace_back();
        builder.AddPage(text, page, words.titleWords);
        words.packedText = Pack(text.body);
        words.textSize = static_cast<uint32_t>(text.body.size());
        words.indexLike = IsIndexLike(text);
        index.textBytes_ += text.title.size() + text.body.size();
        index.pages_.push_back({path, std::move(text.title)});
    }
    builder.LayOut(index.termChars_, index.termStarts_, index.postings_, index.postingStarts_);
    return index;
}

std::string_view BookIndex::Term(size_t term) const {
    return std::string_view(termChars_)
        .substr(termStarts_[term], termStarts_[term + 1] - termStarts_[term]);
}

std::pair<size_t, size_t> BookIndex::TermsStartingWith(std::string_view prefix) const {
    // This is a lower bound: low ends at the first term not less than prefix, and all terms
    // starting with prefix sort together from there. With terms app, apple, apply and bat, the
    // prefix "appl" gives 1 to 3.
    const size_t count = termStarts_.empty() ? 0 : termStarts_.size() - 1;
    size_t low = 0;
    size_t high = count;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (Term(middle) < prefix)
            low = middle + 1;
        else
            high = middle;
    }
    size_t end = low;
    while (end < count && StartsWith(Term(end), prefix))
        ++end;
    return {low, end};
}

std::vector<SearchHit> BookIndex::Search(std::string_view text) const {
    const Query query = ParseQuery(text);
    const std::vector<std::string>& words = query.terms;
    if (words.empty())
        return {};
    // Query words match as prefixes, so "run" also counts "runner". fewest keeps each page's count
    // for its rarest query word; a page that lacks any of the words has 0 there and is dropped.
    std::vector<uint32_t> occurrences(pages_.size());
    std::vector<uint32_t> fewest(pages_.size(), UINT32_MAX);
    std::vector<uint32_t> ofThisWord(pages_.size());
    for (const std::string& word : words) {
        std::fill(ofThisWord.begin(), ofThisWord.end(), 0);
        CountPages(word, ofThisWord);
        for (size_t page = 0; page < pages_.size(); ++page) {
            fewest[page] = std::min(fewest[page], ofThisWord[page]);
            occurrences[page] += ofThisWord[page];
        }
    }
    std::vector<SearchHit> hits;
    for (size_t page = 0; page < pages_.size(); ++page) {
        if (fewest[page] == 0)
            continue;
        if (!std::all_of(
                query.phrases.begin(), query.phrases.end(),
                [&](const std::vector<std::string>& phrase) { return HoldsPhrase(page, phrase); }))
            continue;
        const std::string& title = words_[page].titleWords;
        const auto inTitle =
            std::count_if(words.begin(), words.end(),
                          [&](const std::string& word) { return Contains(title, " " + word); });
        hits.push_back({page, words_[page].indexLike, static_cast<uint32_t>(inTitle), fewest[page],
                        occurrences[page]});
    }
    // A page that holds every word often beats one that holds a single word very often.
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        // Pages that are not index-like come first, then those with more query words in the title,
        // then a higher count for the rarest word, then more hits in all; the stable sort keeps
        // page order on ties.
        if (a.indexLike != b.indexLike)
            return b.indexLike;
        if (a.titleWords != b.titleWords)
            return a.titleWords > b.titleWords;
        if (a.fewestOccurrences != b.fewestOccurrences)
            return a.fewestOccurrences > b.fewestOccurrences;
        return a.occurrences > b.occurrences;
    });
    return hits;
}

bool BookIndex::HoldsPhrase(size_t page, const std::vector<std::string>& words) const {
    const std::string text = Text(page);
    size_t matched = 0;
    // Terms are read as whole runs and compared by prefix with one phrase word after another, and
    // a term that breaks the sequence may start it again: for new york, "the new yorker" matches
    // at "yorker". words must not be empty.
    for (TermReader reader(text, false); reader.Next();) {
        const std::string& term = reader.term().folded;
        if (StartsWith(term, words[matched]))
            ++matched;
        else
            matched = StartsWith(term, words[0]) ? 1 : 0;
        if (matched == words.size())
            return true;
    }
    return false;
}

void BookIndex::CountPages(std::string_view prefix, std::vector<uint32_t>& counts) const {
    const auto [first, end] = TermsStartingWith(prefix);
    for (size_t term = first; term < end; ++term) {
        const std::string_view postings = std::string_view(postings_).substr(
            postingStarts_[term], postingStarts_[term + 1] - postingStarts_[term]);
        // Postings hold gaps, so the page is the running sum, and counts needs a slot for every
        // page.
        uint32_t page = 0;
        for (size_t pos = 0; pos < postings.size();) {
            page += ReadVarint(postings, pos);
            counts[page] += ReadVarint(postings, pos);
        }
    }
}

std::vector<std::string> BookIndex::Suggestions(std::string_view text, size_t count) const {
    const Query query = ParseQuery(text);
    const size_t termCount = termStarts_.empty() ? 0 : termStarts_.size() - 1;
    // Each term with its closest words of the book; those the book has stay as they are.
    std::vector<std::vector<std::string>> choices;
    std::optional<size_t> firstMissing;
    for (const std::string& word : query.terms) {
        const auto [first, end] = TermsStartingWith(word);
        // A word that starts some term of the book is kept as typed; only the other words get
        // replacements.
        if (first != end) {
            choices.push_back({word});
            continue;
        }
        if (!firstMissing)
            firstMissing = choices.size();
        // Words of up to four bytes allow one edit and longer ones allow two, and every term of
        // the book is tried.
        const size_t limit = word.size() <= 4 ? 1 : 2;
        // Distance, then the most pages first.
        std::vector<std::tuple<size_t, size_t, size_t>> near;
        for (size_t term = 0; term < termCount; ++term) {
            const size_t distance = EditDistance(word, Term(term), limit);
            if (distance <= limit)
                near.emplace_back(
                    distance, SIZE_MAX - (postingStarts_[term + 1] - postingStarts_[term]), term);
        }
        std::sort(near.begin(), near.end());
        std::vector<std::string> words;
        for (size_t i = 0; i < near.size() && i < count; ++i)
            words.emplace_back(Term(std::get<2>(near[i])));
        // A missing word with no near term leaves no suggestion at all, and so does a count of 0.
        if (words.empty())
            return {};
        choices.push_back(std::move(words));
    }
    if (!firstMissing)
        return {};
    // The first missing word varies; every other takes its closest.
    std::vector<std::string> suggestions;
    // For "pyhton lsit" with the choices python, pylon and list, the result is "python list" and
    // "pylon list".
    for (const std::string& choice : choices[*firstMissing]) {
        std::string suggestion;
        for (size_t j = 0; j < choices.size(); ++j)
            suggestion += (j > 0 ? " " : "") + (j == *firstMissing ? choice : choices[j].front());
        suggestions.push_back(std::move(suggestion));
    }
    return suggestions;
}

std::string BookIndex::Text(size_t page) const {
    const PageWords& words = words_[page];
    std::string text(words.textSize, '\0');
    uLongf size = text.size();
    uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
               reinterpret_cast<const Bytef*>(words.packedText.data()), words.packedText.size());
    text.resize(size);
    return text;
}

Snippet BookIndex::SnippetOf(size_t page, std::string_view query) const {
    const std::vector<std::string> words = SearchWords(query);
    const std::string text = Text(page);
    size_t hit = 0;
    // hit is where the first term with a query word as its prefix begins, or 0 when the page has
    // none.
    for (TermReader reader(text, true); reader.Next();) {
        if (LongestMatch(reader.term().folded, words) > 0) {
            hit = reader.term().begin;
            break;
        }
    }
    // Cut at blanks, so that the snippet starts and ends with whole words.
    size_t begin = hit > kSnippetLead ? hit - kSnippetLead : 0;
    // The start moves forward to just after the first blank before hit, or else back to a
    // character start: for hit 500, begin 440 becomes 453 when a blank sits at 452.
    if (begin > 0) {
        const size_t blank = text.find(' ', begin);
        begin = blank < hit ? blank + 1 : CharacterStart(text, begin);
    }
    size_t end = std::min(text.size(), begin + kSnippetLength);
    // The end goes back to the last blank at or before it when that blank lies after hit, and
    // otherwise only back to a character start.
    if (end < text.size()) {
        const size_t blank = text.rfind(' ', end);
        end = blank != std::string::npos && blank > hit ? blank : CharacterStart(text, end);
    }
    Snippet snippet;
    if (begin > 0)
        snippet.text = kEllipsis;
    // shift is the byte size of the leading ellipsis, which mark offsets counted in the window
    // must add.
    const size_t shift = snippet.text.size();
    snippet.text += text.substr(begin, end - begin);
    if (end < text.size())
        snippet.text += kEllipsis;
    const std::string_view window = std::string_view(text).substr(begin, end - begin);
    // A term inside a joined one already marked is not marked again.
    size_t markedTo = 0;
    for (TermReader reader(window, true); reader.Next();) {
        const TermReader::Term& term = reader.term();
        const size_t matched = LongestMatch(term.folded, words);
        if (matched == 0 || (term.begin < markedTo && !snippet.marks.empty()))
            continue;
        const std::string_view word = window.substr(term.begin, term.end - term.begin);
        // WrittenLengthOfFoldedPrefix turns the matched folded length into a byte length in the
        // text as written.
        const size_t length = WrittenLengthOfFoldedPrefix(word, matched);
        if (snippet.marks.empty())
            snippet.firstHit = std::string(word.substr(0, length));
        snippet.marks.emplace_back(shift + term.begin, length);
        markedTo = term.begin + length;
    }
    return snippet;
}

// An estimate from capacities and element sizes; allocator overhead is not added.
size_t BookIndex::MemoryBytes() const {
    size_t bytes = sizeof *this + termChars_.capacity() + postings_.capacity() +
                   (termStarts_.capacity() + postingStarts_.capacity()) * sizeof(uint32_t);
    for (const IndexedPage& page : pages_)
        bytes += sizeof page + page.path.capacity() + page.title.capacity();
    for (const PageWords& words : words_)
        bytes += sizeof words + words.titleWords.capacity() + words.packedText.capacity();
    return bytes;
}

} // namespace paginor
