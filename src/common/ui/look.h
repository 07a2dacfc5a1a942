// What every window of the program shares in its looks: the font, the colours, the title band
// with the software code and the button band at the bottom.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;
class QPushButton;

namespace zr9::ui {

inline constexpr int Title_Band_Height = 69;
inline constexpr int Button_Band_Height = 40;
inline constexpr int Band_Button_Width = 110;
inline constexpr int Band_Button_Height = 28;

// The main window's background, RGB F8 F7 ED.
inline const QColor Window_Colour{0xF8, 0xF7, 0xED};
inline const QColor Label_Grey{0x80, 0x80, 0x80};

// Verdana 8 pt where it is installed, else DejaVu Sans, its closest free relative.
QFont Program_Font();

// The title band: `L_SW_Code` (large grey) and `L_SW_Desc` (grey, bold) on a band of the
// given width, 69 pixels high, at the top of `parent`.
struct Title_Band {
    QWidget* band = nullptr;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
};
Title_Band Make_Title_Band(QWidget* parent, const QString& sw_code);

// A button of the bottom band: 110 x 28, its object name set, at `left` in `band`.
QPushButton* Make_Band_Button(QWidget* band, const char* object_name, int left);

} // namespace zr9::ui
