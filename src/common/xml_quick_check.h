// A fast first look at an XML document: one pass that accepts the plain documents the program
// writes itself (ASCII names, the five named entities, comments, UTF-8 text) and says "not
// sure" about anything else. A document it accepts is well-formed XML 1.0 and is taken as
// such; every other document, malformed or merely unusual, goes to expat's full check, which
// also finds the words for what is wrong. It never refuses a document on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zr9 {

// True only when `bytes` (UTF-8, without a byte-order mark) is certainly well-formed: one root
// element, matching tags, no duplicate attribute, every character allowed, no document type,
// declaration, processing instruction, CDATA section or character reference.
bool Is_Plainly_Well_Formed(std::string_view bytes);

// The root element of a plain document and the elements of the two levels below it, with their
// attributes as they stand in the bytes: what the image builder reads of a list file (the rows
// below the root, or below one element below it). Read in the same pass as the quick look.
struct Shallow_Tree {
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };
    struct Element {
        std::string_view name;
        uint8_t level = 1;   // 1 below the root, 2 below an element of level 1
        uint32_t parent = 0; // for level 2: the index of its element of level 1
        uint32_t first_attribute = 0;
        uint32_t attribute_count = 0;
        // The rows of a list carry the same attribute names in the same order: the index of the
        // first element of the run of kept elements, up to this one, whose attributes are named
        // alike (its own index where such a run starts). A reader that has matched the names
        // of that element to its slots need not look at the names again.
        uint32_t same_names_as = 0;
    };
    std::string_view root;
    std::vector<Element> elements; // in document order
    std::vector<Attribute> attributes;
    // Counts the readings into this tree, which keeps its room from one to the next: an index
    // of `same_names_as` speaks only of the reading it came from.
    uint64_t reading = 0;

    std::span<const Attribute> Attributes_Of(const Element& element) const {
        return std::span(attributes).subspan(element.first_attribute, element.attribute_count);
    }
};

// Reads the shallow tree of `bytes` (UTF-8, without a byte-order mark) when the quick look is sure
// of the document and its tree needs no reader's work: the root element is the document's first
// node, and no attribute of these levels holds a reference, a tab or a line break (which an XML
// reader turns into other characters). Otherwise false, and the document is to be read whole.
// `tree` is cleared first; its room is kept, so that a tree read again and again (one per list
// file of every build) allocates nothing after the first.
bool Read_Plain_Shallow_Tree(std::string_view bytes, Shallow_Tree& tree);

} // namespace zr9
