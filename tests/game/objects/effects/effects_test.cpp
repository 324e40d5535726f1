// The effect base, the named prototypes and the moving and cascade effects,
// loaded from effect sections and particle files in the test's folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/gfx/sprite_base.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/screen_effects.h"
#include "tests/game/objects/effects/fx_fixtures.h"

namespace {

using namespace FxManager;
using fxtest::FxTest;

// Gives the tests a particle sheet and two particle files that differ only in lifetime: a burst
// that stops emitting after 0.5 s and one with lifetime -1 that emits until it is stopped.
class EffectTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        fxtest::WriteParticleSheet();
        fxtest::WriteParticleFile("fx/burst.bin", fxtest::BurstParams());
        sEmitterParams endless = fxtest::BurstParams();
        endless.lifetime = -1.0f;
        fxtest::WriteParticleFile("fx/endless.bin", endless);
    }
    // Loads an effect of class T from the section "e" of the given text.
    template <class T> std::unique_ptr<T> Load(const std::string &section) {
        // Each call overwrites fx.ini, which is fine because the effects loaded earlier have
        // already read it. The class comes from T and not from a type key. Sub-effect sections
        // must be named eFx0, eFx1 and so on to belong to "e".
        fxtest::WriteText("fx.ini", "[e]\n" + section);
        auto effect = std::make_unique<T>();
        effect->Load("fx.ini", "e");
        return effect;
    }
};

TEST_F(EffectTest, BaseKeysSetActorEmitterAndPosition) {
    // Each row gives the keys and the values they must lead to. The lifetimes show the precedence:
    // the particle file says 0.5, lifeTime=2.5 replaces it, and lifeTime=0 counts as not given, so
    // 0.5 stays.
    struct Case {
        const char *keys;
        float texX, texY, texW, texH;
        uint8_t blend;
        float lifetime;
        float x, y;
    } cases[] = {
        // The default sheet: one 32 x 32 cell, the third of the first row.
        {"path=fx/burst.bin\nactorSpriteX=64\n", 64, 0, 32, 32, 0x25, 0.5f, 0, 0},
        {"path=fx/burst.bin\nblendModeAlpha=1\nlifeTime=2.5\nx=10\ny=20\n", 0, 0, 32, 32, 0x65,
         2.5f, 10, 20},
        {"path=fx/burst.bin\nlifeTime=0\n", 0, 0, 32, 32, 0x25, 0.5f, 0, 0},
        // A named image shows the whole of it from the cell corner.
        {"path=fx/burst.bin\nactor=dot.png\nactorSpriteY=2\n", 0, 2, 16, 16, 0x25, 0.5f, 0, 0},
    };
    // Must exist before the last case loads, as that case names it as its actor image.
    fxtest::WritePng("dot.png", fxtest::SoftDot(16), 16);
    for (const Case &c : cases) {
        auto e = Load<cSimpleEffect>(c.keys);
        const sFxActor *a = e->Actor();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->sprite, nullptr) << c.keys;
        EXPECT_EQ(a->texX, c.texX) << c.keys;
        EXPECT_EQ(a->texY, c.texY) << c.keys;
        EXPECT_EQ(a->texW, c.texW) << c.keys;
        EXPECT_EQ(a->texH, c.texH) << c.keys;
        // The hot spot is half the cell width, so a particle is centred horizontally on its
        // position: 16 for a 32 pixel cell, 8 for the 16 pixel dot.
        EXPECT_EQ(a->hotX, c.texW / 2) << c.keys;
        EXPECT_EQ(a->state, (sDrawState{4, 4, 1, c.blend, 15})) << c.keys;
        EXPECT_EQ(e->GetLifetime(), c.lifetime) << c.keys;
        EXPECT_EQ(e->GetEmission(), 200);
        EXPECT_EQ(e->GetPosition(), (sPointF{c.x, c.y})) << c.keys;
        // The emitter stands at the loaded position before any Start.
        EXPECT_EQ(e->Emitter()->curX, c.x);
    }
}

