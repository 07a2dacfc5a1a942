// One row of a list file as the list's reading rules see it: the value of each attribute, none
// when the row does not give it. A row element of the XML file (Xml_Row_Values in
// common/xml_file.h) and a record of a CSV file both reach the rules through this, so that a
// list reads both alike.
#pragma once

#include <optional>
#include <string_view>

namespace zr9 {

class Row_Values {
public:
    virtual std::optional<std::string_view> Value(std::string_view attribute) const = 0;

protected:
    Row_Values() = default;
    Row_Values(const Row_Values&) = default;
    Row_Values& operator=(const Row_Values&) = default;
    ~Row_Values() = default;
};

} // namespace zr9
