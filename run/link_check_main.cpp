// SPDX-License-Identifier: GPL-3.0-or-later
// The program each room of the run is linked into whole, with the rooms
// below it only (run/CMakeLists.txt): it does nothing, it only has to link.
int main() { return 0; }
