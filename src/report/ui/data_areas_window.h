// The window with the picture of the data areas: the internal data array with every enabled
// OPC UA variable on its bytes (two on the same bytes in red), and the receive and transmit
// data areas with each frame's data at its offset. Resting the mouse on a block names the
// variable or frame and its row.
#pragma once

#include "common/ui/localised.h"
#include "report/data_array_picture.h"

#include <QDialog>
#include <QWidget>

class QPushButton;
class QScrollArea;

namespace zr9 {
struct Program_State;
}

namespace zr9::ui {

// Paints a picture at its own size; the hint under the mouse is the blocks' descriptions.
class Data_Areas_View : public QWidget {
    Q_OBJECT
public:
    Data_Areas_View(const Text_Lookup& texts, QWidget* parent = nullptr);
    void Set_Picture(Data_Array_Picture picture);
    const Data_Array_Picture& Picture() const { return picture_; }
    // What the hint says at a point of the view: each block there, one per line.
    QString Hover_Text(QPoint at) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    const Text_Lookup& texts_;
    Data_Array_Picture picture_;
};

class TFData_Areas : public QDialog, public Localised {
    Q_OBJECT
public:
    explicit TFData_Areas(Program_State& state, QWidget* parent = nullptr);
    void Set_Lang() override;
    // Draws the lists given; a list left out shows an empty area.
    void Show_Lists(const Lint_Tables& tables);
    Data_Areas_View* View() const { return view_; }

private:
    Program_State& state_;
    Data_Areas_View* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace zr9::ui
