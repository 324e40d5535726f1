/*
 * Measures named, nested scopes and draws their times as rows. Enter finds or creates a node under
 * the current one and makes it current; Leave ends that node and returns to its parent, so calls
 * must pair up and nest. The same name under two parents gives two nodes, each with its own count,
 * average and maximum. Draw walks the tree from the root.
 */
#include "game/core/profiler.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/platform/platform.h"

namespace {

// The system's monotonic clock in ns; under the headless back end its virtual
// clock instead, so that a headless run measures (and draws) virtual time.
int64_t SteadyNanoseconds() {
    const CPlatformBackend *backend = platGetBackend();
    if (backend != nullptr && strcmp(backend->Name(), "headless") == 0) {
        // Widened before the multiplication: 32 signed bits would overflow after 2,147 ms.
        return int64_t(platNowMs()) * 1000000;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int kRowWidth = 500;
constexpr int kRowHeight = 40;
constexpr int kIndent = 40;

} // namespace

void sProfileNode::End(int64_t now, double msPerTick) {
    double elapsed = double(now - start) * msPerTick;
    if (count > 0) {
        // Running mean without a stored sum. Enter has already counted this call, so the divisor
        // includes it: after 2 ms, a second call of 4 ms gives 2 + (4 - 2) / 2 = 3.
        average = average + (elapsed - average) / double(count);
    } else {
        average = elapsed;
    }
    if (elapsed > maximum) {
        maximum = elapsed;
    }
}

cProfiler::cProfiler() {
    m_root.name = "Main";
    m_current = &m_root;
    SetCounter(nullptr, 0);
}

cProfiler::~cProfiler() {
    FreeChildren(&m_root);
}

// Deletes the nodes below the given one, deepest first. The node itself stays, since the root is a
// member and not a heap object.
void cProfiler::FreeChildren(sProfileNode *node) {
    for (int i = 0; i < node->children.Count(); i++) {
        sProfileNode *child = *node->children.At(i);
        FreeChildren(child);
        delete child;
    }
    node->children.Clear();
}

cProfiler *cProfiler::Instance() {
    // Kept for the whole run; never destroyed.
    static cProfiler *s_instance = new cProfiler();
    return s_instance;
}

void cProfiler::SetCounter(tCounterFn now, int64_t ticksPerSecond) {
    if (now == nullptr || ticksPerSecond <= 0) {
        m_now = SteadyNanoseconds;
        m_msPerTick = 1000.0 / 1e9;
        return;
    }
    m_now = now;
    // At 10,000,000 ticks per second a tick is 0.0001 ms. Change the counter while no scope is
    // open, or End subtracts a start taken from a different clock.
    m_msPerTick = 1000.0 / double(ticksPerSecond);
}

void cProfiler::Enter(const char *name) {
    // Leave can step above the root; the next Enter starts from the root again.
    if (m_current == nullptr) {
        m_current = &m_root;
    }
    sProfileNode *node = nullptr;
    for (int i = 0; i < m_current->children.Count(); i++) {
        sProfileNode *child = *m_current->children.At(i);
        // Compares pointers, not characters, and the node keeps the pointer: pass string literals
        // or other texts that stay in place.
        if (child->name == name) {
            node = child;
            break;
        }
    }
    if (node == nullptr) {
        node = new sProfileNode();
        node->name = name;
        node->parent = m_current;
        m_current->children.PushBack(node);
    }
    m_current = node;
    node->count++;
    // Read last, so that the search and a possible allocation are not part of this node's own
    // time.
    node->start = m_now();
}

void cProfiler::Leave() {
    if (m_current == nullptr) {
        return;
    }
    m_current->End(m_now(), m_msPerTick);
    m_current = m_current->parent;
}

void cProfiler::Draw(sPoint point, cProfilerPainter *painter) {
    // point is a copy that DrawNode moves along as its cursor; the caller's value is unaffected.
    DrawNode(&m_root, &point, painter);
}

void cProfiler::DrawNode(const sProfileNode *node, sPoint *point, cProfilerPainter *painter) {
    if (node == nullptr || point == nullptr || painter == nullptr) {
        return;
    }
    int x = point->x;
    int y = point->y;
    painter->FillRect(x, y, x + kRowWidth, y + kRowHeight, sColor(0xFF000000u));
    char text[64];
    painter->Text(x + 10, y + 10, node->name != nullptr ? node->name : "");
    snprintf(text, sizeof(text), "%.3f", node->average);
    painter->Text(x + 100, y + 10, text);
    snprintf(text, sizeof(text), "%.3f", node->maximum);
    painter->Text(x + 200, y + 10, text);
    snprintf(text, sizeof(text), "%d", node->count);
    painter->Text(x + 300, y + 10, text);
    point->x += kIndent;
    int children = node->children.Count();
    for (int i = 0; i < children; i++) {
        point->y += kRowHeight;
        DrawNode(*node->children.At(i), point, painter);
    }
    if (children > 0) {
        point->y += kRowHeight;
    }
}

void EndProfileScope() {
    // Ends the innermost open scope of the shared profiler, so the matching Enter must have been
    // made on Instance() as well.
    cProfiler::Instance()->Leave();
}
