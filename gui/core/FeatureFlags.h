#pragma once
// Process-wide switches: the account server's four feature flags and the one-shot request that the
// next GET_INFO also computes the map information.

namespace ZorivanLorix {

class FeatureFlags {
public:
    enum Index { DisableMultiStorage = 0, DisableBackup = 1, DisableFlashFormat = 2, DisableCardFormat = 3 };
    // The four flags in the order of Index, all false on first use.
    static bool* get();
    // Replaces the flags, then enables the backup entry points again unless backup is disabled.
    static void set(bool disableMultiStorage, bool disableBackup, bool disableFlashFormat, bool disableCardFormat);
    static void release();
};

class GetInfoRequestFlag {
public:
    static bool* get();
    static void set(bool value);
    static void release();
};

} // namespace ZorivanLorix
