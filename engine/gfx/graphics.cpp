/*
 * Runs the drawing device from creation to shutdown: display setup, render targets, scenes, device
 * loss and the mapping from screen to logical coordinates. It all shares g_state, where sceneState
 * is 1 between grBeginScene and grCloseScene. grInit drops any earlier device, creates a new one,
 * picks texture formats and calls grRestore for the back buffer and sprites. A lost device goes
 * through grKillFocus, a reset and grRestore inside grBeginScene, so callers just keep opening and
 * ending scenes. The sprite registry is reached through hooks, which may be unset.
 */
#include "engine/gfx/graphics.h"

#include <cmath>
#include <cstdlib>

#include "engine/app/app_frame.h"
#include "engine/data/error_log.h"
#include "engine/data/settings.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/gfx/textures.h"
#include "engine/platform/draw/draw_device.h"

namespace {

sGrDeviceState g_state;
// grDone resets g_state but not the hooks, so they stay set across a restart.
sGrHooks g_hooks;

// The hook gets the first chance to end the process. std::exit behind it keeps the promise not to
// return when the hook is unset or comes back.
[[noreturn]] void FatalStartFailure(const char *text) {
    sysMessageBox(text, "Error", MB_OK);
    if (g_hooks.fatalExit)
        g_hooks.fatalExit(1);
    std::exit(1);
}

// Without a hook the window counts as focused, so grInit shows its message instead of failing
// quietly.
bool WindowHasFocus() {
    return g_hooks.windowHasFocus ? g_hooks.windowHasFocus() != 0 : true;
}

// Moving and resizing apply to the platform layer's own window; a different window handed to
// grInit is left where it is.
bool IsEngineWindow(sysHWnd window) {
    return window != nullptr && window == platGetWindow();
}

// Takes the bit counts for red, green, blue and alpha, then their shifts in the same order. R5G6B5
// has 5, 6, 5, 0 bits at shifts 11, 5, 0, 0.
sPixelFormat MakeFormat(uint32_t format, int r, int g, int b, int a, int rs, int gs, int bs, int as,
                        int bytes) {
    sPixelFormat f;
    f.format = format;
    f.redBits = static_cast<int8_t>(r);
    f.greenBits = static_cast<int8_t>(g);
    f.blueBits = static_cast<int8_t>(b);
    f.alphaBits = static_cast<int8_t>(a);
    f.redShift = static_cast<int8_t>(rs);
    f.greenShift = static_cast<int8_t>(gs);
    f.blueShift = static_cast<int8_t>(bs);
    f.alphaShift = static_cast<int8_t>(as);
    f.bytesPerPixel = bytes;
    return f;
}

// Goes through a whole list and lets each supported format overwrite the earlier choice, so the
// last match wins and the order matters. When the device accepts all of the shallow list, alpha
// gets A4R4G4B4, mask A1R5G5B5 and colour R5G6B5. A refused format leaves the earlier choice in
// place.
void ChooseTextureFormats() {
    enum { kColor = 1, kAlpha = 2, kMask = 4 };
    struct Candidate {
        sPixelFormat format;
        int into;
    };
    const eDrawFormat back = g_state.present.BackBufferFormat;
    const bool deep = back == DRAWFMT_X8R8G8B8 || back == DRAWFMT_R8G8B8;
    const Candidate deepList[] = {
        {MakeFormat(kFmtA8R8G8B8, 8, 8, 8, 8, 16, 8, 0, 24, 4), kColor | kAlpha | kMask},
        {MakeFormat(kFmtX8R8G8B8, 8, 8, 8, 0, 16, 8, 0, 0, 4), kColor},
        {MakeFormat(kFmtR8G8B8, 8, 8, 8, 0, 16, 8, 0, 0, 3), kColor},
    };
    const Candidate shallowList[] = {
        {MakeFormat(kFmtA4R4G4B4, 4, 4, 4, 4, 8, 4, 0, 12, 2), kColor | kAlpha | kMask},
        {MakeFormat(kFmtA1R5G5B5, 5, 5, 5, 1, 10, 5, 0, 15, 2), kMask},
        {MakeFormat(kFmtX1R5G5B5, 5, 5, 5, 0, 10, 5, 0, 0, 2), kColor},
        {MakeFormat(kFmtR5G6B5, 5, 6, 5, 0, 11, 5, 0, 0, 2), kColor},
    };
    const Candidate *list = deep ? deepList : shallowList;
    const int count = deep ? 3 : 4;
    for (int i = 0; i < count; ++i) {
        const Candidate &c = list[i];
        if (g_state.system->CheckDeviceFormat(0, DRAWDEVTYPE_HAL, back, 0, DRAWRTYPE_TEXTURE,
                                              static_cast<eDrawFormat>(c.format.format)) != DRAW_OK)
            continue;
        if (c.into & kColor)
            g_state.fmtColor = c.format;
        if (c.into & kAlpha)
            g_state.fmtAlpha = c.format;
        if (c.into & kMask)
            g_state.fmtMask = c.format;
    }
}

// Fits the logical screen into the back buffer with one scale for both axes and centres it.
// 800x600 on 1920x1080 scales by 1.8 to 1440 wide, leaving 240 on each side. 1024x768 on 1280x1024
// would be 1365 wide, so the width decides instead: scale 1.25, height 960 and 32 above and below.
// Width and height must not be 0 in full screen.
void ComputeLetterbox(int width, int height, int backWidth, int backHeight) {
    g_state.logicalWidth = width;
    g_state.logicalHeight = height;
    // In a window the back buffer has the logical size, so nothing is scaled or shifted.
    if (!g_state.fullScreen) {
        g_state.scaleX = g_state.scaleY = 1.0f;
        g_state.offsetX = g_state.offsetY = 0;
        return;
    }
    float scale = static_cast<float>(backHeight) / static_cast<float>(height);
    if (static_cast<float>(width) * scale > static_cast<float>(backWidth))
        scale = static_cast<float>(backWidth) / static_cast<float>(width);
    g_state.scaleX = g_state.scaleY = scale;
    g_state.offsetX =
        (backWidth - static_cast<int>(std::lround(static_cast<float>(width) * scale))) / 2;
    g_state.offsetY =
        (backHeight - static_cast<int>(std::lround(static_cast<float>(height) * scale))) / 2;
}

// Tries hardware, then mixed, then software vertex processing and keeps the first that works.
bool CreateDeviceOnce(CDrawDevice **device) {
    static const uint32_t kBehaviours[] = {
        DRAWCREATE_HARDWARE_VERTEXPROCESSING | DRAWCREATE_FPU_PRESERVE,
        DRAWCREATE_MIXED_VERTEXPROCESSING | DRAWCREATE_FPU_PRESERVE,
        DRAWCREATE_SOFTWARE_VERTEXPROCESSING | DRAWCREATE_FPU_PRESERVE,
    };
    for (uint32_t behaviour : kBehaviours) {
        // Each attempt gets a fresh copy, so a failed one cannot spoil the parameters of the next;
        // only a success is stored back, with whatever the device changed in it.
        sDrawPresentParams params = g_state.present;
        if (g_state.system->CreateDevice(0, DRAWDEVTYPE_HAL, g_state.window, behaviour, &params,
                                         device) == DRAW_OK &&
            *device) {
            g_state.present = params;
            return true;
        }
    }
    return false;
}

void PresentToPlatform(const uint32_t *argb, int width, int height, int pitchPixels) {
    platPresentFrame(argb, width, height, pitchPixels);
}

// The frame reaches the device through its table of engine services.
void RegisterWithFrame() {
    sSysEngineHooks &hooks = sysGetEngineHooks();
    // The frame passes no border sprites, so scenes ended this way get black side bars.
    hooks.grEndScene = [] { grEndScene(nullptr, nullptr); };
    hooks.grKillFocus = grKillFocus;
    hooks.grRestore = grRestore;
    hooks.grIsInited = grIsInited;
    hooks.grScreenToLogicalX = grScreenToLogicalX;
    hooks.grScreenToLogicalY = grScreenToLogicalY;
}

} // namespace

