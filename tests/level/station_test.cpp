// Stations as parts of the level controller, and the level scripts that chain their steps.

#include "level/level_fixture.hpp"
#include "level/level_script.hpp"
#include "level/station.hpp"
#include "storage/test_support.hpp"

#include <set>
#include <string>
#include <vector>

namespace {

using velvetina::test::LevelRig;

// A station of the test build: every level controller of this test program has one.
class FixtureStation : public velvetina::Station {
    STATION(FixtureStation)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, fixtureTarget);
    STATION_FIELD(int, fixtureCount, 3);

    std::vector<std::string> calls;
    void fixtureTap() { calls.push_back("tap"); }
    STATION_OPERATION(fixtureTap);
    void fixtureOpen(std::string_view which) { calls.push_back("open " + std::string(which)); }
    STATION_OPERATION(fixtureOpen);
    vel::Routine fixtureOffer() {
        calls.push_back("offer");
        co_await vel::seconds(0.5f);
        calls.push_back("offered");
        next(fixtureOffered);
    }
    STATION_SEQUENCE(fixtureOffer);
    STATION_STEP(fixtureOffered, "fixtureOffered");
    void fixtureUseTarget() { fixtureTarget->setActive(false); }
    void sendForeign() const {
        static constexpr velvetina::Step foreign{"fixtureForeign"};
        next(foreign);
    }
    STATION_OPERATION(fixtureUseTarget);
};
STATION_REGISTER(FixtureStation);

TEST(Stations, AStationsNamesAreBoundAndCalledOnTheController) {
    LevelRig rig("fixtureScene");
    FixtureStation& station = rig.level->part<FixtureStation>();
    EXPECT_EQ(&station.level(), rig.level);

    const vel::FieldInfo* count = rig.level->findField("fixtureCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->address, &station.fixtureCount);
    EXPECT_EQ(*static_cast<int*>(count->address), 3);
    EXPECT_EQ(count->type, &vel::fieldTypeOf<int>());

    EXPECT_TRUE(rig.level->callOperation("fixtureTap"));
    EXPECT_TRUE(rig.level->callOperation("fixtureOpen", "drawer"));
    rig.level->startStation("fixtureOffer");
    EXPECT_EQ(station.calls, (std::vector<std::string>{"tap", "open drawer", "offer"}));
    rig.seconds(0.6);
    EXPECT_EQ(station.calls.back(), "offered");

    // An empty reference of a station names its field when it ends the operation.
    try {
        station.fixtureUseTarget();
        FAIL() << "an empty reference was used";
    } catch (const vel::MissingData& missing) {
        EXPECT_NE(std::string(missing.what()).find("fixtureTarget"), std::string::npos) << missing.what();
    }
}

TEST(Stations, NamesAreCollectedOncePerClassAndEachControllerHasItsOwnParts) {
    const std::size_t fields = FixtureStation::stationClass().fields.size();
    const std::size_t operations = FixtureStation::stationClass().operations.size();
    LevelRig first("fixtureScene");
    LevelRig second("fixtureScene");
    EXPECT_EQ(FixtureStation::stationClass().fields.size(), fields);
    EXPECT_EQ(FixtureStation::stationClass().operations.size(), operations);
    EXPECT_EQ(fields, 2u);
    EXPECT_EQ(operations, 4u);

    FixtureStation& a = first.level->part<FixtureStation>();
    FixtureStation& b = second.level->part<FixtureStation>();
    EXPECT_NE(&a, &b);
    a.fixtureCount = 9;
    EXPECT_EQ(b.fixtureCount, 3);
    EXPECT_EQ(second.level->findField("fixtureCount")->address, &b.fixtureCount);
}

// No station field of this build is shadowed by the core or by another station: each name binds
// the field of the station that declares it.
TEST(Stations, EveryStationFieldBindsItsOwnStation) {
    LevelRig rig("fixtureScene");
    for (const auto& station : rig.level->stations()) {
        const velvetina::StationClass& kind = station->stationKind();
        for (const velvetina::StationField& field : kind.fields) {
            const vel::FieldInfo* bound = rig.level->findField(field.name);
            ASSERT_NE(bound, nullptr) << kind.name << "." << field.name;
            EXPECT_EQ(bound->address, field.address(*station)) << kind.name << "." << field.name;
        }
        for (const velvetina::StationOperation& op : kind.operations)
            EXPECT_NE(rig.level->findOperation(op.name), nullptr) << kind.name << "." << op.name;
    }
}

TEST(LevelScripts, AStepStartsWhatTheScriptNamesInOrderAndTheChainEndsWhereItNamesNothing) {
    const velvetina::LevelScript script{
        "fixtureScene",
        velvetina::then{"start", {"fixtureOffer"}},
        velvetina::then{"fixtureOffered", {"fixtureTap", "fixtureOpen", "fixtureNotBuilt"}},
        velvetina::value{"fixtureX", -2.5f},
        velvetina::flag{"fixtureOn"},
    };
    velvetina::LevelScriptRegistration registration{script};
    vel::test::LogCapture log;
    LevelRig rig("fixtureScene");
    FixtureStation& station = rig.level->part<FixtureStation>();
    rig.seconds(0.2);  // the start routing waits 0.1 s
    EXPECT_EQ(&rig.level->script(), &script);
    EXPECT_EQ(station.calls, (std::vector<std::string>{"offer"}));
    rig.seconds(0.5);
    EXPECT_EQ(station.calls, (std::vector<std::string>{"offer", "offered", "tap", "open "}));

    rig.level->advance(FixtureStation::fixtureOffered);
    constexpr velvetina::Step unknown{"fixtureUnknownStep"};
    rig.level->advance(unknown);  // nothing follows it
    EXPECT_EQ(station.calls.size(), 6u);
    std::string text = log.text();
    auto first = text.find("\"fixtureNotBuilt\"");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("\"fixtureNotBuilt\"", first + 1), std::string::npos) << "warned twice:\n" << text;

    EXPECT_EQ(rig.level->script().number("fixtureX"), -2.5f);
    EXPECT_FALSE(rig.level->script().number("fixtureY"));
    EXPECT_TRUE(rig.level->script().flag("fixtureOn"));
    EXPECT_FALSE(rig.level->script().flag("fixtureOff"));
}

