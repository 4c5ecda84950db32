#pragma once

// Registers the standard controls' type names with the GUI type registry and installs the button
// and label makers that the control base uses for dialog rows and labels. Called once by a program
// (or a test) before it builds windows from descriptions; calling it again changes nothing.
void RegisterStandardControls();
