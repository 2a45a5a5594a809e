#pragma once

// What every shop shows the controllers below shops/: the coin controller
// asks each shop to look at its indicator dot again and to restyle its
// buttons after the coins changed, without knowing the shop's class.

#include <cstdint>
#include <limits>

#include "platform/scene/Component.h"

namespace encore {

// The balances for which the income tick's look at a shop would do again
// exactly what it just did: every price it held the coins against falls on
// the same side. A look that acted (lit the dot, opened the list, gave a
// pulse) holds for no balance: it is never passed over.
struct CoinsBand {
    int64_t low = std::numeric_limits<int64_t>::min();   // the dearest price the coins covered
    int64_t high = std::numeric_limits<int64_t>::max();  // the cheapest price they did not
    bool acted = false;

    bool Holds(int64_t coins) const { return !acted && coins >= low && coins < high; }
};

class ShopFace : public Component {
public:
    // Fills the rows from the shop's records.
    virtual void OpenList() = 0;
    // Shows, hides and styles the buy and upgrade buttons by what the coins cover.
    virtual void SetButtonState() = 0;
    // Lights the shop's dot when something in it can be bought, else puts it out.
    virtual void IndicatorControll() = 0;
    // The income tick's look: IndicatorControll, then SetButtonState. Says
    // for which balances running it again would change nothing, as long as
    // no operation of a shop ran meanwhile (edits()).
    virtual CoinsBand LookOnIncome() = 0;

    // Raised by every operation that may change what a look finds: a
    // purchase, the list filled, the buttons restyled from outside the look.
    uint64_t edits() const { return edits_; }

protected:
    void NoteEdit() { ++edits_; }

private:
    uint64_t edits_ = 0;
};

}  // namespace encore
