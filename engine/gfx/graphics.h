#pragma once

// The drawing device of the engine: creation for the engine window, the
// logical screen with its letterbox, the texture formats, the frame (scene)
// with its borders and present, render targets, and device loss.

#include <cstdint>

#include "engine/gfx/pixel_format.h"
#include "engine/platform/draw/draw_types.h"
#include "engine/platform/platform.h"
#include "engine/util/registry.h"

class CDrawSystem;
class CDrawDevice;
class CDrawSurface;
class CSurfaceTexture;
class CBaseSprite;

// A place drawing goes to.
class CRenderTarget : public gManagedResource {
public:
    int width = 0;
    int height = 0;
    CSurfaceTexture *color = nullptr;
    CSurfaceTexture *depth = nullptr;

    virtual void MakeCurrent() = 0;
    virtual int Query() const { return 0; }
};

// The device's back buffer as a render target.
class CBackBuffer : public CRenderTarget {
public:
    CBackBuffer(int backWidth, int backHeight);
    ~CBackBuffer() override;
    int Load() override { return 1; }
    void MakeCurrent() override;
};

// The engine's device state.
struct sGrDeviceState {
    CDrawSystem *system = nullptr;
    CDrawDevice *device = nullptr;
    sDrawCaps caps = {};
    sDrawPresentParams present = {};
    int logicalWidth = 0;
    int logicalHeight = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int offsetX = 0;
    int offsetY = 0;
    int fullScreen = 0;
    int bitsPerPixel = 0;
    int sceneState = -1; // -1 before the first frame, 0 no scene, 1 open
    sysHWnd window = nullptr;
    sPixelFormat fmtColor;
    sPixelFormat fmtAlpha;
    sPixelFormat fmtMask;
    int atlasPageSize = 0;
    int atlasRowShift = 0;
    int spriteQuality = 0;
    CBackBuffer *backBuffer = nullptr;
    CRenderTarget *renderTarget = nullptr;
    int statistics[8] = {};
};

const sGrDeviceState &grState();
CDrawDevice *grGetDevice();

// Results of grInit.
enum : int {
    kGrInitOk = 0,
    kGrInitNoSystem = 1,
    kGrInitNoCapsUnfocused = 2,
    kGrInitNoCaps = 3,
    kGrInitNoDevice = 4,
};

// Creates (or re-creates) the device for the window (null: the engine
// window). Returns a kGrInit* result; a call that changes nothing returns 0
// at once. Fatal failures show their message and end the process.
int grInit(int width, int height, int bitsPerPixel, int fullScreen, int sync, sysHWnd window);
// Closes everything; with keepRegistries 0 the sprite and texture
// registries are deleted too.
void grDone(int keepRegistries);
int grIsInited();
void grMoveWnd(int width, int height);
// The two halves of device loss handling.
void grKillFocus();
void grRestore();

void grBeginScene();
void grEndScene(CBaseSprite *leftBorder, CBaseSprite *rightBorder);
void grCloseScene();
void grFlushIfInScene();
int grInScene();

// Returns the previous target; null means the back buffer.
CRenderTarget *grSetRenderTarget(CRenderTarget *target);
CRenderTarget *grGetRenderTarget();

// Window pixel to logical coordinate.
int grScreenToLogicalX(int x);
int grScreenToLogicalY(int y);

const sPixelFormat &grGetTextureFormat(int hasAlpha, int hasKeyAlpha);

// The atlas page side for a device's maximum texture width (at most 512) and
// the row shift of its block bitmap (log2 of side / 64).
void grAtlasPageFor(uint32_t maxTextureWidth, int *pageSize, int *rowShift);

// What the layers above fill in: the sprite registry's walks, the frame-rate
// overlay, the focus query and the fatal exit. An unset hook does nothing
// (the focus query answers "focused"; the exit ends the process with code 1).
struct sGrHooks {
    void (*unloadAllSprites)() = nullptr;       // CBaseSprite::Unload on every sprite
    void (*ensureAllSpritesLoaded)() = nullptr; // CBaseSprite::EnsureLoaded on every sprite
    void (*deleteAllSprites)() = nullptr;       // final shutdown of the sprite registry
    void (*drawFpsOverlay)() = nullptr;
    int (*windowHasFocus)() = nullptr;
    void (*fatalExit)(int code) = nullptr;
};
void grSetHooks(const sGrHooks &hooks);
const sGrHooks &grGetHooks();
