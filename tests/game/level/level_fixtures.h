#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/event_hub.h"
#include "game/level/map_object.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"

namespace leveltest {

// Records every event of the ids it is subscribed to.
class cEventRecorder : public Game::cObserver {
public:
    void OnEvent(const sEventData *event) override { events.push_back(*event); }
    void Listen(cEventDispatcher &hub, std::initializer_list<int> ids) {
        for (int id : ids) {
            hub.Subscribe(id, this);
        }
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const sEventData &e : events) {
            ids.push_back(e.id);
        }
        return ids;
    }
    std::vector<sEventData> events;
};

// Every test runs with an event hub, a factory and a registry of its own
// (the current ones), an animation table of "idle" (800 ms), "walk" and
// "spin" without sprites, and no test switches.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A plain object made by the factory and added to the registry.
    Map::cObject *Add(const char *type, const char *subType, float x, float y, int layer = 0);

    cEventDispatcher hub;
    Map::cObjectFactory *factory = nullptr;
    Map::cObjectManager *registry = nullptr;
    cEventRecorder recorder;
};

// The text of "gerr.log" so far.
std::string ErrorLogText();

// Writes an ini file (with the UTF-8 signature) and drops any cached copy.
void WriteIni(const std::string &path, const std::string &text);

} // namespace leveltest
