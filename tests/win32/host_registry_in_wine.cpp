// The in-memory registry, built into the Windows test program too, so that one
// process can compare registration over it with registration over Windows.
#include "platform/host/host_registry.cpp"  // NOLINT(bugprone-suspicious-include)