TEST_F(EffectTest, MissingSectionGivesAnEffectThatShowsNothing) {
    // The section has no keys, so no particle file is named, the emission is 0 and ten updates
    // bring no particle to life.
    auto e = Load<cSimpleEffect>("");
    e->Start(100, 100);
    for (int i = 0; i < 10; ++i) {
        e->Update(0.025f);
    }
    EXPECT_FALSE(e->IsAlive());
    EXPECT_EQ(e->GetEmission(), 0);
    // A missing actor image: the effect runs and draws nothing.
    auto f = Load<cSimpleEffect>("actor=nothere.png\npath=fx/burst.bin\n");
    EXPECT_EQ(f->Actor()->sprite, nullptr);
    EXPECT_EQ(f->Actor()->texW, 0);
    f->Start(100, 100);
    // At 200 particles per second this single step emits about 20, so the effect is alive although
    // the frame below stays black. Simulation does not depend on having a sprite.
    f->Update(0.1f);
    EXPECT_TRUE(f->IsAlive());
    EXPECT_EQ(fxtest::LitPixels(DrawFrame([&] { f->Draw(); })), 0);
}

TEST_F(EffectTest, StartFiresAtThePointOrInPlace) {
    auto proto = Load<cSimpleEffect>("path=fx/burst.bin\n");
    // The rows differ in which y decides. With a stored y of 50 and a start at (30, 40), the
    // position becomes y 40 and the emitter fires there. With a stored y of -100 and a start at
    // (30, -1), the given point is ignored and the emitter fires at the stored (7, -100).
    struct Case {
        float storedY; // set by SetPosition before Start
        float x, y;    // Start's arguments
        float emitX, emitY;
        float keptY;
    } cases[] = {
        {0, 300, -1000, 300, -1000, 0}, // negative y: position kept, fired at the point
        {50, 30, 40, 30, 40, 40},
        // A stored y of -100 or less fires where the emitter stands, unless the
        // point given replaces the position first.
        {-100, 30, -1, 7, -100, -100},
        {-150, 30, -5, 7, -150, -150},
        {-150, 30, 40, 30, 40, 40},
    };
    for (const Case &c : cases) {
        cSimpleEffect copy(*proto);
        EXPECT_EQ(copy.GetPosition(), (sPointF{0, 0}));
        // The stored x of 7 appears in no Start argument, so an emitter found at x 7 proves that
        // it fired from the stored position.
        copy.SetPosition(7, c.storedY);
        copy.Start(c.x, c.y);
        EXPECT_EQ(copy.Emitter()->curX, c.emitX) << c.storedY;
        EXPECT_EQ(copy.Emitter()->curY, c.emitY) << c.storedY;
        EXPECT_EQ(copy.Emitter()->prevY, c.emitY) << "no streak";
        EXPECT_EQ(copy.GetPosition().y, c.keptY) << c.storedY;
        EXPECT_EQ(copy.Emitter()->age, 0.0f);
    }
}

TEST_F(EffectTest, CopiesRunApartAndThePrototypeOutlivesThem) {
    auto proto = Load<cSimpleEffect>("path=fx/burst.bin\n");
    const sFxActor *actor = proto->Actor();
    CBaseSprite *sprite = actor->sprite;
    // Taken before any copy exists. If a copy added or dropped a reference without balancing it on
    // destruction, the three rounds below would change the count.
    const int refs = sprite->refCount;
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<cSimpleEffect> copy(proto->Clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Actor(), actor) << "copies draw with the prototype's actor";
        copy->Start(50, 50);
        copy->Update(0.1f);
        EXPECT_TRUE(copy->IsAlive());
        EXPECT_FALSE(proto->IsAlive()) << "the prototype is untouched";
        EXPECT_GT(fxtest::LitPixels(DrawFrame([&] { copy->Draw(); })), 0);
    }
    EXPECT_EQ(sprite->refCount, refs);
    // Runs after the copies are destroyed, so it would fail if one of them had taken the shared
    // actor or its sprite with it.
    proto->Start(50, 50);
    proto->Update(0.1f);
    EXPECT_GT(fxtest::LitPixels(DrawFrame([&] { proto->Draw(); })), 0);
}

TEST_F(EffectTest, StopWithAndWithoutParticles) {
    auto e = Load<cSimpleEffect>("path=fx/endless.bin\n");
    e->Start(50, 50);
    e->Update(0.1f);
    // Ends the emission but keeps the roughly 20 particles born in the 0.1 s update. They go on
    // moving, and Update now returns 1 because nothing more will be emitted.
    e->Stop(false);
    EXPECT_TRUE(e->IsAlive());
    EXPECT_EQ(e->Update(0.025f), 1);
    // With true the living particles are dropped too, so the effect is dead at once without
    // another update.
    e->Stop(true);
    EXPECT_FALSE(e->IsAlive());
    EXPECT_FALSE(e->HasParticles());
}

