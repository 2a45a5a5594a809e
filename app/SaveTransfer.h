#pragma once

// The settings window's Export and Import: Export writes the portable save
// to a dated file in the player's documents folder and says where; Import
// takes a save file handed over by the front-end (dropped on the window),
// asks in a small window whether to replace the game with it, and on yes
// leaves the front-end to restart the game on it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/save/SaveDocument.h"
#include "platform/scene/Component.h"

namespace encore {

class Label;

class SaveTransfer : public ComponentOf<SaveTransfer> {
public:
    static constexpr std::string_view kType = "SaveTransfer";

    Label* textNote = nullptr;            // under the buttons: where the export went, how to import
    GameObject* panelImport = nullptr;    // the window that asks
    Label* textImport = nullptr;          // what the dropped file holds, or why it cannot be used
    GameObject* buttonConfirm = nullptr;  // shown only for a file that can be imported
    // What the labels say; {file}, {reason}, {band}, {level} and {coins}
    // stand for what happened.
    std::string exportedText = "Saved to {file}";
    std::string exportFailedText = "Cannot export: {reason}";
    std::string importHintText = "Drop a saved game (.json) onto the window to play it";
    std::string offerText = "Play {band}, level {level}, {coins} coins, from {file} instead of this game?";
    std::string refusedText = "This file cannot be played: {reason}";

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;

    // A front-end that moves files itself (the web page downloads and
    // uploads them) sets these. Export hands it the document and says
    // exportedText with the name it returns for {file}; Import asks it for
    // a file (it hands the file over later) instead of saying importHintText,
    // unless it answers false (it has no way to ask: a desktop with no file
    // chooser).
    std::function<std::string(const std::string& document)> exportHandler;
    std::function<bool()> importHandler;

    // Bound controls.
    void ExportSave();
    void ImportSave();
    void ConfirmImport();
    void CancelImport();

    // From the front-end: a file the player dropped on the window.
    void OfferFile(const std::filesystem::path& file);
    // The document the player said yes to, once; the front-end then restarts.
    std::optional<SaveDocument> TakeConfirmedImport();

private:
    void Note(const std::string& text) const;
    void AskAbout(const std::string& text, bool importable);

    std::optional<SaveDocument> offered_;
    std::optional<SaveDocument> confirmed_;
};

// For the front-ends: hands a dropped file to the scene's SaveTransfer (a
// scene without one ignores it), and takes the import the player confirmed.
void OfferDroppedFile(Engine& engine, const std::filesystem::path& file);
std::optional<SaveDocument> TakeConfirmedImport(Engine& engine);

// Where Export writes: the XDG documents folder (user-dirs.dirs) when it
// exists, else the home folder.
std::filesystem::path DocumentsFolder();

}  // namespace encore
