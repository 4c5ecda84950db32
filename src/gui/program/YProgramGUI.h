#pragma once

// Fills, once the window system exists, every seam the GUI libraries leave to the program: the
// style makers, the GUI types of descriptions and their makers and presenters, the window
// presenters of questions, messages, value entry and help, the preset bars and windows with the
// system clipboard, and the "SecretFeatures" switch read with the global GUI settings. A window
// run calls it before it builds its first window.
void InstallProgramGUI();
