#include "common/xml_quick_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zr9 {

namespace {

// What each byte may be where: one table lookup per byte in the long runs of names, values
// and text.
enum Byte_Class : uint8_t {
    Value_Byte = 1,   // stands for itself in an attribute value
    Text_Byte = 2,    // stands for itself in character data
    Comment_Byte = 4, // stands for itself in a comment
    Name_Start = 8,
    Name_Byte = 16,
    Blank = 32,
};

constexpr std::array<uint8_t, 256> Classes = [] {
    std::array<uint8_t, 256> classes{};
    for (int c = 0x20; c < 0x80; ++c)
        classes[c] = Value_Byte | Text_Byte | Comment_Byte;
    for (int c : {'\t', '\n', '\r'})
        classes[c] = Value_Byte | Text_Byte | Comment_Byte | Blank;
    classes[' '] |= Blank;
    for (int c : {'<', '&', '"', '\''})
        classes[c] &= ~Value_Byte;
    for (int c : {'<', '&', ']'})
        classes[c] &= ~Text_Byte;
    classes['-'] &= ~Comment_Byte;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] |= Name_Start | Name_Byte;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] |= Name_Start | Name_Byte;
    classes['_'] |= Name_Start | Name_Byte;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= Name_Byte;
    for (int c : {'.', '-'})
        classes[c] |= Name_Byte;
    return classes;
}();

#if defined(__SSE2__)
// Names and values are runs of a few to some dozen bytes: sixteen at a time, where sixteen
// bytes are left, instead of a branch per byte.
inline __m128i Between(__m128i bytes, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}

inline __m128i Equal(__m128i bytes, char c) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

// How many of the 16 bytes at `p` continue a run whose bytes are marked in `matches`.
inline unsigned Run_Length(__m128i matches) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(matches));
    return static_cast<unsigned>(__builtin_ctz(~mask | 0x10000u));
}

// ASCII letters, digits, "_", "." and "-": the bytes of Name_Byte. Bytes from 0x80 on compare
// as negative and match nothing.
inline unsigned Name_Run(const unsigned char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20)); // A-Z onto a-z
    const __m128i name = _mm_or_si128(
        _mm_or_si128(Between(folded, 'a', 'z'), Between(bytes, '0', '9')),
        _mm_or_si128(Equal(bytes, '_'), _mm_or_si128(Equal(bytes, '.'), Equal(bytes, '-'))));
    return Run_Length(name);
}

// 0x20 to 0x7F but for the quotes, "<" and "&": the bytes of Value_Byte but for the blanks,
// which the byte-wise loop takes.
inline unsigned Value_Run(const unsigned char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special = _mm_or_si128(_mm_or_si128(Equal(bytes, '"'), Equal(bytes, '\'')),
                                         _mm_or_si128(Equal(bytes, '<'), Equal(bytes, '&')));
    return Run_Length(_mm_andnot_si128(special, _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F))));
}

// The bytes of the 64 at `p` that end a run of Value_Run with `quote` as the only quote that
// counts, bit i for p[i]: the quote, "<", "&", bytes below 0x20 and from 0x80 on.
inline uint64_t Value_Stops(const unsigned char* p, unsigned char quote) {
    const __m128i quotes = _mm_set1_epi8(static_cast<char>(quote));
    auto stops = [&](int i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), Equal(bytes, '<')),
            _mm_or_si128(Equal(bytes, '&'), _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20))));
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(stop)));
    };
    return stops(0) | stops(1) << 16 | stops(2) << 32 | stops(3) << 48;
}
#endif

// Elements nest only a few deep in the program's files; anything deeper goes to expat.
constexpr size_t Deepest = 32;
// Rows carry a dozen attributes; more go to expat.
constexpr size_t Most_Attributes = 24;

class Scanner {
public:
    // With `tree`, the elements of the first levels are kept in it as they pass.
    explicit Scanner(std::string_view bytes, Shallow_Tree* tree = nullptr)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(p_ + bytes.size()),
          tree_(tree) {
        stops_.start = p_;
    }

