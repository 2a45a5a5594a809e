#pragma once

#include "shops/DecorationShop.h"

namespace encore {

// The decoration shop of every venue after the first.
class ShopDecorationScene2 : public ComponentOf<ShopDecorationScene2, DecorationShop> {
public:
    static constexpr std::string_view kType = "ShopDecorationScene2";
};

}  // namespace encore
