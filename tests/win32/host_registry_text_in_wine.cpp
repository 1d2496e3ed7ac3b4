// The regedit text of the in-memory registry, for the same comparison.
#include "platform/host/host_registry_text.cpp"  // NOLINT(bugprone-suspicious-include)
