// The picture of the data areas as an SVG element, for the HTML report: every block carries
// its description as a title, which a browser shows when the mouse rests on it.
#pragma once

#include "common/text_lookup.h"
#include "report/data_array_picture.h"

#include <string>

namespace zr9 {

std::string Picture_Svg(const Data_Array_Picture& picture, const Text_Lookup& texts);

} // namespace zr9
