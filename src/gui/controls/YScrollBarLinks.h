#pragma once

// Puts the scroll bar control into the lists and edits, which reach their bars only through the
// scroller and scroll-bar interfaces of their own.
void InstallScrollBarMakers();
