// Lock step: a back end wrapped so that frames run on a fixed clock and only
// as far as the driver of a test allows.

#include "engine/platform/lockstep.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/fs/file_system.h"

namespace {

// Wraps another back end so that game time and frame progress depend on a driver's file instead of
// real time. Window, joystick and drawing calls pass straight through, while the clock is a
// counter moved by sleeps and passed frames. Messages from the inner back end land first in a
// private queue, are written to the record file if they are input, and then move on to the
// engine's queue. Before pumping, a frame whose number has reached the allowance is held until the
// driver raises it, with input still being taken.
constexpr uint64_t kFree = UINT64_MAX;

// The cast to int16_t restores the sign of the low word: 0xFFFF comes back as -1, not 65535, as
// happens when the pointer is dragged left of the client area.
int PointX(sysLParam lParam) {
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
}
int PointY(sysLParam lParam) {
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
}

// Input messages recorded with their wParam, and the button messages.
struct sWordRecord {
    uint32_t message;
    const char *what;
};
// The system variants share a word with the plain ones, so the record doesn't tell whether Alt was
// held. Each message may appear in only one of the two tables, or the later match in Describe
// would overwrite the earlier.
constexpr sWordRecord kWordRecords[] = {
    {WM_KEYDOWN, "keydown"},      {WM_SYSKEYDOWN, "keydown"}, {WM_KEYUP, "keyup"},
    {WM_SYSKEYUP, "keyup"},       {WM_CHAR, "char"},          {WM_SYSCOMMAND, "syscommand"},
    {WM_ACTIVATEAPP, "activate"},
};
struct sButtonRecord {
    uint32_t message;
    const char *what;
    const char *button;
};
constexpr sButtonRecord kButtonRecords[] = {
    {WM_LBUTTONDOWN, "down", "left"},       {WM_LBUTTONUP, "up", "left"},
    {WM_LBUTTONDBLCLK, "dblclk", "left"},   {WM_RBUTTONDOWN, "down", "right"},
    {WM_RBUTTONUP, "up", "right"},          {WM_RBUTTONDBLCLK, "dblclk", "right"},
    {WM_MBUTTONDOWN, "down", "middle"},     {WM_MBUTTONUP, "up", "middle"},
    {WM_MBUTTONDBLCLK, "dblclk", "middle"},
};

// The record of an input message ("" for one that is not input).
std::string Describe(const sPlatMessage &m) {
    char text[64] = "";
    const int x = PointX(m.lParam);
    const int y = PointY(m.lParam);
    for (const sWordRecord &r : kWordRecords) {
        if (r.message == m.message) {
            std::snprintf(text, sizeof(text), "%s %u", r.what, unsigned(m.wParam));
        }
    }
    for (const sButtonRecord &r : kButtonRecords) {
        if (r.message == m.message) {
            std::snprintf(text, sizeof(text), "%s %s %d %d", r.what, r.button, x, y);
        }
    }
    if (m.message == WM_MOUSEMOVE) {
        std::snprintf(text, sizeof(text), "move %d %d", x, y);
    } else if (m.message == WM_MOUSEWHEEL) {
        // The high word holds a signed distance: 0xFF88 is -120, recorded as "wheel -1". The
        // division drops fractions, so a distance of 60 is recorded as "wheel 0".
        const int delta = static_cast<int16_t>((uint32_t(m.wParam) >> 16) & 0xFFFF);
        std::snprintf(text, sizeof(text), "wheel %d", delta / WHEEL_DELTA);
    }
    return text;
}

class CLockstepBackend : public CPlatformBackend {
public:
    CLockstepBackend(std::unique_ptr<CPlatformBackend> inner, std::string go, std::FILE *taken)
        : m_inner(std::move(inner)), m_goPath(std::move(go)), m_taken(taken) {}
    // The wrapper owns the record file from construction on; platLockstepBackend builds it only
    // with an open one.
    ~CLockstepBackend() override { std::fclose(m_taken); }

    const char *Name() const override { return m_inner->Name(); }
    int CreateMainWindow(const sPlatWindowDesc &desc) override {
        const int made = m_inner->CreateMainWindow(desc);
        // A failed call while a window exists must not clear the flag, because the flag decides
        // whether PumpEvents may hold.
        m_hasWindow = m_hasWindow || made != 0;
        return made;
    }
    void DestroyMainWindow() override {
        m_inner->DestroyMainWindow();
        m_hasWindow = false;
    }
    void ShowMainWindow(bool show) override { m_inner->ShowMainWindow(show); }
    void MinimizeWindow() override { m_inner->MinimizeWindow(); }
    void RestoreWindow() override { m_inner->RestoreWindow(); }
    void SetWindowPlacement(int x, int y, int clientWidth, int clientHeight,
                            bool fullScreen) override {
        m_inner->SetWindowPlacement(x, y, clientWidth, clientHeight, fullScreen);
    }
    sPlatRect GetWindowRect() const override { return m_inner->GetWindowRect(); }
    void GetClientSize(int *width, int *height) const override {
        m_inner->GetClientSize(width, height);
    }
    void GetScreenSize(int *width, int *height) const override {
        m_inner->GetScreenSize(width, height);
    }
    void SetCursorVisible(bool visible) override { m_inner->SetCursorVisible(visible); }

