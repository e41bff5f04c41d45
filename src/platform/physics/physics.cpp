#include "platform/physics/physics.h"

#include "platform/runtime/log.h"
// Before Box2D's headers: their inline rotations must use the functions its library was compiled with.
#include "platform/physics/box2d_portable_math.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <chrono>

namespace platform {

namespace {
constexpr double pi = 3.14159265358979323846;

b2Vec2 metres(Point p)
{
    return {static_cast<float>(p.x / units_per_metre), static_cast<float>(p.y / units_per_metre)};
}

Point units(const b2Vec2& v)
{
    return {v.x * units_per_metre, v.y * units_per_metre};
}


b2BodyType b2_type(BodyType type)
{
    switch (type) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}
} // namespace

struct PhysicsWorld::Impl : public b2ContactListener {
    explicit Impl(Point gravity) : world(b2Vec2(static_cast<float>(gravity.x), static_cast<float>(gravity.y)))
    {
        world.SetAllowSleeping(false);
        world.SetContactListener(this);
    }

    ~Impl() override
    {
        // Bodies still held by the game become dead handles; Box2D frees its own memory with the world.
        for (auto& b : bodies) {
            b->body_ = nullptr;
            b->world_ = nullptr;
        }
    }

    struct Record {
        CollisionPhase phase;
        std::weak_ptr<Body> a, b;
    };

    void record(b2Contact* contact, CollisionPhase phase)
    {
        auto* a = reinterpret_cast<Body*>(contact->GetFixtureA()->GetBody()->GetUserData().pointer);
        auto* b = reinterpret_cast<Body*>(contact->GetFixtureB()->GetBody()->GetUserData().pointer);
        if (a && b)
            contacts.push_back({phase, a->weak_from_this(), b->weak_from_this()});
    }

    // Box2D calls these from inside its step (and while destroying bodies): record only.
    void BeginContact(b2Contact* contact) override { record(contact, CollisionPhase::Began); }
    void EndContact(b2Contact* contact) override { record(contact, CollisionPhase::Ended); }

    void destroy(Body& body)
    {
        if (!body.body_)
            return;
        world.DestroyBody(static_cast<b2Body*>(body.body_));
        body.body_ = nullptr;
        body.world_ = nullptr;
        std::erase_if(bodies, [&](const BodyPtr& b) { return b.get() == &body; });
    }

    void request_removal(Body& body)
    {
        if (world.IsLocked())
            removals.push_back(body.weak_from_this());
        else
            destroy(body);
    }