// The page is at most 512 wide, and the shift is the base-2 logarithm of an eighth of it, less 3:
// 512 gives 64, then 6, then 3, while 256 gives 2. Pages under 64 would make the shift negative.
void grAtlasPageFor(uint32_t maxTextureWidth, int *pageSize, int *rowShift) {
    const uint32_t page = maxTextureWidth > 512 ? 512 : maxTextureWidth;
    int highest = -1;
    for (uint32_t v = page / 8; v; v >>= 1)
        ++highest;
    *pageSize = static_cast<int>(page);
    *rowShift = highest - 3;
}

const sGrDeviceState &grState() {
    return g_state;
}

CDrawDevice *grGetDevice() {
    return g_state.device;
}

void grSetHooks(const sGrHooks &hooks) {
    g_hooks = hooks;
}

const sGrHooks &grGetHooks() {
    return g_hooks;
}

// ---------------------------------------------------------------------------
// Back buffer
// ---------------------------------------------------------------------------

CBackBuffer::CBackBuffer(int backWidth, int backHeight) {
    width = backWidth;
    height = backHeight;
    color = new CSurfaceTexture();
    depth = new CSurfaceTexture();
    color->width = static_cast<uint16_t>(backWidth);
    color->height = static_cast<uint16_t>(backHeight);
    depth->width = color->width;
    depth->height = color->height;
    // These are the surfaces the device is using at this moment, not new ones, so the object must
    // be built while the device still has its own back buffer selected, as grRestore does.
    if (CDrawDevice *device = g_state.device) {
        device->GetRenderTarget(&color->surface);
        device->GetDepthStencilSurface(&depth->surface);
    }
    loaded = 1;
}

