/*
 * Turns a short description of shops, venues and fans into the JSON text of a test scene.
 * ShopsScene() parses the core scene, finds its canvas and two manager components, and adds rows,
 * panels, figures, venues and a crowd as the ShopsSetup asks. Nodes and the records that name them
 * by path are written side by side, so renaming a node means changing its path strings too. The
 * scene_parts helpers only make or find JSON nodes and keep no state. After a test has played the
 * scene, EconomyOf() and Count() read the saved values and the recorded events.
 */
#pragma once

// Test scenes for the shops, the crowd and the venues: the game core's
// scene with the parts a test asks for added, every row laid out by the
// child-index paths the shops bind, every control bound to its operation,
// and the references of the economy and the central controller pointed at
// the new parts.
//
// Paths of what the tests look at:
//   /Canvas/BandShop/List/Row<i>          band member rows (ShopModels)
//   /Canvas/InstrumentShop/List/Row<i>    instrument rows (ShopInstrument)
//   /Canvas/DecorShop<v>/List/Row<i>      decoration rows of venue v (1 or 2)
//   /Canvas/BandCongrats, /Canvas/InstrumentCongrats   congratulation windows
//   /Canvas/Venues/Row<i>                 venue rows (Location)
//   /World/Venue<v>, /World/Venue<v>/Props/<name>      environments and props
//   /Stage/Spot<i>                        where member i's figure stands
//   @Members/<name>_<level>               member figure templates
//   @Fans/Fan<k>, /Crowd/Start<k>, /Crowd/Final<k>, /Crowd/StageCenter

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/GameFixture.h"

