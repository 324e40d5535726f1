#pragma once

#include <cstdint>

#include "engine/gfx/draw_batch.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/animation_instance.h"
#include "game/core/binary_stream.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"

// The draw context handed to every draw operation of a map object.
struct sObjectDrawContext {
    int32_t valid = 0; // 0: draw nothing
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int32_t alpha = 255; // the outline is drawn only at 255
};

// What GetSpriteSize fills.
struct sObjectSpriteSize {
    int width = 0;
    int height = 0;
    const char *spriteName = nullptr;
};

namespace Map {

// Flag bits of cObject::flags.
enum : uint32_t {
    kObjDead = 0x0001,
    kObjHidden = 0x0002,
    kObjObstacle = 0x0004,
    kObjOnWater = 0x0008,
    kObjFogArea = 0x0010,
    kObjClickable = 0x0020,
    kObjKept6 = 0x0040,
    kObjHovered = 0x0080,
    kObjHighlighted = 0x0100,
    kObjPickable = 0x0200,
    kObjKept10 = 0x0400,
    kObjHeap = 0x0800,
    kObjDestroyOnly = 0x1000,
};

// Debug overlay bits of cObject::debugFlags.
enum : uint8_t {
    kObjDebugBound = 0x01,
    kObjDebugSupport = 0x02,
    kObjDebugId = 0x04,
    kObjDebugFogArea = 0x10,
};

constexpr int kObjectAnimSlots = 15;
constexpr int kObjectSupportPoints = 3;
constexpr int kObjectNameSize = 52;
constexpr int kObjectChildsKeySize = 100;

// The default outline colour and draw state of the highlight pass.
constexpr uint32_t kObjectOutlineColor = 0x321E1E10u;
constexpr sDrawState kObjectOutlineState = {2, 7, 1, 0x65, 0x0F};

// The base of every object on a level map or a menu map. Created by the
// object factory only, kept and destroyed by the object registry.
class cObject : public Game::cObserver {
public:
    cObject();
    // The copy used by Clone: see CopyFrom.
    cObject(const cObject &source);
    cObject &operator=(const cObject &) = delete;
    ~cObject() override;

    // --- virtual operations, in their binding order ---
    // (OnEvent is inherited from Game::cObserver.)
    virtual bool ReadBin(cBinaryStream &stream);
    virtual bool ReadIni(sFilePath file, const char *section);
    // A new heap object copied from this one; null when out of memory.
    virtual cObject *Clone() const;
    virtual bool IsHovered() const { return (flags & kObjHovered) != 0; }
    virtual void SetHidden(bool hidden);
    virtual bool IsReachable() const { return reachable; }
    // The workers' home reached the object for the first time: event 41.
    virtual void OnReachable();
    // Opens the fog area, posts event 15 and sets the dead flag.
    virtual void Kill();
    virtual void SetPositionInt(sPoint point);
    virtual void SetPosition(sPointF point);
    virtual float GetHeightAt(sPoint point);
    virtual int GetOperationState() { return 4; }
    virtual const char16_t *GetDisplayName() { return nullptr; }
    virtual const char *GetNameKey() { return nullptr; }
    virtual int GetCursor() { return 0; }
    virtual void UpdateLevelOver(int ms);
    virtual void Animate(int ms);
    // Advances the object timer; true when the object wants to be removed.
    virtual bool Tick(int ms);
    virtual void Draw(const sObjectDrawContext *ctx);
    // Links the parent by parentTag once the whole map is loaded.
    virtual void OnLoaded();
    virtual void SetMapActive(bool active);
    virtual bool OnClick(bool byPlayer);
    virtual bool OnCommand(int senderId, uint32_t commandHash, int flag);
    virtual void RequestWorkers() {}
    virtual void CancelOperation() {}
    virtual void SetHighlight(bool on);
    virtual void SubscribeEvents(cEventDispatcher *hub);
    virtual void PrepareEffect() {}
    virtual int OnEditKey(sPoint point, int key);
    virtual void WriteBin(cBinaryStream &stream) const;
    virtual void WriteIni(sFilePath file, const char *section) const;
    virtual void WriteChildScriptBin(cBinaryStream &stream) const;
    virtual float GetAngle() const { return angle; }
    virtual void SetAngle(float value) { angle = value; }
    virtual void SetBoundSize(sPoint size);
    virtual bool ReadAnimsBin(cBinaryStream &stream);
    virtual bool ReadAnimsIni(sFilePath file, const char *section);
    virtual void WriteAnimsBin(cBinaryStream &stream) const;
    virtual void WriteAnimsIni(sFilePath file, const char *section) const;
    virtual void SetAnimation(int index, bool randomStart);
    virtual void SetFlipX(bool flip) { isFlipX = flip; }
    virtual void GetSpriteSize(sObjectSpriteSize &out) const;
    virtual void DrawDebug(const sObjectDrawContext *ctx);
    virtual bool OnMouseEnter(sPoint point);
    virtual void OnMouseLeave() {}
    virtual void OnMouseMove(sPoint point);
    virtual bool IsHoveredOrHighlighted() const {
        return (flags & (kObjHovered | kObjHighlighted)) != 0;
    }

