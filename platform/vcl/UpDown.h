// A headless up-down control: two arrows that step Position by Increment
// between Min and Max. Before a step the changing event may refuse it; a
// refused step, or one that would leave the range (without Wrap), changes
// nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/vcl/Controls.h"

namespace cv {

enum TUDBtnType : uint8_t { btNext, btPrev };  // the up and the down arrow
enum TUpDownDirection : uint8_t { updNone, updUp, updDown };

class TUpDown;
// Sender, whether the change may happen, the position it would give, and
// which way it goes.
using TUDChangingEventEx =
    std::function<void(TObject* Sender, bool& AllowChange, int32_t NewValue, TUpDownDirection Direction)>;
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* owner = nullptr);

    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }
    int32_t Position() const { return position_; }
    // The limits are taken as given; the position is kept inside them.
    void SetMin(int32_t v);
    void SetMax(int32_t v);
    void SetPosition(int32_t v);
    int32_t Increment = 1;
    bool Wrap = false;  // past one end to the other

    TUDChangingEventEx OnChangingEx;
    TUDClickEvent OnClick;

    // A click on an arrow, as the user gives it (nothing while disabled);
    // answers whether the position changed.
    bool ClickButton(TUDBtnType button);

private:
    int32_t Clamped(int32_t v) const;
    int32_t min_ = 0;
    int32_t max_ = 100;
    int32_t position_ = 0;
};

}  // namespace cv
