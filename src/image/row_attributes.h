// The attributes of the row elements of a list, looked up once per row: the builder reads ten
// or so attributes of each of up to 1274 rows.
#pragma once

#include "common/xml_quick_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <span>
#include <string_view>

namespace zr9 {

template <size_t N> class Row_Attributes {
public:
    // `names[i]` is the attribute read as value i; the first occurrence of a name counts.
    explicit Row_Attributes(const std::array<const char*, N>& names) : names_(names) {}

    // Takes the values of `row`, replacing those of the row before.
    void Read(pugi::xml_node row) {
        Clear();
        named_like_.tree = nullptr;
        size_t position = 0;
        for (pugi::xml_attribute attribute = row.first_attribute(); attribute && found_ < N;
             attribute = attribute.next_attribute(), ++position)
            Take(attribute.name(), attribute.value(), position);
    }

    // The same from a row that the quick look kept (Shallow_Tree). A row named like the rows
    // before it (Shallow_Tree::Element::same_names_as) puts each value where the first of them
    // put the value at its place, without looking at the names.
    void Read(const Shallow_Tree& tree, const Shallow_Tree::Element& element) {
        const std::span<const Shallow_Tree::Attribute> row = tree.Attributes_Of(element);
        if (&tree == named_like_.tree && tree.reading == named_like_.reading &&
            element.same_names_as == named_like_.element) {
            for (size_t position = 0; position < row.size(); ++position)
                if (const uint8_t slot = named_like_.slots[position]; slot != None)
                    values_[slot] = row[position].value;
            return;
        }
        Clear();
        const bool remember = row.size() <= Remembered;
        named_like_ = {remember ? &tree : nullptr, tree.reading, element.same_names_as, {}};
        // Places after the one where all were found keep nothing.
        named_like_.slots.fill(static_cast<uint8_t>(None));
        for (size_t position = 0; position < row.size() && found_ < N; ++position) {
            const size_t slot = Take(row[position].name, row[position].value, position);
            if (remember)
                named_like_.slots[position] = static_cast<uint8_t>(slot);
        }
    }

    bool Has(size_t i) const { return (present_ >> i) & 1u; }
    // The value's text; the empty text when the attribute is missing.
    std::string_view Text(size_t i) const { return values_[i]; }

private:
    static constexpr size_t None = N;
    static_assert(N <= 32);

    void Clear() {
        values_.fill({});
        present_ = 0;
        found_ = 0;
    }

    // The slot that takes the value, or None.
    template <typename Name>
    size_t Take(const Name& name, std::string_view value, size_t position) {
        const size_t slot = Slot_Of(name, position);
        if (slot == None || Has(slot))
            return None;
        values_[slot] = value;
        present_ |= 1u << slot;
        ++found_;
        return slot;
    }

    // The rows of a list carry their attributes in one order, so the name at a position is
    // nearly always the one the last row had there: one comparison instead of a search.
    static constexpr size_t Remembered = 32;

    template <typename Name> size_t Slot_Of(const Name& name, size_t position) {
        if (position < Remembered && last_names_[position] != nullptr &&
            Same_Name(name, last_names_[position]))
            return last_slots_[position];
        size_t slot = None;
        for (size_t i = 0; i < N; ++i)
            if (Same_Name(name, names_[i])) {
                slot = i;
                break;
            }
        if (position < Remembered) {
            last_names_[position] = slot == None ? nullptr : names_[slot];
            last_slots_[position] = static_cast<uint8_t>(slot);
        }
        return slot;
    }

    static bool Same_Name(const char* name, const char* wanted) {
        while (*wanted != '\0')
            if (*name++ != *wanted++)
                return false;
        return *name == '\0';
    }
    static bool Same_Name(std::string_view name, const char* wanted) {
        size_t i = 0;
        for (; wanted[i] != '\0'; ++i)
            if (i == name.size() || name[i] != wanted[i])
                return false;
        return i == name.size();
    }

    const std::array<const char*, N>& names_;
    std::array<std::string_view, N> values_{};
    uint32_t present_ = 0;
    size_t found_ = 0;
    std::array<const char*, Remembered> last_names_{};
    std::array<uint8_t, Remembered> last_slots_{};
    // The slot of each place of the kept rows named like `element` of one reading of a tree.
    struct Named_Like {
        const Shallow_Tree* tree = nullptr;
        uint64_t reading = 0;
        uint32_t element = 0;
        std::array<uint8_t, Remembered> slots{};
    } named_like_;
};

} // namespace zr9
