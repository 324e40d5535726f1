/*
 * Runs two level texts: one that blinks through its alpha, and one whose letters fall, bounce,
 * rest and fade. The first steps its blink timer in Update and turns the timer's value into colour
 * alpha in Draw. The second keeps its letters in one heap record that Start fills, Update advances
 * and Draw reads. Velocity serves two phases there: it moves a falling letter, then becomes the
 * fade counter once the letter has rested.
 */
#include "game/ui/interface/messages.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graph_font.h"
#include "game/core/animation_instance.h"
#include "game/core/random_streams.h"
#include "game/core/widgets/widget_factory.h"

namespace Interface {

namespace {

// Milliseconds, counted from the landing, where UpdateFlyingLetter sets time back to zero.
constexpr int kRestTime = 600;
constexpr int kLineY = 374;

} // namespace

// ---------------------------------------------------------- start message

void UIGameMessage::Load(sFilePath iniFile, const char *sectionName) {
    UIWnd::Load(iniFile, sectionName);
    CreateChildWidget("Start", this, iniFile, 1);
    strCopyN(name, "Message", kUINameSize);
    focus = GetChildCount() > 0 ? 0 : -1;
    blink.Set(1000, 0.0f, 255.0f, 500, -1);
    blink.Restart();
}

int UIGameMessage::Update(int ms) {
    // The blink stands still while the message is hidden and goes on from the same point
    // afterwards.
    if (!IsHidden()) {
        blink.Update(ms);
    }
    return UIWnd::Update(ms);
}

int UIGameMessage::CurrentAlpha() const {
    if (blink.pulse.timer.period == 0) {
        return 0;
    }
    return std::clamp(static_cast<int>(std::lround(blink.GetValue())), 0, 255);
}

int UIGameMessage::Draw() {
    if (IsHidden()) {
        return 0;
    }
    const uint32_t alpha = static_cast<uint32_t>(CurrentAlpha());
    // Only the alpha byte is replaced: 0xFF102030 at alpha 128 becomes 0x80102030.
    SetColor(sColor((color.argb & 0x00FFFFFFu) | (alpha << 24)));
    return UIWnd::Draw();
}

// ---------------------------------------------------------------- letters

void UpdateFlyingLetter(sFlyingLetter &letter, int dt) {
    letter.time += dt;
    if (letter.state == 1) {
        // Velocity is in pixels per second. With gravity 98, a 20 ms step adds 19.6 to it, and a
        // velocity of 800 moves the letter 16 pixels.
        letter.velocity += letter.gravity * static_cast<float>(dt) / 100.0f;
        const float step = static_cast<float>(dt) * letter.velocity / 1000.0f;
        letter.y += step;
        // A step that would cross the line is taken back, so the letter stays above it; 800
        // downwards turns into 240 upwards at bounce 0.3.
        if (letter.y > static_cast<float>(letter.targetY)) {
            letter.y -= step;
            letter.velocity = -letter.velocity * letter.bounce;
        }
        // Both tests are needed: at the top of a bounce the letter is slow but may still be far
        // from the line.
        if (std::fabs(letter.y - static_cast<float>(letter.targetY)) <= 5.0f &&
            std::fabs(letter.velocity) <= 30.0f) {
            letter.time = 0;
            letter.velocity = 0.0f;
            letter.state = 2;
        }
    } else if (letter.state == 2 && letter.time >= kRestTime) {
        // The letter no longer moves; velocity now counts the fade, growing by gravity once per
        // call whatever dt is. From 0 in steps of 98 it passes 7650 (30 * 255) on the 79th call,
        // and the letter is done.
        letter.velocity += letter.gravity;
        if (letter.velocity / 30.0f > 255.0f || letter.y >= 650.0f || letter.y <= -50.0f ||
            letter.x >= 850.0f || letter.x <= -50.0f) {
            letter.state = 3;
        }
    }
}

UIFlyingMessage::UIFlyingMessage() {
    strCopyN(name, "LevelUp", kUINameSize);
    // A failed allocation leaves record null, which Start, Update and IsRunning each check.
    record = new (std::nothrow) sFlyingLetters();
}

UIFlyingMessage::~UIFlyingMessage() {
    delete record;
}

void UIFlyingMessage::Start() {
    if (record == nullptr || font == nullptr) {
        return;
    }
    SetHidden(false);
    sFlyingLetters &r = *record;
    // Puts every letter back to its defaults, so a restart in the middle of a run carries nothing
    // over.
    r = sFlyingLetters{};
    const char16_t *text = iniTranslate(INI_TRANSLATION_FILE, "#INTERFACE_YOUWIN");
    int n = 0;
    // Longer texts are cut at kMax letters; the array has one more element, which stays zero as
    // the terminator.
    while (text != nullptr && text[n] != 0 && n < sFlyingLetters::kMax) {
        r.text[n] = text[n];
        ++n;
    }
    r.count = n;
    const int height = grGetFontHeight(font);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        sFlyingLetter &l = r.letters[i];
        const char16_t one[2] = {r.text[i], 0};
        l.ch = r.text[i];
        l.width = grGetTextWidth(font, one);
        l.height = height;
        l.velocity = 800.0f;
        // The third generator staggers the start heights above the screen.
        const int rnd = Random::NextAuxiliary() % 32767;
        // The spread grows with the index: letter 0 starts at -50, while letter 5 with rnd near
        // 16383 starts at about -100.
        l.y = -50.0f - static_cast<float>(i) * 20.0f * static_cast<float>(rnd) / 32767.0f;
        l.targetY = kLineY;
        total += l.width;
    }
    // Needs the first loop's widths and their total. Three letters 20 wide give 511 - 62 / 2 =
    // 480, then 502 and 524.
    for (int i = 0; i < n; ++i) {
        sFlyingLetter &l = r.letters[i];
        if (i == 0) {
            l.x = static_cast<float>(511 - (total + 2 * n - 4) / 2);
        } else {
            const sFlyingLetter &prev = r.letters[i - 1];
            l.x = static_cast<float>(static_cast<int>(prev.x) + prev.width + 2);
        }
        l.state = 1;
    }
    r.state = 1;
}