TEST_F(EffectTest, SpreadAndSnow) {
    auto spread = Load<cSpreadEffect>("path=fx/endless.bin\nspreadX=100\nspreadY=10\n");
    spread->Start(200, 100);
    // The emitter is put at a new random place in each update, so the range is checked every time.
    // It starts at the effect's position and excludes its far end: 200 up to but not including 300
    // in x.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(spread->Update(0.025f), 1);
        const sParticleEmitter *em = spread->Emitter();
        EXPECT_GE(em->curX, 200.0f);
        EXPECT_LT(em->curX, 300.0f);
        EXPECT_GE(em->curY, 100.0f);
        EXPECT_LT(em->curY, 110.0f);
    }
    // Snow replaces values from its particle file: the burst's 200 particles per second become 3
    // and its 0.5 s lifetime becomes 100000 s. The maxY of 768 ends flakes at that height instead
    // of the default 1000.
    auto snow = Load<cSnow>("path=fx/burst.bin\nspreadX=1024\n");
    const sParticleEmitter *em = snow->Emitter();
    EXPECT_EQ(em->params.emission, 3);
    EXPECT_EQ(em->params.particleLifeMin, 100.0f);
    EXPECT_EQ(em->params.particleLifeMax, 100.0f);
    EXPECT_EQ(em->params.lifetime, 100000.0f);
    EXPECT_EQ(em->maxY, 768.0f);
    std::unique_ptr<cSimpleEffect> copy(snow->Clone());
    EXPECT_NE(dynamic_cast<cSnow *>(copy.get()), nullptr);
}

TEST_F(EffectTest, MovingFlightsArrive) {
    auto moving = Load<cMovingEffect>("path=fx/endless.bin\n");
    // from = to arrives in the first update.
    moving->StartMove(sPointF{40, 40}, sPointF{40, 40}, 40, 40);
    EXPECT_EQ(moving->Update(0.025f), 1);
    EXPECT_FALSE(moving->IsMoving());
    // Half a second at speed 1, whatever the length.
    moving->StartMove(sPointF{0, 0}, sPointF{400, 200}, 0, 0);
    int steps = 0;
    while (moving->IsMoving() && steps < 100) {
        moving->Update(0.025f);
        ++steps;
    }
    // The step that would land on the end point is already within one step
    // of it.
    EXPECT_EQ(steps, 19);
    EXPECT_EQ(moving->GetPosition(), (sPointF{400, 200}));
    EXPECT_EQ(moving->Emitter()->curX, 400.0f);
    EXPECT_EQ(moving->Update(0.025f), 0) << "not moving";

    // The random flight rises from the lower band to the upper one.
    moving->Start(0, -1000);
    EXPECT_TRUE(moving->IsMoving());
    EXPECT_GE(moving->GetFrom().y, 443.0f);
    EXPECT_LE(moving->GetFrom().y, 718.0f);
    EXPECT_GE(moving->GetTo().y, 50.0f);
    EXPECT_LE(moving->GetTo().y, 325.0f);
    EXPECT_EQ(moving->GetPosition(), moving->GetFrom());
}

TEST_F(EffectTest, BezierFlightEndsNearItsEnd) {
    auto bezier = Load<cBezierEffect>("path=fx/endless.bin\n");
    // A straight flight of 50 pixels: within 3 pixels of its end at t = 0.95.
    bezier->SetFrom(sPointF{0, 0});
    bezier->SetControl(sPointF{25, 0});
    bezier->SetTo(sPointF{50, 0});
    bezier->Start(0, -1000);
    int steps = 0;
    int result = 0;
    while (result == 0 && steps < 100) {
        result = bezier->Update(0.025f);
        ++steps;
    }
    EXPECT_EQ(result, 1);
    // Time is the curve parameter here, so 38 steps of 0.025 give t = 0.95 and x = 0.095 * 25 +
    // 0.9025 * 50 = 47.5, which is 2.5 pixels from the end. One step earlier x is 46.25, still
    // 3.75 away.
    EXPECT_EQ(steps, 38);
    EXPECT_FALSE(bezier->IsMoving());
    // Unlike the straight flight, this one does not jump to its end point on arrival; it stays
    // where the last step left it.
    EXPECT_NEAR(bezier->GetPosition().x, 47.5f, 0.01f);
    EXPECT_EQ(bezier->Update(0.025f), 0) << "not moving";
    // An arch passes its top at t = 0.5.
    bezier->SetFrom(sPointF{0, 100});
    bezier->SetControl(sPointF{100, 0});
    bezier->SetTo(sPointF{200, 100});
    bezier->Start(0, -1000);
    // 20 steps reach t = 0.5, where the weights are 0.25, 0.5 and 0.25: x = 0.5 * 100 + 0.25 * 200
    // = 100 and y = 0.25 * 100 + 0.25 * 100 = 50. The curve rises only half-way to its control
    // point.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(bezier->Update(0.025f), 0);
    }
    EXPECT_NEAR(bezier->GetPosition().x, 100.0f, 0.01f);
    EXPECT_NEAR(bezier->GetPosition().y, 50.0f, 0.01f);
    EXPECT_NEAR(bezier->Emitter()->curY, 50.0f, 0.01f);
}