    b2World world;
    std::vector<BodyPtr> bodies;
    std::vector<Record> contacts;
    std::vector<std::weak_ptr<Body>> removals;
    // What step() is handing out, kept apart from what arrives meanwhile; their room is kept between steps.
    std::vector<Record> delivering;
    std::vector<std::weak_ptr<Body>> removing;
};

Body::Body(Private, void* world_impl, void* body, std::weak_ptr<DisplayObject> object)
    : world_(world_impl), body_(body), object_(std::move(object)), picture_(object_.lock().get())
{
}

Body::~Body() = default;

namespace {
b2Body* b2(void* body)
{
    return static_cast<b2Body*>(body);
}
} // namespace

Point Body::position() const
{
    return body_ ? units(b2(body_)->GetPosition()) : Point{};
}

void Body::set_position(Point p)
{
    if (body_)
        b2(body_)->SetTransform(metres(p), b2(body_)->GetAngle());
}

double Body::rotation() const
{
    return body_ ? b2(body_)->GetAngle() * 180.0 / pi : 0;
}

void Body::set_rotation(double degrees)
{
    if (body_)
        b2(body_)->SetTransform(b2(body_)->GetPosition(), static_cast<float>(degrees * pi / 180.0));
}

Point Body::velocity() const
{
    return body_ ? units(b2(body_)->GetLinearVelocity()) : Point{};
}

void Body::set_velocity(Point v)
{
    if (body_)
        b2(body_)->SetLinearVelocity(metres(v));
}

double Body::angular_velocity() const
{
    return body_ ? b2(body_)->GetAngularVelocity() * 180.0 / pi : 0;
}

void Body::set_angular_velocity(double degrees_per_second)
{
    if (body_)
        b2(body_)->SetAngularVelocity(static_cast<float>(degrees_per_second * pi / 180.0));
}

void Body::apply_impulse(Point impulse, Point at)
{
    if (body_)
        b2(body_)->ApplyLinearImpulse(b2Vec2(static_cast<float>(impulse.x), static_cast<float>(impulse.y)), metres(at),
                                      true);
}

void Body::apply_torque(double newton_metres)
{
    if (body_)
        b2(body_)->ApplyTorque(static_cast<float>(newton_metres), true);
}

double Body::mass() const
{
    return body_ ? b2(body_)->GetMass() : 0;
}

void Body::set_sensor(bool sensor)
{
    if (!body_)
        return;
    for (b2Fixture* f = b2(body_)->GetFixtureList(); f; f = f->GetNext())
        f->SetSensor(sensor);
}

bool Body::sensor() const
{
    return body_ && b2(body_)->GetFixtureList() && b2(body_)->GetFixtureList()->IsSensor();
}

void Body::set_filter(std::uint16_t category, std::uint16_t mask)
{
    if (!body_)
        return;
    b2Filter filter;
    filter.categoryBits = category;
    filter.maskBits = mask;
    for (b2Fixture* f = b2(body_)->GetFixtureList(); f; f = f->GetNext())
        f->SetFilterData(filter);
}

void Body::set_type(BodyType type)
{
    if (body_)
        b2(body_)->SetType(b2_type(type));
}

BodyType Body::type() const
{
    if (!body_)
        return BodyType::Static;
    switch (b2(body_)->GetType()) {
    case b2_staticBody: return BodyType::Static;
    case b2_kinematicBody: return BodyType::Kinematic;
    default: return BodyType::Dynamic;
    }
}

void Body::remove()
{
    if (body_ && world_)
        static_cast<PhysicsWorld::Impl*>(world_)->request_removal(*this);
}

PhysicsWorld::PhysicsWorld(Point gravity) : impl_(std::make_unique<Impl>(gravity)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsProfile& PhysicsWorld::profile()
{
    static PhysicsProfile profile;
    return profile;
}

BodyPtr PhysicsWorld::add_body(const DisplayPtr& object, const BodyDef& def)
{
    if (!object)
        return nullptr;
    b2BodyDef bd;
    bd.type = b2_type(def.type);
    bd.position = metres({object->x, object->y});
    bd.angle = static_cast<float>(object->rotation * pi / 180.0);
    bd.allowSleep = false;
    bd.fixedRotation = def.fixed_rotation;
    bd.bullet = def.bullet;
    b2Body* body = impl_->world.CreateBody(&bd);

    b2CircleShape circle;
    b2PolygonShape polygon;
    b2FixtureDef fd;
    if (def.radius > 0 || def.polygon.size() < 3) {
        circle.m_radius = static_cast<float>(std::max(def.radius, 0.5) / units_per_metre);
        fd.shape = &circle;
    } else {
        std::vector<b2Vec2> points;
        for (std::size_t i = 0; i < def.polygon.size() && i < b2_maxPolygonVertices; ++i)
            points.push_back(metres(def.polygon[i]));
        polygon.Set(points.data(), static_cast<int32>(points.size()));
        fd.shape = &polygon;
    }
    fd.density = static_cast<float>(def.density);
    fd.restitution = static_cast<float>(def.bounce);
    fd.friction = static_cast<float>(def.friction);
    fd.isSensor = def.sensor;
    fd.filter.categoryBits = def.category;
    fd.filter.maskBits = def.mask;
    body->CreateFixture(&fd);

    auto handle = std::make_shared<Body>(Body::Private{}, impl_.get(), body, object);
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(handle.get());
    impl_->bodies.push_back(handle);
    return handle;
}

void PhysicsWorld::set_gravity(Point g)
{
    impl_->world.SetGravity(b2Vec2(static_cast<float>(g.x), static_cast<float>(g.y)));
}

Point PhysicsWorld::gravity() const
{
    const b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}

std::size_t PhysicsWorld::body_count() const
{
    return impl_->bodies.size();
}

void PhysicsWorld::step()
{
    if (!running_)
        return;
    auto& measured = profile();
    if (measured.enabled) {
        const auto started = std::chrono::steady_clock::now();
        impl_->world.Step(static_cast<float>(step_seconds), 8, 3);
        measured.step_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ++measured.steps;
    } else {
        impl_->world.Step(static_cast<float>(step_seconds), 8, 3);
    }

    // Removals asked for during the step, now that Box2D has let go of its bodies.
    auto& removals = impl_->removing;
    removals.swap(impl_->removals);
    for (auto& weak : removals)
        if (auto body = weak.lock())
            impl_->destroy(*body);
    removals.clear();

    // Pictures follow their bodies; a body whose picture was removed goes with it. Nothing else runs
    // meanwhile, so a picture not yet freed stays alive through the loop without a reference taken.
    std::vector<BodyPtr> orphans;
    for (const auto& body : impl_->bodies) {
        DisplayObject* object = body->object_.expired() ? nullptr : body->picture_;
        if (!object || object->removed()) {
            orphans.push_back(body);
            continue;
        }
        const b2Body* b = static_cast<const b2Body*>(body->body_);
        const Point p = units(b->GetPosition());
        object->x = p.x;
        object->y = p.y;
        object->rotation = b->GetAngle() * 180.0 / pi;
    }
    for (auto& body : orphans)
        impl_->destroy(*body);

    // Contacts ended by bodies the listeners remove arrive in `contacts` again, for the next step.
    auto& contacts = impl_->delivering;
    contacts.swap(impl_->contacts);
    for (const auto& c : contacts) {
        auto a = c.a.lock(), b = c.b.lock();
        if (!a || !b || !a->alive() || !b->alive())
            continue;
        if (listener_)
            listener_({c.phase, a, b});
        if (a->listener_ && a->alive() && b->alive())
            a->listener_({c.phase, a, b});
        if (b->listener_ && a->alive() && b->alive())
            b->listener_({c.phase, b, a});
    }
    contacts.clear();
}

} // namespace platform

// Box2D times every step, island and contact pass for a profile (b2Profile) that nothing here reads, and
// each reading is a clock call: about a fifth of a headless round's time. Box2D is built without its own
// timer (box2d.cmake), and these take its place, so that the profile reads zero and the step costs no
// clock calls.
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const
{
    return 0;
}
