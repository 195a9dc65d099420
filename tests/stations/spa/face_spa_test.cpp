// The sponge wash on mask patches and its rinse, the eyebrow tweezers and the nose strip.

#include "level/tool_rows.hpp"
#include "spa_fixture.hpp"
#include "stations/spa/sponge.hpp"
#include "stations/spa/tweezers_strip.hpp"

#include <functional>

namespace {

using velvetina::spa::Sponge;
using velvetina::spa::TweezersStrip;
using velvetina::test::SpaRig;

// The spa rig plus the face tools: the foam's lather and mask patches, dirt, shampoo drops,
// the shower's water, the tweezers with their brow patches, and the strip with the blackheads.
class FaceRig : public SpaRig {
public:
    static constexpr int kPatches = 5;
    static constexpr int kBrowPatches = 4;

    explicit FaceRig(const std::string& scene = "level0") : SpaRig(scene) {
        level3& L = *level;
        vel::GameObject& foam = *L.part<SpaShared>().foam;
        foam.child(0).setName("lather");  // the spa rig's foam patches stand for the sponge's lather
        maskPatches(object("patches", {}, &foam), kPatches);
        dirt = &spriteGroup("dust", 3);
        drops = &spriteGroup("shampooDrops", 2);
        L.part<Sponge>().dust.reset(dirt);
        L.part<Sponge>().shampooDrops.reset(drops);
        particles("water", L.part<Washing>().shower2.get());

        vel::GameObject& sponge = tool("sponge", {-5, -4, 0});
        sensor(sponge, "spongeCollider");
        sponge.getComponent<vel::BoxCollider>()->setEnabled(false);
        L.part<Sponge>().sponge.reset(&sponge);

        TweezersStrip& face = L.part<TweezersStrip>();
        vel::GameObject& tweezers = tool("twizer", {4, -4, 0});
        sensor(tweezers, "twizerCollider");
        particles("pluckSparkle", &tweezers);
        tweezers.getComponent<vel::BoxCollider>()->setEnabled(false);
        face.twizzer.reset(&tweezers);
        vel::GameObject& brows = object("maskTwizzer", {0, 2, 0});
        brows.setActive(false);
        maskPatches(brows, kBrowPatches);
        face.maskTwizzer.reset(&brows);
        face.eyeBrowT.reset(&spriteGroup("eyeBrowT", 2));

        vel::GameObject& strip = tool("strip", {6, -4, 0});
        strip.getComponent<vel::BoxCollider>()->setEnabled(false);
        face.strip.reset(&strip);
        vel::GameObject& heads = object("blackHeads", {0, 1, 0});
        heads.addComponent<vel::SpriteRenderer>();
        heads.addComponent<vel::BoxCollider>().setEnabled(false);
        object("usedStrip", {}, &heads).setActive(false);
        face.blackHeads.reset(&heads);

        L.completion->clip.path = "audio/chime.ogg";
        L.completion->loop = true;  // stays "playing" until the test stops it, so each play is seen
    }

    vel::GameObject& patches() { return level->part<SpaShared>().foam->child(1); }
    static bool maskOn(vel::GameObject& patch) { return patch.getComponent<vel::SpriteMask>()->enabled(); }
    static bool touchable(vel::GameObject& patch) { return patch.getComponent<vel::CircleCollider>()->enabled(); }
    vel::Vec3 bubblesAt() { return level->part<SpaShared>().bubbles->gameObject().transform().position(); }

    // The contact rows for `sensor` touching `other`, as a physics contact would run them.
    void contact(const std::string& sensorName, vel::GameObject& other) {
        vel::GameObject& self = object(sensorName);
        velvetina::ToolRowRegistry::global().forEachBegin([&](const velvetina::ContactRow& row) {
            if (row.self.matches(self) && row.other.matches(other)) row.call(*level, self, other);
            return true;
        });
        self.setActive(false);
    }