TEST_F(EffectTest, RocketWobblesUpInOneSecond) {
    auto rocket = Load<cDecreaseSinEffect>("path=fx/endless.bin\namplitude=30\nfrequency=3\n");
    rocket->Start(0, -1000);
    EXPECT_TRUE(rocket->IsMoving());
    // Start picks the end points, so they can be read only after it and before the next Start
    // replaces them.
    const sPointF from = rocket->GetFrom();
    const sPointF to = rocket->GetTo();
    int steps = 0;
    while (rocket->IsMoving() && steps < 100) {
        rocket->Update(0.025f);
        ++steps;
    }
    // Forty steps of 0.025 add up to one second, but the float sum may fall just short of it, so
    // one more step is allowed.
    EXPECT_GE(steps, 40) << "one second of travel, then the arrival";
    EXPECT_LE(steps, 41);
    // The wobble has died down to under a pixel at the end.
    EXPECT_NEAR(rocket->Emitter()->curX, to.x, 1.0f);
    EXPECT_NEAR(rocket->Emitter()->curY, to.y, 1.0f);
    EXPECT_NE(from, to);
    // A second Start while moving does nothing; after arriving it flies again.
    rocket->Start(0, -1000);
    EXPECT_TRUE(rocket->IsMoving());
    const sPointF next = rocket->GetFrom();
    rocket->Start(0, -1000);
    EXPECT_EQ(rocket->GetFrom(), next);
}