int UIFlyingMessage::Update(int ms) {
    if (record == nullptr || record->state == 0) {
        return 0;
    }
    sFlyingLetters &r = *record;
    // Holds only during this call; each way out below writes 0 or 1.
    r.state = 2;
    for (int i = 0; i < r.count; ++i) {
        UpdateFlyingLetter(r.letters[i], ms);
    }
    bool running = false;
    for (int i = 0; i < r.count; ++i) {
        // Letters land at different times, so one that landed later can vanish before its own fade
        // is complete.
        if (r.letters[i].state == 3) {
            // The first letter done ends the whole text at once.
            for (int j = 0; j < r.count; ++j) {
                r.letters[j].state = 0;
            }
            r.state = 0;
            return 0;
        }
        running = running || r.letters[i].state == 1 || r.letters[i].state == 2;
    }
    // An empty text also ends here, on its first update, as no letter sets running.
    r.state = running ? 1 : 0;
    return 0;
}

int UIFlyingMessage::Draw() {
    if (IsHidden() || !IsRunning() || font == nullptr) {
        return 0;
    }
    const sFlyingLetters &r = *record;
    for (int i = 0; i < r.count; ++i) {
        const sFlyingLetter &l = r.letters[i];
        if (l.state != 1 && l.state != 2) {
            continue;
        }
        // A letter falling at 800 is drawn at alpha 228. One bouncing up at -240 gives 263, which
        // must be capped: shifted into the top byte it would wrap to 7.
        int alpha = std::max(0, static_cast<int>(255.0f - l.velocity / 30.0f));
        if (alpha > 255) {
            alpha = 255;
        }
        const char16_t one[2] = {l.ch, 0};
        const uint32_t c = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
        grDrawTextScaled(kAnimModeBlendedFaded, kAnimModeBlendedFaded.mask, font, std::trunc(l.x),
                         static_cast<int>(l.y), 1.0f, 1.0f, one, c, 0, -1, -1);
    }
    return 0;
}

} // namespace Interface