CBackBuffer::~CBackBuffer() {
    delete color;
    delete depth;
}

void CBackBuffer::MakeCurrent() {
    // The vertices collected so far belong to the old target and have to reach it before the
    // switch.
    grFlushBatch();
    LoadIfNeeded();
    if (g_state.device)
        g_state.device->SetRenderTarget(color ? color->surface : nullptr,
                                        depth ? depth->surface : nullptr);
}

// ---------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------

int grInit(int width, int height, int bitsPerPixel, int fullScreen, int sync, sysHWnd window) {
    (void)sync;
    // A call that changes nothing (while a device exists) returns at once.
    if (g_state.device && width == g_state.logicalWidth && height == g_state.logicalHeight &&
        fullScreen == g_state.fullScreen && bitsPerPixel == g_state.bitsPerPixel &&
        g_state.sceneState >= 0)
        return kGrInitOk;

    // The window stays hidden while the device is rebuilt and is shown again at the end.
    if (platGetWindow())
        platShowWindow(false);

    sysHWnd deviceWindow = window ? window : platGetWindow();
    if (!deviceWindow)
        FatalStartFailure("Window not created");

    // Gives up the old device and system but keeps the registries, so that grRestore can have the
    // same sprites loaded on the new device. It comes before the new settings are stored, because
    // an open scene is still flushed to the old device.
    grDone(1);
    g_state.window = deviceWindow;
    g_state.fullScreen = fullScreen;
    sysSetFullScreen(fullScreen);
    RegisterWithFrame();

    if (!g_state.system) {
        // The desktop mode the device reports is the screen the back end has.
        int screenW = 0, screenH = 0;
        platGetScreenSize(&screenW, &screenH);
        if (screenW > 0 && screenH > 0)
            drawSetDesktopSize(static_cast<uint32_t>(screenW), static_cast<uint32_t>(screenH));
        g_state.system = drawCreateSystem();
    }
    if (!g_state.system)
        return kGrInitNoSystem;

    g_state.system->GetDeviceCaps(0, DRAWDEVTYPE_HAL, &g_state.caps);
    grAtlasPageFor(g_state.caps.MaxTextureWidth, &g_state.atlasPageSize, &g_state.atlasRowShift);

    const uint32_t texCaps = g_state.caps.TextureCaps;
    const uint32_t opCaps = g_state.caps.TextureOpCaps;
    if (!(texCaps & DRAWPTEXTURECAPS_ALPHA) || !(opCaps & DRAWTEXOPCAPS_MODULATE) ||
        !(opCaps & DRAWTEXOPCAPS_ADD)) {
        if (WindowHasFocus()) {
            errLog("ERROR: Video card compatible with DirectX 8.0 or higher version not found\n");
            sysMessageBox("Video card compatible with DirectX 8.0 or higher version not found",
                          "Error", MB_OK);
            return kGrInitNoCaps;
        }
        // Without focus no message appears. The system is released, so grIsInited then reports 0,
        // and the caller gets a code of its own for this case.
        g_state.system->Release();
        g_state.system = nullptr;
        return kGrInitNoCapsUnfocused;
    }

    sDrawDisplayMode mode = {};
    g_state.system->GetAdapterDisplayMode(0, &mode);
    // Full screen takes the desktop's size for the back buffer; the requested size remains the
    // logical screen that is scaled into it.
    const int backWidth = fullScreen ? static_cast<int>(mode.Width) : width;
    const int backHeight = fullScreen ? static_cast<int>(mode.Height) : height;
    g_state.present = sDrawPresentParams{};
    g_state.present.BackBufferWidth = static_cast<uint32_t>(backWidth);
    g_state.present.BackBufferHeight = static_cast<uint32_t>(backHeight);
    g_state.present.BackBufferFormat = mode.Format;
    g_state.present.SwapEffect = DRAWSWAPEFFECT_FLIP;
    g_state.present.hDeviceWindow = deviceWindow;
    // Stays 1 for full screen too: the display mode is not switched, and grMoveWnd lays the window
    // over the whole screen instead.
    g_state.present.Windowed = 1;
    g_state.present.EnableAutoDepthStencil = 1;
    g_state.present.AutoDepthStencilFormat = DRAWFMT_D16;
    g_state.present.FullScreen_RefreshRateInHz = fullScreen ? mode.RefreshRate : 0;

    ComputeLetterbox(width, height, backWidth, backHeight);
    g_state.bitsPerPixel = bitsPerPixel;

    CDrawDevice *device = nullptr;
    if (!CreateDeviceOnce(&device)) {
        // The desktop's refresh rate may be what the device refused, so the second round leaves
        // the rate to the device. If that fails too, the program ends.
        g_state.present.FullScreen_RefreshRateInHz = 0;
        if (!CreateDeviceOnce(&device))
            FatalStartFailure("The program needs video hardware supported DirectX 8.0 or higher "
                              "version");
    }
    if (!device)
        return kGrInitNoDevice;
    g_state.device = device;
    device->SetPresentCallback(PresentToPlatform);

    ChooseTextureFormats();
    // Uses the stored parameters rather than the requested ones, as creating the device may have
    // changed them.
    grMoveWnd(static_cast<int>(g_state.present.BackBufferWidth),
              static_cast<int>(g_state.present.BackBufferHeight));

    // Read before grRestore, which has the sprites loaded. The 0 is also the value when the
    // setting is absent.
    int quality = 0;
    iniGetSettingInt("main", "SpriteQuality", &quality, 0);
    g_state.spriteQuality = quality;

    grRestore();
    // Setting the render target inside grRestore left a viewport of the back buffer's size. This
    // puts it back to the logical screen, which differs from it in full screen.
    grApplyViewport(0, 0, width, height, 1);

    if (platGetWindow()) {
        platShowWindow(true);
        platRestoreWindow();
    }
    return kGrInitOk;
}

