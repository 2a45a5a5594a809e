/*
 * Moves a save out of and into the running game from the settings window. Export writes the
 * store's entries to a new dated file, or passes them to a front-end's handler. An import goes
 * through two slots: OfferFile reads the file into `offered_` and asks, ConfirmImport moves it to
 * `confirmed_`, and the front-end collects it from there with TakeConfirmedImport. The game's own
 * store is not written here, and a document that is refused ends as text in a label.
 */
#include "app/SaveTransfer.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/SaveImport.h"
#include "core/GameManager.h"
#include "core/SavedKeys.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace encore {

namespace fs = std::filesystem;

namespace {

// HOME counts only as an absolute path; unset or relative, it gives way to the user's passwd
// entry, and without one to the current folder.
fs::path HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* const user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return home != nullptr ? fs::path(home) : fs::path(".");
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" as user-dirs.dirs writes it: a path
// in double quotes, absolute or starting with $HOME.
std::optional<fs::path> UserDirsDocuments(const fs::path& home)
{
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask, and ~/.config is
    // used.
    const char* const configHome = std::getenv("XDG_CONFIG_HOME");
    const fs::path config =
        configHome != nullptr && configHome[0] == '/' ? fs::path(configHome) : home / ".config";
    std::ifstream in(config / "user-dirs.dirs");
    constexpr std::string_view kName = "XDG_DOCUMENTS_DIR=";
    // The first line with this name decides, even if its value cannot be used. With home
    // /home/player, "$HOME/Papers" in quotes becomes /home/player/Papers. If the file is missing,
    // getline fails at once and the result is nullopt.
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kName, 0) != 0) continue;
        std::string value = line.substr(kName.size());
        // The length check matters for a value that is a single quote mark, which would pass as
        // both first and last character and make size() - 2 wrap around.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        constexpr std::string_view kHome = "$HOME";
        if (value.rfind(kHome, 0) == 0) return home.string() + value.substr(kHome.size());
        if (!value.empty() && value.front() == '/') return fs::path(value);
        return std::nullopt;
    }
    return std::nullopt;
}

// The path as the player reads it: the home folder as ~.
std::string ShownPath(const fs::path& file)
{
    const std::string home = HomeFolder().string();
    const std::string text = file.string();
    // The added slash keeps /home/player2/a.json from being shortened when home is /home/player. A
    // home of "/" is left out, since every absolute path starts with it.
    if (home.size() > 1 && text.rfind(home + "/", 0) == 0) return "~" + text.substr(home.size());
    return text;
}

// encore-save-2026-12-25.json, then -2, -3... so that no export is overwritten.
fs::path FreeExportName(const fs::path& folder, const LocalDateTime& today)
{
    const std::string stem = fmt::format("encore-save-{:04}-{:02}-{:02}", today.year, today.month, today.day);
    fs::path file = folder / (stem + ".json");
    std::error_code error;
    // symlink_status also counts a dangling link as taken, so an export is not written through it.
    // A status that cannot be read ends the search, and the write then reports the problem.
    for (int n = 2; fs::exists(fs::symlink_status(file, error)); ++n)
        file = folder / fmt::format("{}-{}.json", stem, n);
    return file;
}

