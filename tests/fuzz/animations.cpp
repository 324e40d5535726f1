// Feeds arbitrary bytes to the animation table reader as the application
// loading runs it (staged, ten records per stage), then looks every loaded
// animation up by its id and by its hash, loads and unloads the groups, and
// reads the same bytes as a list of animation references. Sprites are
// stand-ins: nothing is read from disk.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/gfx/sprite_base.h"
#include "game/core/anim_ref.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/binary_stream.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        abort();
    }
}

int g_live = 0;

CBaseSprite *Load(const char *image, const char *alpha) {
    (void)alpha;
    if (image == nullptr || image[0] == 0) {
        return nullptr;
    }
    g_live += 1;
    auto *sprite = new CBaseSprite;
    sprite->width = 8;
    sprite->height = 8;
    return sprite;
}

void Release(CBaseSprite *sprite) {
    if (sprite != nullptr) {
        g_live -= 1;
        delete sprite;
    }
}

void NoDraw(const sSpriteDrawRecord &) {}
void NoQuad(const sQuadDrawRecord &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    static const bool installed = [] {
        sAnimEngineCalls calls;
        calls.loadSprite = Load;
        calls.releaseSprite = Release;
        calls.drawSprite = NoDraw;
        calls.drawQuad = NoQuad;
        animSetEngineCalls(calls);
        return true;
    }();
    (void)installed;

    Core::cAnimationManager &m = Core::cAnimationManager::Instance();
    m.Clear();
    if (m.BeginLoadMemory(data, int(size))) {
        const int stages = m.GetLoadStageCount();
        Check(stages >= 0 && stages <= int(size) / 160 + 1);
        for (int i = 0; i < stages + 1 && !m.LoadStage(); ++i) {
        }
        Check(!m.IsLoading());
    }
    for (int i = 1; i < m.GetCount(); ++i) {
        Check(m.GetDef(i - 1).anim.idHash <= m.GetDef(i).anim.idHash);
    }
    for (int i = 0; i < m.GetCount(); ++i) {
        sAnimationDef &def = m.GetDef(i);
        Check(strlen(def.id) < size_t(sAnimationDef::kIdSize));
        Check(strlen(def.path) < size_t(sAnimationDef::kPathSize));
        if (def.anim.idHash != 0) {
            sAnimInstance *a = m.Get(def.id);
            Check(a != nullptr && a->idHash == def.anim.idHash);
            a->GetTime();
            a->GetFrameIndex();
            // A time past the period, kept within int for a period near INT_MAX.
            a->TimeToFrame(int(std::min<int64_t>(int64_t(def.anim.timer.period) + 7, INT32_MAX)));
            a->FrameToTime(3);
            a->Draw(sPoint{0, 0});
        }
        m.LoadGroup(def.group);
        m.UnloadGroup(def.group);
    }
    m.Clear();
    Check(g_live == 0);

    cBinaryStream s;
    Check(s.OpenMemory(data, int(size)));
    gArray<sAnimRef> list;
    ReadAnimRefListBin(list, s);
    Check(list.Count() <= int(size) / 12);
    return 0;
}