void grDone(int keepRegistries) {
    // Closing the scene flushes the batch, which still needs the device and its buffers.
    if (g_state.sceneState == 1)
        grCloseScene();
    // Surfaces, resources and batch buffers are given up while the device that made them still
    // exists.
    grKillFocus();
    if (g_hooks.unloadAllSprites)
        g_hooks.unloadAllSprites();
    if (!keepRegistries) {
        // Sprites are deleted before the textures they draw with.
        if (g_hooks.deleteAllSprites)
            g_hooks.deleteAllSprites();
        grTextures().DeleteAll();
        g_state.window = nullptr;
    }
    // The device goes before the system that created it.
    if (g_state.device) {
        g_state.device->Release();
        g_state.device = nullptr;
    }
    if (g_state.system) {
        g_state.system->Release();
        g_state.system = nullptr;
    }
    // The final shutdown leaves the state as at start, so that a new start
    // in the same process begins afresh.
    if (!keepRegistries)
        g_state = sGrDeviceState{};
}

int grIsInited() {
    // Asks about the system, not the device, so the answer can be 1 while there is no device, as
    // after kGrInitNoCaps.
    return g_state.system != nullptr;
}

void grMoveWnd(int width, int height) {
    if (!IsEngineWindow(g_state.window))
        return;
    // Full screen stays at 0, 0. A window is centred: 800x600 on a 1920x1080 screen goes to 560,
    // 240, and one larger than the screen gets a negative position.
    int x = 0;
    int y = 0;
    if (!g_state.fullScreen) {
        int screenW = 0;
        int screenH = 0;
        platGetScreenSize(&screenW, &screenH);
        x = (screenW - width) / 2;
        y = (screenH - height) / 2;
    }
    if (CPlatformBackend *backend = platGetBackend())
        backend->SetWindowPlacement(x, y, width, height, g_state.fullScreen != 0);
}