    vel::GameObject* dirt = nullptr;
    vel::GameObject* drops = nullptr;

private:
    void maskPatches(vel::GameObject& group, int count) {
        for (int i = 0; i < count; ++i) {
            vel::GameObject& p = object("patch" + std::to_string(i), {0.7f * i, 0, 0}, &group);
            p.setTag("mask");
            p.setActive(false);
            p.addComponent<vel::SpriteMask>().setEnabled(false);
            p.addComponent<vel::CircleCollider>().setEnabled(false);
        }
    }
    vel::GameObject& spriteGroup(const std::string& name, int count) {
        vel::GameObject& group = object(name);
        for (int i = 0; i < count; ++i) object(name + std::to_string(i), {}, &group).addComponent<vel::SpriteRenderer>();
        return group;
    }
};

float alphaOf(vel::GameObject& o) { return o.getComponent<vel::SpriteRenderer>()->color.a; }

// The sponge and the mask-patch shampoo need every patch; the rinse ends one patch early. Every
// contact switches its patch's mask and brings the bubbles to it.
TEST(SpongeStation, TheWashesNeedEveryPatchAndTheRinseAllButOne) {
    struct Case {
        const char* name;
        std::function<void(FaceRig&)> offer;
        std::function<void(FaceRig&, vel::GameObject&)> touch;
        bool maskAfterTouch;
        int needed;
    };
    const Case cases[] = {
        {"sponge", [](FaceRig& r) { r.level->startStation("spongeBlink"); },
         [](FaceRig& r, vel::GameObject& p) { r.level->part<Sponge>().spongeRub(p); }, true, FaceRig::kPatches},
        {"shampoo", [](FaceRig& r) { r.level->startStation("spongeBlink"); },
         [](FaceRig& r, vel::GameObject& p) { r.level->part<Sponge>().shampooApplyOld(p); }, true,
         FaceRig::kPatches},
        {"rinse", [](FaceRig& r) { r.level->startStation("showerBlink2"); },
         [](FaceRig& r, vel::GameObject& p) { r.level->part<Sponge>().showerApply2(p); }, false,
         FaceRig::kPatches - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaceRig rig("level6");  // its script hands the washes over to the rinse
        rig.countStation("groupCome1");
        c.offer(rig);
        rig.seconds(1.2);
        int& rinses = rig.countStation("showerBlink2");
        for (int i = 0; i < c.needed; ++i) {
            vel::GameObject& patch = rig.patches().child(i);
            ASSERT_TRUE(FaceRig::touchable(patch)) << i;
            c.touch(rig, patch);
            EXPECT_EQ(rig.bubblesAt(), patch.transform().position());
            if (i + 1 < c.needed) {
                EXPECT_EQ(FaceRig::maskOn(patch), c.maskAfterTouch) << i;
                EXPECT_FALSE(FaceRig::touchable(patch));
                EXPECT_NEAR(rig.meter->value, (i + 1.0f) / FaceRig::kPatches, 1e-5f);
                EXPECT_EQ(rinses, 0);
            }
        }
        EXPECT_FALSE(rig.meter->gameObject().activeSelf());
        EXPECT_TRUE(rig.level->completion->isPlaying());
        if (std::string(c.name) == "rinse") {
            for (auto& p : rig.patches().children()) EXPECT_FALSE(p->activeSelf());
            EXPECT_FALSE(rig.level->part<Sponge>().rinsingMaskPatches());
            EXPECT_FALSE(rig.level->part<SpaShared>().foam->child(0).activeSelf());
        } else {
            EXPECT_EQ(rinses, 1);
            for (auto& p : rig.patches().children()) EXPECT_TRUE(FaceRig::maskOn(*p));
        }
    }
}

TEST(SpongeStation, TheSpongeFadesTheShampooDropsAndClearsTheDirtAtItsEnd) {
    FaceRig rig;
    level3& L = *rig.level;
    L.startStation("spongeBlink");
    rig.seconds(0.2);
    // The rays circle the shampoo's slot, where the bottle stands.
    EXPECT_EQ(L.rays->parent(), L.part<Washing>().shampoo->parent());
    L.part<Sponge>().spongeRub(rig.patches().child(0));
    EXPECT_NEAR(alphaOf(rig.drops->child(1)), 1.0f - 1.0f / FaceRig::kPatches, 1e-5f);
    EXPECT_FLOAT_EQ(alphaOf(rig.dirt->child(0)), 1.0f);
    rig.countStation("showerBlink2");
    for (int i = 1; i < FaceRig::kPatches; ++i) L.part<Sponge>().spongeRub(rig.patches().child(i));
    for (auto* group : {rig.dirt, rig.drops})
        for (auto& sprite : group->children()) EXPECT_FLOAT_EQ(alphaOf(*sprite), 0.0f);
    EXPECT_TRUE(L.part<Sponge>().sponge->require<level3DragTool>().isStop);
}

// After the sponge, the shower's contacts rinse the mask patches; afterwards they are the foam's again.
TEST(SpongeStation, TheShowerRinsesTheMaskPatchesOnlyAfterTheSponge) {
    FaceRig rig;
    level3& L = *rig.level;
    vel::GameObject& foamPatch = SpaRig::patch(*L.part<SpaShared>().foam, 0);
    rig.contact("showerCollider2", foamPatch);
    EXPECT_EQ(L.salon().MaskCounter(), 1);  // the foam rinse counted it
    L.salon().restartCount();

    L.startStation("showerBlink2");
    rig.seconds(1.1);
    EXPECT_TRUE(SpaRig::offered(*L.part<Washing>().shower2));
    for (int i = 0; i < FaceRig::kPatches - 1; ++i) rig.contact("showerCollider2", rig.patches().child(i));
    EXPECT_EQ(L.salon().MaskCounter(), FaceRig::kPatches - 1);
    EXPECT_FALSE(L.part<Sponge>().rinsingMaskPatches());
    EXPECT_FALSE(rig.patches().child(0).activeSelf());
    // The rinse switched the shower's sensor off; picking the shower up turns it on again.
    vel::GameObject& shower = *L.part<Washing>().shower2;
    vel::GameObject& water = *shower.findChild("showerCollider2");
    EXPECT_FALSE(water.getComponent<vel::BoxCollider>()->enabled());
    EXPECT_FALSE(water.activeSelf()) << "the water stops with the rinse";
    L.salon().offerTool(shower);
    shower.require<level3DragTool>().onPointerDown();
    EXPECT_TRUE(water.getComponent<vel::BoxCollider>()->enabled());
    EXPECT_TRUE(water.activeSelf());
}

TEST(TweezersStation, PluckingNeedsEveryBrowPatchThenOffersTheStrip) {
    FaceRig rig("level6");  // its script hands the tweezers over to the strip
    rig.countStation("groupCome1");
    level3& L = *rig.level;
    TweezersStrip& face = L.part<TweezersStrip>();
    L.startStation("twizzerBlink");
    rig.seconds(1.1);
    EXPECT_TRUE(SpaRig::offered(*face.twizzer));
    int& strips = rig.countStation("stripBlink");
    L.rubSound->play();
    for (int i = 0; i < FaceRig::kBrowPatches - 1; ++i) face.twizzerApply(face.maskTwizzer->child(i));
    EXPECT_GT(rig.meter->value, 0.7f);
    EXPECT_EQ(strips, 0);  // a meter past 0.8 does not end it
    EXPECT_TRUE(FaceRig::maskOn(face.maskTwizzer->child(0)));
    EXPECT_TRUE(FaceRig::touchable(face.maskTwizzer->child(FaceRig::kBrowPatches - 1)));
    face.twizzerApply(face.maskTwizzer->child(FaceRig::kBrowPatches - 1));
    EXPECT_EQ(strips, 1);
    for (auto& brow : face.eyeBrowT->children()) EXPECT_FALSE(brow->activeSelf());
    EXPECT_FALSE(L.rubSound->isPlaying());
    EXPECT_TRUE(face.twizzer->require<level3DragTool>().isStop);
    EXPECT_EQ(face.twizzer->transform().localScale(), (vel::Vec3{0.4f, 0.4f, 0.4f}));
}

// The strip is pressed on once; the peel chimes twice, lifts the used strip and hands over.
TEST(StripStation, ThePeelRunsOnceWithTwoChimesAndHandsOverToTheGrids) {
    FaceRig rig("level6");  // its script hands the strip's end over to the grids
    rig.countStation("groupCome1");
    level3& L = *rig.level;
    TweezersStrip& face = L.part<TweezersStrip>();
    L.startStation("stripBlink");
    rig.seconds(1.1);
    EXPECT_TRUE(SpaRig::offered(*face.strip));

    int& grids = rig.countStation("dressGridCome");
    rig.contact("strip", *face.blackHeads);
    EXPECT_FALSE(face.strip->getComponent<vel::BoxCollider>()->enabled());  // no second contact
    vel::GameObject& used = face.blackHeads->child(0);
    rig.seconds(1.25);
    EXPECT_TRUE(used.activeSelf());
    EXPECT_FALSE(face.strip->activeSelf());
    EXPECT_FALSE(L.completion->isPlaying());
    rig.seconds(0.1);
    EXPECT_TRUE(L.completion->isPlaying());
    L.completion->stop();
    vel::Vec3 pressedAt = used.transform().position();
    rig.seconds(3.9);
    EXPECT_FALSE(L.completion->isPlaying());
    EXPECT_FALSE(face.blackHeads->getComponent<vel::SpriteRenderer>()->visible);
    rig.seconds(0.2);
    EXPECT_TRUE(L.completion->isPlaying());
    EXPECT_EQ(grids, 0);
    rig.seconds(0.2);
    EXPECT_NEAR(used.transform().position().y, pressedAt.y + 0.5f, 1e-3f);
    EXPECT_NEAR(used.transform().position().x, pressedAt.x + 10.0f, 1e-3f);
    rig.seconds(3.2);
    EXPECT_EQ(grids, 1);
    EXPECT_FALSE(used.activeSelf()) << "the peeled strip is not left at the screen's edge";
    EXPECT_NEAR(L.group1->transform().localPosition().x, -15.0f, 1e-3f);
}

}  // namespace
