/*
 * Shows the rows of a venue list as locked, current or reachable, and switches to a chosen venue.
 * OpenList works out the rows from the saved level and venue; GoButton swaps the environments and
 * saves the choice, which OpenList reads back when it next runs. Both leave the lock test to
 * IsLocked.
 */
#include "venue/Location.h"

#include <string>

#include "common/GameManagerServices.h"
#include "common/Saturating.h"
#include "common/SceneEdits.h"
#include "economy/CoinsManager.h"

namespace encore {

namespace {

std::string VenueKey(size_t row)
{
    // Rows count from 0 but keys from 1: row 0 is "Scene_1". GoButton saves this string and
    // OpenList compares against it, so a new format would no longer match existing saves.
    return "Scene_" + std::to_string(row + 1);
}

// The level and the venue are the game manager's saved state, reached
// through the Service Locator; a scene without one plays as a first start.
int32_t SavedLevel()
{
    const GameManagerServices* const game = GameManagerServices::Instance;
    return game != nullptr ? game->CurrentLevel() : 0;
}

std::string SavedVenue()
{
    const GameManagerServices* const game = GameManagerServices::Instance;
    return game != nullptr ? game->CurrentScene() : VenueKey(0);
}

}  // namespace

void Location::ListScene::Reflect(FieldVisitor& v)
{
    Visit(v, "activeButton", activeButton);
    Visit(v, "goButton", goButton);
    Visit(v, "unlockButton", unlockButton);
    Visit(v, "Environment", Environment);
    Visit(v, "textUnlock", textUnlock);
    Visit(v, "unlockAtLevel", unlockAtLevel);
}

void Location::Reflect(FieldVisitor& v)
{
    Visit(v, "listScene", listScene);
}

void Location::DeclareOperations(OperationTable& table)
{
    table.Add("OpenList", &Location::OpenList);
    table.Add("GoButton", &Location::GoButton);
}

void Location::Start()
{
    OpenList();
}

bool Location::IsLocked(const ListScene& venue) const
{
    // The saved level is one below the displayed one: saved 4 counts as 5 and opens a venue with
    // unlockAtLevel 5. Saturating, so the largest level can't overflow.
    const int32_t displayedLevel = SaturatingAdd(SavedLevel(), 1);
    return displayedLevel < venue.unlockAtLevel;
}

void Location::ShowLocked(ListScene& venue) const
{
    SetShown(venue.unlockButton, true);
    if (venue.textUnlock != nullptr) venue.textUnlock->text = "Level" + std::to_string(venue.unlockAtLevel);
}

void Location::OpenList()
{
    const std::string current = SavedVenue();
    for (size_t i = 0; i < listScene.size(); ++i) {
        ListScene& venue = listScene[i];
        SetShown(venue.activeButton, false);
        SetShown(venue.goButton, false);
        SetShown(venue.unlockButton, false);
        SetShown(venue.Environment, false);
        // The lock is tested first, so a saved venue that is still locked shows as locked, with
        // its environment hidden.
        if (IsLocked(venue)) {
            ShowLocked(venue);
        } else if (current == VenueKey(i)) {
            SetShown(venue.activeButton, true);
            SetShown(venue.Environment, true);
        } else {
            SetShown(venue.goButton, true);
        }
    }
}

void Location::GoButton(int32_t index)
{
    for (ListScene& venue : listScene) {
        SetShown(venue.activeButton, false);
        SetShown(venue.goButton, false);
        if (IsLocked(venue)) {
            ShowLocked(venue);
        } else {
            SetShown(venue.unlockButton, false);
            SetShown(venue.Environment, false);
        }
    }
    if (index < 0 || static_cast<size_t>(index) >= listScene.size()) return;
    // Must follow the loop, which hides the environments of unlocked rows. Without a game manager
    // the view still switches, but nothing is saved.
    SetShown(listScene[static_cast<size_t>(index)].Environment, true);
    GameManagerServices* const game = GameManagerServices::Instance;
    if (game == nullptr) return;
    game->SetCurrentScene(VenueKey(static_cast<size_t>(index)));
    if (CoinsManager* const coins = game->Coins()) coins->CheckNotificationOnBuy();
}

}  // namespace encore
