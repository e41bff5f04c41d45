#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::BodyDef;
using platform::BodyType;
using platform::Group;
using platform::PhysicsWorld;
using platform::Point;

constexpr double pi = 3.14159265358979323846;

struct World : ::testing::Test {
    std::shared_ptr<Group> layer = Group::create();
    PhysicsWorld world{{0, 10}};

    // A picture at (x, y) with a body of the given definition.
    std::pair<platform::DisplayPtr, platform::BodyPtr> add(double x, double y, BodyDef def)
    {
        auto object = platform::Rect::create(layer.get(), 10, 10);
        object->set_position(x, y);
        return {object, world.add_body(object, def)};
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world.step();
    }
    static BodyDef circle(double radius, BodyType type = BodyType::Dynamic)
    {
        BodyDef d;
        d.type = type;
        d.radius = radius;
        return d;
    }
    static BodyDef box(double half_w, double half_h, BodyType type = BodyType::Static)
    {
        BodyDef d;
        d.type = type;
        d.polygon = {{-half_w, -half_h}, {half_w, -half_h}, {half_w, half_h}, {-half_w, half_h}};
        return d;
    }
};

TEST_F(World, FreeFallInContentUnitsAndThePictureFollows)
{
    auto [ball, body] = add(100, 0, circle(5));
    steps(60);
    // One second at 10 m/s²: 10 m/s = 300 u/s, and about 5 m = 150 u down (semi-implicit Euler overshoots a little).
    EXPECT_NEAR(body->velocity().y, 300, 0.5);
    EXPECT_NEAR(body->position().y, 150, 3);
    EXPECT_DOUBLE_EQ(ball->y, body->position().y);
    EXPECT_NEAR(ball->x, 100, 1e-4); // Box2D keeps single precision
}

TEST_F(World, MassComesFromDensityOverSquareMetresSoScaledScreensWeighTheSame)
{
    struct Case { double ratio; };
    double first_mass = 0;
    for (const Case c : {Case{0.5}, Case{1}, Case{2}}) {
        BodyDef d = circle(25 * c.ratio);
        d.density = 200 / (c.ratio * c.ratio);
        auto [o, body] = add(0, 0, d);
        const double r_m = 25 * c.ratio / 30;
        EXPECT_NEAR(body->mass(), d.density * pi * r_m * r_m, 1e-2 * body->mass()) << c.ratio;
        if (first_mass == 0)
            first_mass = body->mass();
        EXPECT_NEAR(body->mass(), first_mass, 1e-3 * first_mass) << c.ratio;
    }
}

TEST_F(World, ImpulseInKilogramMetresPerSecondAtACentreOrOffCentrePoint)
{
    world.set_gravity({0, 0});
    auto [a, centre] = add(0, 0, circle(30));
    auto [b, edge] = add(200, 0, circle(30));
    const double m = centre->mass();
    centre->apply_impulse({0, -m}, {0, 0}); // 1 m/s up
    edge->apply_impulse({0, -m}, {230, 0}); // at the right edge: also a spin
    EXPECT_NEAR(centre->velocity().y, -30, 1e-3);
    EXPECT_NEAR(centre->angular_velocity(), 0, 1e-6);
    EXPECT_NEAR(edge->velocity().y, -30, 1e-3);
    // A solid disc: I = m r²/2, so ω = J r / I = 2 J / (m r) = 2 rad/s for r = 1 m; negative turns anticlockwise on screen.
    EXPECT_NEAR(edge->angular_velocity(), -2 * 180 / pi, 1e-2);
    steps(30);
    EXPECT_NEAR(a->y, -15, 0.5);
    EXPECT_LT(b->rotation, -50);
}

TEST_F(World, VelocitiesAndAnglesRoundTripInTheirUnits)
{
    world.set_gravity({0, 0});
    auto [o, body] = add(0, 0, circle(10));
    body->set_velocity({120, -60});
    body->set_angular_velocity(90);
    body->set_rotation(45);
    EXPECT_NEAR(body->velocity().x, 120, 1e-3);
    EXPECT_NEAR(body->velocity().y, -60, 1e-3);
    EXPECT_NEAR(body->angular_velocity(), 90, 1e-3);
    EXPECT_NEAR(body->rotation(), 45, 1e-4);
    steps(60);
    EXPECT_NEAR(o->x, 120, 0.01);
    EXPECT_NEAR(o->rotation, 135, 0.01);
}

TEST_F(World, ABallRestsOnTwoPegsWithoutSleeping)
{
    // The ball shelf's geometry: R = 25, s = R/6, pegs 2√(R s) to each side, the ball centre R − s above them.
    const double R = 25, s = R / 6, e = 2 * std::sqrt(R * s);
    world.set_gravity({0, 100});
    add(100 - e, 200, circle(s, BodyType::Static));
    add(100 + e, 200, circle(s, BodyType::Static));
    BodyDef d = circle(R);
    d.density = 200;
    auto [ball, body] = add(100, 200 - (R - s), d);
    steps(60);
    // Resting contact jitters by a fraction of a unit, far less than the 2 u of a "settled back" check.
    double worst_x = 0, worst_y = 0;
    for (int i = 0; i < 180; ++i) {
        world.step();
        worst_x = std::max(worst_x, std::fabs(ball->x - 100));
        worst_y = std::max(worst_y, std::fabs(ball->y - (200 - (R - s))));
    }
    EXPECT_LT(worst_x, 0.5);
    EXPECT_LT(worst_y, 0.3);
    EXPECT_TRUE(body->alive());
}

