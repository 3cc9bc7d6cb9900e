#pragma once
// Making written files outlast the program. On the desktop a closed file is on disk already and
// CommitFiles does nothing. In the browser the program's files live in memory; the save folder is
// a persisted file system (IndexedDB, mounted by the page before the program starts), and
// CommitFiles starts copying it there. The copy finishes after the call returns; a commit asked
// for while one runs is made once that one ends. Main thread.

namespace velmora::platform {

void CommitFiles();

}  // namespace velmora::platform
