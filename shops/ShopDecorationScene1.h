#pragma once

#include "shops/DecorationShop.h"

namespace encore {

// The decoration shop of venue 1.
class ShopDecorationScene1 : public ComponentOf<ShopDecorationScene1, DecorationShop> {
public:
    static constexpr std::string_view kType = "ShopDecorationScene1";
};

}  // namespace encore
