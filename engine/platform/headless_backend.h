// The headless back end: no window system or devices. A virtual clock,
// input from a script of timed events (the README describes it), a scripted
// joystick, the last presented frame kept in memory and written as PNG on
// request, message boxes written to the error log and standard error.
//
// Switches (command line, "--name=value"):
//   --script=FILE      the input script (none: no input)
//   --frames=N         stop after N frames (otherwise at the script's end)
//   --frame-ms=N       virtual milliseconds a frame takes at least (25)
//   --screen=WxH       the screen size (1024x768)
//   --screenshot=FILE  write the last frame as PNG when the run ends
// A screenshot that cannot be written (the switch or a script event) is
// reported on the standard error and in the log; a scripted one ends the run
// there, and the run's exit code is 1.
//   --joystick         a joystick is plugged in even when the script has no
//                      "joy" event
//   --seed=N           the seed of the engine's Mersenne Twister (0)
//   --audio-wav=FILE   write the sound mixed on the virtual clock as a WAV
// Any other switch, a script that is no file and a WAV that cannot be
// written are refused before the run starts.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio/headless_audio.h"
#include "engine/platform/headless_script.h"
#include "engine/platform/platform.h"

struct sHeadlessConfig {
    sScript script;
    uint64_t maxFrames = 0; // 0: stop at the script's end
    uint32_t frameMs = 25;
    int screenWidth = 1024;
    int screenHeight = 768;
    std::string screenshotAtEnd;
    std::string audioWav; // where the mixed sound goes ("" for nowhere)
    bool joystick = false;
};

class CHeadlessBackend : public CPlatformBackend {
public:
    explicit CHeadlessBackend(sHeadlessConfig config);
    ~CHeadlessBackend() override;

    const char *Name() const override { return "headless"; }
    int CreateMainWindow(const sPlatWindowDesc &desc) override;
    void DestroyMainWindow() override;
    void ShowMainWindow(bool show) override;
    void MinimizeWindow() override;
    void RestoreWindow() override;
    void SetWindowPlacement(int x, int y, int clientWidth, int clientHeight,
                            bool fullScreen) override;
    sPlatRect GetWindowRect() const override;
    void GetClientSize(int *width, int *height) const override;
    void GetScreenSize(int *width, int *height) const override;
    void SetCursorVisible(bool visible) override;
    void PumpEvents(CPlatformQueue &queue) override;
    void WaitEvents(CPlatformQueue &queue) override;
    uint64_t NowMs() override { return m_clock.load(); }
    void SleepMs(uint32_t ms) override { SetClock(m_clock.load() + ms); }
    int ShowMessageBox(const char *text, const char *caption, uint32_t type) override;
    int JoyDeviceCount() override;
    int JoyGetPos(int device, sPlatJoyPos *pos) override;
    int JoyGetCaps(int device, sPlatJoyCaps *caps) override;
    void Present(const uint32_t *argb, int width, int height, int pitchPixels) override;
    void FramePassed(CPlatformQueue &queue) override;
    void SetWindowIcon(const uint32_t *argb, int width, int height) override {
        m_icon.assign(argb, argb + size_t(width) * size_t(height));
        m_iconWidth = width;
    }
    // Writes the screenshot of --screenshot (once); 1 when it or a scripted
    // screenshot could not be written, else 0.
    int Finish() override;

    // For tests and tools.
    uint64_t FrameCount() const { return m_frames; }
    bool WindowVisible() const { return m_visible; }
    bool WindowMinimized() const { return m_minimized; }
    bool CursorVisible() const { return m_cursorVisible; }
    int RaiseCount() const { return m_raises; }
    const std::string &WindowTitleUtf8() const { return m_titleUtf8; }
    // The window icon set last (empty before any), width pixels a row.
    const std::vector<uint32_t> &WindowIcon() const { return m_icon; }
    int WindowIconWidth() const { return m_iconWidth; }
    // The last presented frame (empty before the first present).
    const std::vector<uint32_t> &LastFrame() const { return m_frame; }
    int LastFrameWidth() const { return m_frameWidth; }
    int LastFrameHeight() const { return m_frameHeight; }
    // The message boxes shown so far, as "caption: text".
    const std::vector<std::string> &MessageBoxes() const { return m_boxes; }
    // Writes the last frame; false when there is none or the file fails
    // (an old file of that name is kept).
    bool WriteScreenshot(const std::string &path) const;
    // Screenshots of the run that could not be written.
    int FailedScreenshots() const { return m_failedShots; }
    // The sound output: mixed as the virtual clock advances.
    CHeadlessAudioSink &Audio() { return m_audio; }
    // Events not yet delivered.
    size_t PendingEvents() const { return m_script.events.size() - m_next; }

private:
    // Moves the virtual clock (never back) and mixes the sound of that time.
    void SetClock(uint64_t ms);
    void Deliver(const sScriptEvent &ev, CPlatformQueue &queue);
    void DeliverDue(CPlatformQueue &queue, bool waiting);
    void PostStop(CPlatformQueue &queue);
    // WriteScreenshot, and on failure the message (after where) on the
    // standard error and in the log, counted in m_failedShots.
    bool Screenshot(const std::string &path, const std::string &where);
    void PostKey(int key, bool down, int repeat, CPlatformQueue &queue);
    void PostMouse(uint32_t message, uint32_t flags, int x, int y, CPlatformQueue &queue);
    uint32_t MouseFlags() const;

    sScript m_script;
    size_t m_next = 0;
    sHeadlessConfig m_config;
    // Read by the sound thread through the engine clock, so atomic.
    std::atomic<uint64_t> m_clock{0};
    uint64_t m_lastPassClock = 0;
    CHeadlessAudioSink m_audio;
    uint64_t m_frames = 0;
    bool m_stopPosted = false;
    bool m_quitPosted = false;

    bool m_hasWindow = false;
    bool m_visible = false;
    bool m_minimized = false;
    bool m_active = true;
    bool m_cursorVisible = true;
    int m_raises = 0;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    bool m_fullScreen = false;
    std::string m_titleUtf8;
    std::vector<uint32_t> m_icon;
    int m_iconWidth = 0;

    bool m_keys[kVirtualKeyCount] = {};
    uint32_t m_buttons = 0; // MK_* of the buttons held
    int m_mouseX = 0, m_mouseY = 0;

    sPlatJoyPos m_joy;
    bool m_joyFailNext = false;

    std::vector<uint32_t> m_frame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    std::vector<std::string> m_boxes;
    int m_failedShots = 0;
    bool m_finished = false;
};

// Builds the headless back end from the switches; null with a message (the
// script's line number for a malformed script) when they are wrong.
std::unique_ptr<CPlatformBackend> headlessCreateBackend(const sPlatOptions &options,
                                                        std::string *error);
