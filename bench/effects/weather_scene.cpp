/*
 * Paints three small white pictures in code, turns them into sprites, and keeps a set of particle
 * emitters running on them as a steady drawing load. The public wrapper forwards to one scene
 * object, which owns the sprites, the particle pools and the snow emitter. Init has to succeed
 * before the other calls, because it creates the snow emitter they dereference. It also runs the
 * simulation ahead, so the first measured step already sees a settled number of particles.
 */
#include "bench/effects/weather_scene.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/draw/png_file.h"
#include "engine/util/math.h"
#include "game/objects/effects/particle_emitter.h"
#include "game/objects/weather/particle_pool.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int kAreas = 4;
constexpr float kStep = 0.025f;

// Writes a picture of w x h made by a function of the pixel.
template <class F> bool WritePicture(const char *file, int w, int h, F pixel) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            px[size_t(y * w + x)] = pixel(x, y);
        }
    }
    return drawWritePng(file, px.data(), w, h, w, true);
}

// The same picture loaded as a sprite (the file is removed again).
template <class F> CBaseSprite *MakeSprite(const char *file, int w, int h, F pixel) {
    if (!WritePicture(file, w, h, pixel)) {
        return nullptr;
    }
    CBaseSprite *sprite = grLoadSprite(file);
    // The file is needed only while grLoadSprite reads it, and it goes even when loading gives
    // null.
    std::remove(file);
    return sprite;
}

// White with alpha k, so 0.5 gives 0x7FFFFFFF. The clamp matters because the picture formulas go
// below 0, and converting a negative float to unsigned is undefined.
uint32_t White(float k) {
    const float c = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    return uint32_t(255.0f * c) << 24 | 0xFFFFFFu;
}

// 100 flakes a second living 5 s hold about 500 alive.
sEmitterParams SnowParams() {
    sEmitterParams p;
    p.emission = 100;
    p.lifetime = -1.0f;
    p.particleLifeMin = 5.0f;
    p.particleLifeMax = 5.0f;
    p.direction = 1.57f;
    p.spread = 0.6f;
    p.speedMin = 40.0f;
    p.speedMax = 80.0f;
    p.sizeStart = 1.0f;
    p.sizeEnd = 0.8f;
    p.spinStart = 0.5f;
    p.spinEnd = 1.0f;
    for (int i = 0; i < 4; ++i) {
        p.colourStart[i] = 1.0f;
        p.colourEnd[i] = 1.0f;
    }
    // Has to follow the loop, which sets all four end channels to 1.
    p.colourEnd[3] = 0.6f;
    return p;
}

} // namespace

class cWeatherScene {
public:
    ~cWeatherScene() {
        grReleaseSprite(m_streak.sprite);
        grReleaseSprite(m_splash.sprite);
    }

