#pragma once

// The game manager as the controllers below core/ see it: the saved game
// state they read, the services it offers every other controller (the
// haptic pulse, the popup timer, the window state) and its links to the
// coin and audio controllers. GameManager implements it; the controllers of
// economy/, venue/ and shops/ reach it through the Service Locator below
// without knowing the class, so no include runs from them up to core/.

#include <cstdint>
#include <string>

namespace encore {

// Named only, for the links: their headers sit above this folder.
class AudioManager;
class CoinsManager;

class GameManagerServices {
public:
    // Service Locator: the one live game manager, set in its creation step,
    // or null in a scene without one. It is the game manager's own locator
    // too (GameManager::Instance names this same pointer).
    static GameManagerServices* Instance;

    // --- links set in the scene (GameManager.coinsManager, GameManager.audioManager)
    virtual CoinsManager* Coins() const = 0;
    virtual AudioManager* Audio() const = 0;

    // --- saved game state
    virtual int32_t CurrentLevel() const = 0;
    virtual std::string CurrentScene() const = 0;
    virtual void SetCurrentScene(const std::string& value) = 0;
    virtual std::string IsSoundOn() const = 0;
    virtual std::string IsMusicOn() const = 0;
    virtual int32_t TotalTargetFansPerLevelArrieved() const = 0;
    virtual void SetTotalTargetFansPerLevelArrieved(int32_t value) = 0;
    virtual void SetIsPopUpWindowShow(const std::string& value) = 0;

    // --- services
    virtual void Vibrate() = 0;
    virtual void CheckLevelComplete() = 0;
    virtual void InvokeResetPopupringNotification() = 0;

protected:
    ~GameManagerServices() = default;
};

}  // namespace encore
