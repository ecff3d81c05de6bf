#include "net/wait_queue.h"

#include "net/connection_table.h"

#include <algorithm>

void WaitQueue::Reset(int slots, int minSize) {
    entries_.assign(static_cast<size_t>(std::max(slots, minSize)), nullptr);
    queued_.assign(static_cast<size_t>(slots), 0);
    readCount_ = writeCount_ = 0;
    live_ = 0;
}

void WaitQueue::Clear() {
    entries_.clear();
    queued_.clear();
    readCount_ = writeCount_ = 0;
    live_ = 0;
}

uint8_t* WaitQueue::Mark(const smCONNECTION* c) {
    return c && c->slotIndex >= 0 && static_cast<size_t>(c->slotIndex) < queued_.size()
               ? &queued_[static_cast<size_t>(c->slotIndex)]
               : nullptr;
}

bool WaitQueue::Has(const smCONNECTION* c) const {
    const uint8_t* mark = const_cast<WaitQueue*>(this)->Mark(c);
    return mark && *mark;
}

bool WaitQueue::Push(smCONNECTION* c) {
    uint8_t* mark = Mark(c);
    if (!mark || *mark || entries_.empty()) return false;
    if (writeCount_ - readCount_ == entries_.size()) Compact();
    entries_[writeCount_ % entries_.size()] = c;
    ++writeCount_;
    *mark = 1;
    ++live_;
    return true;
}

smCONNECTION* WaitQueue::Pop() {
    while (readCount_ != writeCount_) {
        smCONNECTION*& e = entries_[readCount_ % entries_.size()];
        ++readCount_;
        if (!e) continue; // taken out by a close
        smCONNECTION* c = e;
        e = nullptr;
        *Mark(c) = 0;
        --live_;
        return c;
    }
    return nullptr;
}

void WaitQueue::Remove(const smCONNECTION* c) {
    uint8_t* mark = Mark(c);
    if (!mark || !*mark) return;
    for (size_t i = readCount_; i != writeCount_; ++i)
        if (entries_[i % entries_.size()] == c) entries_[i % entries_.size()] = nullptr;
    *mark = 0;
    --live_;
}

// The gaps left by connections taken out are closed up: the live ones, at most one per slot,
// always fit.
void WaitQueue::Compact() {
    std::vector<smCONNECTION*> live;
    live.reserve(static_cast<size_t>(live_));
    for (size_t i = readCount_; i != writeCount_; ++i)
        if (smCONNECTION* c = entries_[i % entries_.size()]) live.push_back(c);
    std::fill(entries_.begin(), entries_.end(), nullptr);
    std::copy(live.begin(), live.end(), entries_.begin());
    readCount_ = 0;
    writeCount_ = live.size();
}