    bool Init() {
        // Alpha grows from 0 in the top row towards the bottom, with columns 2 and 3 at full
        // strength and the others at 0.3. In row 27 that is 245 against 73.
        m_streak.sprite = MakeSprite("bench_streak.png", 6, 28, [](int x, int y) {
            return White(float(y) / 28.0f * (x >= 2 && x < 4 ? 1.0f : 0.3f));
        });
        // Eight frames of 16 rows stacked in one picture: y / 16 is the frame, y % 16 the row in
        // it. Each frame holds an elliptic ring of radius (frame + 1) / 8 that fades out 0.25 to
        // either side. At x = 16, y = 40, frame 2 has radius 0.375 and d is 0.4, so k is 0.9.
        m_splash.sprite = MakeSprite("bench_splash.png", 32, 128, [](int x, int y) {
            const float d = std::hypot((float(x) - 16.0f) / 14.0f, (float(y % 16) - 10.0f) / 5.0f);
            return White(1.0f - std::fabs(d - float(y / 16 + 1) / 8.0f) * 4.0f);
        });
        if (!WritePicture("bench_flake.png", 12, 12, [](int x, int y) {
                return White(1.0f - std::hypot(float(x) - 5.5f, float(y) - 5.5f) / 6.0f);
            })) {
            return false;
        }
        m_snowActor.Init("bench_flake.png");
        std::remove("bench_flake.png");
        m_snowActor.hotX = m_snowActor.hotY = 6.0f;
        // 0x65 is the value the effects scene uses for ordinary alpha blending, so the snow is not
        // additive like the rain and splashes.
        m_snowActor.state = sDrawState{4, 4, 1, 0x65, 15};
        if (m_streak.sprite == nullptr || m_splash.sprite == nullptr ||
            m_snowActor.sprite == nullptr) {
            return false;
        }
        // The 8 matches the picture's frames and frameCount below; 2500 recurs in period and in
        // the drop emitters' Start. Change them together.
        grSetSpriteFrames(m_splash.sprite, 2500, 8);
        m_streak.flags = Fx::sFxParticleStyle::kAdditive | Fx::sFxParticleStyle::kCurve;
        m_streak.alphaDeath = 127.0f;
        m_splash.flags = Fx::sFxParticleStyle::kAdditive;
        m_splash.frameCount = 8;
        m_splash.period = 2500;
        m_splash.damping = 0.0f;
        // The rain at a rate that keeps its pool full: every slot a streak.
        m_rain.TakeEmitter()->Start(
            1000, &m_streak, 800.0f,
            Fx::sFxShape::Triangle(sPointF{0, 0}, sPointF{1124, 0}, sPointF{1124, 100}),
            Fx::sFxShape::Segment(sPointF{-2.5f, 10.0f}, sPointF{0.5f, 20.0f}));
        for (int i = 0; i < kAreas; ++i) {
            // Areas of 400 x 120 at the rain's full rate of 150.
            const float rate = 150.0f * 0.02f * (4.0f * 200.0f * 60.0f) / 10000.0f;
            // The rate works out at 3 x 48000 / 10000 = 14.4. The areas form a 2 x 2 grid: i = 3
            // starts at (560, 550) and reaches (960, 670).
            m_drops[i].TakeEmitter()->Start(
                2500, &m_splash, rate,
                Fx::sFxShape::Parallelogram(
                    sPointF{float(60 + (i % 2) * 500), float(300 + (i / 2) * 250)}, sPointF{400, 0},
                    sPointF{0, 120}),
                Fx::sFxShape::Point(sPointF{0, 0}));
        }
        m_snow = std::make_unique<sParticleEmitter>();
        uint8_t block[kEmitterParamsSize];
        EncodeEmitterParams(SnowParams(), block);
        LoadEmitterParamsFromMemory(m_snow.get(), block, kEmitterParamsSize, &m_snowActor);
        FireEmitterAt(m_snow.get(), 512.0f, -20.0f);
        // 240 steps of 25 ms are 6 s, longer than a flake's 5 s life, so births and deaths balance
        // by the end.
        for (int s = 0; s < 240; ++s) {
            Update();
        }
        return true;
    }

    void Update() {
        m_rain.Update();
        for (Fx::cFxParticlePool &area : m_drops) {
            area.Update();
        }
        UpdateEmitter(m_snow.get(), kStep);
    }

    // The caller begins the scene before this and flushes the batch after it. The black rectangle
    // with alpha 60 of 255 comes last so that it darkens the weather too.
    void Draw() {
        for (Fx::cFxParticlePool &area : m_drops) {
            area.Draw(sPoint{0, 0});
        }
        m_rain.Draw(sPoint{0, 0});
        DrawEmitter(*m_snow);
        grFillRect(0.0f, 0.0f, float(kW), float(kH), 60u << 24);
    }

    int Alive() const {
        int n = m_rain.CountAlive() + m_snow->alive;
        for (const Fx::cFxParticlePool &area : m_drops) {
            n += area.CountAlive();
        }
        return n;
    }

private:
    // The emitters are given the addresses of the styles and the actor, so these are declared
    // first and destroyed last.
    Fx::sFxParticleStyle m_streak;
    Fx::sFxParticleStyle m_splash;
    Fx::cFxParticlePool m_rain;
    Fx::cFxParticlePool m_drops[kAreas];
    sFxActor m_snowActor;
    std::unique_ptr<sParticleEmitter> m_snow;
};

sWeatherBench::sWeatherBench() : m_scene(std::make_unique<cWeatherScene>()) {}
// Defined here because unique_ptr needs the complete cWeatherScene to delete it.
sWeatherBench::~sWeatherBench() = default;

bool sWeatherBench::Init() {
    return m_scene->Init();
}

void sWeatherBench::Update() {
    m_scene->Update();
}

void sWeatherBench::Draw() {
    m_scene->Draw();
}

int sWeatherBench::Alive() const {
    return m_scene->Alive();
}