// ---------------------------------------------------------------------------
// Device loss
// ---------------------------------------------------------------------------

void grKillFocus() {
    // A Direct3D-style device refuses a reset while surfaces in its own memory are held, so the
    // back buffer goes first. The render target may point to it and is cleared as well; the null
    // back buffer tells grRestore to build a new one.
    delete g_state.backBuffer;
    g_state.backBuffer = nullptr;
    g_state.renderTarget = nullptr;
    grResman().UnloadAllResources(0);
    if (g_hooks.unloadAllSprites)
        g_hooks.unloadAllSprites();
    CBaseCounterManager<CBaseTexture> &textures = grTextures();
    for (int i = 0; i < textures.Count(); ++i) {
        CBaseTexture *t = textures.At(i);
        if (!t)
            continue;
        // Only the device surface is released; the texture object belongs to its owner and lives
        // on.
        if (t->IsSurface() && t->surface) {
            t->surface->Release();
            t->surface = nullptr;
        }
        if (t->refCount > 2)
            t->refCount = 2;
    }
    // The textures left are forgotten; their owners still release them.
    textures.Reserve(200, 0);
    // They come back when grRestore sets the render target.
    grBatchReleaseBuffers();
}

void grRestore() {
    // With a back buffer already in place, a call only reloads what is missing; without a device
    // this step is left out.
    if (!g_state.backBuffer && g_state.device) {
        g_state.backBuffer = new CBackBuffer(static_cast<int>(g_state.present.BackBufferWidth),
                                             static_cast<int>(g_state.present.BackBufferHeight));
        // Besides choosing the target this creates the batch buffers again, so it comes before
        // sprites and resources are loaded.
        grSetRenderTarget(g_state.backBuffer);
    }
    if (g_hooks.ensureAllSpritesLoaded)
        g_hooks.ensureAllSpritesLoaded();
    grResman().RestoreAllResources();
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void grBeginScene() {
    CDrawDevice *device = g_state.device;
    if (g_state.sceneState == 1 || !device)
        return;
    const int32_t level = device->TestCooperativeLevel();
    // A lost device cannot be reset yet. The scene stays closed, drawing calls do nothing, and the
    // next call asks again.
    if (level == DRAW_ERR_DEVICELOST)
        return;
    if (level == DRAW_ERR_DEVICENOTRESET) {
        // Everything tied to the device must be released before the reset. If the reset fails, the
        // scene stays closed and the next call goes through the same steps again.
        grKillFocus();
        if (device->Reset(&g_state.present) != DRAW_OK)
            return;
        grRestore();
    }
    device->BeginScene();
    g_state.sceneState = 1;

    // A reset puts the device back to its defaults, which the cache would not know. Once cleared,
    // it lets every value below through.
    grInvalidateStateCache();
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    // Stage 0 multiplies texture and vertex colour, for alpha as well, and clamps at the edges.
    // Stage 1 starts disabled, works on the result of stage 0, repeats its texture and reads the
    // second coordinate set, which only two-texture vertices carry.
    const struct {
        uint32_t type, value;
    } stage0[] =
        {
            {DRAWTSS_ADDRESSU, DRAWTADDRESS_CLAMP}, {DRAWTSS_ADDRESSV, DRAWTADDRESS_CLAMP},
            {DRAWTSS_COLOROP, DRAWTOP_MODULATE},    {DRAWTSS_COLORARG1, DRAWTA_TEXTURE},
            {DRAWTSS_COLORARG2, DRAWTA_DIFFUSE},    {DRAWTSS_ALPHAOP, DRAWTOP_MODULATE},
            {DRAWTSS_ALPHAARG1, DRAWTA_TEXTURE},    {DRAWTSS_ALPHAARG2, DRAWTA_DIFFUSE},
            {DRAWTSS_MINFILTER, DRAWTEXF_LINEAR},   {DRAWTSS_MAGFILTER, DRAWTEXF_LINEAR},
            {DRAWTSS_MIPFILTER, DRAWTEXF_NONE},     {DRAWTSS_TEXCOORDINDEX, 0},
        },
      stage1[] = {
          {DRAWTSS_ADDRESSU, DRAWTADDRESS_WRAP}, {DRAWTSS_ADDRESSV, DRAWTADDRESS_WRAP},
          {DRAWTSS_COLOROP, DRAWTOP_DISABLE},    {DRAWTSS_COLORARG1, DRAWTA_TEXTURE},
          {DRAWTSS_COLORARG2, DRAWTA_CURRENT},   {DRAWTSS_ALPHAOP, DRAWTOP_DISABLE},
          {DRAWTSS_MINFILTER, DRAWTEXF_LINEAR},  {DRAWTSS_MAGFILTER, DRAWTEXF_LINEAR},
          {DRAWTSS_MIPFILTER, DRAWTEXF_NONE},    {DRAWTSS_TEXCOORDINDEX, 1},
      };
    for (const auto &s : stage0)
        grSetStageStateCached(0, s.type, s.value);
    for (const auto &s : stage1)
        grSetStageStateCached(1, s.type, s.value);
    // Depth test, culling and lighting are off: pieces cover each other in the order drawn, and a
    // mirrored quad, whose winding is reversed, still shows.
    const struct {
        uint32_t state, value;
    } render[] = {
        {DRAWRS_ZENABLE, 0},
        {DRAWRS_SHADEMODE, DRAWSHADE_GOURAUD},
        {DRAWRS_ZWRITEENABLE, 0},
        {DRAWRS_ALPHATESTENABLE, 0},
        {DRAWRS_LASTPIXEL, 1},
        {DRAWRS_SRCBLEND, DRAWBLEND_SRCALPHA},
        {DRAWRS_DESTBLEND, DRAWBLEND_INVSRCALPHA},
        {DRAWRS_CULLMODE, DRAWCULL_NONE},
        {DRAWRS_ZFUNC, DRAWCMP_ALWAYS},
        {DRAWRS_ALPHAREF, 1},
        {DRAWRS_ALPHAFUNC, DRAWCMP_GREATER},
        {DRAWRS_DITHERENABLE, 1},
        {DRAWRS_ALPHABLENDENABLE, 0},
        {DRAWRS_SPECULARENABLE, 1},
        {DRAWRS_ZBIAS, 0},
        {DRAWRS_TEXTUREFACTOR, 0xFFFFFFFFu},
        {DRAWRS_CLIPPING, 1},
        {DRAWRS_LIGHTING, 0},
        {DRAWRS_AMBIENT, 0xFFFFFFFFu},
        {DRAWRS_COLORVERTEX, 0},
        {DRAWRS_LOCALVIEWER, 0},
        {DRAWRS_DIFFUSEMATERIALSOURCE, DRAWMCS_COLOR1},
        {DRAWRS_SPECULARMATERIALSOURCE, DRAWMCS_COLOR2},
        {DRAWRS_AMBIENTMATERIALSOURCE, DRAWMCS_MATERIAL},
        {DRAWRS_EMISSIVEMATERIALSOURCE, DRAWMCS_MATERIAL},
        {DRAWRS_VERTEXBLEND, 0},
        {DRAWRS_CLIPPLANEENABLE, 0},
        {DRAWRS_SOFTWAREVERTEXPROCESSING, 0},
        {DRAWRS_FOGENABLE, 0},
        {DRAWRS_RANGEFOGENABLE, 0},
        {DRAWRS_FOGDENSITY, 0},
        {DRAWRS_FOGSTART, 0},
        {DRAWRS_FOGEND, 0},
        {DRAWRS_FOGTABLEMODE, DRAWFOG_NONE},
        {DRAWRS_FOGVERTEXMODE, DRAWFOG_NONE},
    };
    for (const auto &r : render)
        grSetRenderStateCached(r.state, r.value);

    grBatchReset();

    // Clearing is limited to the viewport, so it first covers the whole back buffer, bars
    // included. The logical viewport is put back afterwards.
    const sDrawViewport whole = {
        0, 0, g_state.present.BackBufferWidth, g_state.present.BackBufferHeight, 0.0f, 1.0f};
    device->SetViewport(&whole);
    const sDrawRect rect = {0, 0, static_cast<int32_t>(whole.Width),
                            static_cast<int32_t>(whole.Height)};
    device->Clear(1, &rect, DRAWCLEAR_TARGET | DRAWCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);

    int vx = 0, vy = 0, vw = 0, vh = 0;
    grGetViewport(&vx, &vy, &vw, &vh);
    grApplyViewport(vx, vy, vx + vw, vy + vh, 0);
}

namespace {

int Trunc(float v) {
    return static_cast<int>(v);
}

// Works in logical units outside the logical screen. With offset 240, scale 1.8 and width 800, the
// left bar runs from -133 to 0 and the right one from 800 to 933. Border sprites keep their own
// pixel width, and black fills the rest.
void DrawSideBars(CBaseSprite *left, CBaseSprite *right) {
    const float sx = g_state.scaleX;
    const int lw = g_state.logicalWidth;
    const int lh = g_state.logicalHeight;
    const int bx = Trunc(static_cast<float>(g_state.offsetX) / sx);
    const int by = Trunc(static_cast<float>(g_state.offsetY) / g_state.scaleY);
    // What was collected so far belongs to the old viewport. The new one is wider than the logical
    // screen and is not clamped, or the bars would be cut off.
    grFlushBatch();
    grApplyViewport(-bx, -by, bx + lw, by + lh, 0);
    const int leftEdge = Trunc(-static_cast<float>(g_state.offsetX) / sx);
    const int rightEdge = Trunc(static_cast<float>(g_state.offsetX) / sx + static_cast<float>(lw));
    // Width and height are read below, so the sprites have to be loaded first.
    if (left)
        left->EnsureLoaded();
    if (right && right != left)
        right->EnsureLoaded();
    if (left && left->width > 0) {
        const int w = left->width;
        // A sprite 180 wide at scale 1.8 covers 100 units, from -100 to 0, and the strip from -133
        // to -100 is filled black.
        const int t = Trunc(-static_cast<float>(w) / sx);
        grDrawSpriteRegion(t, 0, -t, lh, left, 0, 0, w, left->height);
        if (leftEdge < t)
            grFillRect(static_cast<float>(leftEdge), 0, static_cast<float>(t),
                       static_cast<float>(lh), 0xFF000000u);
    } else {
        grFillRect(static_cast<float>(leftEdge), 0, 0, static_cast<float>(lh), 0xFF000000u);
    }
    // A single left sprite serves both sides. On the right it is drawn with a negative width, in
    // the example 800 - 900 = -100, which mirrors it. A right sprite alone leaves the left bar
    // black.
    CBaseSprite *r = right ? right : left;
    if (r && r->width > 0) {
        const int w2 = r->width;
        const int b = Trunc(static_cast<float>(lw) + static_cast<float>(w2) / sx);
        if (r == left)
            grDrawSpriteRegion(lw, 0, lw - b, lh, r, 0, 0, w2, r->height);
        else
            grDrawSpriteRegion(lw, 0, b - lw, lh, r, 0, 0, w2, r->height);
        if (b < rightEdge)
            grFillRect(static_cast<float>(b), 0, static_cast<float>(rightEdge),
                       static_cast<float>(lh), 0xFF000000u);
    } else {
        grFillRect(static_cast<float>(lw), 0, static_cast<float>(rightEdge), static_cast<float>(lh),
                   0xFF000000u);
    }
    // The bars must be drawn before the viewport shrinks back, or it would clip them.
    grFlushBatch();
    grApplyViewport(0, 0, lw, lh, 1);
}

} // namespace

void grEndScene(CBaseSprite *leftBorder, CBaseSprite *rightBorder) {
    CDrawDevice *device = g_state.device;
    if (!g_state.window || !device)
        return;
    // Comes before the scene is closed, because drawing calls do nothing afterwards.
    if (g_hooks.drawFpsOverlay)
        g_hooks.drawFpsOverlay();
    const bool ok = device->TestCooperativeLevel() == DRAW_OK;
    // Only bars at the sides are drawn. Those above and below keep the black from the clearing in
    // grBeginScene.
    if (ok && g_state.offsetX != 0 && g_state.sceneState == 1)
        DrawSideBars(leftBorder, rightBorder);
    // Also done when the device is lost: grBeginScene returns at once while a scene is open and
    // would never get to its device check.
    grCloseScene();
    if (ok) {
        if (IsEngineWindow(g_state.window)) {
            int cw = 0, ch = 0;
            if (CPlatformBackend *backend = platGetBackend())
                backend->GetClientSize(&cw, &ch);
            // Puts a window whose width has changed back to the back buffer's size before the
            // frame is shown.
            if (cw != static_cast<int>(g_state.present.BackBufferWidth))
                grMoveWnd(static_cast<int>(g_state.present.BackBufferWidth),
                          static_cast<int>(g_state.present.BackBufferHeight));
        }
        device->Present(nullptr, nullptr, g_state.window, nullptr);
    }
    // The counters cover one frame and restart even when it was not shown.
    for (int &s : g_state.statistics)
        s = 0;
}

void grCloseScene() {
    if (g_state.sceneState != 1)
        return;
    // Must come before EndScene and before the state drops to 0, since the batch can reach the
    // device only within a scene.
    grFlushBatch();
    if (g_state.device)
        g_state.device->EndScene();
    g_state.sceneState = 0;
}

void grFlushIfInScene() {
    if (g_state.sceneState == 1)
        grFlushBatch();
}

int grInScene() {
    return g_state.sceneState == 1;
}

CRenderTarget *grSetRenderTarget(CRenderTarget *target) {
    // Returned so that the caller can select it again later; null selects the back buffer.
    CRenderTarget *previous = g_state.renderTarget;
    CRenderTarget *next = target ? target : g_state.backBuffer;
    if (next) {
        next->MakeCurrent();
        g_state.renderTarget = next;
        // A new target brings a viewport of its own size, set after the switch because switching
        // resets the device's viewport. A narrower one from before is not kept, so the caller has
        // to set it again.
        grSetViewport(0, 0, next->width, next->height);
    }
    // Creates only missing buffers. This is how they return after a device loss, through
    // grRestore.
    grBatchCreateBuffers();
    return previous;
}

CRenderTarget *grGetRenderTarget() {
    return g_state.renderTarget;
}

// Reverses the letterbox: with offset 240 and scale 1.8, screen x 1140 is logical 500. Points on a
// bar are not clamped, so screen x 0 gives -133.
int grScreenToLogicalX(int x) {
    return static_cast<int>(std::lround(static_cast<float>(x - g_state.offsetX) / g_state.scaleX));
}

int grScreenToLogicalY(int y) {
    return static_cast<int>(std::lround(static_cast<float>(y - g_state.offsetY) / g_state.scaleY));
}

// Full alpha wins when both flags are set. Key alpha alone takes the mask format, which on a
// 16-bit display can have a single alpha bit.
const sPixelFormat &grGetTextureFormat(int hasAlpha, int hasKeyAlpha) {
    if (hasAlpha)
        return g_state.fmtAlpha;
    if (hasKeyAlpha)
        return g_state.fmtMask;
    return g_state.fmtColor;
}
