// The SDL2 back end: a real window, keyboard, text input, mouse and joystick
// turned into the platform layer's Windows-style messages, and the drawn
// frames shown through a streaming texture scaled to the window.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/platform.h"

// Makes the back end known to platStart under the name "sdl2".
void sdl2RegisterBackend();

// Creates the back end directly (video and joystick started); null with a
// message when SDL cannot start.
std::unique_ptr<CPlatformBackend> sdl2CreateBackend(const sPlatOptions &options,
                                                    std::string *error);

// The virtual key of an SDL key code (SDL_Keycode), 0 when it has none.
int sdl2VirtualKey(int sdlKeycode);
