#pragma once

// The file a backup writes, through SQLite's online backup API, before it is
// renamed over the backup's name: a new, owner-only file that no other program
// opens, written once from its start to its end and synced once at the end.
// SQLite's unix VFS would write it one page per call (a quarter of a million
// calls for a shop's database); this VFS gathers the pages into large writes
// and has the disk start on them while the copy goes on. Every write error
// fails the copy: a write the VFS gathered and could not write out fails the
// next call SQLite makes, at the latest the sync that ends the copy.
//
// Only a connection that names this VFS uses it (it is not the default one);
// the live database and every other connection stay on SQLite's own VFS.
namespace data::copytarget {

// The VFS name for sqlite3_open_v2; registered on the first call.
const char *vfsName();

} // namespace data::copytarget
