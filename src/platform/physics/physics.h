#pragma once

#include "platform/display/display.h"
#include "platform/runtime/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Units of the physics facility: positions and sizes in content units (30 to the metre), gravity in
// m/s², velocities in content units per second, density in kg/m², impulses in kg·m/s, torque in N·m,
// angles in degrees and angular velocities in degrees per second.
inline constexpr double units_per_metre = 30;

enum class BodyType { Static, Dynamic, Kinematic };

// One body with one shape: a circle when radius > 0, otherwise the convex polygon (content units around
// the body's centre, at most 8 points).
struct BodyDef {
    BodyType type = BodyType::Dynamic;
    double radius = 0;
    std::vector<Point> polygon;
    double density = 1;
    double bounce = 0.2;
    double friction = 0.5;
    bool sensor = false;         // detects contacts but passes through everything
    std::uint16_t category = 0x0001;
    std::uint16_t mask = 0xFFFF; // the categories it collides with
    bool fixed_rotation = false;
    bool bullet = false;         // continuous collision against other dynamic bodies
};

class Body;
using BodyPtr = std::shared_ptr<Body>;

enum class CollisionPhase { Began, Ended };

struct Collision {
    CollisionPhase phase = CollisionPhase::Began;
    BodyPtr self;  // the body whose listener is called (the first body for the world's listener)
    BodyPtr other;
};

// Called after the step that saw the contact, outside Box2D: removing bodies here is safe.
using CollisionListener = std::function<void(const Collision&)>;

// A body of a PhysicsWorld, attached to a display object that follows it every step. The body lives in
// the object's parent coordinates: moving that parent moves the picture, not the physics.
class Body : public std::enable_shared_from_this<Body> {
public:
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // False once removed, once its display object was removed, or once the world is gone.
    bool alive() const { return body_ != nullptr; }
    DisplayPtr object() const { return object_.lock(); }

    Point position() const;
    void set_position(Point p);
    double rotation() const;
    void set_rotation(double degrees);
    Point velocity() const;
    void set_velocity(Point v);
    double angular_velocity() const;
    void set_angular_velocity(double degrees_per_second);
    void apply_impulse(Point impulse, Point at);
    void apply_torque(double newton_metres);
    double mass() const; // kg

    void set_sensor(bool sensor);
    bool sensor() const;
    void set_filter(std::uint16_t category, std::uint16_t mask);
    void set_type(BodyType type);
    BodyType type() const;

    void on_collision(CollisionListener listener) { listener_ = std::move(listener); }

    // Takes the body out of the world; during a step the removal waits for the step's end.
    void remove();

private:
    friend class PhysicsWorld;
    struct Private {};

public:
    Body(Private, void* world_impl, void* body, std::weak_ptr<DisplayObject> object);

private:
    void* world_ = nullptr;  // PhysicsWorld::Impl
    void* body_ = nullptr;   // b2Body
    std::weak_ptr<DisplayObject> object_;
    // The same object, for the step to move without taking a reference each frame (an atomic count
    // change once other threads exist): read only while object_ has not expired.
    DisplayObject* picture_ = nullptr;
    CollisionListener listener_;
};

// Time spent inside Box2D's step (steady clock), summed over every world of the process while `enabled`:
// benchmarks switch it on; the game does not pay for two clock readings a step.
struct PhysicsProfile {
    bool enabled = false;
    double step_seconds = 0;
    std::uint64_t steps = 0;
};

// A Box2D world stepped by its owner once per frame: 1/60 s, 8 velocity and 3 position iterations, no
// sleeping, so headless runs repeat exactly.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Point gravity = {0, 9.8});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static constexpr double step_seconds = 1.0 / 60.0;

    // The body starts where the object is (its x, y and rotation).
    BodyPtr add_body(const DisplayPtr& object, const BodyDef& def);

    void set_gravity(Point metres_per_second2);
    Point gravity() const;

    // A stopped world ignores step(); bodies keep their state.
    void start() { running_ = true; }
    void stop() { running_ = false; }
    bool running() const { return running_; }

    // One step, then the display objects follow their bodies, then the collision listeners run, then the
    // removals asked for during the step are done.
    void step();

    // Sees every collision, before the bodies' own listeners.
    void on_collision(CollisionListener listener) { listener_ = std::move(listener); }

    std::size_t body_count() const;

    static PhysicsProfile& profile();

private:
    friend class Body;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CollisionListener listener_;
    bool running_ = true;
};

} // namespace platform