namespace encore::testing {

// One band member. Its index matters: member i gets row i, the stand /Stage/Spot<i>, and figures
// holding one instrument node per level of instruments[i]. The name goes into the figure template
// paths, so it has to be unique among the members.
struct MemberData {
    std::string name;
    int32_t price = 0;              // StartingPrice
    int32_t lock = 0;               // IsLockAtLevelNumber
    int32_t levels = 3;             // figure templates, so the top level
    bool carriesInstrument = true;  // its figures have the instrument switcher
};

// One instrument. dependOn is copied into the record unchecked. An instrument with no member at
// the same index still gets its shop row, but no figure carries nodes for it.
struct InstrumentData {
    std::string name;
    std::string dependOn;
    int32_t price = 0;
    int32_t lock = 0;
    int32_t levels = 3;  // row pictures, so the top level
};

// One decoration. The name also names the prop's node under its venue, so it has to be unique
// within that venue for the record's path to mean one prop.
struct DecorationData {
    std::string name;
    int32_t price = 0;
};

// A default setup adds no parts. The two decoration lists go together: filling either one builds
// both shops, and the one left empty gets a panel without rows and an empty modelInfo.
struct ShopsSetup {
    std::vector<MemberData> members;           // none: no band member shop
    std::vector<InstrumentData> instruments;   // none: no instrument shop
    std::vector<DecorationData> decorations1;  // venue 1
    std::vector<DecorationData> decorations2;  // the other venues
    // An entry of -1 is a marker: that venue's record is written without any unlockAtLevel key.
    // Other numbers are written as they stand.
    std::vector<int32_t> venues;               // unlock level of each venue row; none: no Location
    int32_t fans = 0;                          // fan templates; 0: no crowd
    // 0 and -1 differ: 0 writes an empty list, -1 leaves the key out. It has no effect when there
    // are no fans.
    int32_t bubbleSlots = -1;                  // spriteRendererBubble slots laid out in the scene; -1: none
    std::vector<std::string> bubblePictures{"bubble_a", "bubble_b", "bubble_c"};
};

// The picture names the scenes use.
inline std::string RowPicture(std::string_view item, int32_t level)
{
    // "drum" at level 2 gives "drum_logo2".
    return std::string(item) + "_logo" + std::to_string(level);
}
// Fills the bigLogo lists, as RowPicture fills the Logo lists. The different middle part
// ("drum_big2" against "drum_logo2") lets a test tell which of the two a picture came from.
inline std::string BigPicture(std::string_view item, int32_t level)
{
    return std::string(item) + "_big" + std::to_string(level);
}
// The same two faces go to each shop as NormalSprite and DisableSprite, so a test can compare a
// button's picture with these constants whichever shop it belongs to.
constexpr const char* kNormalFace = "button_normal";
constexpr const char* kDisableFace = "button_disable";

namespace scene_parts {

using nlohmann::json;

// Makes one scene object. Empty component and child lists leave their keys out altogether, so
// callers may pass lists that turned out empty without a check of their own.
inline json Node(std::string name, json components = json::array(), json children = json::array())
{
    json node{{"name", std::move(name)}};
    if (!components.empty()) node["components"] = std::move(components);
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}
// Takes the node by value and returns it changed, so calls can be nested around Node() inside a
// child list.
inline json Hidden(json node)
{
    node["active"] = false;
    return node;
}
inline json At(json node, float x, float y, float z)
{
    node["position"] = {x, y, z};
    return node;
}
inline json LabelNode(std::string name)
{
    // In these brace lists an inner list made only of key and value pairs becomes a JSON object,
    // and the extra pair of braces around it makes the array of components. Dropping one level
    // would change an array into an object.
    return Node(std::move(name), {{{"type", "Label"}, {"text", ""}}});
}
inline json ImageNode(std::string name)
{
    return Node(std::move(name), {{{"type", "Image"}}});
}
// A button whose click runs `call` with its row index as the integer argument: row 2 of the band
// member shop calls "ShopModels.BuyModel" with 2. The index must therefore match the position of
// the row's record in modelInfo.
inline json ButtonNode(std::string name, const std::string& call, int32_t row, json children)
{
    return Node(std::move(name),
                {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", {{{"call", call}, {"intArg", row}}}}}},
                std::move(children));
}

// The row of the band member and instrument shops:
// 0/0/0 picture, 0/1 title, 0/2 description, 0/3 bar group (0/3/0 bar,
// 0/3/1 level), 1 lock, 2 buy (2/1 price), 3 upgrade (3/1 price), 4 top badge.
inline json UpgradeRow(size_t i, const std::string& shop)
{
    const auto row = static_cast<int32_t>(i);
    // The order of the children is the contract, not their names: a node inserted before Buy would
    // shift the index paths of everything after it. `shop` is the component type, which makes the
    // call names. The lock starts visible and the top badge hidden.
    return Node("Row" + std::to_string(i), json::array(),
                {Node("Info", json::array(),
                      {Node("Frame", json::array(), {ImageNode("Logo")}), LabelNode("Title"),
                       LabelNode("Description"),
                       Node("Bar", json::array(),
                            {Node("Fill", {{{"type", "Image"}, {"fill", 0}, {"fillMethod", "horizontal"}}}),
                             LabelNode("Level")})}),
                 ImageNode("Lock"),
                 ButtonNode("Buy", shop + ".BuyModel", row, {LabelNode("Caption"), LabelNode("Price")}),
                 ButtonNode("Up", shop + ".BuyUpModel", row, {LabelNode("Caption"), LabelNode("Price")}),
                 Hidden(ImageNode("Max"))});
}

// The row of a decoration shop: 0/0/0 icon, 0/1 title, 0/2 description,
// 1 buy (1/1 price), 2 bought mark.
inline json DecorationRow(size_t i, const std::string& shop)
{
    // Buy stays at index 1 and the hidden mark at 2. Unlike an upgrade row there is no lock, bar
    // or upgrade button, so the two layouts can't share index paths.
    return Node("Row" + std::to_string(i), json::array(),
                {Node("Info", json::array(),
                      {Node("Frame", json::array(), {ImageNode("Logo")}), LabelNode("Title"),
                       LabelNode("Description")}),
                 ButtonNode("Buy", shop + ".BuyModel", static_cast<int32_t>(i),
                            {LabelNode("Caption"), LabelNode("Price")}),
                 Hidden(ImageNode("Done"))});
}

// Lists one picture per level through `name`, which is RowPicture or BigPicture. Levels count from
// 1 and the list from 0, so entry 0 is level 1; with 3 levels "drum" gives drum_logo1, drum_logo2
// and drum_logo3.
inline json Pictures(std::string_view item, int32_t levels, std::string (*name)(std::string_view, int32_t))
{
    json list = json::array();
    for (int32_t level = 1; level <= levels; ++level) list.push_back(name(item, level));
    return list;
}

// A hidden window with its picture first and its confirm button second. `name` must be the node's
// name directly under the canvas, because the hide action builds its path from it. The hide entry
// is appended after the call.
inline json CongratulationWindow(const std::string& name, const std::string& confirmCall, bool closesItself)
{
    json onClick = {{{"call", confirmCall}}};
    // The band member shop's confirm step leaves its window open; the
    // control closes it, as the real scene's does.
    if (!closesItself) onClick.push_back({{"hide", "/Canvas/" + name}});
    return Hidden(Node(name, json::array(),
                       {ImageNode("Logo"),
                        Node("Confirm", {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", onClick}}})}));
}

// Finds the first component of a type among the top-level objects; children are not searched. The
// result is a reference into the document, so writing through it changes the scene. A type that
// isn't there throws, which stops the test at once instead of building a scene with loose ends.
inline json& Component(json& document, std::string_view type)
{
    for (json& object : document["objects"]) {
        if (!object.contains("components")) continue;
        for (json& component : object["components"])
            if (component.value("type", "") == type) return component;
    }
    throw std::logic_error("the core scene has no " + std::string(type));
}

// Returns the first match in the given list only, without going into children. The reference is to
// an element of that list and may dangle once the list grows, so the caller takes the "children"
// value from it straight away.
inline json& ObjectNamed(json& list, std::string_view name)
{
    for (json& object : list)
        if (object.value("name", "") == name) return object;
    throw std::logic_error("the core scene has no object " + std::string(name));
}

}  // namespace scene_parts

// The scene text for a setup.
inline std::string ShopsScene(const ShopsSetup& setup)
{
    using namespace scene_parts;
    // The core scene is read afresh for each call, so changes made for one setup can't reach
    // another.
    std::ifstream file(CoreScene());
    if (!file) throw std::runtime_error("cannot read " + CoreScene().string());
    // The third argument keeps exceptions on: malformed text throws a parse error here. Comments
    // in the scene file are skipped and don't reach the result.
    json document = json::parse(file, nullptr, true, /*ignore_comments=*/true);
    json& objects = document["objects"];
    // This reference and the manager ones stay valid while objects grows. Growing moves the
    // top-level values, but each keeps its contents in its own heap storage, and these references
    // point in there. A reference to an element of objects itself would not survive.
    json& canvas = ObjectNamed(objects, "Canvas")["children"];
    // Replaces whatever templates the core scene had, so the finished scene holds only those added
    // below.
    json& templates = document["templates"] = json::array();
    json& gameManager = Component(document, "GameManager");
    json& coinsManager = Component(document, "CoinsManager");
    // Components, not objects: the shops and Location all end up on one object, which is why each
    // reference to a shop below is the same path, "/Shops".
    json shops = json::array();
    json stage = json::array();
    json members = json::array();

    // --- band members and their figures
    if (!setup.members.empty()) {
        json rows = json::array();
        json records = json::array();
        for (size_t i = 0; i < setup.members.size(); ++i) {
            const MemberData& member = setup.members[i];
            rows.push_back(UpgradeRow(i, "ShopModels"));
            // Stands are 10 apart along x, starting at 10: member 0 at (10, 0, 5), member 1 at
            // (20, 0, 5). No two members share a position, so a figure's place tells whose it is.
            stage.push_back(At(Node("Spot" + std::to_string(i)), 10.0f * static_cast<float>(i + 1), 0, 5));
            json figures = json::array();
            // Pairs member and instrument by index. A member past the end of the instrument list
            // gets 0, so its figures have empty hands.
            const int32_t instrumentLevels = i < setup.instruments.size() ? setup.instruments[i].levels : 0;
            for (int32_t level = 1; level <= member.levels; ++level) {
                const std::string name = member.name + "_" + std::to_string(level);
                const std::string at = "@Members/" + name;
                json hands = json::array();
                json models = json::array();
                // The nodes and their paths are added in the same step, so entry k - 1 of
                // instrumentModel is the node for instrument level k. Each starts hidden.
                for (int32_t k = 1; k <= instrumentLevels; ++k) {
                    hands.push_back(Hidden(Node("Instrument" + std::to_string(k))));
                    models.push_back(at + "/Hands/Instrument" + std::to_string(k));
                }
                // Without the switcher the component list stays empty and Node() leaves it out,
                // but the hands and the two effect nodes are still there.
                json components = json::array();
                if (member.carriesInstrument)
                    components.push_back({{"type", "InstrumetControll"},
                                          {"instrumentModel", models},
                                          {"ModelParticleEffect", at + "/Sparkle"},
                                          {"instruemntParticleEffect", at + "/Shine"}});
                members.push_back(Node(
                    name, components,
                    {Node("Hands", json::array(), hands), Hidden(Node("Sparkle")), Hidden(Node("Shine"))}));
                // Added in level order, so entry 0 of model3DBand is the level 1 figure, as in the
                // picture lists.
                figures.push_back(at);
            }
            records.push_back({{"Logo", Pictures(member.name, member.levels, RowPicture)},
                               {"bigLogo", Pictures(member.name, member.levels, BigPicture)},
                               {"name", member.name},
                               {"discription", member.name + " plays"},
                               {"model3DBand", figures},
                               {"model3DPosition", "/Stage/Spot" + std::to_string(i)},
                               {"StartingPrice", member.price},
                               {"IsLockAtLevelNumber", member.lock}});
        }
        canvas.push_back(Hidden(Node("BandShop", json::array(), {Node("List", json::array(), rows)})));
        canvas.push_back(CongratulationWindow("BandCongrats", "ShopModels.InstantiatenewModel", false));
        // The /Canvas/Dots paths name nothing built here; they rely on the core scene's canvas.
        // objShopInstrument is set even in a setup without instruments: the path still leads to an
        // object, one that has no ShopInstrument component.
        shops.push_back({{"type", "ShopModels"},
                         {"listItem", "/Canvas/BandShop/List"},
                         {"windowCongratulation", "/Canvas/BandCongrats"},
                         {"logoCogratulationModel", "/Canvas/BandCongrats/Logo"},
                         {"panelBandGroup", "/Canvas/BandShop"},
                         {"IndicatorBandGroup", "/Canvas/Dots/BandGroup"},
                         {"NormalSprite", kNormalFace},
                         {"DisableSprite", kDisableFace},
                         {"objShopInstrument", "/Shops"},
                         {"modelInfo", records}});
        coinsManager["objShopModels"] = "/Shops";
        gameManager["shop"]["shopBandModels"] = "/Shops";
        // The node's name is the first part of the "@Members/..." paths written above.
        templates.push_back(Node("Members", json::array(), members));
    }

    // --- instruments
    if (!setup.instruments.empty()) {
        json rows = json::array();
        json records = json::array();
        for (size_t i = 0; i < setup.instruments.size(); ++i) {
            const InstrumentData& instrument = setup.instruments[i];
            // Same row layout as the band members, with the other component's name in the button
            // calls. The instrument models themselves are not made here but in the members'
            // figures above.
            rows.push_back(UpgradeRow(i, "ShopInstrument"));
            records.push_back({{"Logo", Pictures(instrument.name, instrument.levels, RowPicture)},
                               {"bigLogo", Pictures(instrument.name, instrument.levels, BigPicture)},
                               {"name", instrument.name},
                               {"discription", instrument.name + " sounds"},
                               {"DependOn", instrument.dependOn},
                               {"StartingPrice", instrument.price},
                               {"IsLockAtLevelNumber", instrument.lock}});
        }
        canvas.push_back(Hidden(Node("InstrumentShop", json::array(), {Node("List", json::array(), rows)})));
        canvas.push_back(
            CongratulationWindow("InstrumentCongrats", "ShopInstrument.InstantiatenewModel", true));
        shops.push_back({{"type", "ShopInstrument"},
                         {"ListItem", "/Canvas/InstrumentShop/List"},
                         {"windowCongratulation", "/Canvas/InstrumentCongrats"},
                         {"logoCogratulationModel", "/Canvas/InstrumentCongrats/Logo"},
                         {"panelInstrument", "/Canvas/InstrumentShop"},
                         {"indicatorInstrument", "/Canvas/Dots/Instrument"},
                         {"NormalSprite", kNormalFace},
                         {"DisableSprite", kDisableFace},
                         {"modelInfo", records}});
        coinsManager["objShopInstrument"] = "/Shops";
        gameManager["shop"]["shopInstrument"] = "/Shops";
    }

    // --- venues, their props and decoration shops
    json world = json::array();
    // Adds everything for one venue: rows, hidden props, records, the environment node, the panel
    // and the manager references. Types, panels and keys all end in the venue number, so venue 2
    // gives ShopDecorationScene2, DecorShop2 and objShopDecoration2.
    const auto decorationShop = [&](int venue, const std::vector<DecorationData>& items) {
        const std::string type = "ShopDecorationScene" + std::to_string(venue);
        const std::string panel = "DecorShop" + std::to_string(venue);
        const std::string environment = "/World/Venue" + std::to_string(venue);
        json rows = json::array();
        json records = json::array();
        json props = json::array();
        for (size_t i = 0; i < items.size(); ++i) {
            rows.push_back(DecorationRow(i, type));
            // The prop starts hidden, and so does its Glow child, while Base is active: showing
            // the prop alone makes only Base visible.
            props.push_back(Hidden(Node(items[i].name, json::array(), {Hidden(Node("Glow")), Node("Base")})));
            records.push_back({{"Logo", items[i].name + "_icon"},
                               {"name", items[i].name},
                               {"discription", items[i].name + " shines"},
                               {"DecorationProb", environment + "/Props/" + items[i].name},
                               {"PriceModels", items[i].price}});
        }
        world.push_back(
            Node("Venue" + std::to_string(venue), json::array(), {Node("Props", json::array(), props)}));
        canvas.push_back(Hidden(Node(panel, json::array(), {Node("List", json::array(), rows)})));
        shops.push_back({{"type", type},
                         {"ListItem", "/Canvas/" + panel + "/List"},
                         {"indicatorDecoration", "/Canvas/Dots/SceneProbs"},
                         {"NormalSprite", kNormalFace},
                         {"DisableSprite", kDisableFace},
                         {"modelInfo", records}});
        coinsManager["objShopDecoration" + std::to_string(venue)] = "/Shops";
        gameManager["shop"]["shopDecoration" + std::to_string(venue)] = "/Shops";
        gameManager["shop"]["PanelShopScene" + std::to_string(venue)] = "/Canvas/" + panel;
    };
    if (!setup.decorations1.empty() || !setup.decorations2.empty()) {
        // Venue 1 has to come first and both calls have to be made, since the loop below takes the
        // size of world as the number of venues already there.
        decorationShop(1, setup.decorations1);
        decorationShop(2, setup.decorations2);
    }
    // Adds bare environments for the venue rows that have none yet. With three venues and
    // decorations world already holds two, so only Venue3 is added; without decorations the loop
    // makes Venue1 to Venue3.
    for (size_t v = world.size(); v < setup.venues.size(); ++v)
        world.push_back(Node("Venue" + std::to_string(v + 1)));

    if (!setup.venues.empty()) {
        json rows = json::array();
        json list = json::array();
        for (size_t i = 0; i < setup.venues.size(); ++i) {
            const std::string row = "/Canvas/Venues/Row" + std::to_string(i);
            rows.push_back(
                Node("Row" + std::to_string(i), json::array(),
                     {ImageNode("Active"),
                      ButtonNode("Go", "Location.GoButton", static_cast<int32_t>(i), json::array()),
                      Node("Locked", {{{"type", "Image"}}}, {LabelNode("Text")})}));
            // Rows count from 0 and environments from 1: row 0 points at /World/Venue1.
            json entry{{"activeButton", row + "/Active"},
                       {"goButton", row + "/Go"},
                       {"unlockButton", row + "/Locked"},
                       {"Environment", "/World/Venue" + std::to_string(i + 1)},
                       {"textUnlock", row + "/Locked/Text"}};
            if (setup.venues[i] != -1) entry["unlockAtLevel"] = setup.venues[i];
            list.push_back(entry);
        }
        // Unlike the shop panels, this one isn't hidden, so its rows are active from the start.
        canvas.push_back(Node("Venues", json::array(), rows));
        shops.push_back({{"type", "Location"}, {"listScene", list}});
    }

    // --- the crowd
    if (setup.fans > 0) {
        json marks = json::array();
        json fans = json::array();
        json fanTemplates = json::array();
        json starts = json::array();
        json finals = json::array();
        for (int32_t k = 0; k < setup.fans; ++k) {
            const std::string n = std::to_string(k);
            // Fan k starts at (-50, 0, k) and ends at (2k, 0, -10): fan 3 goes from (-50, 0, 3) to
            // (6, 0, -10). Distinct places let a test tell the fans apart.
            marks.push_back(At(Node("Start" + n), -50, 0, static_cast<float>(k)));
            marks.push_back(At(Node("Final" + n), static_cast<float>(k) * 2, 0, -10));
            starts.push_back("/Crowd/Start" + n);
            finals.push_back("/Crowd/Final" + n);
            fans.push_back("@Fans/Fan" + n);
            // The animator has one transition, from walk to idle on the trigger "idle". The bubble
            // is hidden and its tween scales it from 0 to 1 in 0.5 after a delay of 0.25, so it is
            // full size 0.75 after the tween starts.
            fanTemplates.push_back(
                Node("Fan" + n,
                     {{{"type", "Animator"},
                       {"states", {"idle", "walk"}},
                       {"transitions", {{{"from", "walk"}, {"trigger", "idle"}, {"to", "idle"}}}}}},
                     {Hidden(Node("Bubble", {{{"type", "SpriteRenderer"}, {"sprite", ""}},
                                             {{"type", "TweenPreset"},
                                              {"id", "bubbleMassage"},
                                              {"kind", "scale"},
                                              {"from", 0},
                                              {"to", 1},
                                              {"duration", 0.5},
                                              {"delay", 0.25}}}))}));
        }
        marks.push_back(At(Node("StageCenter"), 0, 0, 20));
        json crowd{{"type", "FansControll"},
                   {"fans", fans},
                   {"fansFinalPosition", finals},
                   {"fansStartingPosition", starts},
                   {"StagePosition", "/Crowd/StageCenter"},
                   {"coinsmanager", "/Managers"},
                   {"spriteBubble", setup.bubblePictures}};
        // This constructor takes a count and a value: 3 slots give [null, null, null], a list with
        // places but nothing in them.
        if (setup.bubbleSlots >= 0)
            crowd["spriteRendererBubble"] = json(static_cast<size_t>(setup.bubbleSlots), nullptr);
        objects.push_back(Node("Crowd", {crowd}, marks));
        coinsManager["objFansControll"] = "/Crowd";
        templates.push_back(Node("Fans", json::array(), fanTemplates));
    }

    // One object holds all the collected components. Objects for parts that weren't asked for are
    // left out instead of being added empty.
    if (!shops.empty()) objects.push_back(Node("Shops", shops));
    if (!stage.empty()) objects.push_back(Node("Stage", json::array(), stage));
    if (!world.empty()) objects.push_back(Node("World", json::array(), world));
    // Without members or fans the key itself goes. This has to come last, as the reference
    // `templates` is dead afterwards.
    if (templates.empty()) document.erase("templates");
    // Indented by one space per level, which keeps the text readable when a test prints it. A name
    // that isn't valid UTF-8 makes this throw.
    return document.dump(1);
}

// --- what the tests read

// The saved economy values a purchase or an upgrade changes.
struct Economy {
    // EconomyOf() fills these by position, so their order must match the order of its reads;
    // swapping two would still compile.
    int32_t coins, coinsPrice, fansNumber, ticketPrice, afkIncome;
    friend bool operator==(const Economy&, const Economy&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Economy& e)
    {
        return out << "{coins " << e.coins << ", per award " << e.coinsPrice << ", fans per tick "
                   << e.fansNumber << ", ticket " << e.ticketPrice << ", absence bonus " << e.afkIncome
                   << "}";
    }
};
inline Economy EconomyOf(const PrefsStore& store)
{
    // The balance is under "TotalCoins", while "Coins" holds the amount per award. The second
    // arguments stand in for keys not saved yet, so an empty store reads as 0, 10, 1, 50 and 0.
    return {store.GetInt("TotalCoins", 0), store.GetInt("Coins", 10), store.GetInt("FansCounter", 1),
            store.GetInt("TicketPrice", 50), store.GetInt("AFKincome", 0)};
}

// How many recorded events have `value` under `key`.
inline size_t Count(const std::vector<nlohmann::json>& events, std::string_view key, std::string_view value)
{
    // An event without the key doesn't match a non-empty value. One that holds something other
    // than a string under the key throws instead of being passed over.
    size_t n = 0;
    for (const auto& event : events)
        if (event.value(std::string(key), "") == value) ++n;
    return n;
}

}  // namespace encore::testing
