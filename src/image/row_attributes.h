// The attributes of one row element, looked up once: the builder reads ten or so attributes
// of each of up to 1274 rows.
#pragma once

#include <array>
#include <cstddef>
#include <pugixml.hpp>
#include <string_view>

namespace zr9 {

template <size_t N> class Row_Attributes {
public:
    // `names[i]` is the attribute read as value i; the first occurrence of a name counts.
    // One pass over the row's attributes, comparing names in place, is what keeps this
    // cheap next to the parse.
    Row_Attributes(pugi::xml_node row, const std::array<const char*, N>& names) {
        size_t found = 0;
        for (pugi::xml_attribute attribute = row.first_attribute(); attribute && found < N;
             attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            for (size_t i = 0; i < N; ++i) {
                if (values_[i] == nullptr && Same_Name(name, names[i])) {
                    values_[i] = attribute.value();
                    ++found;
                    break;
                }
            }
        }
    }

    bool Has(size_t i) const { return values_[i] != nullptr; }
    // The value's zero-terminated text; the empty text when the attribute is missing.
    const char* Text(size_t i) const { return values_[i] ? values_[i] : ""; }

private:
    static bool Same_Name(const char* name, const char* wanted) {
        while (*wanted != '\0')
            if (*name++ != *wanted++)
                return false;
        return *name == '\0';
    }

    std::array<const char*, N> values_{};
};

} // namespace zr9