TEST_F(EffectTest, WaveGrowsAndFades) {
    fxtest::WritePng("ring.png", fxtest::SoftDot(8), 8);
    auto wave = Load<cWaveEffect>("sprite=ring.png\n");
    // A wave is a single growing sprite and has no particle emitter, so code that handles effects
    // in general must expect null from Emitter().
    EXPECT_EQ(wave->Emitter(), nullptr);
    EXPECT_FALSE(wave->HasParticles());
    wave->Start(128, 96);
    EXPECT_EQ(wave->CurrentScale(), 1.0f);
    const int small = fxtest::LitPixels(DrawFrame([&] { wave->Draw(); }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(wave->Update(0.025f), 1);
    }
    // The scale goes from 1 to 8 in one second, so after 20 steps, or 0.5 s, it is 1 + 7 * 0.5 =
    // 4.5.
    EXPECT_NEAR(wave->CurrentScale(), 4.5f, 1e-3f);
    EXPECT_GT(fxtest::LitPixels(DrawFrame([&] { wave->Draw(); })), small);
    for (int i = 0; i < 30; ++i) {
        wave->Update(0.025f);
    }
    EXPECT_FALSE(wave->IsRunning());
    // By now 1.25 s have passed. The scale is held at 8 and does not grow on to 9.75, and the
    // finished wave draws nothing.
    EXPECT_EQ(wave->CurrentScale(), 8.0f);
    EXPECT_EQ(fxtest::LitPixels(DrawFrame([&] { wave->Draw(); })), 0);
    std::unique_ptr<cSimpleEffect> copy(wave->Clone());
    EXPECT_FALSE(static_cast<cWaveEffect *>(copy.get())->IsRunning());
}

// Three sub-effects with three ways to hand over: a delay of -1 waits until the sub-effect runs
// out, 0.25 waits for that time, and a missing delay holds. The sections start with "e" to match
// the one the fixture's Load writes.
const char *const kCascade = "fxCount=3\n"
                             "[eFx0]\npath=fx/burst.bin\nlifeTime=0.125\ndelay=-1\n"
                             "[eFx1]\ntype=spread\npath=fx/burst.bin\ndelay=0.25\n"
                             "offsetX=10.9\noffsetY=-5.5\n"
                             "[eFx2]\ntype=wave\n";

TEST_F(EffectTest, CascadeStepsThroughItsSubEffects) {
    auto c = Load<cCascadeEffect>(kCascade);
    ASSERT_EQ(c->Count(), 3);
    EXPECT_EQ(typeid(*c->Sub(0)), typeid(cSimpleEffect));
    EXPECT_NE(dynamic_cast<cSpreadEffect *>(c->Sub(1)), nullptr);
    EXPECT_NE(dynamic_cast<cWaveEffect *>(c->Sub(2)), nullptr);
    // The fraction is cut off towards zero, so 10.9 gives 10 and -5.5 gives -5, not -6.
    EXPECT_EQ(c->Offset(1), (sPointF{10, -5})) << "offsets are whole numbers";
    EXPECT_EQ(c->Delay(2), 100000.0f) << "a missing delay holds";
    c->Start(100, 100);
    int step = 0;
    std::string trace;
    while (c->IsRunning() && step < 200) {
        // Update returns the index of the current sub-effect after any hand-over, recorded here as
        // a digit. The step of 1/32 s is exact in binary, so the sums carry no rounding. The
        // fourth update reaches 0.125 s and already returns 1. Eight more bring the spread effect
        // to exactly 0.25 s, which is not enough, and the ninth moves on to 2.
        trace += char('0' + c->Update(0.03125f));
        ++step;
    }
    // Sub-effect 0 runs out after 0.125 s and hands over at once; the spread
    // effect reports 1 in every update and hands over once more than 0.25 s
    // have passed on it.
    EXPECT_EQ(trace.substr(0, 14), "00011111111122");
    EXPECT_TRUE(c->IsRunning()) << "the wave never reports 0, but its delay holds";
    // The start point plus the whole-number offset: 100 + 10. The previous position is set as
    // well, so no streak leads in from elsewhere.
    EXPECT_EQ(c->Sub(1)->Emitter()->prevX, 110.0f) << "started at the offset";
    c->SetCurrent(3);
    EXPECT_EQ(c->GetCurrent(), 2) << "an index beyond the sub-effects does nothing";
    c->SetCurrent(-1);
    EXPECT_EQ(c->GetCurrent(), 2);
    // Going back to a sub-effect that has already run out starts it again from age 0.
    c->SetCurrent(0);
    EXPECT_EQ(c->GetCurrent(), 0);
    EXPECT_EQ(c->Sub(0)->Emitter()->age, 0.0f) << "the new current sub-effect started";
}

TEST_F(EffectTest, CascadeWithoutDelayStaysOnItsFirstSubEffect) {
    auto c = Load<cCascadeEffect>("fxCount=2\n[eFx0]\npath=fx/burst.bin\n[eFx1]\n"
                                  "path=fx/burst.bin\n");
    c->Start(10, 10);
    // Five seconds pass while the burst emits for only 0.5 s. Without a delay of -1, running out
    // is no reason to move on, so the index stays 0.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(c->Update(0.025f), 0);
    }
    EXPECT_TRUE(c->IsRunning());
}

TEST_F(EffectTest, CascadeCopiesKeepTheirClass) {
    auto fire = Load<cTotemFire>(kCascade);
    fire->Start(5, 5);
    // Longer than the 0.125 s of sub-effect 0, so the original is under way when it is cloned. The
    // clone must still begin stopped and at index 0.
    fire->Update(0.2f);
    std::unique_ptr<cSimpleEffect> copy(fire->Clone());
    auto *c = dynamic_cast<cTotemFire *>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsRunning());
    EXPECT_EQ(c->GetCurrent(), 0);
    ASSERT_EQ(c->Count(), 3);
    EXPECT_NE(dynamic_cast<cSpreadEffect *>(c->Sub(1)), nullptr);
    EXPECT_NE(dynamic_cast<cWaveEffect *>(c->Sub(2)), nullptr);
    // The sub-effects are copied, so two cascades do not disturb each other, while the actors they
    // draw with stay shared.
    EXPECT_NE(c->Sub(0), fire->Sub(0));
    EXPECT_EQ(c->Sub(0)->Actor(), fire->Sub(0)->Actor());
}

