// The commissioning report as a file: a PDF drawn by Qt (QTextDocument on a QPdfWriter, the
// picture as an image), or the HTML page the core writes.
#pragma once

#include "common/result.h"
#include "common/text_lookup.h"
#include "report/commissioning_report.h"

#include <filesystem>

namespace zr9::ui {

// The PDF, A4, written atomically; its text is text (pdftotext reads it back).
Status Write_Report_Pdf(const Commissioning_Report& report, const Text_Lookup& texts,
                        const std::filesystem::path& file);

// A PDF for a name ending in ".pdf" (any case), else the HTML page.
Status Write_Report_File(const Commissioning_Report& report, const Text_Lookup& texts,
                         const std::filesystem::path& file);

} // namespace zr9::ui