    void PumpEvents(CPlatformQueue &queue) override {
        // The hold comes before the frame's own pump, so input recorded during the wait is queued
        // ahead of anything that arrives later. While frames remain in the allowance, "go" isn't
        // read at all, so a lowered number takes effect only once the old one is used up.
        if (m_hasWindow && m_frames >= m_allowed) {
            Hold(queue);
        }
        m_inner->PumpEvents(m_arrived);
        Forward(queue);
    }
    void WaitEvents(CPlatformQueue &queue) override {
        // There is no hold here; platWaitMessage pumps first, and that call does the holding.
        m_inner->WaitEvents(m_arrived);
        Forward(queue);
    }

    // Read by the sound thread through the engine clock, so atomic.
    uint64_t NowMs() override { return m_clock.load(); }
    // Returns at once: sleeping only moves the counter, so a test runs as fast as the machine can
    // manage.
    void SleepMs(uint32_t ms) override { m_clock.fetch_add(ms); }

    int ShowMessageBox(const char *text, const char *caption, uint32_t type) override {
        return m_inner->ShowMessageBox(text, caption, type);
    }
    int JoyDeviceCount() override { return m_inner->JoyDeviceCount(); }
    int JoyGetPos(int device, sPlatJoyPos *pos) override { return m_inner->JoyGetPos(device, pos); }
    int JoyGetCaps(int device, sPlatJoyCaps *caps) override {
        return m_inner->JoyGetCaps(device, caps);
    }
    void Present(const uint32_t *argb, int width, int height, int pitchPixels) override {
        m_inner->Present(argb, width, height, pitchPixels);
    }
    void FramePassed(CPlatformQueue &queue) override {
        ++m_frames;
        // As the headless clock: a frame takes the step, a sleep during it
        // counts towards the step.
        if (m_clock.load() < m_lastPassClock + kLockstepFrameMs) {
            m_clock.store(m_lastPassClock + kLockstepFrameMs);
        }
        m_lastPassClock = m_clock.load();
        // The count has already gone up, so input delivered here is recorded under the new frame
        // number.
        m_inner->FramePassed(m_arrived);
        Forward(queue);
    }
    void SetWindowIcon(const uint32_t *argb, int width, int height) override {
        m_inner->SetWindowIcon(argb, width, height);
    }
    int Finish() override { return m_inner->Finish(); }

private:
    void Record(const std::string &what) {
        std::fprintf(m_taken, "%" PRIu64 " %s\n", m_frames, what.c_str());
        // Flushed line by line because the driver reads the file while the game runs and may be
        // waiting for the "gate" record.
        std::fflush(m_taken);
    }

    // Moves what the back end delivered into the frame's queue, recording
    // the input.
    void Forward(CPlatformQueue &queue) {
        sPlatMessage m;
        while (m_arrived.Take(&m)) {
            const std::string what = Describe(m);
            if (!what.empty()) {
                Record(what);
            }
            queue.Post(m);
        }
    }

    // Any failure to read a number leaves m_allowed as it was, so a file that is missing or empty
    // for a moment doesn't withdraw frames already granted. With "12", frames 0 to 11 may run and
    // the hold begins when m_frames is 12.
    void ReadGo() {
        std::FILE *f = std::fopen(m_goPath.c_str(), "rb");
        if (f == nullptr) {
            return;
        }
        char text[32] = "";
        const size_t n = std::fread(text, 1, sizeof(text) - 1, f);
        std::fclose(f);
        text[n] = 0;
        if (std::strncmp(text, "free", 4) == 0) {
            m_allowed = kFree;
            return;
        }
        char *end = nullptr;
        const unsigned long long v = std::strtoull(text, &end, 10);
        if (end != text) {
            m_allowed = v;
        }
    }

    // Waits for the driver to allow the next frame, taking input meanwhile.
    void Hold(CPlatformQueue &queue) {
        // Reading first means a driver that raised the number in time causes no "gate" record.
        // Otherwise one record is written per wait, however often the loop turns.
        ReadGo();
        if (m_frames < m_allowed) {
            return;
        }
        Record("gate");
        while (m_frames >= m_allowed) {
            m_inner->PumpEvents(m_arrived);
            Forward(queue);
            // This must be the inner sleep: the wrapper's own SleepMs would advance the game clock
            // during the wait, by an amount that depends on the driver's speed.
            m_inner->SleepMs(1);
            ReadGo();
        }
    }

    std::unique_ptr<CPlatformBackend> m_inner;
    std::string m_goPath;
    std::FILE *m_taken;
    // Kept apart from the engine's queue so that only what the back end delivers is recorded;
    // messages the game posts to itself bypass it.
    CPlatformQueue m_arrived;
    std::atomic<uint64_t> m_clock{0};
    uint64_t m_lastPassClock = 0;
    uint64_t m_frames = 0;
    // Compared with m_frames, the frames already passed. It starts at 0, so the first pump with a
    // window holds until "go" grants something.
    uint64_t m_allowed = 0;
    bool m_hasWindow = false;
};

} // namespace

// Takes ownership of the inner back end even on failure, when it is destroyed along with the
// parameter. Append mode keeps the records of earlier runs in the same folder.
std::unique_ptr<CPlatformBackend> platLockstepBackend(std::unique_ptr<CPlatformBackend> inner,
                                                      const std::string &folder,
                                                      std::string *error) {
    const std::string taken = folder + "/taken";
    std::FILE *f = fsOpenForWriting(taken, "ab");
    if (f == nullptr) {
        if (error != nullptr) {
            *error = "--lockstep: cannot write \"" + taken + "\"";
        }
        return nullptr;
    }
    return std::make_unique<CLockstepBackend>(std::move(inner), folder + "/go", f);
}
