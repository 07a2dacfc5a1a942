/*
 * Draws a Data_Array_Picture with QPainter in layers: a white background, then each area's bold
 * title, byte box and right-aligned line numbers, then every block's rects, red overlap fills over
 * them, the block names elided into their labels, and the legend's swatches and texts.
 * Paint_Picture saves and restores the painter, so callers keep their own pen, brush and
 * transform. Picture_Image scales a painter before calling Paint_Picture, which gives a larger
 * raster of the same layout.
 */
#include "report/ui/picture_painter.h"

#include "common/ui/qt_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace zr9::ui {

namespace geometry = picture_geometry;

namespace {

QRect Q_Rect(const Picture_Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

QColor Colour(const std::string& text) {
    // The colour text is handed to QColor as a Latin-1 name, so it must be a form that QColor
    // parses, such as #RRGGBB. Text it cannot parse gives an invalid colour.
    return QColor(QString::fromLatin1(text.c_str()));
}

} // namespace

void Paint_Picture(QPainter& painter, const Data_Array_Picture& picture) {
    painter.save();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(geometry::Font_Pixels);
    painter.setFont(font);
    painter.fillRect(QRect(0, 0, picture.width, picture.height), Qt::white);

    for (const Picture_Area_Frame& area : picture.areas) {
        // The bold copy is used only for the title; the plain font is set back before the line
        // numbers.
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(Q_Rect(area.title_rect), Qt::AlignLeft | Qt::AlignVCenter, Q(area.title));
        painter.setFont(font);
        painter.setPen(QColor(geometry::Grid_Colour));
        // This brush stays in effect until the first block sets its own.
        painter.setBrush(QColor(geometry::Free_Byte_Colour));
        painter.drawRect(Q_Rect(area.bytes_rect));
        painter.setPen(QColor(0x60, 0x60, 0x60));
        for (const auto& [byte, rect] : area.line_numbers)
            painter.drawText(Q_Rect(rect), Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(byte));
    }

    // One thin pen outlines every block; each block changes only the brush.
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.5));
    for (const Picture_Block& block : picture.blocks) {
        painter.setBrush(Colour(block.colour));
        for (const Picture_Rect& rect : block.rects)
            painter.drawRect(Q_Rect(rect));
    }
    const QColor red(geometry::Overlap_Colour);
    for (const Picture_Overlap& overlap : picture.overlaps)
        for (const Picture_Rect& rect : overlap.rects)
            painter.fillRect(Q_Rect(rect), red);

    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    for (const Picture_Block& block : picture.blocks) {
        // An inset of 2 pixels on each side. A label 4 pixels wide or less has no width left, so
        // it is skipped.
        const QRect rect = Q_Rect(block.label_rect).adjusted(2, 0, -2, 0);
        if (rect.width() <= 0)
            continue;
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(Q(block.name), Qt::ElideRight, rect.width()));
    }

    for (size_t i = 0; i < picture.legend.size(); ++i) {
        const auto& [text, rect] = picture.legend[i];
        // The pen is set again on each row because drawText below leaves it black.
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.5));
        painter.setBrush(Colour(picture.legend_colours[i]));
        painter.drawRect(QRect(rect.x, rect.y + 3, 12, rect.height - 6));
        painter.setPen(Qt::black);
        painter.drawText(QRect(rect.x + 18, rect.y, rect.width - 18, rect.height),
                         Qt::AlignLeft | Qt::AlignVCenter, Q(text));
    }
    painter.restore();
}

QImage Picture_Image(const Data_Array_Picture& picture, double scale) {
    // The size is truncated toward zero: a width of 301 gives 602 at scale 2 and 451 at scale 1.5.
    QImage image(static_cast<int>(picture.width * scale), static_cast<int>(picture.height * scale),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // After this scale, every pixel coordinate that Paint_Picture uses is multiplied by `scale`.
    painter.scale(scale, scale);
    Paint_Picture(painter, picture);
    return image;
}

} // namespace zr9::ui
