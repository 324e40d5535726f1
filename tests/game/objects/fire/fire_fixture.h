#pragma once

#include <vector>

#include "game/core/binary_stream.h"
#include "game/level/subject_object.h"
#include "tests/game/level/workers_fixture.h"

namespace firetest {

// The workers' level with the fire family's classes bound: a barn at
// (100, 100) with its door 20 px below it, one worker in it, and a store of
// 20 of every kind.
class FireTest : public workerstest::WorkersTest {
protected:
    void SetUp() override;

    // An object of the family made by the factory at a point, with its access
    // point 20 px below it, every operation time set, its events subscribed
    // and loaded.
    template <class T>
    T *AddObject(const char *type, const char *subType, float x, float y, int time = 1000,
                 const char *name = nullptr) {
        auto *object = dynamic_cast<T *>(factory->Create(type, subType));
        object->id = nextTestId++;
        object->SetName(name != nullptr ? name : type);
        object->SetPosition(sPointF{x, y});
        object->SetSupportPoint(0, sPoint{0, 20});
        if (auto *subject = dynamic_cast<Map::cSubjectObject *>(object)) {
            for (int type = 0; type < kOperationTypes; ++type) {
                subject->params.time[type] = time;
            }
        }
        registry->AddObject(object);
        factory->RegisterEvents(object);
        return object;
    }
    std::vector<sEventData> EventsOf(int id) const;
    int CountEvents(int id) const { return static_cast<int>(EventsOf(id).size()); }
    // Clicks the object as the player and steps until the operation is done
    // and the worker is home again; true when it completed.
    bool Operate(Map::cSubjectObject *object, int limitMs = 30000);
    int Kind(const char *name) const;
};

// Writes the object's binary record to a file and reads it into a fresh
// object of the same class; the stream must end exactly there. Returns the
// bytes written.
template <class T> void BinRoundTrip(const T &source, T &target) {
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("record.bin"));
    source.WriteBin(out);
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("record.bin"));
    ASSERT_TRUE(target.ReadBin(in));
    EXPECT_FALSE(in.HasFailed());
    EXPECT_TRUE(in.IsAtEnd()) << "the reader and the writer disagree on the length";
}

} // namespace firetest
