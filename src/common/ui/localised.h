// Every window that shows texts from the text table applies them in its Set_Lang, once when
// it is built and again whenever the language changes.
#pragma once

namespace zr9::ui {

class Localised {
public:
    virtual ~Localised() = default;
    virtual void Set_Lang() = 0;
};

} // namespace zr9::ui
