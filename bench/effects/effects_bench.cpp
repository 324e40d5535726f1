// A busy effects scene: ten emitters of about 500 live particles each, one
// 16 x 16 actor, updated and drawn every 25 ms step on a 1024 x 768 frame,
// one thread, through the engine's drawing layer on the headless device.
// Beside it pixman composites the same particles in the same run: each
// step's 5,000 quads rotated, scaled and tinted with bilinear filtering and
// additive blending, as our draw does them.
//
// Output, after a warm-up: one line per measured part with our microseconds
// per step, pixman's and the ratio ours / pixman's (the fastest of several
// runs), then `scene`: our update + draw as a fraction of the 25 ms step,
// and `weather`: the heaviest rain and snow of a level (weather_scene.h),
// update + draw as a fraction of the step.
// Requirement: draw ratio <= 1.0, scene <= 0.25 and weather <= 0.15; the
// verdict goes to the standard error and the exit status (0 met, 1 not met).
//
//   bench_effects [--steps N] [--runs N] [--size S] [--alpha]
//
// --steps: steps per run (200), --runs: runs (5), --size: the particles'
// start scale (1: the actor's 16 pixels, shrinking to half over a life),
// --alpha: ordinary alpha blending instead of the additive default,
// --frames: writes the last step's frames, ours and pixman's, as
// "effects_ours.png" and "effects_pixman.png" to compare them by eye.

#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/effects/weather_scene.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/draw/draw_device.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "engine/util/math.h"
#include "game/objects/effects/particle_emitter.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int kActor = 16;
constexpr int kEmitters = 10;
constexpr float kStep = 0.025f;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The actor: a soft white disc fading to its edge.
std::vector<uint32_t> ActorPixels() {
    std::vector<uint32_t> px(kActor * kActor);
    for (int y = 0; y < kActor; ++y) {
        for (int x = 0; x < kActor; ++x) {
            const float d = std::hypot(float(x) + 0.5f - 8.0f, float(y) + 0.5f - 8.0f) / 8.0f;
            const float k = d >= 1.0f ? 0.0f : 1.0f - d;
            px[size_t(y * kActor + x)] = uint32_t(255.0f * k) << 24 | 0xFFFFFFu;
        }
    }
    return px;
}

// 500 particles a second living one second: about 500 live in each emitter.
float g_size = 1.0f;
bool g_alpha = false;
bool g_frames = false;

sEmitterParams SceneParams(int i) {
    sEmitterParams p;
    p.emission = 500;
    p.lifetime = -1.0f;
    p.particleLifeMin = 1.0f;
    p.particleLifeMax = 1.0f;
    p.direction = 0.0f;
    p.spread = 6.28f;
    p.speedMin = 20.0f;
    p.speedMax = 90.0f;
    p.gravityMin = 10.0f;
    p.gravityMax = 40.0f;
    p.tangentialAccelMin = -20.0f;
    p.tangentialAccelMax = 20.0f;
    p.sizeStart = g_size;
    p.sizeEnd = p.sizeStart * 0.5f;
    p.sizeVar = 0.3f;
    p.spinStart = 1.0f;
    p.spinEnd = 4.0f;
    p.spinVar = 0.5f;
    p.colourStart[0] = 1.0f;
    p.colourStart[1] = 0.5f + 0.05f * float(i);
    p.colourStart[2] = 0.3f;
    p.colourStart[3] = 1.0f;
    p.colourEnd[0] = 0.9f;
    p.colourEnd[1] = 0.2f;
    p.colourEnd[2] = 0.6f;
    p.colourEnd[3] = 0.1f;
    p.colourVar = 0.3f;
    p.alphaVar = 0.2f;
    return p;
}

struct sScene {
    sFxActor actor;
    std::unique_ptr<sParticleEmitter> emitters[kEmitters];

    bool Init() {
        if (!drawWritePng("bench_actor.png", ActorPixels().data(), kActor, kActor, kActor, true)) {
            return false;
        }
        actor.Init("bench_actor.png");
        std::remove("bench_actor.png"); // loaded into its texture
        if (actor.sprite == nullptr) {
            return false;
        }
        actor.hotX = actor.hotY = kActor / 2;
        // Texture times diffuse, additive as the effects draw by default.
        actor.state = sDrawState{4, 4, 1, uint8_t(g_alpha ? 0x65 : 0x25), 15};
        mathMTInit(2024);
        for (int i = 0; i < kEmitters; ++i) {
            emitters[i] = std::make_unique<sParticleEmitter>();
            uint8_t block[kEmitterParamsSize];
            EncodeEmitterParams(SceneParams(i), block);
            LoadEmitterParamsFromMemory(emitters[i].get(), block, kEmitterParamsSize, &actor);
            FireEmitterAt(emitters[i].get(), 120.0f + 195.0f * float(i % 5),
                          220.0f + 330.0f * float(i / 5));
        }
        for (int s = 0; s < 60; ++s) {
            Update();
        }
        return true;
    }
    void Update() {
        for (auto &e : emitters) {
            UpdateEmitter(e.get(), kStep);
        }
    }
    void Draw() {
        grBeginScene();
        for (auto &e : emitters) {
            DrawEmitter(*e);
        }
        grFlushBatch();
    }
    int Alive() const {
        int n = 0;
        for (const auto &e : emitters) {
            n += e->alive;
        }
        return n;
    }
};

