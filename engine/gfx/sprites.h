#pragma once

// The sprite registry and the sprite loaders: sprites by image file name, by
// a name given in a sprite list ini file, and bitmap fonts. One registry
// keeps every sprite once, so equal names share one sprite; on device loss
// every registered sprite is unloaded and loaded again after the reset.

#include <cstdint>

#include "engine/gfx/sprite_base.h"
#include "engine/util/registry.h"
#include "engine/util/strings.h"

class CGraphFont;

// The registry (initial capacity 200).
CBaseCounterManager<CBaseSprite> &grSprites();

// The first registered sprite whose name hash equals strHashPath(name) and
// whose name (or file when it has none) equals the name, letters without
// case and '/' equal to '\'; null when absent.
CBaseSprite *grFindSpriteByName(const char *name);

// A shared sprite for the image name (alpha: the alpha image, or null): a
// registered sprite found by that name gets one more reference; otherwise a
// new one is loaded with the global sprite quality. Null for a null or empty
// name and when the image cannot be loaded.
CBaseSprite *grLoadSprite(const char *imageName, const char *alphaName = nullptr);
// The same with a bitmap font (only a registered font is shared).
CGraphFont *grLoadFont(const char *imageName, const char *alphaName = nullptr);
// One reference fewer; at 0 the sprite leaves the registry and is deleted.
// Nothing for null or a sprite that is not registered.
void grReleaseSprite(CBaseSprite *sprite);
void grReleaseFont(CGraphFont *font);
// One more reference; returns the sprite.
CBaseSprite *grCopySprite(CBaseSprite *sprite);

int grGetSpritePeriod(const CBaseSprite *sprite);
// The name, else the file; null for null.
const char *grGetSpriteName(const CBaseSprite *sprite);
// Loads the sprite when needed, then CBaseSprite::SetFrames. 0 for null,
// else 1.
int grSetSpriteFrames(CBaseSprite *sprite, int frameTime, int frameCount);

// Creates the sprites and fonts of every section of a sprite list (each
// keeps the list's reference), and the quality entries.
void grLoadSpriteList(const sFilePath &iniFile);
// Every sprite registered under a section name of the list loses one
// reference.
void grUnloadSpriteList(const sFilePath &iniFile);

// The quality the sprite list gave for a name hash; false when it gave none.
bool grFindSpriteQuality(uint32_t nameHash, int *quality);

// Unloads / loads every registered sprite (device loss), and deletes every
// remaining one (final shutdown: those still referenced are reported).
void grUnloadAllSprites();
void grEnsureAllSpritesLoaded();
void grDeleteAllSprites();

// Puts the sprite registry's walks, the frame-rate overlay and the drawing
// dump into the drawing device's and the frame's hook tables (other entries
// are kept). The loaders call it on first use.
void grInstallSpriteHooks();

// A content error: a message box (the error log when no platform back end
// runs).
void grContentError(const char *text, const char *caption);