// A block's entries count where the script includes them; the script's own entries around it too.
TEST(LevelScripts, AnIncludedBlockCountsWhereItStands) {
    const velvetina::ScriptBlock block{
        "fixtureBlock",
        velvetina::then{"fixtureOffered", {"fixtureTap"}},
        velvetina::value{"fixtureX", 1.5f},
        velvetina::flag{"fixtureOn"},
    };
    const velvetina::LevelScript script{
        "fixtureScene",
        velvetina::then{"start", {"fixtureOffer"}},
        velvetina::include{block},
        velvetina::value{"fixtureY", 2.0f},
    };
    EXPECT_EQ(script.next("start"), (std::vector<std::string>{"fixtureOffer"}));
    EXPECT_EQ(script.next("fixtureOffered"), (std::vector<std::string>{"fixtureTap"}));
    EXPECT_EQ(script.number("fixtureX"), 1.5f);
    EXPECT_EQ(script.number("fixtureY"), 2.0f);
    EXPECT_TRUE(script.flag("fixtureOn"));
    EXPECT_EQ(script.steps().size(), 2u);
}

// Every name a script uses is declared by the core or a station of the build, so a misspelt step
// cannot silently end a chain.
TEST(LevelScripts, EveryLevelHasAScriptAndEachNameInItIsDeclared) {
    LevelRig rig("fixtureScene");
    for (const char* scene : {"level0", "level1", "level2", "level3", "level4", "level5", "level6"}) {
        const velvetina::LevelScript* script = velvetina::LevelScripts::global().find(scene);
        if (std::string(scene) == "level6" && !script) continue;  // the seventh level is optional
        ASSERT_NE(script, nullptr) << scene;
        EXPECT_FALSE(script->next("start").empty()) << scene;
        for (const auto& step : script->steps())
            for (const std::string& sequence : step.sequences)
                EXPECT_NE(rig.level->findOperation(sequence), nullptr) << scene << ": " << step.step << " -> " << sequence;
    }
}

// The whole chain is in the scripts: every step end the core or a station announces is named by
// some level's script, and every step a script names is announced by the core or a station.
TEST(LevelScripts, EveryStepAPartSendsIsInAScriptAndEveryScriptStepIsSent) {
    std::set<std::string> sent;
    for (const velvetina::Step* step : level3::coreSteps) sent.insert(step->name());
    for (const velvetina::StationClass* kind : velvetina::StationRegistry::global().classes()) {
        if (kind == &FixtureStation::stationClass()) continue;  // this test program's own station
        for (const velvetina::Step* step : kind->steps) sent.insert(step->name());
    }
    std::set<std::string> scripted;
    for (const char* scene : {"level0", "level1", "level2", "level3", "level4", "level5", "level6"}) {
        const velvetina::LevelScript* script = velvetina::LevelScripts::global().find(scene);
        ASSERT_NE(script, nullptr) << scene;
        for (const auto& step : script->steps()) {
            scripted.insert(step.step);
            EXPECT_TRUE(sent.count(step.step)) << scene << ": no part sends \"" << step.step << "\"";
        }
    }
    for (const std::string& step : sent) EXPECT_TRUE(scripted.count(step)) << "no script names \"" << step << "\"";
    EXPECT_GT(sent.size(), 40u);
}

// A station announces only the steps it declares; another name is an error in the log.
TEST(LevelScripts, AStationSendingAStepItDoesNotDeclareIsLogged) {
    vel::test::LogCapture log;
    LevelRig rig("fixtureScene");
    FixtureStation& station = rig.level->part<FixtureStation>();
    station.sendForeign();
    EXPECT_NE(log.text().find("\"fixtureForeign\", which it does not declare"), std::string::npos) << log.text();
}

}  // namespace
