#pragma once

// The kinds of file calls the fault library can make fail, and its controls.
// Without a call of the program's own, the environment drives it:
//   TARVO_FAULT_SHARE=DIR        DIR answers as an SMB share (tarvo_fault_share)
//   TARVO_FAULT_STOP_AT=DIR      SIGKILL right after a rename put a visible
//                                file into DIR
//   TARVO_FAULT_STOP_UNDER=DIR   number the operations under DIR (renames,
//                                links and unlinks that succeeded, opens that
//                                created or truncated a file; see
//                                fault_shim.cpp), and with
//   TARVO_FAULT_STOP_AFTER=K     SIGKILL right after operation K
//   TARVO_FAULT_COUNT_TO=FILE    one line "<k> <call> <path>[ <path>]" per
//                                operation appended to FILE

namespace fault {
enum Kind : unsigned {
    Rename = 1,     // rename, renameat, renameat2
    Link = 2,       // link, linkat
    Unlink = 4,     // unlink, unlinkat
    Write = 8,      // write on a descriptor opened for writing under the prefix
    Fsync = 16,     // fsync, fdatasync on such a descriptor
    OpenWrite = 32, // open for writing or creating
    OpenRead = 64,  // open for reading only
    List = 128,     // opendir
    ReadDir = 256,  // readdir, readdir64: a listing cut short by an error
    Changes = Rename | Link | Unlink | Write | Fsync | OpenWrite,
    Every = Changes | OpenRead | List,
};
} // namespace fault

extern "C" {
// Arms the library: the k-th call of the kinds under the prefix fails with
// the error (and every later one when persistent), or with vanish set runs
// and then takes the prefix folder away (renamed to "<prefix>.gone").
void tarvo_fault_arm(const char* prefix, unsigned kinds, int k, int persistent, int error,
                     int vanish);
void tarvo_fault_clear();
// With `after` set, the armed call is carried out and then answers the
// error, as a network file system does for a call it replayed.
void tarvo_fault_after(int after);
// Makes the folder under the prefix answer as an SMB share mounted through
// FUSE does: no no-replace rename (EINVAL), no hard links (EPERM), no flush
// of files or folders (EINVAL). A null prefix ends it. At load the library
// takes the prefix from TARVO_FAULT_SHARE when set.
void tarvo_fault_share(const char* prefix);
// Calls of the armed kinds counted, and faults injected, since the arming.
int tarvo_fault_calls();
int tarvo_fault_fired();
}
