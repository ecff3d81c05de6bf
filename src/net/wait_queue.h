// Connections waiting for a worker of one pool, oldest first. A connection waits at most once
// (marked by its slot), so a queue with a place per slot never overflows; a closed connection is
// taken out where it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct smCONNECTION;

class WaitQueue {
  public:
    // Empty, for connections of slots 0..slots-1, with at least minSize places.
    void Reset(int slots, int minSize);
    void Clear();
    int Count() const { return live_; }
    bool Has(const smCONNECTION* c) const;
    // Appends c; false when it waits already (or its slot is out of range).
    bool Push(smCONNECTION* c);
    // The oldest waiting connection, taken out; null when none waits.
    smCONNECTION* Pop();
    // Takes c out wherever it stands.
    void Remove(const smCONNECTION* c);

  private:
    uint8_t* Mark(const smCONNECTION* c);
    void Compact();

    std::vector<smCONNECTION*> entries_; // a ring; null where a connection was taken out
    std::vector<uint8_t> queued_;        // per slot
    size_t readCount_ = 0, writeCount_ = 0;
    int live_ = 0;
};
