#include "report/ui/report_file.h"

#include "common/atomic_file.h"
#include "common/ui/qt_text.h"
#include "report/report_texts.h"
#include "report/ui/picture_painter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <string>

namespace zr9::ui {

namespace {

// The picture's image has twice its pixels, so that the PDF's print stays sharp.
constexpr double Image_Scale = 2.0;
constexpr int Pdf_Resolution = 96;

} // namespace

Status Write_Report_Pdf(const Commissioning_Report& report, const Text_Lookup& texts,
                        const std::filesystem::path& file) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(Pdf_Resolution);
        writer.setTitle(
            Q(texts.Get_Text(report_text::Report_Title) + ": " + report.facts.configuration_name));
        writer.setCreator(QStringLiteral("Quillon"));

        QTextDocument document;
        QFont font(QStringLiteral("DejaVu Sans"), 9);
        // Any spacing at all keeps Qt from joining "fi" into one glyph, so that the PDF's text
        // reads back as typed.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
        document.setDefaultFont(font);
        // The page's width in the writer's pixels: the picture is drawn to fit it.
        const qreal page_width = writer.pageLayout().paintRectPixels(Pdf_Resolution).width();
        document.setPageSize(writer.pageLayout().paintRectPixels(Pdf_Resolution).size());
        document.addResource(QTextDocument::ImageResource,
                             QUrl(QString::fromLatin1(Picture_Image_Name)),
                             Picture_Image(report.picture, Image_Scale));
        document.setHtml(Q(Report_Html(report, texts, Picture_Form::Image_Reference,
                                       static_cast<int>(page_width))));
        document.print(&writer);
    }
    return Write_File_Atomically(
        file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

Status Write_Report_File(const Commissioning_Report& report, const Text_Lookup& texts,
                         const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".pdf")
        return Write_Report_Pdf(report, texts, file);
    return Write_File_Atomically(file, Report_Html(report, texts));
}

} // namespace zr9::ui
