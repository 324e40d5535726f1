/*
 * Sets up a level with a barn, one worker and the delivery classes, and brings objects into it
 * from map source text. A test first writes its sections with Source, then LoadObject makes, reads
 * and registers one of them. The waiting helpers step the level until an operation or the worker
 * is idle again.
 */
#include "tests/game/objects/deliveries/deliveries_fixture.h"

#include <filesystem>

#include "engine/data/ini_file.h"
#include "game/objects/deliveries/deliveries_classes.h"

namespace deliveriestest {

namespace {
constexpr const char *kSource = "objects.ini";
}

void DeliveriesTest::SetUp() {
    for (const char *dir : {"data/artefacts", "data/bonus", "data/snd", "data/obstacles"}) {
        std::filesystem::create_directories(dir);
    }
    WorkersTest::SetUp();
    Map::RegisterDeliveryClasses();
    AddBarn();
    AddWorker();
    recorder.Listen(
        hub, {2, 12, 15, 59, 60, 65, 66, 68, 74, 80, 83, 86, 112, 113, 115, 116, 118, 122, 129});
}

void DeliveriesTest::Source(const std::string &text) {
    leveltest::WriteIni(kSource, text);
}

Map::cObject *DeliveriesTest::LoadObject(const char *section) {
    const std::string type = iniGetString(kSource, section, "type", "");
    // Type and sub-type choose the class, so they are read before the object exists; ReadIni then
    // fills in the rest.
    const std::string subType = iniGetString(kSource, section, "subType", "");
    Map::cObject *object = factory->Create(type.c_str(), subType.c_str());
    object->id = nextTestId++;
    factory->RegisterEvents(object);
    object->ReadIni(kSource, section);
    object->SetSupportPoint(0, sPoint{0, 20});
    registry->AddObject(object);
    // Called last, when the object has its fields, its access point and its place in the registry.
    object->OnLoaded();
    return object;
}

std::vector<sEventData> DeliveriesTest::EventsOf(int id) const {
    std::vector<sEventData> out;
    for (const sEventData &e : recorder.events) {
        if (e.id == id) {
            out.push_back(e);
        }
    }
    return out;
}

bool DeliveriesTest::ClickAndFinish(Map::cSubjectObject *object, int limitMs) {
    return Click(object) && UntilIdle(object, limitMs);
}

bool DeliveriesTest::UntilIdle(Map::cSubjectObject *object, int limitMs) {
    return StepUntil([&] { return object->operation.state == kOpIdle; }, limitMs);
}

bool DeliveriesTest::UntilWorkersHome(int limitMs) {
    // SetUp adds one worker; a test that adds more needs another count here.
    return StepUntil([&] { return controller->CountIdleWorkers(false) == 1; }, limitMs);
}

} // namespace deliveriestest
