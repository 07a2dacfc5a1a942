// The attributes of the row elements of a list, looked up once per row: the builder reads ten
// or so attributes of each of up to 1274 rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>

namespace zr9 {

template <size_t N> class Row_Attributes {
public:
    // `names[i]` is the attribute read as value i; the first occurrence of a name counts.
    explicit Row_Attributes(const std::array<const char*, N>& names) : names_(names) {}

    // Takes the values of `row`, replacing those of the row before.
    void Read(pugi::xml_node row) {
        values_.fill(nullptr);
        size_t found = 0;
        size_t position = 0;
        for (pugi::xml_attribute attribute = row.first_attribute(); attribute && found < N;
             attribute = attribute.next_attribute(), ++position) {
            const char* name = attribute.name();
            size_t slot = Slot_Of(name, position);
            if (slot != None && values_[slot] == nullptr) {
                values_[slot] = attribute.value();
                ++found;
            }
        }
    }

    bool Has(size_t i) const { return values_[i] != nullptr; }
    // The value's zero-terminated text; the empty text when the attribute is missing.
    const char* Text(size_t i) const { return values_[i] ? values_[i] : ""; }

private:
    static constexpr size_t None = N;
    // The rows of a list carry their attributes in one order, so the name at a position is
    // nearly always the one the last row had there: one comparison instead of a search.
    static constexpr size_t Remembered = 32;

    size_t Slot_Of(const char* name, size_t position) {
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

    const std::array<const char*, N>& names_;
    std::array<const char*, N> values_{};
    std::array<const char*, Remembered> last_names_{};
    std::array<uint8_t, Remembered> last_slots_{};
};

} // namespace zr9
