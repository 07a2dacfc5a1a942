/*
 * Paints the program's icons and logo with QPainter onto transparent pixmaps, so no image files
 * are read. Each Draw_ helper paints on a 24 by 24 grid, and the logo on a 100 by 100 grid.
 * Make_Icon and Draw_Logo scale the painter so that this grid fills the requested size. Canvas
 * makes each pixmap at the application's device pixel ratio, so a size is given in
 * device-independent pixels and stays sharp on dense screens. Helpers set their own pen and brush
 * before drawing, and each public function starts a new painter.
 */
#include "app/ui/program_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace zr9::ui {

namespace {

const QColor Ink{0x5B, 0x67, 0x70};
const QColor Teal{0x2A, 0x7F, 0x9E};
const QColor Green{0x3C, 0x9D, 0x5D};
const QColor Blue{0x3C, 0x7F, 0xC0};
const QColor Orange{0xD9, 0x82, 0x2B};
const QColor Red{0xC0, 0x39, 0x2B};

// Every line end and corner drawn with this pen is rounded.
QPen Stroke(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A page with its top-right corner cut, two text lines, and a green disc with a white plus over
// its lower right.
void Draw_Document_With_Plus(QPainter& p) {
    QPainterPath page;
    page.moveTo(5, 2);
    page.lineTo(14, 2);
    page.lineTo(19, 7);
    page.lineTo(19, 22);
    page.lineTo(5, 22);
    page.closeSubpath();
    p.setPen(Stroke(Ink, 1.4));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // The fold runs down from the cut corner and then across to the right edge.
    p.drawPolyline(QPolygonF({{14, 2}, {14, 7}, {19, 7}}));
    p.drawLine(QPointF(8, 10), QPointF(15, 10));
    p.drawLine(QPointF(8, 13), QPointF(12, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    // The disc has radius 5.5 around (17, 17.5), so it reaches past the page to x 22.5 and y 23,
    // still inside the 24 grid.
    p.drawEllipse(QPointF(17, 17.5), 5.5, 5.5);
    p.setPen(Stroke(Qt::white, 1.8));
    p.drawLine(QPointF(17, 15), QPointF(17, 20));
    p.drawLine(QPointF(14.5, 17.5), QPointF(19.5, 17.5));
}

// The folder's back with its tab comes first; the lighter front flap drawn after it covers the
// back's lower part.
void Draw_Open_Folder(QPainter& p) {
    const QColor edge{0xB8, 0x7A, 0x1E};
    QPainterPath back;
    back.moveTo(2, 5);
    back.lineTo(9, 5);
    back.lineTo(11, 7);
    back.lineTo(20, 7);
    back.lineTo(20, 19);
    back.lineTo(2, 19);
    back.closeSubpath();
    p.setPen(Stroke(edge, 1.2));
    p.setBrush(QColor(0xE3, 0xA3, 0x3B));
    p.drawPath(back);
    p.setBrush(QColor(0xF5, 0xC1, 0x5C));
    // The flap's top edge reaches x 22.5, beyond the back's right side at 20, so the flap looks
    // tilted open.
    p.drawPolygon(QPolygonF({{5, 10}, {22.5, 10}, {20, 19}, {2, 19}}));
}

// Three horizontal tracks at y 6, 12 and 18, each with a teal knob at its own x: 8, 16 and 11.
void Draw_Sliders(QPainter& p) {
    const double rows[] = {6, 12, 18};
    const double knobs[] = {8, 16, 11};
    for (int i = 0; i < 3; ++i) {
        // The pen is set again on each pass because the knob's white outline replaced it.
        p.setPen(Stroke(Ink, 2));
        p.drawLine(QPointF(3, rows[i]), QPointF(21, rows[i]));
        p.setPen(Stroke(Qt::white, 1.2));
        p.setBrush(Teal);
        p.drawEllipse(QPointF(knobs[i], rows[i]), 2.8, 2.8);
    }
}

// A rounded box holding three rows at y 8, 12 and 16, each a small teal square followed by a line.
void Draw_Variable_List(QPainter& p) {
    p.setPen(Stroke(Ink, 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2.5, 2.5);
    for (double y : {8.0, 12.0, 16.0}) {
        p.setPen(Qt::NoPen);
        p.setBrush(Teal);
        // The 3-unit square is centred on the row, so its top sits at y - 1.5.
        p.drawRoundedRect(QRectF(6, y - 1.5, 3, 3), 0.8, 0.8);
        p.setPen(Stroke(Ink, 1.4));
        p.drawLine(QPointF(11, y), QPointF(18, y));
    }
}

// An open-topped tray, shared by the receive and send icons.
void Draw_Tray(QPainter& p) {
    p.setPen(Stroke(Ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{3, 14}, {3, 20.5}, {21, 20.5}, {21, 14}}));
}

void Draw_Receive(QPainter& p) {
    Draw_Tray(p);
    p.setPen(Stroke(Blue, 2.4));
    // The blue arrow points down into the tray, with its tip at (12, 15).
    p.drawLine(QPointF(12, 3), QPointF(12, 15));
    p.drawPolyline(QPolygonF({{7.5, 10.5}, {12, 15}, {16.5, 10.5}}));
}

void Draw_Send(QPainter& p) {
    Draw_Tray(p);
    p.setPen(Stroke(Orange, 2.4));
    // The orange arrow points up out of the tray, with its tip at (12, 4).
    p.drawLine(QPointF(12, 16), QPointF(12, 4));
    p.drawPolyline(QPolygonF({{7.5, 8.5}, {12, 4}, {16.5, 8.5}}));
}

void Draw_Chip(QPainter& p) {
    const QColor body{0x4A, 0x55, 0x60};
    p.setPen(Stroke(body, 1.5));
    // Three pins on each side, at 9, 12 and 15 along it. The body drawn next, from 5.5, covers the
    // pins' inner ends.
    for (double at : {9.0, 12.0, 15.0}) {
        p.drawLine(QPointF(at, 2.5), QPointF(at, 6));
        p.drawLine(QPointF(at, 18), QPointF(at, 21.5));
        p.drawLine(QPointF(2.5, at), QPointF(6, at));
        p.drawLine(QPointF(18, at), QPointF(21.5, at));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
    p.setPen(Stroke(Qt::white, 1.7));
    // A white downward arrow on the chip's body.
    p.drawLine(QPointF(12, 8.5), QPointF(12, 15));
    p.drawPolyline(QPolygonF({{9.3, 12.3}, {12, 15}, {14.7, 12.3}}));
}

void Draw_Information(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Teal);
    // A teal disc of radius 10 with a white dot above a white bar.
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 7), 1.6, 1.6);
    p.drawRoundedRect(QRectF(10.7, 10, 2.6, 8.5), 1, 1);
}

void Draw_Gear(QPainter& p) {
    const QColor steel{0x6A, 0x73, 0x7B};
    p.setPen(Qt::NoPen);
    p.setBrush(steel);
    p.drawEllipse(QPointF(12, 12), 7, 7);
    // Eight teeth, one every 45 degrees. Each tooth is a rounded rectangle from 10.5 to 4.5 units
    // above the centre, rotated about (12, 12). Save and restore undo the translation and rotation
    // after each tooth.
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.save();
        p.translate(12, 12);
        p.rotate(45.0 * tooth);
        p.drawRoundedRect(QRectF(-2.1, -10.5, 4.2, 6), 1, 1);
        p.restore();
    }
    // The hole shows whatever lies under the icon.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    // Later painting with this painter would otherwise erase instead of draw.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Draw_Power(QPainter& p) {
    p.setPen(Stroke(Red, 2.6));
    p.setBrush(Qt::NoBrush);
    // The ring open at the top, where the stroke stands.
    p.drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
    p.drawLine(QPointF(12, 2.5), QPointF(12, 11.5));
}

QPixmap Canvas(int size) {
    // Without an application object, the ratio falls back to 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixel size is the logical size times the ratio. For example, size 24 at ratio 2 gives 48
    // by 48 pixels, which Qt treats as 24 by 24 once the ratio is set.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // The transparent fill lets the background show around the shapes and through the gear's hole.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon Make_Icon(Program_Icon which, int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto size pixels; for example, size 16 scales everything by 2/3.
    p.scale(size / 24.0, size / 24.0);
    switch (which) {
    case Program_Icon::New_Configuration:
        Draw_Document_With_Plus(p);
        break;
    case Program_Icon::Open_Configuration:
        Draw_Open_Folder(p);
        break;
    case Program_Icon::Communication:
        Draw_Sliders(p);
        break;
    case Program_Icon::OPC_UA_Variables:
        Draw_Variable_List(p);
        break;
    case Program_Icon::Receive_Frames:
        Draw_Receive(p);
        break;
    case Program_Icon::Send_Frames:
        Draw_Send(p);
        break;
    case Program_Icon::Update_Device:
        Draw_Chip(p);
        break;
    case Program_Icon::Information:
        Draw_Information(p);
        break;
    case Program_Icon::Options:
        Draw_Gear(p);
        break;
    case Program_Icon::Close:
        Draw_Power(p);
        break;
    }
    // Painting is ended before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

QPixmap Draw_Logo(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The logo is drawn on a 100-unit grid.
    p.scale(size / 100.0, size / 100.0);
    QLinearGradient shade(QPointF(0, 0), QPointF(0, 100));
    shade.setColorAt(0, Teal);
    shade.setColorAt(1, QColor(0x1D, 0x5A, 0x70));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(4, 4, 92, 92), 18, 18);
    p.setBrush(Qt::white);
    // White shape: two uprights from y 24 to 72, joined by a diagonal from top left to bottom
    // right.
    p.drawPolygon(QPolygonF({{28, 72},
                             {28, 24},
                             {40, 24},
                             {60, 53},
                             {60, 24},
                             {72, 24},
                             {72, 72},
                             {60, 72},
                             {40, 43},
                             {40, 72}}));
    p.setBrush(Orange);
    // An orange bar below the white shape.
    p.drawRoundedRect(QRectF(28, 79, 44, 5), 2.5, 2.5);
    p.end();
    return pixmap;
}

} // namespace zr9::ui
