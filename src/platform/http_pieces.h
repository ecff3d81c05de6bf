// Reply bodies handed out in pieces on demand, for tests of code that reads a body in as many
// reads as a slow connection needs. The setting is the calling thread's own, so transfers other
// threads run are not touched.
#pragma once

#include <cstddef>

namespace plat {

// From now on InternetQueryDataAvailable, called on this thread, reports at most `bytes` of a
// reply's body at a time; 0 reports all that is there, as before.
void SetHttpPieceSize(size_t bytes);
size_t HttpPieceSize();

// Sets the piece size for a scope and puts the earlier one back at its end.
class ScopedHttpPieceSize {
  public:
    explicit ScopedHttpPieceSize(size_t bytes) : saved_(HttpPieceSize()) { SetHttpPieceSize(bytes); }
    ~ScopedHttpPieceSize() { SetHttpPieceSize(saved_); }
    ScopedHttpPieceSize(const ScopedHttpPieceSize&) = delete;
    ScopedHttpPieceSize& operator=(const ScopedHttpPieceSize&) = delete;

  private:
    size_t saved_;
};

} // namespace plat
