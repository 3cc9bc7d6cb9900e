#include "analytics/queue_checkpointer.h"

namespace velmora {

// The page has no threads: the queue keeps SQLite's own checkpoints.
struct QueueCheckpointer::Worker {};

QueueCheckpointer::QueueCheckpointer(const std::filesystem::path&) {}

QueueCheckpointer::~QueueCheckpointer() = default;

bool QueueCheckpointer::Running() const { return false; }

}  // namespace velmora