// pixman: the same actor premultiplied, one composite per particle.
struct sPixmanPeer {
    std::vector<uint32_t> target;
    std::vector<uint32_t> actorBits;
    pixman_image_t *dst = nullptr;
    pixman_image_t *actor = nullptr;

    sPixmanPeer() : target(size_t(kW) * kH, 0xFF000000u) {
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, target.data(), kW * 4);
        for (uint32_t p : ActorPixels()) {
            const uint32_t a = p >> 24;
            auto m = [a](uint32_t v) { return (v * a + 127) / 255; };
            actorBits.push_back(a << 24 | m((p >> 16) & 255) << 16 | m((p >> 8) & 255) << 8 |
                                m(p & 255));
        }
        actor =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kActor, kActor, actorBits.data(), kActor * 4);
        pixman_image_set_filter(actor, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(actor, PIXMAN_REPEAT_NONE);
    }
    ~sPixmanPeer() {
        pixman_image_unref(actor);
        pixman_image_unref(dst);
    }
    void Clear() { std::fill(target.begin(), target.end(), 0xFF000000u); }

    // The particle as our draw sees it: the tint the emitter packs, the turn
    // spin x age about the centre, the scale size.
    void Composite(const sParticleEmitter &e) {
        const float h = kActor / 2.0f;
        for (int i = 0; i < e.alive; ++i) {
            const sParticle &q = e.particles[i];
            const sColor c = sColorF{q.r, q.g, q.b, q.a}.ToARGB();
            const uint32_t a = uint32_t(c.A());
            const pixman_color_t tint = {uint16_t(c.R() * a * 257 / 255),
                                         uint16_t(c.G() * a * 257 / 255),
                                         uint16_t(c.B() * a * 257 / 255), uint16_t(a * 257)};
            pixman_image_t *mask = pixman_image_create_solid_fill(&tint);
            pixman_image_set_component_alpha(mask, 1);
            const double angle = double(q.spin) * double(q.age);
            const double s = q.size == 0.0f ? 1e-6 : double(q.size);
            const double cs = std::cos(angle) / s;
            const double sn = std::sin(angle) / s;
            auto fx = [](double v) { return pixman_fixed_t(std::lround(v * 65536.0)); };
            pixman_transform_t t;
            t.matrix[0][0] = fx(cs);
            t.matrix[0][1] = fx(sn);
            t.matrix[0][2] = fx(-(cs * q.x + sn * q.y) + h);
            t.matrix[1][0] = fx(-sn);
            t.matrix[1][1] = fx(cs);
            t.matrix[1][2] = fx(-(-sn * q.x + cs * q.y) + h);
            t.matrix[2][0] = 0;
            t.matrix[2][1] = 0;
            t.matrix[2][2] = pixman_fixed_1;
            pixman_image_set_transform(actor, &t);
            const int half = int(std::ceil(std::fabs(s) * h * 1.4143)) + 1;
            const int x = int(q.x) - half;
            const int y = int(q.y) - half;
            pixman_image_composite32(PIXMAN_OP_ADD, actor, mask, dst, x, y, 0, 0, x, y, 2 * half,
                                     2 * half);
            pixman_image_unref(mask);
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    int steps = 200;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--steps") == 0 && value) {
            steps = std::max(10, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--runs") == 0 && value) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--size") == 0 && value) {
            g_size = std::max(0.01f, float(std::atof(argv[++i])));
        } else if (std::strcmp(argv[i], "--alpha") == 0) {
            g_alpha = true;
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            g_frames = true;
        } else {
            std::fprintf(stderr, "usage: bench_effects [--steps N] [--runs N] [--size S] "
                                 "[--alpha] [--frames]\n");
            return 2;
        }
    }

    sHeadlessConfig config;
    auto backend = std::make_unique<CHeadlessBackend>(config);
    platSetBackend(std::move(backend));
    sPlatWindowDesc desc;
    desc.title = u"bench_effects";
    desc.clientWidth = kW;
    desc.clientHeight = kH;
    desc.wndProc = platDefWindowProc;
    if (platCreateWindow(desc) == nullptr || grInit(kW, kH, 32, 0, 0, nullptr) != kGrInitOk) {
        std::fprintf(stderr, "bench_effects: no drawing device\n");
        return 1;
    }
    grInstallSpriteHooks();
    auto scene = std::make_unique<sScene>();
    if (!scene->Init()) {
        std::fprintf(stderr, "bench_effects: the actor image cannot be made\n");
        return 1;
    }
    sPixmanPeer pixman;
    auto weather = std::make_unique<sWeatherBench>();
    if (!weather->Init()) {
        std::fprintf(stderr, "bench_effects: the weather pictures cannot be made\n");
        return 1;
    }

    double bestUpdate = 1e9;
    double bestDraw = 1e9;
    double bestPixman = 1e9;
    int alive = 0;
    for (int run = 0; run < runs; ++run) {
        double update = 0;
        double draw = 0;
        double peer = 0;
        for (int s = 0; s < steps; ++s) {
            grGetDevice()->Clear(0, nullptr, DRAWCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            pixman.Clear();
            const auto t0 = Clock::now();
            scene->Update();
            const auto t1 = Clock::now();
            scene->Draw();
            const auto t2 = Clock::now();
            for (const auto &e : scene->emitters) {
                pixman.Composite(*e);
            }
            const auto t3 = Clock::now();
            grEndScene(nullptr, nullptr);
            update += Seconds(t0, t1);
            draw += Seconds(t1, t2);
            peer += Seconds(t2, t3);
            alive += scene->Alive();
        }
        bestUpdate = std::min(bestUpdate, update / steps);
        bestDraw = std::min(bestDraw, draw / steps);
        bestPixman = std::min(bestPixman, peer / steps);
    }
    double bestWeather = 1e9;
    int weatherAlive = 0;
    for (int run = 0; run < runs; ++run) {
        double spent = 0;
        for (int s = 0; s < steps; ++s) {
            grGetDevice()->Clear(0, nullptr, DRAWCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            const auto t0 = Clock::now();
            weather->Update();
            grBeginScene();
            weather->Draw();
            grFlushBatch();
            spent += Seconds(t0, Clock::now());
            grEndScene(nullptr, nullptr);
            weatherAlive += weather->Alive();
        }
        bestWeather = std::min(bestWeather, spent / steps);
    }
    if (g_frames) {
        const std::vector<uint32_t> &ours =
            static_cast<CHeadlessBackend *>(platGetBackend())->LastFrame();
        drawWritePng("effects_ours.png", ours.data(), kW, kH, kW);
        drawWritePng("effects_pixman.png", pixman.target.data(), kW, kH, kW);
    }
    const double us = 1e6;
    std::printf("\n"); // after the engine's own start-up messages
    const double sceneTime = bestUpdate + bestDraw;
    std::printf("particles live per step: %.0f (%d emitters), size %.2f, %s, %d steps x %d "
                "runs\n",
                double(alive) / double(steps * runs), kEmitters, double(g_size),
                g_alpha ? "alpha blended" : "additive", steps, runs);
    const sDrawStats &shapes = grGetDevice()->Stats();
    const double drawn = double(steps * runs);
    std::printf("shapes per step: %.0f quads, %.0f triangles, %.0f rectangles\n",
                double(shapes.quads) / drawn, double(shapes.triangles) / drawn,
                double(shapes.fastRects) / drawn);
    std::printf("%-8s %12s %12s %8s\n", "name", "ours (us)", "pixman (us)", "ratio");
    std::printf("%-8s %12.1f %12s %8s\n", "update", bestUpdate * us, "-", "-");
    std::printf("%-8s %12.1f %12.1f %8.3f\n", "draw", bestDraw * us, bestPixman * us,
                bestDraw / bestPixman);
    std::printf("%-8s %12.1f %12s %8.3f\n", "scene", sceneTime * us, "-",
                sceneTime / double(kStep));
    std::printf("%-8s %12.1f %12s %8.3f   (%.0f particles)\n", "weather", bestWeather * us, "-",
                bestWeather / double(kStep), double(weatherAlive) / double(steps * runs));
    const bool ok = bestDraw <= bestPixman && sceneTime <= 0.25 * double(kStep) &&
                    bestWeather <= 0.15 * double(kStep);
    std::fprintf(stderr, "requirement (draw ratio <= 1.0, scene <= 0.25, weather <= 0.15): %s\n",
                 ok ? "met" : "NOT met");
    weather.reset();
    scene.reset();
    grDone(0);
    platShutdown();
    return ok ? 0 : 1;
}