// The scene's text with each {name} replaced by its value.
std::string Filled(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values)
{
    for (const auto& [name, value] : values) {
        const std::string placeholder = "{" + std::string(name) + "}";
        // The search goes on after the inserted value, so a file named "{file}" is put in once and
        // not replaced forever.
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace

fs::path DocumentsFolder()
{
    const fs::path home = HomeFolder();
    std::error_code error;
    // The folder may be configured but deleted since; is_directory with an error code then gives
    // false instead of throwing, and the export goes to the home folder.
    if (const std::optional<fs::path> documents = UserDirsDocuments(home);
        documents && fs::is_directory(*documents, error))
        return *documents;
    return home;
}

void OfferDroppedFile(Engine& engine, const fs::path& file)
{
    if (SaveTransfer* const transfer = engine.FindController<SaveTransfer>()) transfer->OfferFile(file);
}

std::optional<SaveDocument> TakeConfirmedImport(Engine& engine)
{
    SaveTransfer* const transfer = engine.FindController<SaveTransfer>();
    return transfer != nullptr ? transfer->TakeConfirmedImport() : std::nullopt;
}

void SaveTransfer::Reflect(FieldVisitor& v)
{
    Visit(v, "textNote", textNote);
    Visit(v, "panelImport", panelImport);
    Visit(v, "textImport", textImport);
    Visit(v, "buttonConfirm", buttonConfirm);
    Visit(v, "exportedText", exportedText);
    Visit(v, "exportFailedText", exportFailedText);
    Visit(v, "importHintText", importHintText);
    Visit(v, "offerText", offerText);
    Visit(v, "refusedText", refusedText);
}

// These names are how the scene's buttons reach the methods. OfferFile is not among them: it needs
// a path, which only the front-end has.
void SaveTransfer::DeclareOperations(OperationTable& table)
{
    table.Add("ExportSave", &SaveTransfer::ExportSave);
    table.Add("ImportSave", &SaveTransfer::ImportSave);
    table.Add("ConfirmImport", &SaveTransfer::ConfirmImport);
    table.Add("CancelImport", &SaveTransfer::CancelImport);
}

void SaveTransfer::ExportSave()
{
    const WallTime now = engine().clock().Now();
    try {
        const std::string document = WriteSaveDocument(engine().saveStore().Entries(), ENCORE_VERSION, now);
        // With a handler no file is made here; the name it returns fills {file}. The handler runs
        // inside the try, so a DocumentError it throws is shown as a failed export too.
        if (exportHandler) {
            Note(Filled(exportedText, {{"file", OneLine(exportHandler(document))}}));
            return;
        }
        const fs::path file = FreeExportName(DocumentsFolder(), ToLocal(now));
        WriteDocumentFile(file, document);
        Note(Filled(exportedText, {{"file", ShownPath(file)}}));
        engine().log().Write("exported  = " + file.string());
    } catch (const DocumentError& error) {
        Note(Filled(exportFailedText, {{"reason", error.what()}}));
    }
}

void SaveTransfer::ImportSave()
{
    // A handler that answers true has taken over, and its file arrives later through OfferFile.
    // Without a handler, or when it answers false, the player is told to drop a file.
    if (importHandler && importHandler()) return;
    Note(importHintText);
}

void SaveTransfer::OfferFile(const fs::path& file)
{
    try {
        SaveDocument document = ReadImport(file);
        // The summary is taken before the document is moved into `offered_`, which leaves the
        // local one empty of use.
        const SavedGameSummary summary = SummaryOf(document.entries);
        offered_ = std::move(document);
        AskAbout(Filled(offerText, {{"band", OneLine(summary.band)},
                                    {"level", std::to_string(summary.level)},
                                    {"coins", std::to_string(summary.coins)},
                                    {"file", OneLine(file.filename().string())}}),
                 true);
    } catch (const DocumentError& error) {
        // Drops an earlier offer as well, so that after a refused file no older document is left
        // to confirm.
        offered_.reset();
        AskAbout(Filled(refusedText, {{"reason", error.what()}}), false);
    }
}

void SaveTransfer::ConfirmImport()
{
    if (panelImport != nullptr) panelImport->SetActive(false);
    // Moving from an optional leaves it engaged with a moved-from document, so the reset is what
    // really empties `offered_`. With nothing on offer, `confirmed_` becomes empty too.
    confirmed_ = std::move(offered_);
    offered_.reset();
}

void SaveTransfer::CancelImport()
{
    if (panelImport != nullptr) panelImport->SetActive(false);
    offered_.reset();
}

// Hands the document over once: the reset makes the next call return nullopt, so a front-end can
// ask repeatedly without restarting twice on one import.
std::optional<SaveDocument> SaveTransfer::TakeConfirmedImport()
{
    std::optional<SaveDocument> taken = std::move(confirmed_);
    confirmed_.reset();
    return taken;
}

void SaveTransfer::Note(const std::string& text) const
{
    if (textNote != nullptr) textNote->text = text;
}

// Used for offers and refusals alike; a refusal hides the confirm button, leaving only the reason
// to read. Each control is optional, and a scene that lacks one skips that step.
void SaveTransfer::AskAbout(const std::string& text, bool importable)
{
    if (textImport != nullptr) textImport->text = text;
    if (buttonConfirm != nullptr) buttonConfirm->SetActive(importable);
    if (panelImport != nullptr) panelImport->SetActive(true);
    // A window is open: no offers or level-up meanwhile.
    if (GameManager* const manager = engine().FindController<GameManager>())
        manager->SetPopUpWindowState("Yes");
}

}  // namespace encore
