#pragma once
// Makes the files the game keeps (preferences, photos) last. On the desktop a write that has been
// flushed is kept already. In the browser the files live in memory and are copied to the page's
// storage (IndexedDB) after each change; a copy that fails (a private window, a full quota) leaves
// what was stored before whole, and says so once.

namespace vel {

// A kept file changed: make it last (called after each atomic write, with the folder flushed).
void keepStoredFiles();

}  // namespace vel
