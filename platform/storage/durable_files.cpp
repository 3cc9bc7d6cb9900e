/*
 * Supplies the commit call with an empty body, so callers need no platform check.
 */
#include "platform/storage/durable_files.h"

namespace velmora::platform {

void CommitFiles() {}

}  // namespace velmora::platform
