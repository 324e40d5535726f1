/*
 * Loads the objects, grid and fog of a map, either for the current level or for one of the two
 * menu maps. A level goes through CreateLevel, an opened map file, BeginLoad and then LoadStep
 * with rising step numbers, because the grid and fog steps read on from where the stream stands.
 * Menu maps do the object and grid reads in one call through LoadMapFile, into a registry and path
 * finder of their own. Objects reach each other through the global object manager, so a load makes
 * its registry current while it reads. FreeLevel undoes CreateLevel, while FreeAll gives back what
 * the InitStage calls built.
 */
#include "game/level/map_loader.h"

#include <algorithm>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/sprites.h"
#include "engine/util/allocator.h"
#include "game/core/game_log.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "game/level/fog.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"

namespace Map {

namespace {

const char *const kChildScriptFiles[] = {"data/buildings/icons.ini", "data/bonus/icons.ini",
                                         "data/artefacts/icons.ini", "data/obstacles/icons.ini",
                                         "data/person/icons.ini"};

// Makes the given registry the current one for the scope of a load, so that
// objects linking themselves find their neighbours.
class cCurrentRegistry {
public:
    // The initialiser saves the old manager before the body replaces it, so a load nested inside
    // another puts the outer registry back when it ends.
    explicit cCurrentRegistry(cObjectManager *registry) : m_previous(GetObjectManager()) {
        SetObjectManager(registry);
    }
    ~cCurrentRegistry() { SetObjectManager(m_previous); }
    cCurrentRegistry(const cCurrentRegistry &) = delete;
    cCurrentRegistry &operator=(const cCurrentRegistry &) = delete;

private:
    // Not owned, and null when no registry was current.
    cObjectManager *m_previous;
};

} // namespace

// ---------------------------------------------------------------------------
// The map file in memory
// ---------------------------------------------------------------------------

bool cMapFile::Load(const char *path) {
    Clear();
    gFile *file = fileOpen(path, 0);
    if (file == nullptr) {
        return false;
    }
    // ok starts as true, so a file of size 0 counts as loaded; a failed open or a short read gives
    // false.
    const int size = fileGetSize(file);
    bool ok = true;
    if (size > 0) {
        gArray<uint8_t> bytes;
        bytes.Reserve(size);
        for (int i = 0; i < size; ++i) {
            bytes.PushBack(0);
        }
        // The bytes move into m_bytes only after a full read, so a short read leaves the map empty
        // rather than partly filled.
        ok = fileRead(file, bytes.begin(), size) == size;
        if (ok) {
            m_bytes = static_cast<gArray<uint8_t> &&>(bytes);
        }
    }
    fileClose(file);
    Seek(0);
    return ok;
}

void cMapFile::LoadMemory(const void *bytes, int count) {
    Clear();
    const auto *b = static_cast<const uint8_t *>(bytes);
    if (b != nullptr && count > 0) {
        m_bytes.Assign(b, count);
    }
    Seek(0);
}

void cMapFile::Clear() {
    m_bytes.Clear();
    m_stream.Close();
    m_base = 0;
}

// The stream is reopened over the bytes from m_base to the end, so its own position restarts at 0
// and Position adds m_base back. In a 1000-byte file Seek(600) opens a 400-byte stream, and after
// 8 bytes are read Position gives 608. An offset of 1200 is clamped to 1000 and leaves nothing to
// read.
void cMapFile::Seek(int offset) {
    m_base = std::clamp(offset, 0, Size());
    m_stream.Close();
    m_stream.OpenMemory(m_bytes.begin() + m_base, Size() - m_base);
}

// ---------------------------------------------------------------------------
// Level maps
// ---------------------------------------------------------------------------

cMap::cMap() = default;

// The level goes first: FreeLevel still reaches the factory to take its arena away, and FreeAll
// may delete that factory.
cMap::~cMap() {
    FreeLevel();
    FreeAll();
}

void cMap::CreateLevel() {
    // Frees a level that is still loaded, so a second call does not leak the first level.
    FreeLevel();
    m_registry = new cObjectManager();
    SetObjectManager(m_registry);
    m_pathFinder = new cPathFinder();
    m_registry->SetPathFinder(m_pathFinder);
    m_darkness = CreateDarkness();
    m_arena = new cArenaAllocator();
    if (cObjectFactory *factory = GetObjectFactory()) {
        factory->ResetIds();
        factory->SetAllocator(m_arena);
    }
    m_distanceWalked = 0.0f;
}

bool cMap::OpenMapStream(const char *path) {
    m_filePath.FromText(path);
    return m_file.Load(path);
}

void cMap::OpenMapMemory(const void *bytes, int count) {
    m_filePath.FromText("(memory)");
    m_file.LoadMemory(bytes, count);
}

// Reads the count at the current position and accepts it only when that many of the smallest
// records fit before the tail. With 1000 bytes of room at most 1000 / 291 = 3 objects pass. On a
// refusal the file is left at the grid start, so the caller can go on without objects.
int cMap::CheckedObjectCount(cMapFile &file, const char *path) {
    const int start = file.Position();
    if (file.Size() - start < 4) {
        errLog("Map: \"%s\" holds no object count; the map is loaded without objects\n", path);
        file.Seek(file.GridStart(true));
        return -1;
    }
    const int n = file.Stream().ReadInt();
    const int room = file.Size() - file.Position() - kMapTailBytes;
    // room needs its own test: -100 / 291 is 0 in integer division, so a count of 0 would
    // otherwise pass in a file without a full tail.
    if (n < 0 || room < 0 || n > room / kMinObjectRecordBytes) {
        errLog("Map: \"%s\" is broken (%d objects in %d bytes); the map is loaded without "
               "objects\n",
               path, n, file.Size());
        file.Seek(file.GridStart(true));
        return -1;
    }
    return n;
}

int cMap::BeginLoad(const char *mapPath, bool binary) {
    if (binary) {
        const int n = CheckedObjectCount(m_file, m_filePath.c_str());
        // A broken map counts as 0 objects and still runs the three closing steps.
        m_objectCount = n < 0 ? 0 : n;
    } else {
        m_sections.Load(mapPath);
        m_objectCount = m_sections.GetCount();
        // One before the first section, since LoadStep advances before it reads.
        m_readPos = -1;
    }
    return m_objectCount + 3;
}

void cMap::SeekToGrid(cMapFile &file, const char *path, bool binary) {
    const int grid = file.GridStart(binary);
    // Only the binary form compares positions; in the ini form the objects did not come from this
    // file, so its position says nothing about them.
    if (binary && file.Size() >= kMapTailBytes && file.Position() != grid) {
        // A record reader that read too much or too little would shift the
        // grid; the grid always sits at the tail.
        errLog("Map: the objects of \"%s\" end at byte %d, but the grid starts at byte %d\n", path,
               file.Position(), grid);
    }
    file.Seek(grid);
}

void cMap::ReadGrid(cPathFinder *finder, bool binary) {
    SeekToGrid(m_file, m_filePath.c_str(), binary);
    if (finder != nullptr) {
        finder->LoadGrid(kMapWidth, kMapHeight, &m_file.Stream());
    }
}

bool cMap::LoadStep(int step, bool binary, const char *mapPath) {
    if (m_pathFinder == nullptr || m_registry == nullptr) {
        return false;
    }
    // Steps 0..n-1 read one object each, then come the grid, the links and
    // the darkness, and the fog part with the application's fog object.
    const int n = m_objectCount;
    // Set again for each step, since another registry may have become current between two calls.
    cCurrentRegistry current(m_registry);
    if (step < n) {
        if (binary) {
            m_registry->LoadFromStream(m_file.Stream());
        } else if (m_readPos + 1 < m_sections.GetCount()) {
            // The section comes from m_readPos, not from step, so steps must not be repeated: the
            // first call moves -1 to 0 and reads section 0.
            ++m_readPos;
            m_registry->LoadFromIni(m_sections.GetName(m_readPos), mapPath);
        }
    } else if (step == n) {
        // Step n + 2 reads the fog from where this leaves the stream, so nothing may move the
        // stream in between.
        ReadGrid(m_pathFinder, binary);
    } else if (step == n + 1) {
        m_registry->FinishLoading();
        if (m_darkness != nullptr) {
            DarknessBuildMesh(m_darkness, kMapWidth, kMapHeight);
            m_registry->AddObject(m_darkness);
        }
    } else if (step == n + 2) {
        FogLoadFromMap(m_file.Stream(), m_fog);
        if (cObject *fog = GetFogObject()) {
            m_registry->AddObject(fog);
        }
        // Counted only now, when the registry holds all the objects read from the map.
        const int32_t totem = static_cast<int32_t>(HashString("totem"));
        int totems = 0;
        for (int i = 0; i < m_registry->GetCount(); ++i) {
            if (m_registry->GetAt(i)->typeHash == totem) {
                ++totems;
            }
        }
        m_fog.totemCount = totems;
        if (cObjectFactory *factory = GetObjectFactory()) {
            m_registry->AddObject(factory->Create("icon", "objectHintMarker"));
        }
        if (GetTestSwitch(Game_Dump_Map_Statistics)) {
            WriteLog("[cMap]objects amount -- %d", m_registry->GetCount());
        }
    }
    return false;
}

void cMap::FreeLevel() {
    if (m_registry != nullptr) {
        // The darkness belongs to the level, not to the registry.
        if (m_darkness != nullptr) {
            m_registry->RemoveFromLists(m_darkness);
        }
        if (cObject *fog = GetFogObject()) {
            m_registry->RemoveFromLists(fog);
        }
        // Released while the arena still exists, because the level's objects may have been
        // allocated in it.
        m_registry->Release();
        // If another manager is current by now, it stays in place.
        if (GetObjectManager() == m_registry) {
            SetObjectManager(nullptr);
        }
        delete m_registry;
        m_registry = nullptr;
    }
    DeleteDarkness(m_darkness);
    m_darkness = nullptr;
    delete m_pathFinder;
    m_pathFinder = nullptr;
    delete m_arena;
    m_arena = nullptr;
    // The factory must not keep a pointer to the arena just deleted.
    if (cObjectFactory *factory = GetObjectFactory()) {
        factory->SetAllocator(nullptr);
    }
    // The map file stays: the level flow opens the next level's map before
    // its first stage creates the level (the last stage clears it).
}

// ---------------------------------------------------------------------------
// Application loading and menu maps
// ---------------------------------------------------------------------------

void cMap::InitStage(int stage) {
    // Stages 4 and 5 have no work here. Any value outside 0 to 5 loads the second menu map, and
    // repeating it is harmless because LoadMenuMap returns when that registry exists.
    switch (stage) {
    case 0: {
        cObjectFactory *factory = GetObjectFactory();
        // A factory that already exists is used but not owned; m_ownsFactory lets FreeAll delete
        // only one made here.
        if (factory == nullptr) {
            factory = new cObjectFactory();
            SetObjectFactory(factory);
            m_ownsFactory = true;
        }
        for (const char *file : kChildScriptFiles) {
            factory->LoadChildScripts(file);
        }
        if (m_caustic == nullptr) {
            m_caustic = grLoadSprite("data/fx/caustic.png");
        }
        break;
    }
    case 1:
        FogInit(kMapWidth, kMapHeight);
        break;
    case 2:
        LoadEffectPrototypes();
        break;
    case 3:
        LoadMenuMap(0, kFirstMenuMap);
        break;
    case 4:
    case 5:
        break;
    default:
        LoadMenuMap(1, kSecondMenuMap);
        break;
    }
}

// The factory's menu flag is raised only around the load, so objects created later are not made as
// menu objects.
void cMap::LoadMenuMap(int index, int number) {
    sMenuMap &menu = m_menu[index];
    if (menu.registry != nullptr) {
        return;
    }
    menu.registry = new cObjectManager();
    menu.pathFinder = new cPathFinder();
    menu.registry->SetPathFinder(menu.pathFinder);
    cObjectFactory *factory = GetObjectFactory();
    if (factory != nullptr) {
        factory->SetMenuMap(true);
    }
    LoadMapFile(number, menu.registry, menu.pathFinder);
    if (factory != nullptr) {
        factory->SetMenuMap(false);
    }
}

// Returns false only for a null registry. An unreadable file is logged and treated as empty: in
// the binary form its size of 0 makes CheckedObjectCount give -1, and the object loop does not
// run.
bool cMap::LoadMapFile(int number, cObjectManager *registry, cPathFinder *finder) {
    if (registry == nullptr) {
        return false;
    }
    gFixedStr<64> binPath;
    binPath.Format("data/maps/%d/map.bin", number);
    gFixedStr<64> iniPath;
    iniPath.Format("data/maps/%d/map.ini", number);
    cMapFile file;
    if (!file.Load(binPath.c_str())) {
        errLog("Map: \"%s\" cannot be read\n", binPath.c_str());
    }
    cCurrentRegistry current(registry);
    if (GetTestSwitch(Game_No_Binary_Load)) {
        cIniSectionList sections;
        sections.Load(iniPath.c_str());
        for (int i = 0; i < sections.GetCount(); ++i) {
            registry->LoadFromIni(sections.GetName(i), iniPath.c_str());
        }
        // The grid comes from the binary file in this form too; the ini file supplies only the
        // objects.
        SeekToGrid(file, binPath.c_str(), false);
    } else {
        const int n = CheckedObjectCount(file, binPath.c_str());
        for (int i = 0; i < n; ++i) {
            registry->LoadFromStream(file.Stream());
        }
        SeekToGrid(file, binPath.c_str(), true);
    }
    if (finder != nullptr) {
        finder->LoadGrid(kMapWidth, kMapHeight, &file.Stream());
    }
    // Must run while this registry is still current, so that objects linking themselves look
    // inside this map.
    registry->FinishLoading();
    return true;
}

// Freed pointers are set to null, so the call made by the destructor skips the menu maps, factory
// and sprite that an earlier call has already freed.
void cMap::FreeAll() {
    for (sMenuMap &menu : m_menu) {
        if (menu.registry != nullptr) {
            menu.registry->Release();
            delete menu.registry;
            menu.registry = nullptr;
        }
        delete menu.pathFinder;
        menu.pathFinder = nullptr;
    }
    if (m_ownsFactory) {
        delete GetObjectFactory();
        SetObjectFactory(nullptr);
        m_ownsFactory = false;
    }
    ReleaseFog();
    ReleaseEffectPrototypes();
    if (m_caustic != nullptr) {
        grReleaseSprite(m_caustic);
        m_caustic = nullptr;
    }
}

} // namespace Map
