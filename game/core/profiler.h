#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"

// The frame profiler: a tree of named timing scopes measured with a
// high-resolution counter, drawn as a table over the game.

struct sProfileNode {
    int count = 0;
    double maximum = 0.0;       // ms
    double average = 0.0;       // ms, running
    int64_t start = 0;          // counter value at the last Enter
    const char *name = nullptr; // a literal; compared by address
    sProfileNode *parent = nullptr;
    gSmallArray<sProfileNode *, 5> children;

    // elapsed = (now - start) x msPerTick; average += (elapsed - average) / count;
    // maximum = the larger of maximum and elapsed.
    void End(int64_t now, double msPerTick);
};

// Where the profiler table is drawn: a filled rectangle and text at a point,
// with the table's font. The draw step hands in the engine's drawing.
class cProfilerPainter {
public:
    virtual ~cProfilerPainter() = default;
    virtual void FillRect(int x0, int y0, int x1, int y1, sColor color) = 0;
    virtual void Text(int x, int y, const char *text) = 0;
};

class cProfiler {
public:
    using tCounterFn = int64_t (*)();

    // A profiler with its root node "Main" as the current node.
    cProfiler();
    ~cProfiler();
    cProfiler(const cProfiler &) = delete;
    cProfiler &operator=(const cProfiler &) = delete;

    // The profiler of the run, created on first use and kept to the end.
    static cProfiler *Instance();

    // The current node's child of that name (created as last child when
    // missing) becomes current: count + 1, start = the counter now. Names are
    // literals compared by address.
    void Enter(const char *name);

    // Ends the current node and makes its parent current; nothing without one.
    void Leave();

    // The table from the root node down (the game draws it at (100, 100)).
    void Draw(sPoint point, cProfilerPainter *painter);

    // One row for the node at the shared point, then its children, each row
    // 40 pixels lower and further right than the one before.
    void DrawNode(const sProfileNode *node, sPoint *point, cProfilerPainter *painter);

    // The counter behind the measurements: a function giving the count now and
    // its ticks per second. The default is the system's monotonic clock in ns,
    // or the virtual clock while the headless back end runs.
    void SetCounter(tCounterFn now, int64_t ticksPerSecond);

    sProfileNode *GetRoot() { return &m_root; }
    sProfileNode *GetCurrent() { return m_current; }

private:
    void FreeChildren(sProfileNode *node);

    sProfileNode m_root;
    sProfileNode *m_current = nullptr;
    double m_msPerTick = 0.0;
    tCounterFn m_now = nullptr;
};

// Leaves the current scope of the run's profiler.
void EndProfileScope();

// Enters a scope for the lifetime of the object: every way out of the scope
// leaves it.
class cProfileScope {
public:
    explicit cProfileScope(const char *name) { cProfiler::Instance()->Enter(name); }
    ~cProfileScope() { EndProfileScope(); }
    cProfileScope(const cProfileScope &) = delete;
    cProfileScope &operator=(const cProfileScope &) = delete;
};
