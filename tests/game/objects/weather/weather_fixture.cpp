/*
 * Weather objects are loaded from small ini sections written on the spot, moved on in fixed steps,
 * and judged by the events the recorder took from the hub. Load has to come before stepping, since
 * it fills the registry that Step drives. StepsWith finds the steps that brought an event by
 * comparing Count before and after each one.
 */
#include "tests/game/objects/weather/weather_fixture.h"

#include <filesystem>
#include <string>

#include "game/core/random_streams.h"
#include "game/objects/weather/weather_classes.h"

namespace weathertest {

void WeatherTest::SetUp() {
    LevelTest::SetUp();
    Map::RegisterWeatherClasses();
    std::filesystem::create_directories("data/fx");
    Random::Init(1);
    recorder.Listen(hub, {10, 43, 44, 45, 46, 47, 48, 49, 50});
}

void WeatherTest::TearDown() {
    LevelTest::TearDown();
}

Map::cObject *WeatherTest::Load(const char *section, const char *text) {
    const std::string file = std::string("weather_") + section + ".ini";
    leveltest::WriteIni(file, std::string("[") + section + "]\n" + text);
    gArray<Map::cObject *> created;
    factory->CreateFromIni(file.c_str(), section, created, -1, sPoint{0, 0});
    for (Map::cObject *o : created) {
        registry->AddObject(o);
    }
    // Everything created is in the registry by now, but only the first object gets OnLoaded and is
    // returned; null means the section gave none.
    Map::cObject *object = created.Count() > 0 ? created[0] : nullptr;
    if (object != nullptr) {
        object->OnLoaded();
    }
    return object;
}

void WeatherTest::Step(int ms) {
    registry->AnimateObjects(ms);
    registry->TickObjects(ms);
}

std::vector<int> WeatherTest::StepsWith(int id, int ms) {
    std::vector<int> steps;
    // Only whole steps run: 60 ms gives steps 1 and 2, since 3 * 25 is past 60.
    for (int step = 1; step * 25 <= ms; ++step) {
        const int before = Count(id);
        Step();
        if (Count(id) > before) {
            steps.push_back(step);
        }
    }
    return steps;
}

int WeatherTest::Count(int id) const {
    int n = 0;
    for (const sEventData &e : recorder.events) {
        n += e.id == id ? 1 : 0;
    }
    return n;
}

const sEventData *WeatherTest::Last(int id) const {
    for (auto it = recorder.events.rbegin(); it != recorder.events.rend(); ++it) {
        if (it->id == id) {
            return &*it;
        }
    }
    return nullptr;
}

} // namespace weathertest
