// The small motions that carry billboard effects: a straight flight to a target at a speed, and a
// particle thrown with a velocity that gravity bends, with a drift beside it; and the table of
// physics objects the effect step runs on its own.
#pragma once

#include <cstdint>

constexpr int PHYSICS_KIND_DEST = 16;
constexpr int PHYSICS_KIND_PARTICLE = 32;
constexpr int PHYSICS_DEFAULT_SPEED = 800;
constexpr int PHYSICS_TABLE_MAX = 100;

class HoPhysicsObject {
  public:
    HoPhysicsObject() = default;
    virtual ~HoPhysicsObject() = default;
    HoPhysicsObject(const HoPhysicsObject&) = delete;
    HoPhysicsObject& operator=(const HoPhysicsObject&) = delete;

    virtual void Stop() { live = 0; }
    // One logic step; 0 when not live.
    virtual int Main() { return 1; }
    // The flight's velocity or the particle's vector (world units).
    virtual const float* GetVector() const { return vector; }
    virtual int GetLive() const { return live; }
    virtual void SetLive(int value) { live = value; }
    // The particle's drift per step; zero for the others.
    virtual const float* GetStep() const;

    float vector[3] = {0, 0, 0};
    int32_t live = 0;
    int32_t kind = 0;
};

class HoPhysicsDest : public HoPhysicsObject {
  public:
    void Stop() override;
    int Main() override;
    // Flies from one point to another at speed world units per step (0: the default speed).
    int Start(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, int speed);

    int32_t destination[3] = {0, 0, 0};
    int32_t current[3] = {0, 0, 0};
    int32_t speed = 0;
};

class HoPhysicsParticle : public HoPhysicsObject {
  public:
    void Stop() override;
    int Main() override;
    const float* GetStep() const override { return driftStep; }
    // Starts with the vector (world units per step).
    int Start(int x, int y, int z);
    // A drift of (x, y, z) spread over the steps left.
    int SetDrift(int x, int y, int z);

    float verticalSpeed = 0;
    int32_t stepsLeft = 0;
    float drift[3] = {0, 0, 0};
    float driftStep[3] = {0, 0, 0};
};

// Stores the object in the first free slot of the table: the number of objects added before it
// since the last clear, or -1 when the table is full (the caller keeps the object then).
int AddPhysicsObject(HoPhysicsObject* object);
// One step of every object in the table; objects that are no longer live are deleted.
int MainPhysicsObjects();
// Deletes every object of the table.
int ClearPhysicsObjects();
// Objects held by the table.
int CountPhysicsObjects();