    // --- other operations ---
    void HandleMouseMove(sPoint point);
    void HandleMouseLeave();
    void SetName(const char *text);
    void SetType(const char *text);
    void SetSubType(const char *text);
    cObject *GetParent() const;
    cObject *FindChild(const char *name) const;
    void HideChildren();
    void SetObstacle(bool on);
    void OpenFogArea(int durationMs, int value, bool flag);
    void CopyFogArea(const cObject &source);
    bool IsPointInBound(sPoint point, bool skipHidden) const;
    // Support points 0..2; any other index reaches one shared scratch point.
    void SetSupportPoint(int i, sPoint point);
    sPoint GetSupportPoint(int i) const;
    sPoint GetSupportPointWorld(int i) const;
    // Copies animation of the animation manager into slot i (one reference).
    void SetAnimPlayer(int i, const sAnimInstance &animation);
    void DrawAnimPlayer(const sAnimInstance &player, const sObjectDrawContext *ctx, sPoint offset);
    // Where DrawAnimPlayer draws a player with that offset.
    sPoint AnimDrawPoint(const sObjectDrawContext &ctx, sPoint offset) const;
    // Slot i, or the shared default player for any index outside 0..14.
    sAnimInstance &GetAnimPlayer(int i);
    const sAnimInstance &GetAnimPlayer(int i) const;
    sPoint GetAnimOffset(int i) const;
    void SetAnimOffset(int i, sPoint offset);

    bool IsDead() const { return (flags & kObjDead) != 0; }
    bool IsHidden() const { return (flags & kObjHidden) != 0; }
    bool IsObstacle() const { return (flags & kObjObstacle) != 0; }
    sPointF GetPosition() const { return sPointF{x, y}; }
    // The position truncated toward zero.
    sPoint GetPositionInt() const;
    void SetFlag(uint32_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }

    // --- fields, in declared order ---
    float x = 0.0f;
    float y = 0.0f;
    int32_t boundX = 0;
    int32_t boundY = 0;
    int32_t boundXS = 0;
    int32_t boundYS = 0;
    int32_t supportsAmount = 1;
    sPointZ supports[kObjectSupportPoints];
    int32_t obstacleX = 0;
    int32_t obstacleY = 0;
    int32_t obstacleXS = 0;
    int32_t obstacleYS = 0;
    int32_t fogAreaDeltaX = 0;
    int32_t fogAreaDeltaY = 0;
    uint16_t fogAreaRadius = 0;
    uint16_t fogAreaRadius2 = 0;
    int32_t layer = 0;
    sColor outlineColor = kObjectOutlineColor;
    sDrawState outlineState = kObjectOutlineState;
    uint8_t debugFlags = 0;
    uint32_t flags = kObjPickable | kObjKept10 | kObjHeap | kObjDestroyOnly;
    sAnimObjectSet players;
    sPointZ animOffsets[kObjectAnimSlots];
    int32_t currentAnimation = 0;
    float objectScale = 1.0f;
    bool isFlipX = false;
    bool reachable = false;
    sBlinkTimer highlightPulse;
    sTimer objectTimer;
    float angle = 0.0f;
    int32_t id = -1;
    int32_t parentId = -1;
    int32_t nameHash = 0;
    int32_t parentTag = 0;
    int32_t typeHash = 0;
    int32_t subTypeHash = 0;
    gFixedStr<kObjectChildsKeySize> childsKey;
    int32_t level = 0;
    gFixedStr<kObjectNameSize> name;
    gFixedStr<kObjectNameSize> type;
    gFixedStr<kObjectNameSize> subType;
};

} // namespace Map
