/*
 * Gives a scene load something to fill, check and call, and keeps the outcome in public members
 * that a test can read back. Reflect exposes the settable fields by name, Validate judges their
 * values, and the declared operations leave their traces in counters, strings or the widget passed
 * in. The factory at the end makes the type available to scenes beside the engine's own
 * components.
 */
#pragma once

// A small controller with one field of every kind the scene file can set, for
// the scene loader and field path tests.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/load/SceneLoader.h"
#include "platform/scene/Audio.h"

namespace encore::testing {

class LoaderProbe : public ComponentOf<LoaderProbe> {
public:
    static constexpr std::string_view kType = "LoaderProbe";

    struct Board {
        Label* title = nullptr;
        Image* badge = nullptr;
        std::vector<std::string> notes;
        // Lower bound for the size of notes, applied in Validate; at the default 0 an empty list
        // passes.
        int32_t minimumNotes = 0;
        std::vector<AudioSource*> jingles;
        void Reflect(FieldVisitor& v)
        {
            Visit(v, "title", title);
            Visit(v, "badge", badge);
            Visit(v, "jingles", jingles);
            Visit(v, "notes", notes);
            Visit(v, "minimumNotes", minimumNotes);
        }
    };
    struct Row {
        Label* caption = nullptr;
        GameObject* button = nullptr;
        int32_t price = 0;
        std::vector<Picture> icons;
        void Reflect(FieldVisitor& v)
        {
            Visit(v, "caption", caption);
            Visit(v, "button", button);
            Visit(v, "price", price);
            Visit(v, "icons", icons);
        }
    };

    int32_t count = 0;
    float speed = 0;
    bool flag = false;
    std::string title = "untitled";
    Picture icon;
    GameObject* target = nullptr;
    GameObject* prototype = nullptr;
    Label* label = nullptr;
    Label* unsetLabel = nullptr;
    Toggle* toggle = nullptr;
    AudioSource* sound = nullptr;
    AudioSource* otherSound = nullptr;
    Animator* animator = nullptr;
    Renderer* renderer = nullptr;
    LoaderProbe* partner = nullptr;
    // Starts filled, so a list left untouched (1, 2, 3) can be told from one set to empty.
    std::vector<int32_t> numbers{1, 2, 3};
    std::vector<Label*> labels;
    std::vector<std::vector<int32_t>> grid;
    Board board;
    std::vector<Row> rows;

    // Neither this nor renamed is passed to Reflect; within this class only the operations change
    // them.
    int32_t added = 0;
    std::string renamed;

    void Reflect(FieldVisitor& v) override
    {
        Visit(v, "count", count);
        Visit(v, "speed", speed);
        Visit(v, "flag", flag);
        Visit(v, "title", title);
        Visit(v, "icon", icon);
        Visit(v, "target", target);
        Visit(v, "prototype", prototype);
        Visit(v, "label", label);
        Visit(v, "unsetLabel", unsetLabel);
        Visit(v, "toggle", toggle);
        Visit(v, "sound", sound);
        Visit(v, "otherSound", otherSound);
        Visit(v, "animator", animator);
        Visit(v, "renderer", renderer);
        Visit(v, "partner", partner);
        Visit(v, "numbers", numbers);
        Visit(v, "labels", labels);
        Visit(v, "grid", grid);
        Visit(v, "board", board);
        Visit(v, "rows", rows);
    }

    // One operation for each argument shape: none, integer, string, label and toggle.
    void DeclareOperations(OperationTable& table) override
    {
        table.Add("Ping", &LoaderProbe::Ping);
        table.Add("Add", &LoaderProbe::Add);
        table.Add("Rename", &LoaderProbe::Rename);
        table.Add("ShowIn", &LoaderProbe::ShowIn);
        table.Add("Flip", &LoaderProbe::Flip);
    }

    // With minimumNotes 2 and a single note, AtLeast receives 1 against 2. The index goes into the
    // path, so a null caption in the second row is reported under rows[1].caption; empty rows add
    // no checks.
    void Validate(SceneCheck& check) const override
    {
        check.AtLeast("board.notes", board.notes.size(), static_cast<size_t>(board.minimumNotes));
        for (size_t i = 0; i < rows.size(); ++i)
            check.NotNull(fmt::format("rows[{}].caption", i), rows[i].caption);
    }

    // Shares its total with Add: Ping followed by Add(5) raises added by 6.
    void Ping() { ++added; }
    void Add(int32_t amount) { added += amount; }
    void Rename(const std::string& name) { renamed = name; }
    void ShowIn(Label& shown) { shown.text = title; }
    // Copies the toggle's state instead of inverting flag, so repeating it with the same state
    // changes nothing.
    void Flip(Toggle& switched) { flag = switched.isOn(); }
};

inline ComponentFactory ProbeFactory()
{
    ComponentFactory factory;
    AddEngineComponents(factory);
    factory.Add<LoaderProbe>();
    return factory;
}

}  // namespace encore::testing