    bool Document() {
        const unsigned char* start = p_;
        if (!Misc())
            return false;
        // A comment before the root would be the document's first node.
        if (tree_ != nullptr && Contains_Comment_Before(start))
            plain_ = false;
        if (p_ == end_ || *p_ != '<' || !Root())
            return false;
        return Misc() && p_ == end_;
    }

    // After Document(): whether the kept tree is the whole truth of its levels.
    bool plain() const { return plain_; }

private:
    bool Has(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }
    bool Is(unsigned char c, uint8_t byte_class) const { return (Classes[c] & byte_class) != 0; }

    void Skip_Blanks() {
        const unsigned char* p = p_;
        while (p != end_ && Is(*p, Blank))
            ++p;
        p_ = p;
    }

    // A character of two to four bytes: well-formed UTF-8 of a character that XML allows.
    bool Multi_Byte() {
        const unsigned c = p_[0];
        if (c < 0xC2 || c > 0xF4)
            return false;
        const size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (!Has(length))
            return false;
        for (size_t i = 1; i < length; ++i)
            if ((p_[i] & 0xC0) != 0x80)
                return false;
        const unsigned c1 = p_[1];
        if (length == 3) {
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) // overlong, surrogate
                return false;
            if (c == 0xEF && c1 == 0xBF && (p_[2] == 0xBE || p_[2] == 0xBF)) // U+FFFE, U+FFFF
                return false;
        } else if (length == 4) {
            if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
                return false;
        }
        p_ += length;
        return true;
    }

    // One of the five named references, at its "&".
    bool Reference() {
        static constexpr std::string_view Names[] = {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
        const std::string_view rest(reinterpret_cast<const char*>(p_),
                                    static_cast<size_t>(end_ - p_));
        for (std::string_view name : Names)
            if (rest.starts_with(name)) {
                p_ += name.size();
                return true;
            }
        return false;
    }

    std::string_view Name() {
        const unsigned char* const start = p_;
        const unsigned char* p = p_;
        if (p == end_ || !Is(*p, Name_Start))
            return {};
        ++p;
#if defined(__SSE2__)
        while (end_ - p >= 16) {
            const unsigned run = Name_Run(p);
            p += run;
            if (run < 16) {
                p_ = p;
                return Span_From(start);
            }
        }
#endif
        while (p != end_ && Is(*p, Name_Byte))
            ++p;
        p_ = p;
        return Span_From(start);
    }

    std::string_view Span_From(const unsigned char* start) const {
        return Span_From(start, p_);
    }
    static std::string_view Span_From(const unsigned char* start, const unsigned char* end) {
        return {reinterpret_cast<const char*>(start), static_cast<size_t>(end - start)};
    }

    bool Contains_Comment_Before(const unsigned char* start) const {
        for (const unsigned char* at = start; at < p_; ++at)
            if (*at == '<')
                return true;
        return false;
    }

    // Keeps the start tag just read, at `level` (0 for the root).
    void Keep(size_t level, std::string_view name, size_t count) {
        if (level == 0 || level > 2) {
            if (level == 0)
                tree_->root = name;
            last_tag_kept_ = false;
            return;
        }
        const auto index = static_cast<uint32_t>(tree_->elements.size());
        Shallow_Tree::Element element;
        element.name = name;
        element.level = static_cast<uint8_t>(level);
        if (level == 2)
            element.parent = last_of_level_1_;
        else
            last_of_level_1_ = index;
        element.first_attribute = static_cast<uint32_t>(tree_->attributes.size());
        element.attribute_count = static_cast<uint32_t>(count);
        element.same_names_as =
            last_tag_kept_ && names_as_before_ ? tree_->elements.back().same_names_as : index;
        last_tag_kept_ = true;
        // A reader turns references into characters and tabs and line breaks into blanks.
        if (!tag_plain_)
            plain_ = false;
        tree_->attributes.insert(tree_->attributes.end(), attributes_.begin(),
                                 attributes_.begin() + static_cast<ptrdiff_t>(count));
        tree_->elements.push_back(element);
    }

    // Names are a few bytes long: compared here rather than by a call to memcmp.
    static bool Same(std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    // Where an attribute of the last start tag began, from the blanks before its name to its
    // opening quote.
    struct Prefix {
        const unsigned char* start = nullptr;
        uint32_t length = 0;
        uint32_t name_offset = 0;
        uint32_t name_length = 0;
    };

    // Whether the bytes at `p` repeat those of `prefix`, which stand earlier in the document.
    bool Repeats(const unsigned char* p, const Prefix& prefix) const {
        const size_t length = prefix.length;
#if defined(__SSE2__)
        // Thirty-two bytes at once where they are there: the prefix's bytes lie before the
        // position, so its thirty-two are there too.
        if (length <= 32 && end_ - p >= 32) {
            auto equal = [](const unsigned char* a, const unsigned char* b) {
                return static_cast<uint32_t>(_mm_movemask_epi8(
                    _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)))));
            };
            if (length <= 16) {
                const uint32_t wanted = (1u << length) - 1;
                return (equal(p, prefix.start) & wanted) == wanted;
            }
            const uint32_t same = equal(p, prefix.start) | equal(p + 16, prefix.start + 16) << 16;
            const uint32_t wanted = length == 32 ? ~0u : (1u << length) - 1;
            return (same & wanted) == wanted;
        }