TEST_F(EffectTest, MultiEffectStartsEverySubEffectAtItsOffset) {
    auto m = Load<cMultiEffect>(kCascade);
    // The spread is passed on to sub-effects of the spread class. The section sets none, so the
    // range checked after the update comes from this call.
    m->SetSpread(50, 0);
    m->Start(100, 100);
    EXPECT_EQ(m->Sub(0)->Emitter()->curX, 100.0f);
    EXPECT_EQ(m->Sub(1)->Emitter()->curX, 110.0f);
    EXPECT_EQ(m->Sub(1)->Emitter()->curY, 95.0f);
    EXPECT_EQ(m->Update(0.025f), 1);
    // The range begins at the start point plus the sub-effect's offset, 110, and is 50 wide.
    EXPECT_GE(m->Sub(1)->Emitter()->curX, 110.0f);
    EXPECT_LT(m->Sub(1)->Emitter()->curX, 160.0f);
    // Sub-effect 0 is the current one and has no offset, so it lands exactly on the given point.
    m->SetPosition(300, 300);
    EXPECT_EQ(m->Sub(0)->Emitter()->curX, 300.0f) << "the offset of the current one";
}

TEST_F(EffectTest, ShamanBridgeBendsItsBezierSubEffect) {
    auto s = Load<cShamanEffect>("fxCount=1\n[eFx0]\ntype=bezier\npath=fx/endless.bin\n"
                                 "delay=-1\n");
    auto *b = dynamic_cast<cBezierEffect *>(s->Sub(0));
    ASSERT_NE(b, nullptr);
    // The middle point is the control point of the curve, not a point on it. At t = 0.5 the bridge
    // passes y = 0.5 * -50 = -25.
    s->SetBridge(sPointF{0, 0}, sPointF{50, -50}, sPointF{100, 0});
    EXPECT_EQ(b->GetFrom(), (sPointF{0, 0}));
    EXPECT_EQ(b->GetTo(), (sPointF{100, 0}));
    // The negative y keeps the points set by SetBridge.
    s->Start(0, -1000);
    s->Update(0.5f);
    EXPECT_NEAR(b->GetPosition().x, 50.0f, 0.01f);
    EXPECT_NEAR(b->GetPosition().y, -25.0f, 0.01f);
}

TEST_F(EffectTest, ManagerLoadsEveryPrototypeAndReleasesTwice) {
    std::string ini;
    // Each slot gets the same small section, so the class checks below depend on what the manager
    // creates for a slot, not on the data.
    for (int i = 0; i < kEffectCount; ++i) {
        ini += std::string("[") + EffectSectionName(i) + "]\npath=fx/burst.bin\n";
    }
    fxtest::WriteText("effects.ini", ini);
    LoadEffects("effects.ini");
    EXPECT_NE(dynamic_cast<cTotemFire *>(GetEffect(kTotemFire)), nullptr);
    EXPECT_NE(GetTotemWalkingFire(), nullptr);
    EXPECT_NE(dynamic_cast<cSpreadEffect *>(GetEffect(kBuildingWarmed)), nullptr);
    EXPECT_NE(dynamic_cast<cSnow *>(GetEffect(kSnow)), nullptr);
    EXPECT_NE(dynamic_cast<cMultiEffect *>(GetEffect(kGates)), nullptr);
    EXPECT_NE(dynamic_cast<cShamanEffect *>(GetEffect(kShamanBridge)), nullptr);
    EXPECT_NE(dynamic_cast<cSpreadEffect *>(GetEffect(kMedalFly)), nullptr);
    // The fireworks are not a cSimpleEffect slot; GetFireWorks is the way to reach them.
    EXPECT_EQ(GetEffect(kFireWorks), nullptr);
    EXPECT_NE(GetFireWorks(), nullptr);
    EXPECT_NE(GetComicsFireWorks(), nullptr);
    EXPECT_NE(GetTaskEffect(), nullptr);
    EXPECT_EQ(GetEffect(kBonusAppear)->GetEmission(), 200);
    EXPECT_STREQ(EffectSectionName(kDiamondsHornFin), "DiamondsHornFin");
    // The shared level effects run with their slots filled.
    GetEffect(kLightning)->Start(100, 100);
    for (int i = 0; i < 4; ++i) {
        UpdateLevelEffects(0.025f);
    }
    EXPECT_TRUE(GetEffect(kLightning)->IsAlive());
    EXPECT_GT(fxtest::LitPixels(DrawFrame([] { DrawLevelEffects(); })), 0);
    ReleaseEffects();
    EXPECT_EQ(GetEffect(kLightning), nullptr);
    EXPECT_EQ(GetFireWorks(), nullptr);
    // The first release empties the slots, so a second one finds nothing to free. Updating and
    // drawing must also accept empty slots.
    ReleaseEffects();
    UpdateLevelEffects(0.025f); // empty slots are skipped
    DrawFrame([] {
        DrawLevelEffects();
        DrawTaskEffect();
    });
}

} // namespace
