#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/binary_stream.h"
#include "game/level/map_object.h"

class cAllocator;

namespace Icon {
class cHintInfo;
}

namespace Map {

class cChildScriptLibrary;

// Where the factory takes an object of a class from.
enum class eObjectMemory : uint8_t { Arena, Heap };

// What a class constructor gets besides its memory.
struct sObjectCreateArgs {
    int variant = 0; // e.g. the door kind of a "door" row
    Icon::cHintInfo *hintInfo = nullptr;
};

// A class the factory can build: its size and alignment, and a constructor
// into given memory.
struct sObjectClass {
    std::size_t size = 0;
    std::size_t align = 0;
    cObject *(*construct)(void *memory, const sObjectCreateArgs &args) = nullptr;
};

template <class T> sObjectClass MakeObjectClass() {
    sObjectClass c;
    c.size = sizeof(T);
    c.align = alignof(T);
    c.construct = [](void *memory, const sObjectCreateArgs &) -> cObject * {
        return new (memory) T();
    };
    return c;
}

// One row of the type-name table. subType null: any sub-type; "" (empty):
// the fallback of its type.
struct sObjectClassRow {
    const char *type;
    const char *subType;
    const char *className; // null: a plain cObject by the table itself
    eObjectMemory memory;
    int variant;
};

// The type-name table, in matching order (object_classes.cpp).
const sObjectClassRow *GetObjectClassRows(int *count);
// The built class of a class name of the table; null while that class is
// not built. Each issue that builds classes binds them in object_classes.cpp.
const sObjectClass *FindBuiltClass(const char *className);
// Binds a class name at run time (checks and tools); a later binding of the
// same name replaces the earlier one. Null construct removes the binding.
void BindObjectClass(const char *className, const sObjectClass &cls);

// What makes and frees the factory's hint window; the overlays install it,
// and without it a factory has none.
struct sHintInfoMaker {
    Icon::cHintInfo *(*create)() = nullptr;
    void (*destroy)(Icon::cHintInfo *info) = nullptr;
};
void SetHintInfoMaker(const sHintInfoMaker &maker);

// The one factory of the run: makes every map object.
class cObjectFactory {
public:
    cObjectFactory();
    ~cObjectFactory();
    cObjectFactory(const cObjectFactory &) = delete;
    cObjectFactory &operator=(const cObjectFactory &) = delete;

    // A new object, never null: the class of the row that matches (a plain
    // heap cObject for a name no row names or whose class is not built yet).
    cObject *Create(const char *typeName, const char *subTypeName);

    // One "map.bin" record: the object, registered for events unless the
    // menu-map flag is set, with its record read; the child-script string is
    // read into childScript (when given). No position offset, no children.
    cObject *ReadRecord(cBinaryStream &stream, gFixedStr<128> *childScript);
    // The whole record with its children, appended to list (object first).
    void CreateFromStream(cBinaryStream &stream, gArray<cObject *> &list, sPoint offset);
    void CreateFromIni(sFilePath file, const char *section, gArray<cObject *> &list, int parentId,
                       sPoint offset);

    void RegisterEvents(cObject *object);
    cObject *CloneFromTemplate(const cObject &prototype, sPoint offset, int parentId);
    void CreateChildren(const char *key, const char *childScript, gArray<cObject *> &list,
                        const cObject *parent);
    // Out of every event list, then deleted (heap) or only destroyed (arena).
    void DestroyObject(cObject *object);

    void LoadChildScripts(const char *file);
    cChildScriptLibrary *GetLibrary() const { return m_library; }

    // The level's arena (null: the heap); the level owns it.
    void SetAllocator(cAllocator *allocator) { m_allocator = allocator; }
    cAllocator *GetAllocator() const { return m_allocator; }
    // The factory owns its hint window: made with the factory by the maker,
    // freed with it. SetHintInfo frees the one held and takes the given one
    // (made with new), freed the way the maker frees its own.
    void SetHintInfo(Icon::cHintInfo *info);
    Icon::cHintInfo *GetHintInfo() const { return m_hintInfo; }
    void ResetIds() { m_nextId = 1; }
    int GetNextId() const { return m_nextId; }
    void SetMenuMap(bool on) { m_menuMap = on; }
    bool IsMenuMap() const { return m_menuMap; }

    // True when the names give a class that exists: a built class, or a
    // plain cObject by the table (also for a name no row names).
    static bool IsClassBuilt(const char *typeName, const char *subTypeName);
    // The row the names select; null when none does.
    static const sObjectClassRow *FindRow(const char *typeName, const char *subTypeName);

    // The ids of the fog and the darkness, which the counter skips.
    static constexpr int kFogId = 10000;
    static constexpr int kDarknessId = 10001;

private:
    int TakeId();

    cAllocator *m_allocator = nullptr;
    Icon::cHintInfo *m_hintInfo = nullptr;
    void (*m_destroyHintInfo)(Icon::cHintInfo *info) = nullptr;
    cChildScriptLibrary *m_library = nullptr;
    int m_nextId = 1;
    bool m_menuMap = false;
};

// The factory of the run; null before the application loading built it.
cObjectFactory *GetObjectFactory();
void SetObjectFactory(cObjectFactory *factory);

// The prototype groups of the icons.ini files.
class cChildScriptLibrary {
public:
    explicit cChildScriptLibrary(cObjectFactory *factory) : m_factory(factory) {}
    ~cChildScriptLibrary();
    cChildScriptLibrary(const cChildScriptLibrary &) = delete;
    cChildScriptLibrary &operator=(const cChildScriptLibrary &) = delete;

    void LoadChildScriptFile(const char *file);
    int ChildScriptCount(uint32_t keyHash, uint32_t fileHash) const;
    // Prototype i of the first matching group; null when no group matches or
    // i is outside its list.
    const cObject *ChildScriptTemplate(uint32_t keyHash, uint32_t fileHash, int i) const;
    int GetGroupCount() const { return m_groups.Count(); }

    static constexpr int kMaxPrototypes = 30;

private:
    struct sGroup {
        uint32_t fileHash = 0;
        uint32_t sectionHash = 0;
        gSmallArray<cObject *, 10> prototypes;
    };
    const sGroup *Find(uint32_t keyHash, uint32_t fileHash) const;

    cObjectFactory *m_factory;
    gArray<sGroup *> m_groups;
};

} // namespace Map