#endif
        return static_cast<size_t>(end_ - p) >= length && std::memcmp(p, prefix.start, length) == 0;
    }

    // At "<!--".
    bool Comment() {
        p_ += 4;
        for (;;) {
            while (p_ != end_ && Is(*p_, Comment_Byte))
                ++p_;
            if (p_ == end_)
                return false;
            if (*p_ == '-') {
                if (Has(2) && p_[1] == '-')
                    return Has(3) && p_[2] == '>' && (p_ += 3);
                ++p_;
            } else if (!Multi_Byte()) {
                return false;
            }
        }
    }

    // Blanks and comments around the root element.
    bool Misc() {
        for (;;) {
            Skip_Blanks();
            if (!(Has(4) && p_[0] == '<' && p_[1] == '!' && p_[2] == '-' && p_[3] == '-'))
                return true;
            if (!Comment())
                return false;
        }
    }

    bool Attribute_Value() {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
            return false;
        ++p_;
        return Value_Rest(p_[-1]);
    }

    // After the opening `quote`: the value up to its closing quote.
    // The first byte from `p` on that ends a run of bytes standing for themselves in a value
    // quoted with `quote` (or any quote), or the end.
    [[gnu::always_inline]] const unsigned char* Value_Run_End(const unsigned char* p,
                                                              unsigned char quote) {
#if defined(__SSE2__)
        // Values are a few bytes each and the next one follows a few bytes on: 64 bytes are
        // classified at once and kept for the values after, so that finding the end of one is
        // a shift and a count, off the chain of loads that a byte-wise search would be.
        for (;;) {
            auto offset = static_cast<size_t>(p - stops_.start);
            if (offset >= 64 || stops_.quote != quote) {
                if (end_ - p < 64)
                    break;
                stops_ = {p, Value_Stops(p, quote), quote};
                offset = 0;
            }
            if (const uint64_t ahead = stops_.bits >> offset; ahead != 0)
                return p + __builtin_ctzll(ahead);
            p = stops_.start + 64;
        }
        while (end_ - p >= 16) {
            const unsigned run = Value_Run(p);
            p += run;
            if (run < 16)
                return p;
        }
#endif
        while (p != end_ && *p >= 0x20 && Is(*p, Value_Byte))
            ++p;
        return p;
    }

    // After the opening `quote`: the value up to its closing quote.
    [[gnu::always_inline]] bool Value_Rest(unsigned char quote) {
        // The position lives in a register here: the value's bytes are the hottest loop.
        const unsigned char* p = p_;
        value_start_ = p;
        for (;;) {
            p = Value_Run_End(p, quote);
            if (p == end_)
                return false;
            const unsigned char c = *p;
            if (c == quote) {
                value_end_ = p;
                p_ = p + 1;
                return true;
            }
            if (c == '"' || c == '\'') {
                ++p;
                continue;
            }
            if (c < 0x20) {
                // A tab or a line break, which a reader turns into a blank; any other control
                // character is not allowed.
                if (!Is(c, Blank))
                    return false;
                tag_plain_ = false;
                ++p;
                continue;
            }
            p_ = p;
            if (c == '&' ? (tag_plain_ = false, !Reference()) : c < 0x80 || !Multi_Byte())
                return false;
            p = p_;
        }
    }

    // At "<" of a start tag. Leaves `empty` set for "<name ... />".
    bool Start_Tag(std::string_view& name, bool& empty) {
        ++p_;
        tag_plain_ = true;
        name = Name();
        if (name.empty())
            return false;
        size_t count = 0;
        // The attributes of the last start tag were distinct; as long as this tag repeats
        // their names in their order (every row of a list does), its own are distinct too.
        bool as_before = true;
        const size_t before = last_count_;
        for (;;) {
            // The blanks, the name, the "=" and the opening quote of the last tag's attribute
            // at this place, byte for byte: the same name, still distinct from those before.
            // The rows of a list are nearly all such attributes, taken here with the position
            // in a register.
            if (as_before && count < before) {
                const unsigned char* p = p_;
                while (count < before && Repeats(p, prefixes_[count])) {
                    const Prefix& prefix = prefixes_[count];
                    const unsigned char* const name = p + prefix.name_offset;
                    p += prefix.length;
                    const unsigned char quote = p[-1];
                    const unsigned char* const value = p;
                    p = Value_Run_End(p, quote);
                    if (p != end_ && *p == quote) {
                        attributes_[count++] = {Span_From(name, name + prefix.name_length),
                                                Span_From(value, p)};
                        ++p;
                        continue;
                    }
                    // Anything but plain bytes in the value: the long way from its start.
                    p_ = value;
                    if (!Value_Rest(quote))
                        return false;
                    attributes_[count++] = {Span_From(name, name + prefix.name_length),
                                            Span_From(value_start_, value_end_)};
                    p = p_;
                }
                p_ = p;
            }
            if (p_ == end_)
                return false;
            if (*p_ == '>') {
                ++p_;
                empty = false;
                names_as_before_ = as_before && count == before;
                return Ended_Attributes(count);
            }
            if (*p_ == '/') {
                empty = true;
                if (!(Has(2) && p_[1] == '>'))
                    return false;
                p_ += 2;
                names_as_before_ = as_before && count == before;
                return Ended_Attributes(count);
            }
            if (!Is(*p_, Blank))
                return false;
            const unsigned char* const start = p_;
            Skip_Blanks();
            if (p_ != end_ && (*p_ == '>' || *p_ == '/'))
                continue;
            const std::string_view attribute = Name();
            if (attribute.empty() || count == Most_Attributes)
                return false;
            as_before = as_before && count < before && Same(attributes_[count].name, attribute);
            if (!as_before)
                for (size_t i = 0; i < count; ++i)
                    if (Same(attributes_[i].name, attribute))
                        return false;
            attributes_[count++].name = attribute;
            Skip_Blanks();
            if (p_ == end_ || *p_ != '=')
                return false;
            ++p_;
            Skip_Blanks();
            if (p_ != end_ && (*p_ == '"' || *p_ == '\''))
                prefixes_[count - 1] = {
                    start, static_cast<uint32_t>(p_ + 1 - start),
                    static_cast<uint32_t>(reinterpret_cast<const unsigned char*>(attribute.data()) -
                                          start),
                    static_cast<uint32_t>(attribute.size())};
            if (!Attribute_Value())
                return false;
            attributes_[count - 1].value = Span_From(value_start_, value_end_);
        }
    }

    bool Ended_Attributes(size_t count) {
        last_count_ = count;
        return true;
    }

    // At "</"; the name must be the innermost open element's.
    bool End_Tag(std::string_view open) {
        p_ += 2;
        if (!Same(Name(), open))
            return false;
        Skip_Blanks();
        return p_ != end_ && *p_++ == '>';
    }

    // At the root's "<": the whole element with everything inside it, without recursion.
    bool Root() {
        std::array<std::string_view, Deepest> open;
        size_t depth = 0;
        for (;;) {
            // at the "<" of a start tag
            std::string_view name;
            bool empty = false;
            if (!Start_Tag(name, empty))
                return false;
            if (tree_ != nullptr)
                Keep(depth, name, last_count_);
            if (!empty) {
                if (depth == Deepest)
                    return false;
                open[depth++] = name;
            }
            if (depth == 0)
                return true;
            // content, up to the next start tag
            for (;;) {
                while (p_ != end_ && Is(*p_, Text_Byte))
                    ++p_;
                if (p_ == end_)
                    return false;
                const unsigned char c = *p_;
                if (c == '<') {
                    if (!Has(2))
                        return false;
                    if (p_[1] == '/') {
                        if (!End_Tag(open[--depth]))
                            return false;
                        if (depth == 0)
                            return true;
                    } else if (p_[1] == '!') {
                        if (!(Has(4) && p_[2] == '-' && p_[3] == '-') || !Comment())
                            return false;
                    } else if (p_[1] == '?') {
                        return false;
                    } else {
                        break;
                    }
                } else if (c == '&') {
                    if (!Reference())
                        return false;
                } else if (c == ']') {
                    if (Has(3) && p_[1] == ']' && p_[2] == '>')
                        return false;
                    ++p_;
                } else if (c < 0x80 || !Multi_Byte()) {
                    return false;
                }
            }
        }
    }

    const unsigned char* p_;
    const unsigned char* const end_;
    // The attributes of the last start tag, their names all distinct; the first `last_count_`
    // hold. The values between the quotes, as far as a tree is kept.
    std::array<Shallow_Tree::Attribute, Most_Attributes> attributes_;
    size_t last_count_ = 0;
    // The ends of value runs in the 64 bytes from `start` (Value_Stops).
    struct {
        const unsigned char* start;
        uint64_t bits = 0;
        unsigned char quote = 0; // none yet
    } stops_;
    // Where they began, for the next start tag to repeat.
    std::array<Prefix, Most_Attributes> prefixes_;
    const unsigned char* value_start_ = nullptr;
    const unsigned char* value_end_ = nullptr;
    Shallow_Tree* tree_;
    uint32_t last_of_level_1_ = 0;
    // Whether the last start tag named its attributes as the one before it did, in order.
    bool names_as_before_ = false;
    bool last_tag_kept_ = false; // whether the last start tag is the last of the tree's elements
    bool plain_ = true;
    bool tag_plain_ = true; // no value of the last start tag holds a reference or a control
};

} // namespace

bool Is_Plainly_Well_Formed(std::string_view bytes) {
    return Scanner(bytes).Document();
}

bool Read_Plain_Shallow_Tree(std::string_view bytes, Shallow_Tree& tree) {
    tree.root = {};
    tree.elements.clear();
    tree.attributes.clear();
    ++tree.reading;
    // The program's rows take some 180 bytes with ten attributes: room for them at once.
    tree.elements.reserve(bytes.size() / 128);
    tree.attributes.reserve(bytes.size() / 16);
    Scanner scanner(bytes, &tree);
    return scanner.Document() && scanner.plain();
}

} // namespace zr9