TEST_F(World, SensorsAndMasksPassThroughAFloor)
{
    struct Case { bool sensor; std::uint16_t mask; bool passes; };
    const Case cases[] = {
        {false, 0xFFFF, false},
        {true, 0xFFFF, true},
        {false, 0xFFFF & ~0x0002, true}, // does not collide with the floor's category
    };
    for (const auto& c : cases) {
        PhysicsWorld w({0, 10});
        auto floor = platform::Rect::create(layer.get(), 10, 10);
        floor->set_position(0, 100);
        BodyDef fd = box(500, 10);
        fd.category = 0x0002;
        w.add_body(floor, fd);
        auto ball = platform::Rect::create(layer.get(), 10, 10);
        BodyDef bd = circle(10);
        bd.sensor = c.sensor;
        bd.mask = c.mask;
        w.add_body(ball, bd);
        for (int i = 0; i < 120; ++i)
            w.step();
        EXPECT_EQ(ball->y > 100, c.passes) << c.sensor << " " << c.mask;
    }
}

TEST_F(World, SensorAndFilterCanChangeAtRunTime)
{
    add(0, 100, box(500, 10));
    auto [ball, body] = add(0, 50, circle(10));
    steps(60);
    EXPECT_LT(ball->y, 100);
    body->set_sensor(true);
    EXPECT_TRUE(body->sensor());
    steps(60);
    EXPECT_GT(ball->y, 120);
}

TEST_F(World, CollisionListenersRunAfterTheStepAndMayRemoveBodies)
{
    add(0, 100, box(500, 10));
    auto [ball, body] = add(0, 70, circle(10));
    int world_began = 0, own_began = 0;
    world.on_collision([&](const platform::Collision& c) { world_began += c.phase == platform::CollisionPhase::Began; });
    // The listener names the body by its address: a copy of its pointer would keep it alive for ever.
    body->on_collision([&, own = body.get()](const platform::Collision& c) {
        if (c.phase != platform::CollisionPhase::Began)
            return;
        ++own_began;
        EXPECT_EQ(c.self.get(), own);
        c.self->remove(); // outside Box2D's step: done at once
    });
    steps(60);
    EXPECT_EQ(world_began, 1);
    EXPECT_EQ(own_began, 1);
    EXPECT_FALSE(body->alive());
    EXPECT_EQ(world.body_count(), 1u);
    const double y = ball->y;
    steps(10);
    EXPECT_DOUBLE_EQ(ball->y, y); // the picture no longer follows a removed body
}

TEST_F(World, EachContactIsHeardOnceAcrossSteps)
{
    // Two balls dropped onto a floor and left resting: one Began each, however many steps follow, and no
    // Ended while they rest; then one Ended each once the floor is taken away.
    BodyDef ground = box(500, 10), ball = circle(10);
    ground.bounce = ball.bounce = 0; // Box2D bounces by the livelier of the two
    auto [floor, floor_body] = add(0, 100, ground);
    add(-100, 70, ball);
    add(100, 40, ball);
    int began = 0, ended = 0;
    world.on_collision([&](const platform::Collision& c) {
        began += c.phase == platform::CollisionPhase::Began;
        ended += c.phase == platform::CollisionPhase::Ended;
    });
    steps(180);
    EXPECT_EQ(began, 2);
    EXPECT_EQ(ended, 0);
    floor_body->set_position({0, 400});
    steps(10);
    EXPECT_EQ(began, 2);
    EXPECT_EQ(ended, 2);
}

TEST_F(World, RemovingThePictureRemovesItsBody)
{
    auto [ball, body] = add(0, 0, circle(10));
    ball->remove_self();
    steps(1);
    EXPECT_FALSE(body->alive());
    EXPECT_EQ(world.body_count(), 0u);
    body->apply_impulse({1, 1}, {0, 0}); // a dead handle is harmless
}

TEST_F(World, StoppedWorldHoldsStillAndGravityChangesAtRunTime)
{
    auto [ball, body] = add(0, 0, circle(10));
    world.stop();
    steps(30);
    EXPECT_DOUBLE_EQ(ball->y, 0);
    world.start();
    world.set_gravity({-10, 0});
    EXPECT_DOUBLE_EQ(world.gravity().x, -10);
    steps(60);
    EXPECT_NEAR(body->velocity().x, -300, 0.5);
    EXPECT_NEAR(ball->y, 0, 1e-6);
}

TEST_F(World, BodiesOutliveTheirWorldAsDeadHandles)
{
    platform::BodyPtr body;
    {
        PhysicsWorld w;
        auto o = platform::Rect::create(layer.get(), 1, 1);
        body = w.add_body(o, circle(1));
        EXPECT_TRUE(body->alive());
    }
    EXPECT_FALSE(body->alive());
    body->remove();
    EXPECT_EQ(body->position().x, 0);
}

TEST_F(World, SameStepsGiveTheSamePositions)
{
    auto run = [this] {
        PhysicsWorld w({0, 100});
        auto floor = platform::Rect::create(layer.get(), 1, 1);
        floor->set_position(0, 300);
        w.add_body(floor, box(400, 10));
        std::vector<platform::DisplayPtr> balls;
        for (int i = 0; i < 10; ++i) {
            auto o = platform::Rect::create(layer.get(), 1, 1);
            o->set_position(i * 7.0, i * -30.0);
            w.add_body(o, circle(12))->apply_impulse({i * 3.0, 0}, {i * 7.0 + 5, i * -30.0});
            balls.push_back(o);
        }
        for (int i = 0; i < 180; ++i)
            w.step();
        std::vector<double> out;
        for (auto& b : balls)
            out.insert(out.end(), {b->x, b->y, b->rotation});
        return out;
    };
    EXPECT_EQ(run(), run());
}

} // namespace
