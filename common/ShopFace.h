#pragma once

// What every shop shows the controllers below shops/: the coin controller
// asks each shop to look at its indicator dot again and to restyle its
// buttons after the coins changed, without knowing the shop's class.

#include "platform/Component.h"

namespace encore {

class ShopFace : public Component {
public:
    // Fills the rows from the shop's records.
    virtual void OpenList() = 0;
    // Shows, hides and styles the buy and upgrade buttons by what the coins cover.
    virtual void SetButtonState() = 0;
    // Lights the shop's dot when something in it can be bought, else puts it out.
    virtual void IndicatorControll() = 0;
};

}  // namespace encore
