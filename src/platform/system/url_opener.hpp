#pragma once
// Opens web pages in the user's browser through xdg-open.

#include <cstddef>
#include <string_view>

namespace vel {

// True for an absolute http:// or https:// URL with a host, at most 2048 bytes, made only of
// printable ASCII (no spaces or control characters).
bool isOpenableUrl(std::string_view url);

// Starts `xdg-open url` (no shell involved) and returns without waiting for it; the child is reaped
// by a thread of this module's own. False, with the reason logged, when the URL is rejected or
// xdg-open cannot be started (not installed).
bool openUrl(std::string_view url);

// Ends and joins the threads that wait for started xdg-open processes (those still running are
// left to end on their own). The program calls it before it ends; it also happens at exit.
void stopWaitingForOpenedUrls();
// How many started xdg-open processes are still waited for.
std::size_t openedUrlsWaitedFor();

}  // namespace vel
