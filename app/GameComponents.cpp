/*
 * Builds the table of component types a scene can be loaded with: GameFactory starts empty, takes
 * the engine's components and then the game's, and hands the result back by value, so each caller
 * gets a factory of its own.
 */
#include "app/GameComponents.h"

#include "app/SaveTransfer.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "economy/FansControll.h"
#include "shops/InstrumetControll.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "venue/AudioManager.h"
#include "venue/Location.h"
#include "venue/UvScroll.h"

namespace encore {

// A new controller needs a line here before scenes loaded through GameFactory can name it.
void AddGameComponents(ComponentFactory& factory)
{
    factory.Add<GameManager>();
    factory.Add<CoinsManager>();
    factory.Add<FansControll>();
    factory.Add<ShopModels>();
    factory.Add<ShopInstrument>();
    factory.Add<InstrumetControll>();
    factory.Add<ShopDecorationScene1>();
    factory.Add<ShopDecorationScene2>();
    factory.Add<Location>();
    factory.Add<AudioManager>();
    factory.Add<UvScroll>();
    // The settings window's Export and Import.
    factory.Add<SaveTransfer>();
}

ComponentFactory GameFactory()
{
    ComponentFactory factory;
    AddEngineComponents(factory);
    AddGameComponents(factory);
    return factory;
}

}  // namespace encore
